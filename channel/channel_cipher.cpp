/*
 * Builds and holds the AES-CFB128 contexts that encipher and decipher each payload: a default key
 * schedule made at construction, and a connection schedule that SetKey replaces. Each Schedule
 * carries one context per direction, initialised once with the key and IV. active_ points at
 * whichever schedule is in force, and Encipher and Decipher follow it. Run rewinds the chosen
 * context to the stored IV before every payload, so each message starts from the same state. The
 * moves re-point active_ at the new object's own member.
 */
#include "channel/channel_cipher.h"

#include <openssl/evp.h>

#include <climits>
#include <stdexcept>

namespace channel {
namespace {

// Callers check the length first, so the default branch only ever serves 32-byte keys.
const EVP_CIPHER* CipherForKeyLength(std::size_t length) {
    switch (length) {
    case 16:
        return EVP_aes_128_cfb128();
    case 24:
        return EVP_aes_192_cfb128();
    default:
        return EVP_aes_256_cfb128();
    }
}

} // namespace

void ChannelCipher::Schedule::CtxFree::operator()(EVP_CIPHER_CTX* ctx) const {
    EVP_CIPHER_CTX_free(ctx);
}

ChannelCipher::Schedule ChannelCipher::MakeSchedule(std::span<const std::uint8_t> key,
                                                    const std::array<std::uint8_t, kIvSize>& iv) {
    // OpenSSL reads as many key bytes as the cipher wants, whatever the buffer holds.
    if (!IsValidKeyLength(key.size())) {
        throw std::invalid_argument("channel key must be 16, 24 or 32 bytes");
    }
    Schedule schedule;
    schedule.encipher.reset(EVP_CIPHER_CTX_new());
    schedule.decipher.reset(EVP_CIPHER_CTX_new());
    const EVP_CIPHER* cipher = CipherForKeyLength(key.size());
    // Both contexts are made and initialised before the schedule is returned, so any failure
    // throws and no half-built schedule is ever handed out.
    if (!schedule.encipher || !schedule.decipher ||
        EVP_EncryptInit_ex(schedule.encipher.get(), cipher, nullptr, key.data(), iv.data()) != 1 ||
        EVP_DecryptInit_ex(schedule.decipher.get(), cipher, nullptr, key.data(), iv.data()) != 1) {
        throw std::runtime_error("cannot set up the AES-CFB128 cipher");
    }
    schedule.key_length = key.size();
    return schedule;
}

ChannelCipher::ChannelCipher(const ChannelKeys& keys)
    : iv_(keys.iv), default_schedule_(MakeSchedule(keys.key, keys.iv)),
      active_(&default_schedule_) {}

ChannelCipher::~ChannelCipher() = default;

// active_ must point into this object, so it is re-derived from which of other's schedules was in
// force rather than copied.
ChannelCipher::ChannelCipher(ChannelCipher&& other) noexcept
    : iv_(other.iv_), default_schedule_(std::move(other.default_schedule_)),
      connection_schedule_(std::move(other.connection_schedule_)),
      active_(other.active_ == &other.default_schedule_ ? &default_schedule_
                                                        : &connection_schedule_) {}

ChannelCipher& ChannelCipher::operator=(ChannelCipher&& other) noexcept {
    if (this != &other) {
        const bool uses_default = other.active_ == &other.default_schedule_;
        iv_ = other.iv_;
        default_schedule_ = std::move(other.default_schedule_);
        connection_schedule_ = std::move(other.connection_schedule_);
        active_ = uses_default ? &default_schedule_ : &connection_schedule_;
    }
    return *this;
}

bool ChannelCipher::SetKey(std::span<const std::uint8_t> key) {
    if (!IsValidKeyLength(key.size())) {
        return false;
    }
    // MakeSchedule runs before the assignment, so if it throws, the previous connection schedule
    // and active_ stay as they were.
    connection_schedule_ = MakeSchedule(key, iv_);
    active_ = &connection_schedule_;
    return true;
}

void ChannelCipher::UseDefaultKey() {
    active_ = &default_schedule_;
}

std::size_t ChannelCipher::KeyLength() const {
    return active_->key_length;
}

void ChannelCipher::Run(EVP_CIPHER_CTX* ctx, std::span<std::uint8_t> payload) {
    // Reloading only the IV keeps the expanded key and restarts the feedback at 0.
    if (EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, iv_.data(), -1) != 1) {
        throw std::runtime_error("cannot restart the AES-CFB128 cipher");
    }
    std::uint8_t* data = payload.data();
    std::size_t left = payload.size();
    while (left > 0) {
        // EVP_CipherUpdate takes an int length, so payloads above INT_MAX go in chunks. CFB is a
        // stream mode, so each call must write exactly as many bytes as it reads.
        const int step = left > INT_MAX ? INT_MAX : static_cast<int>(left);
        int written = 0;
        if (EVP_CipherUpdate(ctx, data, &written, data, step) != 1 || written != step) {
            throw std::runtime_error("AES-CFB128 failed");
        }
        data += step;
        left -= static_cast<std::size_t>(step);
    }
}

void ChannelCipher::Encipher(std::span<std::uint8_t> payload) {
    Run(active_->encipher.get(), payload);
}

void ChannelCipher::Decipher(std::span<std::uint8_t> payload) {
    Run(active_->decipher.get(), payload);
}

} // namespace channel
