#pragma once

#include "channel/channel_cipher.h"
#include "channel/frame_assembler.h"
#include "channel/payload_writer.h"
#include "platform/unique_fd.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

// A game client's link to the room's relay channel: a loopback TCP connection carrying the
// room protocol's frames, with the channel cipher keyed by the room's key exchange.
namespace games {

// The room protocol's identifiers a game client uses itself.
inline constexpr std::uint16_t kCipherVersionId = 1;
inline constexpr std::uint16_t kKeyRequestId = 11;
inline constexpr std::uint16_t kKeyAnswerId = 12;
inline constexpr std::uint16_t kClientVersionId = 113;
inline constexpr std::uint16_t kVersionAnswerId = 114;
inline constexpr std::uint16_t kLeavingId = 11101;
inline constexpr std::int32_t kClientVersion = 20081117;

class GameLink {
  public:
    using MessageHandler = std::function<void(std::uint16_t id, std::span<const std::uint8_t>)>;
    using ClosedHandler = std::function<void()>;

    explicit GameLink(const channel::ChannelKeys& keys = channel::DefaultChannelKeys());
    ~GameLink();
    GameLink(const GameLink&) = delete;
    GameLink& operator=(const GameLink&) = delete;

    // Connects and exchanges keys: 1 answered by 1, then 11 answered by 12, whose key the
    // link takes (an empty key leaves the default in force). Blocks at most `timeout_ms`.
    bool Connect(const std::string& address, std::uint16_t port, int timeout_ms,
                 std::string* error);

    // Starts delivering the server's messages, deciphered, on a thread of the link.
    // `on_closed` runs once when the room closes the link (or the stream goes bad).
    void Start(MessageHandler on_message, ClosedHandler on_closed);

    // Frames and enciphers one message; false when the link is gone or the payload does
    // not fit a frame.
    bool Send(std::uint16_t id, std::span<const std::uint8_t> payload);

    // Closes the link and waits for the receiving thread.
    void Close();

    bool UsesRoomKey() const { return uses_room_key_; }

  private:
    bool SendAll(std::span<const std::uint8_t> bytes);
    // Reads until one whole frame is there (handshake only), deciphered into `payload`.
    bool ReadFrame(std::uint16_t& id, std::vector<std::uint8_t>& payload, int timeout_ms);
    void ReceiveLoop(MessageHandler on_message, ClosedHandler on_closed);

    platform::UniqueFd socket_;
    platform::UniqueFd wake_read_;
    platform::UniqueFd wake_write_;
    std::mutex send_mutex_;
    std::mutex cipher_mutex_;
    channel::ChannelCipher cipher_;
    channel::PayloadWriter writer_;
    // Handshake reads and the receiving thread share it, one after the other.
    channel::FrameAssembler assembler_;
    std::thread receiver_;
    std::atomic<bool> closing_{false};
    bool uses_room_key_ = false;
};

} // namespace games
