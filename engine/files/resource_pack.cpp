/*
 * Reads resources out of one ZIP archive through minizip. Open indexes the central directory into
 * index_, a map from the PackEntryKey of each name to the entry's directory position. StreamEntry
 * looks a key up there, seeks the archive to that position and hands the bytes to a sink.
 * Unencrypted entries go through the library; entries under the classic password are read raw,
 * decrypted with ZipTraditionalCipher and inflated with a raw zlib stream. Every public call holds
 * lock_, and a pack that does not keep its archive open reopens the file for each look-up and
 * re-indexes when the file's stat stamp has changed.
 */
#include "engine/files/resource_pack.h"

#include "engine/files/zip_traditional_cipher.h"
#include "engine/text/gbk_text.h"
#include "platform/text/code_page.h"

#include <minizip/unzip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

constexpr unsigned long kUtf8NameFlag = 0x800; // general purpose flag bit 11
// Size of each read piece and of the inflater's output buffer, 65536 bytes; unsigned because
// minizip and zlib take counts as unsigned ints.
constexpr unsigned kChunk = 64 * 1024;

// The entry's name as the system spells it: GBK, also for archives that store UTF-8
// names (and say so).
bool CurrentEntryName(unzFile file, std::string* name) {
    // This first call passes no buffer and only learns the name's length from size_filename.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    // One byte more than the name, so the buffer is zero past it; the name is then taken by its
    // length, not up to a zero byte.
    std::vector<char> raw(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(file, &info, raw.data(), raw.size(), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        return false;
    }
    name->assign(raw.data(), info.size_filename);
    if (info.flag & kUtf8NameFlag) {
        // A UTF-8 name with no GBK spelling keeps its UTF-8 bytes.
        if (auto gbk = platform::TryUtf8ToGbk(*name)) {
            *name = std::move(*gbk);
        }
    }
    return true;
}

// Bits 0 and 3 of the ZIP general purpose flags: the entry is encrypted, and its CRC and sizes
// follow the data in a data descriptor.
constexpr unsigned long kEncryptedFlag = 0x1;
constexpr unsigned long kDataDescriptorFlag = 0x8;

using ChunkSink = ResourcePack::ChunkSink;

// Reads exactly `count` bytes of the open entry.
bool ReadExactly(unzFile file, unsigned char* bytes, unsigned count) {
    // unzReadCurrentFile may return fewer bytes than asked, so the loop reads until count is met;
    // 0 (end of entry) or a negative error ends it with false.
    while (count > 0) {
        int got = unzReadCurrentFile(file, bytes, count);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        count -= static_cast<unsigned>(got);
    }
    return true;
}

// Stored or deflated entry without encryption, read through the library.
bool StreamPlain(unzFile file, const unz_file_info64& info, const ChunkSink& sink) {
    if (unzOpenCurrentFile(file) != UNZ_OK) {
        return false;
    }
    std::vector<unsigned char> chunk(kChunk);
    std::uint64_t remaining = info.uncompressed_size;
    bool whole = true;
    while (remaining > 0) {
        // Pieces of at most kChunk bytes: a 150000-byte entry is read as 65536, 65536 and 18928
        // bytes.
        unsigned want = static_cast<unsigned>(std::min<std::uint64_t>(remaining, kChunk));
        int got = unzReadCurrentFile(file, chunk.data(), want);
        if (got <= 0) { // an error, or the data ended before the declared size
            whole = false;
            break;
        }
        // Each piece reaches the sink as soon as it is read, so a later failure leaves earlier
        // pieces already delivered.
        sink(std::span<const unsigned char>(chunk.data(), static_cast<std::size_t>(got)));
        remaining -= static_cast<std::uint64_t>(got);
    }
    // Nothing may follow the declared size, and the CRC is checked on closing.
    if (whole && unzReadCurrentFile(file, chunk.data(), 1) != 0) {
        whole = false;
    }
    // Closed on every path after a successful open, including a failed read.
    int closed = unzCloseCurrentFile(file);
    return whole && closed == UNZ_OK;
}

// Counts, checksums and hands on the plain bytes of an entry read by hand.
class PlainOutput {
  public:
    // Keeps references, so info and sink must outlive the object; in StreamEntry's call chain both
    // are parameters that do.
    PlainOutput(const unz_file_info64& info, const ChunkSink& sink) : info_(info), sink_(sink) {}
    // The running total is checked before the sink is called: with a declared size of 10 and
    // pieces of 6 and 6, the second makes the total 12 and never reaches the sink.
    bool Deliver(const unsigned char* bytes, std::size_t count) {
        total_ += count;
        if (total_ > info_.uncompressed_size) {
            return false;
        }
        crc_ = crc32(crc_, bytes, static_cast<uInt>(count));
        if (count > 0) {
            sink_(std::span<const unsigned char>(bytes, count));
        }
        return true;
    }
    // The count catches output that stopped short of the declared size; the CRC catches bytes
    // changed on the way.
    bool Complete() const { return total_ == info_.uncompressed_size && crc_ == info_.crc; }

  private:
    const unz_file_info64& info_;
    const ChunkSink& sink_;
    std::uint64_t total_ = 0;
    uLong crc_ = crc32(0, nullptr, 0);
};

// Inflates a raw deflate stream fed in pieces, handing each piece of output to a PlainOutput.
class RawInflater {
  public:
    // Negative window bits select raw deflate data with no zlib header or trailer, the form ZIP
    // entries store; if initialisation fails, every Feed returns false.
    RawInflater() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~RawInflater() {
        if (ready_) {
            inflateEnd(&stream_);
        }
    }
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    // Inflates one piece of input; false on damaged data.
    bool Feed(unsigned char* input, std::size_t count, PlainOutput& output) {
        if (!ready_) {
            return false;
        }
        stream_.next_in = input;
        stream_.avail_in = static_cast<uInt>(count);
        unsigned char* out = out_.data();
        // Once the stream has ended, later calls consume no input and return true.
        while (!ended_) {
            stream_.next_out = out;
            stream_.avail_out = static_cast<uInt>(out_.size());
            int result = inflate(&stream_, Z_NO_FLUSH);
            // Z_BUF_ERROR is not fatal: zlib returns it when it could make no progress with the
            // buffers given.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                return false;
            }
            std::size_t produced = out_.size() - stream_.avail_out;
            if (!output.Deliver(out, produced)) {
                return false;
            }
            ended_ = result == Z_STREAM_END;
            // All input used and room left in the output means zlib has nothing more until the
            // next piece; a full output buffer means more may be waiting, so the loop runs again.
            if (stream_.avail_in == 0 && stream_.avail_out != 0) {
                break;
            }
            if (result == Z_BUF_ERROR && produced == 0) {
                break;
            }
        }
        return true;
    }
    bool ended() const { return ended_; }

  private:
    z_stream stream_{};
    std::vector<unsigned char> out_ = std::vector<unsigned char>(kChunk);
    bool ready_ = false;
    bool ended_ = false;
};

