/*
 * Produces and checks salted PBKDF2-HMAC-SHA256 password records of the form
 * scheme$rounds$salthex$hashhex. HashPassword draws a 16-byte random salt, derives 32 bytes and
 * joins the four fields with '$'. PasswordMatches splits a stored record back into those fields,
 * derives again with the stored salt and round count, and compares the results in constant time.
 * Both report failure by returning an empty string or false rather than throwing.
 */
#include "local_platform/password_hash.h"
#include "platform/text/hex_text.h"

#include "local_platform/data_file.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace local_platform {
namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
// Length of the hash HashPassword writes; PasswordMatches instead derives as many bytes as the
// stored hash holds.
constexpr size_t kHashBytes = 32;

std::string Hex(const unsigned char* data, size_t size) {
    return platform::EncodeHex({data, size});
}

bool FromHex(const std::string& text, std::vector<unsigned char>& out) {
    auto bytes = platform::DecodeHex(text);
    if (!bytes) {
        return false;
    }
    out = std::move(*bytes);
    return true;
}

bool Derive(std::string_view password, const std::vector<unsigned char>& salt, int rounds,
            unsigned char* out, size_t size) {
    // Returns true only when OpenSSL reports 1.
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), rounds, EVP_sha256(),
                             static_cast<int>(size), out) == 1;
}

std::vector<std::string> SplitDollar(const std::string& text) {
    // Starts with one empty part so each '$' opens a new field: "a$$b" gives {"a", "", "b"}, and
    // an empty text gives one empty part, which fails the four-field check in PasswordMatches.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '$') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

} // namespace

std::string HashPassword(std::string_view password, int rounds) {
    std::vector<unsigned char> salt(16);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        // An empty result signals that no random salt could be drawn.
        return {};
    }
    unsigned char hash[kHashBytes];
    if (!Derive(password, salt, rounds, hash, sizeof hash)) {
        return {};
    }
    return std::string(kScheme) + "$" + std::to_string(rounds) + "$" +
           Hex(salt.data(), salt.size()) + "$" + Hex(hash, sizeof hash);
}

bool PasswordMatches(std::string_view password, const std::string& stored) {
    auto parts = SplitDollar(stored);
    if (parts.size() != 4 || parts[0] != kScheme) {
        return false;
    }
    auto rounds = ParseNumber(parts[1]);
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    // Rounds must lie in 1..10,000,000 and the stored hash in 1..64 bytes, so a stored record
    // cannot ask for an unbounded derivation or buffer.
    if (!rounds || *rounds < 1 || *rounds > 10'000'000 || !FromHex(parts[2], salt) ||
        !FromHex(parts[3], expected) || expected.empty() || expected.size() > 64) {
        return false;
    }
    std::vector<unsigned char> actual(expected.size());
    if (!Derive(password, salt, static_cast<int>(*rounds), actual.data(), actual.size())) {
        return false;
    }
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

} // namespace local_platform
