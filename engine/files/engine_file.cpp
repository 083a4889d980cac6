/*
 * Wraps one POSIX descriptor behind the engine's file calls. Open checks the flags with
 * ValidFlags, maps the path to a native one under the program folder, and turns the engine flags
 * into open(2) flags and read-ahead hints. Reads and writes loop until done and retry interrupted
 * calls, and the lock calls take non-blocking open-file-description locks. fd_ at -1 means closed,
 * and each call that touches the descriptor checks that first.
 */
#include "engine/files/engine_file.h"

#include "platform/path_mapping.h"
#include "platform/program_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {
namespace {

namespace flags = engine_file_flags;

int OpenFlags(std::uint32_t engine_flags) {
    // O_CLOEXEC keeps the descriptor out of programs started through exec.
    int result = O_CLOEXEC;
    switch (engine_flags & flags::kAccessMask) {
    case flags::kRead:
        result |= O_RDONLY;
        break;
    case flags::kWrite:
        result |= O_WRONLY;
        break;
    // Reached only for kReadWrite, since ValidFlags refuses the access value 3 before Open gets
    // here.
    default:
        result |= O_RDWR;
        break;
    }
    if (engine_flags & flags::kCreate) {
        // kCreate alone truncates an existing file; with kOpenAlways an existing file keeps its
        // bytes. kOpenAlways without kCreate adds nothing, so the file must already exist.
        result |= (engine_flags & flags::kOpenAlways) ? O_CREAT : (O_CREAT | O_TRUNC);
    }
    // No buffering stays buffered: O_DIRECT would refuse the unaligned writes callers make.
    if (engine_flags & flags::kWriteThrough) {
        // O_DSYNC makes each write return only after its data has reached storage.
        result |= O_DSYNC;
    }
    return result;
}

bool RangeLock(int fd, short type, std::int64_t offset, std::int64_t length) {
    // A length of 0 is refused because an l_len of 0 would cover everything up to the end of the
    // file.
    if (fd < 0 || offset < 0 || length <= 0) {
        return false;
    }
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = length;
    // F_OFD_SETLK does not wait, and the lock belongs to the open file rather than the process, so
    // two EngineFile objects in one process still conflict.
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

EngineFile::~EngineFile() {
    CloseFile();
}

bool EngineFile::ValidFlags(std::uint32_t engine_flags) {
    if ((engine_flags & flags::kAccessMask) == 3) {
        return false;
    }
    // Share values 0x00 to 0x40 pass; 0x50, 0x60 and 0x70 are refused.
    if ((engine_flags & flags::kShareMask) > 0x40) {
        return false;
    }
    if (engine_flags & flags::kInvalid) {
        return false;
    }
    if ((engine_flags & flags::kRandomAccess) && (engine_flags & flags::kSequentialScan)) {
        return false;
    }
    return true;
}

bool EngineFile::Open(const std::string& path, std::uint32_t engine_flags) {
    if (IsOpen() || path.empty() || !ValidFlags(engine_flags)) {
        return false;
    }
    std::string native = platform::MapPath(path, platform::ProgramFolder());
    int fd;
    do {
        // The mode 0644 applies only when the file is created; the loop retries an open
        // interrupted by a signal.
        fd = open(native.c_str(), OpenFlags(engine_flags), 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    if (engine_flags & flags::kRandomAccess) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    }
    if (engine_flags & flags::kSequentialScan) {
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    fd_ = fd;
    return true;
}

bool EngineFile::Flush() {
    return IsOpen() && fsync(fd_) == 0;
}

void EngineFile::CloseFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
    // Reset in every case, so a second call, or the destructor after an explicit close, does
    // nothing.
    fd_ = -1;
}

std::size_t EngineFile::ReadBytes(void* buffer, std::size_t count) {
    if (!IsOpen() || buffer == nullptr || count == 0) {
        return 0;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t total = 0;
    // A short total means end of file or an error, which the caller cannot tell apart; an
    // interrupted read is retried.
    while (total < count) {
        ssize_t got = read(fd_, bytes + total, count - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return total;
}

std::size_t EngineFile::WriteBytes(const void* buffer, std::size_t count) {
    if (!IsOpen() || buffer == nullptr || count == 0) {
        return 0;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t total = 0;
    while (total < count) {
        ssize_t put = write(fd_, bytes + total, count - total);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;
        }
        total += static_cast<std::size_t>(put);
    }
    return total;
}

std::int64_t EngineFile::Seek(std::int64_t distance, int origin) {
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // The origin is checked before the open state, so a bad origin gives 0 even on a closed file.
    if (origin < 0 || origin > 2) {
        return 0;
    }
    if (!IsOpen()) {
        return -1;
    }
    off_t position = lseek(fd_, static_cast<off_t>(distance), kWhence[origin]);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

std::int64_t EngineFile::GetPosition() const {
    if (!IsOpen()) {
        return -1;
    }
    off_t position = lseek(fd_, 0, SEEK_CUR);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

bool EngineFile::SetLength(std::int64_t length) {
    if (!IsOpen() || length < 0) {
        return false;
    }
    // The position moves first, so after success it equals `length`: SetLength(40) on a 100-byte
    // file leaves 40 bytes with the position at 40.
    return lseek(fd_, static_cast<off_t>(length), SEEK_SET) >= 0 &&
           ftruncate(fd_, static_cast<off_t>(length)) == 0;
}

std::int64_t EngineFile::GetLength() const {
    struct stat info {};
    if (!IsOpen() || fstat(fd_, &info) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

bool EngineFile::LockRange(std::int64_t offset, std::int64_t length) {
    // A write lock needs write access; a file opened for reading takes a read lock, which
    // still keeps writers of the range out.
    bool read_only = IsOpen() && (fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDONLY;
    return RangeLock(fd_, read_only ? F_RDLCK : F_WRLCK, offset, length);
}

bool EngineFile::UnlockRange(std::int64_t offset, std::int64_t length) {
    return RangeLock(fd_, F_UNLCK, offset, length);
}

std::unique_ptr<EngineFile> OpenEngineFile(const std::string& path, std::uint32_t engine_flags) {
    auto file = std::make_unique<EngineFile>();
    if (!file->Open(path, engine_flags)) {
        return nullptr;
    }
    return file;
}

} // namespace engine
