/*
 * Builds one game's key file in memory. BuildKeyFile collects every regular file under the game's
 * folder and sorts the paths. It hashes each file with Md5OfFile and writes one record per file
 * into a PayloadWriter. A second writer then puts the header, with the file count, in front of
 * those records. A file that cannot be hashed, or whose size does not fit 32 bits, makes the
 * result empty and sets `error`.
 */
#include "local_platform/key_file.h"

#include "local_platform/wire.h"
#include "platform/text/code_page.h"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace local_platform {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kKeyMagic = 0x79656B89;

// Streams the file in 64 KiB blocks through OpenSSL's MD5 while summing the bytes read. It returns
// false when the file cannot be opened, the digest context cannot be set up, or the digest is not
// 16 bytes.
bool Md5OfFile(const fs::path& path, std::string& digest, uint64_t& size) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        return false;
    }
    char buffer[65536];
    size = 0;
    while (file) {
        file.read(buffer, sizeof buffer);
        std::streamsize got = file.gcount();
        if (got <= 0) {
            break;
        }
        size += static_cast<uint64_t>(got);
        EVP_DigestUpdate(context.get(), buffer, static_cast<size_t>(got));
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), out, &length) != 1 || length != 16) {
        return false;
    }
    digest.assign(reinterpret_cast<char*>(out), length);
    return true;
}

} // namespace

std::string BuildKeyFile(const std::string& gamesFolder, const std::string& keyword,
                         std::string* error) {
    fs::path root = fs::path(gamesFolder) / keyword;
    std::error_code failure;
    if (!fs::is_directory(root, failure)) {
        if (error) {
            *error = "no game folder " + root.string();
        }
        return {};
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root, failure)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    // Sorting by path gives the same entry order on every run, whatever order the directory
    // iteration returns.
    std::sort(files.begin(), files.end());

    PayloadWriter entries;
    for (const fs::path& path : files) {
        std::string digest;
        uint64_t size = 0;
        if (!Md5OfFile(path, digest, size) || size > UINT32_MAX) {
            if (error) {
                *error = "cannot read " + path.string();
            }
            return {};
        }
        // Names are relative to the games folder, not the game's own folder, so they begin with
        // the keyword: games/go/go.exe becomes "go\go.exe". The conversion to GBK happens after
        // the separator swap.
        std::string name = fs::relative(path, gamesFolder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        name = platform::Utf8ToGbk(name);
        // The first field is the record's total length including itself: four 32-bit fields, the
        // 16-byte digest, the name length and the name. A 9-byte name gives 36 + 9 = 45.
        entries.U32(static_cast<uint32_t>(16 + 16 + 4 + name.size()));
        entries.U32(0);
        entries.U32(static_cast<uint32_t>(size));
        entries.U32(0);
        entries.Bytes(digest);
        entries.U32(static_cast<uint32_t>(name.size()));
        entries.Bytes(name);
    }
    PayloadWriter key;
    key.U32(kKeyMagic);
    key.U32(16);
    key.U32(0);
    key.U32(static_cast<uint32_t>(files.size()));
    key.Bytes(entries.bytes());
    return key.bytes();
}

} // namespace local_platform
