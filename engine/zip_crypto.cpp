/*
 * Decrypts traditional ZIP-encrypted bytes. Three 32-bit keys are seeded from the password. Each
 * byte is XORed with a mask taken from the third key, and the keys then take in the plain byte, so
 * bytes must be decrypted in stream order, header first.
 */
#include "engine/zip_crypto.h"

#include <zlib.h>

namespace engine {
namespace {

// Advances a CRC-32 by one byte using zlib's table: the low byte selects the table entry and the
// rest shifts down.
std::uint32_t Crc32Byte(std::uint32_t crc, unsigned char byte) {
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

} // namespace

ZipDecrypter::ZipDecrypter(std::string_view password)
    : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
    for (char c : password)
        UpdateKeys(static_cast<unsigned char>(c));
}

void ZipDecrypter::UpdateKeys(unsigned char plain) {
    keys_[0] = Crc32Byte(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = Crc32Byte(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
}

unsigned char ZipDecrypter::NextMask() const {
    std::uint32_t temp = (keys_[2] & 0xFFFF) | 2;
    return static_cast<unsigned char>(((temp * (temp ^ 1)) >> 8) & 0xFF);
}

// The keys advance with each byte, so splitting the data over several calls gives the same result
// as one call over all of it.
void ZipDecrypter::Decrypt(unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] ^= NextMask();
        UpdateKeys(bytes[i]);
    }
}

std::uint8_t ZipDecrypter::DecryptHeader(unsigned char* header) {
    Decrypt(header, kHeaderSize);
    return header[kHeaderSize - 1];
}

} // namespace engine