// An entry under the classic ZIP password: the raw bytes are read through the library,
// decrypted and inflated here, and checked against the declared size and CRC.
bool StreamEncrypted(unzFile file, const unz_file_info64& info, const std::string& password,
                     const ChunkSink& sink) {
    // Refused outright: no password, fewer bytes than the encryption header, or a method other
    // than stored (0) or deflate.
    if (password.empty() || info.compressed_size < ZipTraditionalCipher::kHeaderSize ||
        (info.compression_method != 0 && info.compression_method != Z_DEFLATED)) {
        return false;
    }
    int method = 0, level = 0;
    // Raw mode: minizip hands over the stored bytes as they are, still encrypted and, for deflate,
    // still compressed.
    if (unzOpenCurrentFile2(file, &method, &level, /*raw=*/1) != UNZ_OK) {
        return false;
    }
    // Closes the entry on every return from here on, the early ones included.
    struct CloseEntry {
        unzFile file;
        ~CloseEntry() { unzCloseCurrentFile(file); }
    } close_entry{file};

    ZipTraditionalCipher decrypter(password);
    std::uint8_t header[ZipTraditionalCipher::kHeaderSize];
    if (!ReadExactly(file, header, sizeof header)) {
        return false;
    }
    // The check byte the decrypted header must end with: bits 8 to 15 of dosDate when a data
    // descriptor follows the data, else the CRC's top byte; a CRC of 0x1A2B3C4D gives 0x1A.
    unsigned expected_check =
        (info.flag & kDataDescriptorFlag) ? (info.dosDate >> 8) & 0xFF : (info.crc >> 24) & 0xFF;
    // A mismatch reaches StreamEntry as false and is reported as kDamaged, not kMissing.
    if (!decrypter.DecryptHeader(header, static_cast<std::uint8_t>(expected_check))) {
        return false; // wrong password
    }

    PlainOutput output(info, sink);
    RawInflater inflater;
    std::vector<unsigned char> chunk(kChunk);
    std::uint64_t remaining = info.compressed_size - ZipTraditionalCipher::kHeaderSize;
    while (remaining > 0) {
        unsigned want = static_cast<unsigned>(std::min<std::uint64_t>(remaining, kChunk));
        if (!ReadExactly(file, chunk.data(), want)) {
            return false;
        }
        remaining -= want;
        // Decrypted in place and in the order read, which the classic ZIP cipher needs since its
        // keys advance with every byte.
        decrypter.Decrypt(std::span<std::uint8_t>(chunk.data(), want));
        // Stored data is already the plain bytes; deflated data goes through the inflater, which
        // calls Deliver itself.
        bool fed = info.compression_method == 0 ? output.Deliver(chunk.data(), want)
                                                : inflater.Feed(chunk.data(), want, output);
        if (!fed) {
            return false;
        }
    }
    // A deflated entry whose stream never reached its end marker is refused before size and CRC
    // are checked.
    if (info.compression_method != 0 && !inflater.ended()) {
        return false;
    }
    return output.Complete();
}

} // namespace

