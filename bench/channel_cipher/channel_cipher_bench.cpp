// Seals frames the way every link does (payload written, header put in front, payload
// enciphered in place with the IV restarted) and compares the rate with bare OpenSSL EVP
// AES-CFB128 restarting its IV and enciphering a payload of the same size, with the same
// key, in the same run. The figure that matters is the ratio: the framing around the
// cipher should cost little next to the cipher itself.

#include "bench/side_by_side.h"
#include "channel/channel_cipher.h"
#include "channel/payload_writer.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kGoal = 0.8;
constexpr std::uint16_t kMessageId = 10008;

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

std::vector<std::uint8_t> Payload(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    }
    return bytes;
}

// The reference: what any caller of the library must do per message at the least.
class RawCfb {
  public:
    explicit RawCfb(const channel::ChannelKeys& keys) : ctx_(EVP_CIPHER_CTX_new()), iv_(keys.iv) {
        if (!ctx_ || EVP_EncryptInit_ex(ctx_.get(), EVP_aes_256_cfb128(), nullptr, keys.key.data(),
                                        iv_.data()) != 1) {
            std::fprintf(stderr, "cannot set up EVP AES-256-CFB128\n");
            std::exit(2);
        }
    }
    void Encipher(std::uint8_t* data, int size) {
        int written = 0;
        EVP_EncryptInit_ex(ctx_.get(), nullptr, nullptr, nullptr, iv_.data());
        EVP_EncryptUpdate(ctx_.get(), data, &written, data, size);
    }

  private:
    CipherContext ctx_;
    std::array<std::uint8_t, channel::kIvSize> iv_;
};

// Both paths must produce the same cipher text, or the comparison means nothing.
bool SameCipherText(const std::vector<std::uint8_t>& plain) {
    channel::ChannelCipher cipher;
    channel::PayloadWriter writer;
    writer.WriteBytes(plain);
    const auto frame = writer.SealFrame(kMessageId, &cipher);
    RawCfb raw(channel::DefaultChannelKeys());
    std::vector<std::uint8_t> reference = plain;
    raw.Encipher(reference.data(), static_cast<int>(reference.size()));
    return frame.size() == plain.size() + channel::kFrameHeaderSize &&
           std::memcmp(frame.data() + channel::kFrameHeaderSize, reference.data(),
                       reference.size()) == 0;
}

bool RunCase(std::size_t size, long batch) {
    const std::vector<std::uint8_t> plain = Payload(size);
    if (!SameCipherText(plain)) {
        std::printf("payload %5zu B: the channel's cipher text differs from EVP's\n", size);
        return false;
    }
    channel::ChannelCipher cipher;
    channel::PayloadWriter writer;
    RawCfb raw(channel::DefaultChannelKeys());
    std::vector<std::uint8_t> buffer = plain;
    volatile std::uint8_t sink = 0;

    const auto framed = [&](long count) {
        for (long i = 0; i < count; ++i) {
            writer.Reset();
            writer.WriteBytes(plain);
            sink = sink ^ writer.SealFrame(kMessageId, &cipher).back();
        }
    };
    const auto bare = [&](long count) {
        for (long i = 0; i < count; ++i) {
            raw.Encipher(buffer.data(), static_cast<int>(buffer.size()));
            sink = sink ^ buffer.back();
        }
    };
    const bench::SideBySide result = bench::RoundTimer(41, batch).Compare(framed, bare);
    const double mib = 1024.0 * 1024.0;
    std::printf("payload %5zu B: channel frame %8.1f ns (%7.1f MiB/s)   raw EVP %8.1f ns "
                "(%7.1f MiB/s)   ratio %.3f (goal >= %.1f) %s\n",
                size, result.measured_ns,
                static_cast<double>(size) * 1e9 / result.measured_ns / mib, result.reference_ns,
                static_cast<double>(size) * 1e9 / result.reference_ns / mib, result.Ratio(), kGoal,
                result.Ratio() >= kGoal ? "met" : "MISSED");
    return true;
}

} // namespace

int main() {
    std::printf("channel encipher-and-frame vs raw OpenSSL EVP AES-256-CFB128 (IV restarted "
                "per message), median of 41 alternating rounds\n");
    bool ok = RunCase(64, 40000);
    ok = RunCase(1024, 8000) && ok;
    return ok ? 0 : 1;
}
