/*
 * Fetches one key-file item to disk. It opens the remote address, checks any announced length
 * against the item's size, and streams pieces into a hidden temporary file in the target's folder.
 * Each piece also goes into an MD5 stream and is added to the shared counter. Only when both
 * length and digest match is the temporary file given its mode, synced and renamed over the
 * target. Every early return lets TemporaryFile's destructor delete the partial file.
 */
#include "lobby/update/file_fetch.h"

#include "lobby/update/md5_stream.h"
#include "platform/file_io.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lobby::update {
namespace {

// "a/b/c" gives "a/b"; a path with no '/' gives ".", the current folder.
std::string ParentOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Loops over short writes and retries on EINTR; a write of 0 bytes is treated as failure so the
// loop cannot spin.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

// The temporary file of one fetch; removed unless it was renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& target) {
        // A target "/g/x.exe" gives "/g/.x.exe.part-XXXXXX". Keeping it in the same folder makes
        // the later rename a same-filesystem move.
        std::string pattern = ParentOf(target) + "/." + BaseOf(target) + ".part-XXXXXX";
        // mkostemp rewrites the Xs in place, so the pattern is kept as a writable, NUL-terminated
        // buffer.
        path_.assign(pattern.begin(), pattern.end());
        path_.push_back('\0');
        fd_.Reset(::mkostemp(path_.data(), O_CLOEXEC));
    }
    ~TemporaryFile() {
        // If mkostemp failed, no file was created and there is nothing to delete.
        if (!kept_ && fd_.valid()) {
            ::unlink(path_.data());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool valid() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }

    // Flushes, sets the mode and renames over `target`; false leaves the target alone.
    bool Commit(const std::string& target, mode_t mode) {
        // The mode is set and the data synced before the rename. A reader of the target then never
        // sees a file with the wrong mode or unsynced content.
        if (::fchmod(fd_.get(), mode) != 0 || ::fsync(fd_.get()) != 0) {
            return false;
        }
        if (::rename(path_.data(), target.c_str()) != 0) {
            return false;
        }
        // From here the destructor leaves the file alone, since the temporary name no longer
        // exists.
        kept_ = true;
        fd_.Reset();
        return true;
    }

  private:
    std::vector<char> path_;
    platform::UniqueFd fd_;
    bool kept_ = false;
};

} // namespace

std::string FetchFile(const DownloadItem& item, const engine::Downloader::Options& options,
                      std::atomic<std::uint64_t>& fetched, const std::atomic<bool>& stop) {
    std::unique_ptr<engine::Downloader> downloader =
        engine::Downloader::Create(item.remote, options);
    if (!downloader) {
        return "no downloader for the address";
    }
    if (!downloader->Open(item.remote)) {
        return "cannot open: " + downloader->GetErrorText();
    }
    // A server that sends no length is not refused here; the byte count in the loop below still
    // catches a wrong size.
    if (downloader->HasContentLength() &&
        static_cast<std::uint64_t>(downloader->GetContentLength()) != item.size) {
        return "server announces " + std::to_string(downloader->GetContentLength()) +
               " bytes, key file " + std::to_string(item.size);
    }
    // The target's folders are created before the temporary file, since the temporary lives in
    // that same folder.
    if (!platform::MakeDirs(ParentOf(item.local))) {
        return "cannot create the folder";
    }
    TemporaryFile temporary(item.local);
    if (!temporary.valid()) {
        return std::string("cannot create a temporary file: ") + std::strerror(errno);
    }

    Md5Stream md5;
    std::uint64_t received = 0;
    char piece[kPieceBytes];
    for (;;) {
        // The stop flag is read before every piece, so a stop takes effect within one piece of
        // kPieceBytes.
        if (stop.load()) {
            return "stopped";
        }
        int got = downloader->Read(piece, sizeof piece);
        if (got < 0) {
            return "download broke off: " + downloader->GetErrorText();
        }
        if (got == 0) {
            break;
        }
        received += static_cast<std::uint64_t>(got);
        // Reading stops as soon as the body passes the key file's size, so an endless body cannot
        // fill the disk.
        if (received > item.size) {
            return "longer than the key file says";
        }
        if (!WriteAll(temporary.fd(), piece, static_cast<std::size_t>(got))) {
            return std::string("cannot write: ") + std::strerror(errno);
        }
        md5.Add(piece, static_cast<std::size_t>(got));
        fetched.fetch_add(static_cast<std::uint64_t>(got));
    }
    // A body that ends early is refused even if the server announced no length.
    if (received != item.size) {
        return "short body: " + std::to_string(received) + " of " + std::to_string(item.size) +
               " bytes";
    }
    if (md5.Finish() != item.digest) {
        return "digest mismatch";
    }
    // Only the game's program gets 0755; every other file gets 0644.
    if (!temporary.Commit(item.local, item.executable ? 0755 : 0644)) {
        return std::string("cannot put the file in place: ") + std::strerror(errno);
    }
    return {};
}

} // namespace lobby::update
