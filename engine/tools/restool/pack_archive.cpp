/*
 * Reads and writes resource packs as ZIP archives through minizip's raw entry calls, doing the
 * deflate, the traditional ZIP encryption and the CRC check itself. WalkPack drives reading:
 * ListPack takes only each entry's sizes, and ReadPack pulls each entry's bytes through ReadEntry.
 * WritePack builds an archive from the names and bytes that CollectFolder gathers, writing to a
 * side file first. ExtractPack reads the whole pack, then writes each entry whose name
 * SafeRelativePath accepts.
 */
#include "engine/tools/restool/pack_archive.h"

#include "engine/files/zip_traditional_cipher.h"
#include "engine/text/gbk_text.h"
#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace restool {

namespace fs = std::filesystem;

namespace {

// unique_ptr never calls its deleter on a null handle, so a failed open needs no close.
struct ZipCloser {
    void operator()(void* handle) const { zipClose(handle, nullptr); }
};
struct UnzipCloser {
    void operator()(void* handle) const { unzClose(handle); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;
using UnzipHandle = std::unique_ptr<void, UnzipCloser>;

// Inflates a raw deflate stream into exactly `size` bytes.
bool Inflate(const std::string& compressed, std::string& out) {
    // out must already hold the announced size; it is filled in place and never grown.
    z_stream z{};
    // Negative window bits select raw deflate without a zlib header, the form ZIP entries store.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    char spare;
    int rc = inflate(&z, Z_FINISH);
    // Example: 10 bytes are announced and the stream yields 11. The first call fills all 10
    // without ending, the spare byte takes the 11th, and total_out 11 fails the check below. A
    // stream that ends at 8 bytes fails the same way.
    if (rc == Z_BUF_ERROR && z.avail_out == 0) {
        // Full output but the stream did not end: longer than announced.
        z.next_out = reinterpret_cast<Bytef*>(&spare);
        z.avail_out = 1;
        rc = inflate(&z, Z_FINISH);
    }
    const bool ok = rc == Z_STREAM_END && z.total_out == out.size();
    inflateEnd(&z);
    return ok;
}

std::string Deflate(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer for the worst case, so the single Z_FINISH call can finish.
    // The buffer is then cut to what was written.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string ReadEntry(unzFile archive, const unz_file_info64& info, const std::string& password,
                      std::string& data) {
    // This is checked before allocating, because raw takes its size from compressed_size.
    if (info.uncompressed_size > kMaxEntrySize || info.compressed_size > kMaxEntrySize + 64) {
        return "entry announces more than " + std::to_string(kMaxEntrySize) + " bytes";
    }
    const bool encrypted = info.flag & 1;
    if (encrypted && password.empty()) {
        return "entry is encrypted and no password was given";
    }
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        return "entry uses compression method " + std::to_string(info.compression_method);
    }
    int method = 0;
    int level = 0;
    // The final 1 asks for the stored bytes as they are, neither decrypted nor inflated; both
    // steps follow here.
    if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK) {
        return "entry does not open";
    }
    std::string raw(static_cast<std::size_t>(info.compressed_size), '\0');
    const int got =
        raw.empty() ? 0
                    : unzReadCurrentFile(archive, raw.data(), static_cast<unsigned>(raw.size()));
    unzCloseCurrentFile(archive);
    if (got < 0 || static_cast<std::size_t>(got) != raw.size()) {
        return "entry data is cut short";
    }
    if (encrypted) {
        if (raw.size() < engine::ZipTraditionalCipher::kHeaderSize) {
            return "encrypted entry is shorter than its header";
        }
        engine::ZipTraditionalCipher cipher(password);
        auto* bytes = reinterpret_cast<std::uint8_t*>(raw.data());
        // The check byte closing the encryption header is the DOS time's high byte when flag bit 3
        // is set, and the CRC's top byte otherwise. Being one byte, it can let a wrong password
        // through, and the CRC below then catches it.
        const std::uint8_t check = (info.flag & 8) ? static_cast<std::uint8_t>(info.dosDate >> 8)
                                                   : static_cast<std::uint8_t>(info.crc >> 24);
        // The header is decrypted first because it advances the cipher to the key state the
        // payload continues from.
        if (!cipher.DecryptHeader({bytes, engine::ZipTraditionalCipher::kHeaderSize}, check)) {
            return "wrong password";
        }
        cipher.Decrypt({bytes + engine::ZipTraditionalCipher::kHeaderSize,
                        raw.size() - engine::ZipTraditionalCipher::kHeaderSize});
        raw.erase(0, engine::ZipTraditionalCipher::kHeaderSize);
    }
    // data is sized to the announced length so that Inflate can fill it. For a stored entry it is
    // replaced by raw once the sizes match.
    data.assign(static_cast<std::size_t>(info.uncompressed_size), '\0');
    if (info.compression_method == 0) {
        if (raw.size() != data.size()) {
            return "stored entry has the wrong size";
        }
        data = std::move(raw);
    } else if (!Inflate(raw, data)) {
        return "entry does not inflate to its announced size (damaged data)";
    }
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    if (crc != info.crc) {
        return "entry fails its CRC check (damaged data or wrong password)";
    }
    return {};
}

// Walks every entry of the archive, calling `visit` with its name and information.
template <class Visit> std::string WalkPack(const std::string& path, Visit&& visit) {
    UnzipHandle archive(unzOpen64(path.c_str()));
    if (!archive) {
        return path + ": not a ZIP archive or cannot be opened";
    }
    int rc = unzGoToFirstFile(archive.get());
    while (rc == UNZ_OK) {
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(archive.get(), &info, name, sizeof name, nullptr, 0, nullptr,
                                    0) != UNZ_OK) {
            return path + ": damaged central directory";
        }
        // A non-empty error from visit ends the walk, and later entries are not visited.
        std::string error = visit(archive.get(), std::string(name), info);
        if (!error.empty()) {
            return error;
        }
        rc = unzGoToNextFile(archive.get());
    }
    // Only running off the end of the list counts as success.
    return rc == UNZ_END_OF_LIST_OF_FILE ? std::string() : path + ": damaged central directory";
}

} // namespace