// Index keys and look-up keys both go through this, so "images/Btn.png" and "IMAGES\\BTN.PNG" find
// the same entry.
std::string PackEntryKey(std::string_view name) {
    return GbkUpperAscii(SlashesToBackslashes(name));
}

struct ResourcePack::Archive {
    unzFile file = nullptr;
    ~Archive() {
        if (file) {
            unzClose(file);
        }
    }
};

// Private: only Open builds a pack, so each pack was indexed from an archive that opened.
ResourcePack::ResourcePack(std::string path, std::string native_path, std::string password,
                           bool keep_open)
    : path_(std::move(path)), native_path_(std::move(native_path)), password_(std::move(password)),
      keep_open_(keep_open) {}

ResourcePack::~ResourcePack() = default;

std::unique_ptr<ResourcePack> ResourcePack::Open(std::string path, std::string native_path,
                                                 std::string password, bool keep_open) {
    std::unique_ptr<ResourcePack> pack(
        new ResourcePack(std::move(path), std::move(native_path), std::move(password), keep_open));
    // Held so stamp_, index_ and archive_ are set under lock_, as every other access to them is.
    std::lock_guard guard(pack->lock_);
    std::unique_ptr<Archive> archive = pack->OpenArchive(&pack->stamp_);
    if (!archive || !pack->IndexLocked(*archive)) {
        return nullptr;
    }
    // Otherwise the archive closes when this function returns and is reopened at each look-up.
    if (keep_open) {
        pack->archive_ = std::move(archive);
    }
    return pack;
}

