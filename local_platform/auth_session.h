#pragma once

#include "local_platform/accounts.h"
#include "local_platform/pushed_files.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace local_platform {

// Message ids of the authentication conversation.
enum AuthMessage : uint16_t {
    kHello = 1,
    kKeyRequest = 11,
    kKey = 12,
    kLoginRequest = 10001,
    kLoginResult = 10002,
    kFileListRequest = 10005,
    kFileList = 10006,
    kFileRequest = 10007,
    kFileChunk = 10008,
};

// What the session wants sent: a message, and a key to put in force once it is out.
struct AuthReply {
    uint16_t id = 0;
    std::string payload;
    std::string key_after; // empty: the key stays
};

struct AuthSettings {
    int32_t area_id = 0; // 0 accepts every area
    size_t chunk_size = 4096;
};

// One client's conversation with the authentication server, independent of sockets and
// ciphers: payloads in, replies out. Texts on the wire are GBK.
class AuthSession {
  public:
    AuthSession(const Accounts& accounts, const PushedFiles& files, AuthSettings settings,
                std::function<void(const std::string&)> log);

    // Handles one deciphered message; false when the client broke the conversation and
    // the connection should end.
    bool OnMessage(uint16_t id, const std::string& payload, std::vector<AuthReply>& replies);

  private:
    bool OnHello(const std::string& payload, std::vector<AuthReply>& replies);
    bool OnLoginRequest(const std::string& payload, std::vector<AuthReply>& replies);
    void OnFileRequest(const std::string& payload, std::vector<AuthReply>& replies);

    const Accounts& accounts_;
    const PushedFiles& files_;
    AuthSettings settings_;
    std::function<void(const std::string&)> log_;
    bool greeted_ = false;
    bool keyed_ = false;
    std::string account_; // UTF-8, set once the login succeeded
};

} // namespace local_platform
