/*
 * Implements the traditional ZIP stream cipher. The password seeds three 32-bit keys. Each byte is
 * XORed with a keystream byte taken from the third key, and then the plaintext byte is fed back
 * into all three keys. Because the object keeps this state across calls, a header and the entry
 * data after it must pass through the same instance, in order.
 */
#include "engine/files/zip_traditional_cipher.h"

#include <sys/random.h>
#include <zlib.h>

#include <random>

namespace engine {

namespace {

std::uint32_t Crc32Byte(std::uint32_t crc, std::uint8_t byte) {
    static const z_crc_t* const table = get_crc_table();
    return table[(crc ^ byte) & 0xff] ^ (crc >> 8);
}

} // namespace

ZipTraditionalCipher::ZipTraditionalCipher(std::string_view password)
    : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
    for (char c : password) {
        Update(static_cast<std::uint8_t>(c));
    }
}

void ZipTraditionalCipher::Update(std::uint8_t plain) {
    keys_[0] = Crc32Byte(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xff)) * 134775813u + 1;
    keys_[2] = Crc32Byte(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
}

std::uint8_t ZipTraditionalCipher::KeyStream() const {
    // Setting bit 1 and keeping 16 bits holds t * (t ^ 1) below 2^32, so the product cannot wrap.
    const std::uint32_t t = (keys_[2] | 2) & 0xffff;
    return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
}

void ZipTraditionalCipher::Encrypt(std::span<std::uint8_t> bytes) {
    for (std::uint8_t& b : bytes) {
        const std::uint8_t plain = b;
        b = plain ^ KeyStream();
        // The key update uses the plaintext, not the ciphertext, so Decrypt stays in step by
        // updating with the byte it has just decrypted.
        Update(plain);
    }
}

void ZipTraditionalCipher::Decrypt(std::span<std::uint8_t> bytes) {
    for (std::uint8_t& b : bytes) {
        b ^= KeyStream();
        Update(b);
    }
}

bool ZipTraditionalCipher::DecryptHeader(std::span<std::uint8_t> header, std::uint8_t check_byte) {
    if (header.size() != kHeaderSize) {
        return false;
    }
    Decrypt(header);
    return header[kHeaderSize - 1] == check_byte;
}

std::string ZipTraditionalCipher::MakeHeader(std::uint32_t crc) {
    std::uint8_t header[kHeaderSize];
    // If getrandom fails or returns fewer than 11 bytes, std::random_device fills the random bytes
    // instead. The last byte is reserved for the check byte.
    if (getrandom(header, kHeaderSize - 1, 0) != static_cast<ssize_t>(kHeaderSize - 1)) {
        std::random_device device;
        for (std::size_t i = 0; i + 1 < kHeaderSize; ++i) {
            header[i] = static_cast<std::uint8_t>(device());
        }
    }
    header[kHeaderSize - 1] = static_cast<std::uint8_t>(crc >> 24);
    // Encrypting the header advances the keys, so entry data encrypted next with this object
    // continues from that state.
    Encrypt(header);
    return std::string(reinterpret_cast<char*>(header), kHeaderSize);
}

} // namespace engine
