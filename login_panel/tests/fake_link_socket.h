#pragma once

// A LinkSocket that records what is sent and hands out bytes a test queues, so the login
// conversation can be driven message by message without a network.

#include "channel/channel_cipher.h"
#include "channel/frame.h"
#include "network_link/link_interface.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace login_test {

struct SentFrame {
    uint16_t id = 0;
    std::vector<uint8_t> payload; // as sent (enciphered)
};

class FakeLinkSocket : public network_link::LinkSocket {
  public:
    void Release() override {}
    void SetSink(network_link::LinkSocketSink* sink) override { sink_ = sink; }
    void GetLocalValue(int32_t& value) override { value = 0x0100007F; }
    bool GetLocalAddress(char (&)[256], uint16_t&) override { return false; }
    bool IsValid() override { return connected; }
    bool IsConnected() override { return connected; }
    bool Connect(uint16_t port, const char* address) override {
        connects.push_back(std::string(address) + ":" + std::to_string(port));
        return true;
    }
    bool Bind(uint16_t, const char*) override { return false; }
    bool Listen(int32_t) override { return false; }
    bool Accept(network_link::LinkSocket&) override { return false; }
    void Close() override {
        connected = false;
        ++closes;
    }
    int32_t Send(const void* bytes, int32_t length, int32_t) override {
        const auto* data = static_cast<const uint8_t*>(bytes);
        std::vector<uint8_t> all(data, data + length);
        // The link sends each frame whole, in one call.
        SentFrame frame;
        frame.id = static_cast<uint16_t>(all[2] | (all[3] << 8));
        uint16_t announced = static_cast<uint16_t>(all[0] | (all[1] << 8));
        frame.payload.assign(all.begin() + 4, all.end());
        if (frame.payload.size() != announced) {
            frame.id = 0xFFFF; // marks a broken frame for the test to see
        }
        sent.push_back(frame);
        return length;
    }
    int32_t Recv(void* buffer, int32_t capacity, int32_t) override {
        if (inbox.empty()) {
            last_error = EAGAIN;
            return -1;
        }
        size_t take = std::min(inbox.size(), static_cast<size_t>(capacity));
        std::memcpy(buffer, inbox.data(), take);
        inbox.erase(0, take);
        return static_cast<int32_t>(take);
    }
    int32_t GetLastError() override { return last_error; }
    void SetProxy(int32_t type, uint16_t port, const char* host, const char*,
                  const char*) override {
        proxy_type = type;
        proxy_port = port;
        proxy_host = host;
    }
    int32_t HasError() override { return 0; }
    int32_t GetErrorCode() override { return 0; }

    // Queues bytes and raises receive events until they are all read.
    void Deliver(network_link::LinkSocketSink& sink, const std::string& bytes) {
        inbox += bytes;
        while (!inbox.empty()) {
            sink.OnSocketReceive(this, 0);
        }
    }

    network_link::LinkSocketSink* sink() const { return sink_; }

    bool connected = false;
    int closes = 0;
    int32_t last_error = 0;
    int32_t proxy_type = -1;
    uint16_t proxy_port = 0;
    std::string proxy_host;
    std::vector<std::string> connects;
    std::vector<SentFrame> sent;
    std::string inbox;

  private:
    network_link::LinkSocketSink* sink_ = nullptr;
};

// Frames a payload written by hand the way the server does: header in clear, payload
// enciphered with `cipher`.
inline std::string ServerFrame(uint16_t id, std::string payload, channel::ChannelCipher& cipher) {
    std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(payload.data()), payload.size());
    cipher.Encipher(bytes);
    std::string frame(4, '\0');
    frame[0] = static_cast<char>(payload.size() & 0xFF);
    frame[1] = static_cast<char>(payload.size() >> 8);
    frame[2] = static_cast<char>(id & 0xFF);
    frame[3] = static_cast<char>(id >> 8);
    return frame + payload;
}

inline std::string Deciphered(const SentFrame& frame, channel::ChannelCipher& cipher) {
    std::vector<uint8_t> copy = frame.payload;
    cipher.Decipher(copy);
    return std::string(copy.begin(), copy.end());
}

} // namespace login_test
