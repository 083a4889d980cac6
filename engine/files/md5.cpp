/*
 * Computes MD5 through OpenSSL's EVP digest interface, over one memory block or over a resource
 * file streamed chunk by chunk into a single Md5Context.
 */
#include "engine/files/md5.h"
#include "platform/text/hex_text.h"

#include "engine/files/resource_files.h"

#include <openssl/evp.h>

#include <memory>

namespace engine {
namespace {

class Md5Context {
  public:
    Md5Context() : context_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
        // ok_ latches the first failure: later Update calls do nothing and Finish returns false.
        ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) == 1;
    }
    void Update(const void* bytes, std::size_t count) {
        ok_ = ok_ && EVP_DigestUpdate(context_.get(), bytes, count) == 1;
    }
    bool Finish(Md5Digest& digest) {
        unsigned length = 0;
        // Success also needs the written length to match the 16 bytes of Md5Digest.
        ok_ = ok_ && EVP_DigestFinal_ex(context_.get(), digest.data(), &length) == 1 &&
              length == digest.size();
        return ok_;
    }

  private:
    // The deleter frees the context when Md5Context goes out of scope.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
    bool ok_ = false;
};

} // namespace

bool ComputeMD5(Md5Digest& digest, const void* block, std::size_t size) {
    if (block == nullptr || size == 0) {
        return false;
    }
    Md5Context context;
    context.Update(block, size);
    return context.Finish(digest);
}

bool ComputeMD5(Md5Digest& digest, const ResourceFiles& files, std::string_view file_name,
                bool disk_only) {
    Md5Context context;
    auto size = files.StreamResourceFile(file_name, disk_only,
                                         [&context](std::span<const unsigned char> chunk) {
                                             context.Update(chunk.data(), chunk.size());
                                         });
    // A missing or damaged file gives no size and an empty file gives 0; chunks already hashed are
    // dropped along with the context.
    if (!size || *size == 0) {
        return false;
    }
    return context.Finish(digest);
}

bool ComputeMD5(Md5Digest& digest, std::string_view file_name, bool disk_only) {
    return ComputeMD5(digest, EngineResourceFiles(), file_name, disk_only);
}

std::string Md5Hex(const Md5Digest& digest) {
    return platform::EncodeHex(digest);
}

} // namespace engine
