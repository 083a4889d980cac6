/*
 * Reads and writes whole files through POSIX descriptors owned by UniqueFd, retrying calls that a
 * signal interrupts. WriteFileAtomic writes to a uniquely named temporary file beside the target,
 * flushes it, and renames it into place. It then flushes the folder so that the rename itself is
 * kept.
 */
#include "platform/file_io.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace platform {
namespace {

// write may take only part of the buffer, so the rest is sent until none is left; a return of 0
// counts as failure so the loop cannot spin.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Gives the folder to flush after a rename: "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt"
// gives "." for the current folder.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        fsync(fd.get());
    }
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& nativePath) {
    UniqueFd fd(open(nativePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    while (true) {
        ssize_t got = read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A read error discards what was read so far instead of returning a partial file.
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
}

bool WriteFileAtomic(const std::string& nativePath, std::string_view data, mode_t mode) {
    std::string temporary = nativePath + ".XXXXXX";
    // mkostemp overwrites the six X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        return false;
    }
    std::string temporaryName(name.data());
    // Each step runs only if the previous one succeeded. CloseChecked reports errors that close
    // can return after the data were written, and the rename comes last so the target never names
    // an unflushed file.
    bool written = fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), data) &&
                   fsync(fd.get()) == 0 && fd.CloseChecked() &&
                   rename(temporaryName.c_str(), nativePath.c_str()) == 0;
    if (!written) {
        unlink(temporaryName.c_str());
        return false;
    }
    // Errors from the folder flush are not reported, because the new content is already in place.
    SyncFolder(FolderOf(nativePath));
    return true;
}

bool MakeDirs(const std::string& nativePath) {
    std::error_code error;
    std::filesystem::create_directories(nativePath, error);
    return std::filesystem::is_directory(nativePath, error);
}

} // namespace platform
