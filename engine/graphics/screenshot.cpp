/*
 * Encodes a texture in one of the numbered screenshot formats and writes it to disk through POSIX
 * calls. A named shot is opened with truncation and written directly. An unnamed shot scans the
 * directory for the highest "Shot<digits>.<ext>" already there, then creates the next number
 * exclusively, stepping on while names are taken. A file whose write or close fails is unlinked,
 * so a failed call leaves no partial file behind.
 */
#include "engine/graphics/screenshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "engine/resources/texture_codecs.h"

namespace engine {

namespace {

// Loops because write may accept fewer bytes than asked; an interrupted call (EINTR) is retried,
// and a zero-byte or failed write ends with false.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool WriteNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes, int flags) {
    // Mode 0644 applies only when the file is created; `flags` adds O_TRUNC for a named shot or
    // O_EXCL for a numbered one, where an existing name fails the open with EEXIST.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = WriteAll(fd, bytes);
    // The close result counts too, since close can report a write error that the writes themselves
    // did not.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// The number of "Shot<digits>.<extension>", or -1 when the name is something else.
int ShotNumber(const char* name, const std::string& extension) {
    if (strncasecmp(name, "Shot", 4) != 0) {
        return -1;
    }
    const char* p = name + 4;
    long number = 0;
    int digits = 0;
    // At most nine digits are read, so the number stays below 10^9 and fits an int; a tenth digit
    // then fails the '.' test below.
    while (*p >= '0' && *p <= '9' && digits < 9) {
        number = number * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    // At least three digits are required, matching the "%03d" padding of written names:
    // "shot0042.png" against "PNG" gives 42, while "Shot12.PNG" gives -1.
    if (digits < 3 || *p != '.' || strcasecmp(p + 1, extension.c_str()) != 0) {
        return -1;
    }
    return int(number);
}

} // namespace

const char* ScreenshotExtension(int format) {
    switch (format) {
    case 19:
        return "BMP";
    case 20:
        return "PNG";
    case 21:
        return "JPG";
    case 22:
        return "TGA";
    default:
        return "QIM";
    }
}

std::vector<std::uint8_t> EncodeScreenshot(const Texture& image, int format) {
    switch (format) {
    case 19:
        return EncodeBmp24(image);
    case 20:
        return EncodePng24(image);
    case 21:
        return EncodeJpeg24(image);
    case 22:
        return EncodeTga24(image);
    default:
        return EncodeRawTexture(image, RawStorage::Zlib);
    }
}

int NextScreenshotNumber(const std::string& directory, const std::string& extension) {
    // An empty directory means the working directory; the deleter closes the handle on every
    // return.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.empty() ? "." : directory.c_str()),
                                            ::closedir);
    int next = 0;
    // An unreadable directory counts as empty, so numbering starts at 0.
    if (!dir) {
        return next;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const int number = ShotNumber(entry->d_name, extension);
        // Non-matching names give -1, which never passes this test since next starts at 0;
        // Shot007.png and Shot012.PNG together give 13.
        if (number >= next) {
            next = number + 1;
        }
    }
    return next;
}

std::string WriteScreenshot(const Texture& image, const std::string& name, int format,
                            const std::string& directory) {
    const std::vector<std::uint8_t> bytes = EncodeScreenshot(image, format);
    // An empty encoding is treated as failure and nothing is written.
    if (bytes.empty()) {
        return {};
    }
    if (!name.empty()) {
        return WriteNewFile(name, bytes, O_TRUNC) ? name : std::string{};
    }
    const std::string extension = ScreenshotExtension(format);
    std::string folder = directory;
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    // Another program may take a number between the scan and the open: try the next ones.
    for (int number = NextScreenshotNumber(directory, extension), tries = 0; tries < 100;
         ++number, ++tries) {
        char file[64];
        // "%03d" pads to at least three digits, which ShotNumber requires; numbers above 999
        // simply grow longer.
        std::snprintf(file, sizeof file, "Shot%03d.%s", number, extension.c_str());
        const std::string path = folder + file;
        if (WriteNewFile(path, bytes, O_EXCL)) {
            return path;
        }
        // Only EEXIST moves on to the next number; any other error ends the call, and after 100
        // taken names the call gives up.
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

} // namespace engine