std::string PackKey(const std::string& gbk_name) {
    return engine::GbkUpperAscii(engine::SlashesToBackslashes(gbk_name));
}

std::string WritePack(const std::string& path, const std::vector<PackFile>& files,
                      const std::string& password) {
    // The archive is built under path + ".part" and renamed over path only when complete, so a
    // failure leaves whatever was at path untouched.
    const std::string temporary = path + ".part";
    {
        ZipHandle archive(zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE));
        if (!archive) {
            return path + ": cannot be created";
        }
        for (const PackFile& file : files) {
            zip_fileinfo info{};
            // Every entry gets the fixed date 1 January 1980 (tm_mon stays 0) instead of a file
            // time.
            info.tmz_date.tm_year = 1980;
            info.tmz_date.tm_mday = 1;
            const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(file.data.data()),
                                    static_cast<uInt>(file.data.size()));
            // The data is deflated and, with a password, encrypted here and handed to
            // minizip raw: the flag base marks the entry as encrypted.
            std::string payload = Deflate(file.data);
            // MakeHeader must run before Encrypt on the same cipher, since the payload continues
            // from the key state the header leaves; ReadEntry decrypts in the same order.
            if (!password.empty()) {
                engine::ZipTraditionalCipher cipher(password);
                std::string header = cipher.MakeHeader(static_cast<std::uint32_t>(crc));
                cipher.Encrypt({reinterpret_cast<std::uint8_t*>(payload.data()), payload.size()});
                payload.insert(0, header);
            }
            // Raw mode (the 1 after the level) stores payload as given; the original size and CRC
            // are supplied when the entry is closed.
            int rc = zipOpenNewFileInZip4_64(archive.get(), file.name.c_str(), &info, nullptr, 0,
                                             nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_COMPRESSION, 1,
                                             -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                             0, 0, password.empty() ? 0 : 1, 0);
            if (rc == ZIP_OK && !payload.empty()) {
                rc = zipWriteInFileInZip(archive.get(), payload.data(),
                                         static_cast<unsigned>(payload.size()));
            }
            if (rc == ZIP_OK) {
                rc = zipCloseFileInZipRaw64(archive.get(), file.data.size(), crc);
            }
            if (rc != ZIP_OK) {
                // The archive is closed before its part file is removed.
                archive.reset();
                std::error_code ignored;
                fs::remove(temporary, ignored);
                return path + ": writing entry " + platform::GbkToUtf8(file.name) + " failed";
            }
        }
        // release hands the handle to zipClose so its result can be checked without the deleter
        // closing it again.
        if (zipClose(archive.release(), nullptr) != ZIP_OK) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return path + ": cannot be finished";
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    return ec ? path + ": " + ec.message() : std::string();
}

