#pragma once

// The payload cipher of every framed link: AES in CFB mode with 128-bit feedback. Each
// message is processed on its own: the feedback register restarts from the same IV for
// every payload, in both directions, so messages never chain.

#include "channel/channel_keys.h"

#include <cstdint>
#include <memory>
#include <span>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace channel {

class ChannelCipher {
  public:
    // Starts with the default key of `keys` in force.
    explicit ChannelCipher(const ChannelKeys& keys = DefaultChannelKeys());
    ~ChannelCipher();
    ChannelCipher(ChannelCipher&&) noexcept;
    ChannelCipher& operator=(ChannelCipher&&) noexcept;
    ChannelCipher(const ChannelCipher&) = delete;
    ChannelCipher& operator=(const ChannelCipher&) = delete;

    // Puts a connection key in force: 16, 24 or 32 bytes. Any other length changes
    // nothing and answers false.
    bool SetKey(std::span<const std::uint8_t> key);

    // Puts the default key back in force (every connect, every reset).
    void UseDefaultKey();

    bool UsesDefaultKey() const { return active_ == &default_schedule_; }
    std::size_t KeyLength() const;

    // Enciphers or deciphers one whole payload in place.
    void Encipher(std::span<std::uint8_t> payload);
    void Decipher(std::span<std::uint8_t> payload);

  private:
    // Both directions of one key, each expanded once; a message only reloads the IV.
    struct Schedule {
        struct CtxFree {
            void operator()(EVP_CIPHER_CTX* ctx) const;
        };
        std::unique_ptr<EVP_CIPHER_CTX, CtxFree> encipher;
        std::unique_ptr<EVP_CIPHER_CTX, CtxFree> decipher;
        std::size_t key_length = 0;
    };

    static Schedule MakeSchedule(std::span<const std::uint8_t> key,
                                 const std::array<std::uint8_t, kIvSize>& iv);
    void Run(EVP_CIPHER_CTX* ctx, std::span<std::uint8_t> payload);

    std::array<std::uint8_t, kIvSize> iv_;
    Schedule default_schedule_;
    Schedule connection_schedule_;
    Schedule* active_;
};

} // namespace channel
