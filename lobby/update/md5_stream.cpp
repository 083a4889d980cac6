/*
 * Computes MD5 through the OpenSSL EVP interface, either piece by piece with Md5Stream or over a
 * whole file with Md5OfFile, which feeds one stream in 64 KiB reads.
 */
#include "lobby/update/md5_stream.h"

#include "platform/unique_fd.h"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace lobby::update {

// Keeps the OpenSSL context out of the header; the unique_ptr frees it with EVP_MD_CTX_free.
struct Md5Stream::Context {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md{EVP_MD_CTX_new(), EVP_MD_CTX_free};
};

// Throws when the context cannot be made or set to MD5, so any stream that exists is ready for
// Add.
Md5Stream::Md5Stream() : context_(std::make_unique<Context>()) {
    if (!context_->md || EVP_DigestInit_ex(context_->md.get(), EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 is not available");
    }
}

Md5Stream::~Md5Stream() = default;

void Md5Stream::Add(const void* data, std::size_t size) {
    EVP_DigestUpdate(context_->md.get(), data, size);
}

Md5Digest Md5Stream::Finish() {
    Md5Digest digest{};
    unsigned int length = 0;
    unsigned char out[EVP_MAX_MD_SIZE];
    // A failed finish or an unexpected length leaves the digest value-initialised.
    if (EVP_DigestFinal_ex(context_->md.get(), out, &length) == 1 && length == digest.size()) {
        std::copy(out, out + length, digest.begin());
    }
    return digest;
}

std::optional<Md5Digest> Md5OfFile(const std::string& nativePath) {
    platform::UniqueFd file(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        return std::nullopt;
    }
    Md5Stream md5;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than counted as a failure.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        md5.Add(buffer, static_cast<std::size_t>(got));
    }
    return md5.Finish();
}

} // namespace lobby::update