std::string CollectFolder(const std::string& folder, std::vector<PackFile>& files) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return folder + ": not a folder";
    }
    std::vector<fs::path> paths;
    // Iterator errors end the loop through ec and are reported after it. Only regular files are
    // kept, so empty folders leave no entry.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            paths.push_back(it->path());
        }
    }
    if (ec) {
        return folder + ": " + ec.message();
    }
    // Sorting fixes the entry order, whatever order the file system lists paths in.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
        const std::string relative = fs::relative(p, folder).generic_string();
        // A name that GBK cannot express stops the whole collection.
        auto gbk = platform::TryUtf8ToGbk(relative);
        if (!gbk) {
            return relative + ": file name cannot be written in GBK";
        }
        auto data = platform::ReadWholeFile(p.string());
        if (!data) {
            return relative + ": cannot be read";
        }
        files.push_back({*gbk, std::move(*data)});
    }
    return {};
}

std::string ListPack(const std::string& path, std::vector<PackEntry>& entries) {
    // Folder entries are listed too, unlike in ReadPack.
    return WalkPack(path, [&](unzFile, const std::string& name, const unz_file_info64& info) {
        entries.push_back(
            {name, info.uncompressed_size, info.compressed_size, (info.flag & 1) != 0});
        return std::string();
    });
}

std::string ReadPack(const std::string& path, const std::string& password,
                     std::vector<PackFile>& files) {
    return WalkPack(path,
                    [&](unzFile archive, const std::string& name, const unz_file_info64& info) {
                        if (!name.empty() && name.back() == '/') {
                            return std::string(); // a folder entry
                        }
                        PackFile file{name, {}};
                        // The first failing entry ends the read; the files already pushed stay in
                        // the vector.
                        std::string error = ReadEntry(archive, info, password, file.data);
                        if (!error.empty()) {
                            return path + ": " + platform::GbkToUtf8(name) + ": " + error;
                        }
                        files.push_back(std::move(file));
                        return std::string();
                    });
}

std::string SafeRelativePath(const std::string& gbk_name) {
    std::string utf8 = platform::GbkToUtf8(gbk_name);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    if (utf8.empty() || utf8.front() == '/' || (utf8.size() >= 2 && utf8[1] == ':')) {
        return {};
    }
    std::string cleaned;
    std::stringstream parts(utf8);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            return {};
        }
        cleaned += cleaned.empty() ? part : "/" + part;
    }
    return cleaned;
}

std::vector<std::string> ExtractPack(const std::string& path, const std::string& password,
                                     const std::string& folder) {
    std::vector<PackFile> files;
    std::vector<std::string> errors;
    // If the pack does not read in full, nothing is written. After that, each entry's failure is
    // collected while the remaining entries are still written.
    std::string error = ReadPack(path, password, files);
    if (!error.empty()) {
        errors.push_back(error);
        return errors;
    }
    for (const PackFile& file : files) {
        const std::string relative = SafeRelativePath(file.name);
        if (relative.empty()) {
            errors.push_back(platform::GbkToUtf8(file.name) +
                             ": refused, the name would leave the target folder");
            continue;
        }
        const fs::path target = fs::path(folder) / relative;
        if (!platform::MakeDirs(target.parent_path().string()) ||
            !platform::WriteFileAtomic(target.string(), file.data)) {
            errors.push_back(target.string() + ": cannot be written");
        }
    }
    return errors;
}

} // namespace restool
