#pragma once

// A room link driven message by message without a network: a fake socket that records
// every frame the room sends and a server side that enciphers hand-written payloads the
// way a room server does.

#include "channel/channel_cipher.h"
#include "network_link/link_interface.h"
#include "room/core/room_link.h"
#include "room/core/tests/wire_bytes.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace room_test {

struct SentFrame {
    std::uint16_t id = 0;
    Bytes payload; // deciphered by the harness with the server's cipher
};

class FakeSocket : public network_link::LinkSocket {
  public:
    void Release() override {}
    void SetSink(network_link::LinkSocketSink*) override {}
    void GetLocalValue(std::int32_t&) override {}
    bool GetLocalAddress(char (&)[256], std::uint16_t&) override { return false; }
    bool IsValid() override { return connected; }
    bool IsConnected() override { return connected; }
    bool Connect(std::uint16_t port, const char* address) override {
        connects.push_back(std::string(address) + ":" + std::to_string(port));
        return connect_works;
    }
    bool Bind(std::uint16_t, const char*) override { return false; }
    bool Listen(std::int32_t) override { return false; }
    bool Accept(network_link::LinkSocket&) override { return false; }
    void Close() override {
        connected = false;
        ++closes;
    }
    std::int32_t Send(const void* bytes, std::int32_t length, std::int32_t) override {
        if (fail_sends) {
            return -1;
        }
        raw.emplace_back(static_cast<const std::uint8_t*>(bytes),
                         static_cast<const std::uint8_t*>(bytes) + length);
        return length;
    }
    std::int32_t Recv(void* buffer, std::int32_t capacity, std::int32_t) override {
        if (inbox.empty()) {
            last_error = EAGAIN;
            return -1;
        }
        const std::size_t take = std::min(inbox.size(), static_cast<std::size_t>(capacity));
        std::memcpy(buffer, inbox.data(), take);
        inbox.erase(inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t>(take));
        return static_cast<std::int32_t>(take);
    }
    std::int32_t GetLastError() override { return last_error; }
    void SetProxy(std::int32_t type, std::uint16_t port, const char* host, const char* user,
                  const char* password) override {
        proxy_type = type;
        proxy_port = port;
        proxy_host = host;
        proxy_user = user;
        proxy_password = password;
    }
    std::int32_t HasError() override { return 0; }
    std::int32_t GetErrorCode() override { return 0; }

    bool connected = false;
    bool connect_works = true;
    bool fail_sends = false;
    int closes = 0;
    std::int32_t last_error = 0;
    std::int32_t proxy_type = -1;
    std::uint16_t proxy_port = 0;
    std::string proxy_host, proxy_user, proxy_password;
    std::vector<std::string> connects;
    std::vector<Bytes> raw; // whole frames as sent
    Bytes inbox;
};

// The server's half: a cipher that follows the key exchange, framing of hand-written
// payloads, and deciphering of what the room sent.
class ServerSide {
  public:
    Bytes Frame(std::uint16_t id, const Bytes& payload) {
        Bytes enciphered = payload;
        out_.Encipher(enciphered);
        Bytes frame = {static_cast<std::uint8_t>(payload.size()),
                       static_cast<std::uint8_t>(payload.size() >> 8),
                       static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
        frame.insert(frame.end(), enciphered.begin(), enciphered.end());
        return frame;
    }
    // The key message goes out under the old key; both directions switch after it.
    Bytes KeyFrame(const Bytes& key) {
        Wire w;
        w.u8(static_cast<std::uint8_t>(key.size())).raw(std::string(key.begin(), key.end()));
        Bytes frame = Frame(room::kKeyAnswer, w);
        out_.SetKey(key);
        in_.SetKey(key);
        return frame;
    }
    SentFrame Read(const Bytes& frame) {
        SentFrame sent;
        sent.id = static_cast<std::uint16_t>(frame[2] | (frame[3] << 8));
        sent.payload.assign(frame.begin() + 4, frame.end());
        // 1 and 11 always precede the key exchange of their connection.
        if (sent.id == room::kCipherVersion || sent.id == room::kKeyRequest) {
            built_in_.Decipher(sent.payload);
        } else {
            in_.Decipher(sent.payload);
        }
        return sent;
    }
    void Reset() {
        out_.UseDefaultKey();
        in_.UseDefaultKey();
    }

  private:
    channel::ChannelCipher out_;
    channel::ChannelCipher in_;
    channel::ChannelCipher built_in_;
};

} // namespace room_test
