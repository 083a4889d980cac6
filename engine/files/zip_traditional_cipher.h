#pragma once

// The traditional ZIP password cipher (the "ZipCrypto" stream cipher of the ZIP format):
// entries of password-protected resource packs start with a 12-byte header encrypted
// with it, followed by the encrypted entry data. The system's minizip is built without
// its own copy of the cipher, so packs are read and written with this one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class ZipTraditionalCipher {
  public:
    static constexpr std::size_t kHeaderSize = 12;

    explicit ZipTraditionalCipher(std::string_view password);

    void Encrypt(std::span<std::uint8_t> bytes);
    void Decrypt(std::span<std::uint8_t> bytes);

    // Decrypts the 12-byte header at the start of an encrypted entry; true when its last
    // byte matches `check_byte` (the high byte of the entry's CRC, or of its modification
    // time when the entry has a data descriptor), i.e. the password is probably right.
    bool DecryptHeader(std::span<std::uint8_t> header, std::uint8_t check_byte);

    // A fresh header for an entry whose CRC is `crc`: 11 random bytes and the CRC's high
    // byte, already encrypted.
    std::string MakeHeader(std::uint32_t crc);

  private:
    void Update(std::uint8_t plain);
    std::uint8_t KeyStream() const;

    std::uint32_t keys_[3];
};

} // namespace engine
