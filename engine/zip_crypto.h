#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

// The traditional PKWARE ZIP encryption ("ZipCrypto"), decryption side: the system's
// ZIP library is built without it, so password packs are decrypted here.
class ZipDecrypter {
  public:
    static constexpr std::size_t kHeaderSize = 12;

    explicit ZipDecrypter(std::string_view password);

    // Decrypts the 12-byte header that precedes the data and gives its check byte, which
    // must equal the high byte of the entry's CRC (or of its DOS time when the entry has a
    // data descriptor); a wrong password almost always fails that check.
    std::uint8_t DecryptHeader(unsigned char* header);
    void Decrypt(unsigned char* bytes, std::size_t count);

  private:
    void UpdateKeys(unsigned char plain);
    unsigned char NextMask() const;

    std::uint32_t keys_[3];
};

} // namespace engine