std::unique_ptr<ResourcePack::Archive> ResourcePack::OpenArchive(FileStamp* stamp) const {
    struct stat info {};
    // stat rejects a missing path and anything but a regular file, such as a folder; device,
    // inode, size and modification time in nanoseconds become the stamp, so 5 s and 7 ns give
    // 5000000007.
    if (stat(native_path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    *stamp = FileStamp{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    auto archive = std::make_unique<Archive>();
    archive->file = unzOpen64(native_path_.c_str());
    if (!archive->file) {
        return nullptr;
    }
    return archive;
}

bool ResourcePack::IndexLocked(Archive& archive) {
    // Cleared first so entries of a replaced file never mix with the new ones.
    index_.clear();
    int status = unzGoToFirstFile(archive.file);
    while (status == UNZ_OK) {
        std::string name;
        unz64_file_pos position{};
        if (!CurrentEntryName(archive.file, &name) ||
            unzGetFilePos64(archive.file, &position) != UNZ_OK) {
            return false;
        }
        // The first of two entries with the same name wins.
        index_.try_emplace(PackEntryKey(name),
                           Position{position.pos_in_zip_directory, position.num_of_file});
        status = unzGoToNextFile(archive.file);
    }
    // Only a walk that ran to the end of the list counts; an unreadable name or position, or any
    // other status, fails the whole index.
    return status == UNZ_END_OF_LIST_OF_FILE;
}

// A freshly opened archive is stored in temporary, owned by the caller, so the returned pointer
// stays valid until the caller's scope ends.
ResourcePack::Archive* ResourcePack::ArchiveForLookupLocked(std::unique_ptr<Archive>& temporary) {
    if (keep_open_) {
        return archive_.get();
    }
    FileStamp stamp;
    temporary = OpenArchive(&stamp);
    if (!temporary) {
        return nullptr;
    }
    // Any difference in device, inode, size or modification time counts as a replacement; a file
    // renamed over the path has another inode.
    if (!(stamp == stamp_)) {
        // Replaced since it was indexed: positions of the old file mean nothing now.
        stamp_ = stamp;
        if (!IndexLocked(*temporary)) {
            index_.clear();
            return nullptr;
        }
    }
    return temporary.get();
}

std::size_t ResourcePack::EntryCount() {
    std::lock_guard guard(lock_);
    return index_.size();
}

ResourcePack::ReadResult ResourcePack::StreamEntry(std::string_view key, const ChunkSink& sink,
                                                   std::uint64_t* size) {
    // Held for the whole read, so reads of one pack run one at a time; the sink runs under this
    // non-recursive lock and must not call back into the same pack.
    std::lock_guard guard(lock_);
    std::unique_ptr<Archive> temporary;
    Archive* archive = ArchiveForLookupLocked(temporary);
    if (!archive) {
        return ReadResult::kMissing;
    }
    // Matched as given: the caller passes the key already in PackEntryKey form.
    auto found = index_.find(std::string(key));
    if (found == index_.end()) {
        return ReadResult::kMissing;
    }

    unzFile file = archive->file;
    unz64_file_pos position{found->second.directory_offset, found->second.entry_number};
    unz_file_info64 info{};
    // The entry's header is reread at the indexed position; a declared size above kMaxEntrySize,
    // such as 0xFFFFFFF0, is refused before any byte is read.
    if (unzGoToFilePos64(file, &position) != UNZ_OK ||
        unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > kMaxEntrySize) {
        return ReadResult::kDamaged;
    }
    bool whole = (info.flag & kEncryptedFlag) ? StreamEncrypted(file, info, password_, sink)
                                              : StreamPlain(file, info, sink);
    if (!whole) {
        return ReadResult::kDamaged;
    }
    if (size) {
        *size = info.uncompressed_size;
    }
    return ReadResult::kRead;
}

ResourcePack::ReadResult ResourcePack::ReadEntry(std::string_view key, std::string* bytes) {
    bytes->clear();
    ReadResult result = StreamEntry(
        key,
        [bytes](std::span<const unsigned char> chunk) {
            bytes->append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        },
        nullptr);
    // Bytes appended before a failure are dropped, so the caller gets all or nothing.
    if (result != ReadResult::kRead) {
        bytes->clear();
    }
    return result;
}

} // namespace engine
