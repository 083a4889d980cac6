#pragma once

#include "channel/channel_cipher.h"
#include "channel/frame_assembler.h"
#include "login_panel/login_messages.h"
#include "login_panel/proxy/proxy_settings.h"
#include "network_link/link_interface.h"
#include "panel/login_result_record.h"
#include "platform/text/gbk_text.h"
#include "platform/tick.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

namespace login_panel {

enum class LoginState { Idle, HelloSent, KeyRequested, LoginSent, ListRequested, Downloading };

inline constexpr uint32_t kInfoColour = 0xFF000000;
inline constexpr uint32_t kErrorColour = 0xFFFF0000;

// What the login conversation tells the panel. Called on the thread of the event that
// caused it (the network library's or the panel's), never with the link's lock held by
// another thread.
class LoginLinkListener {
  public:
    // A status text in black for information or red for errors.
    virtual void OnStatus(const platform::GbkText& text, uint32_t argb) = 0;
    virtual void OnBusy(bool busy) = 0;
    // The server accepted the login; the record is filled (the panel saves the account).
    virtual void OnLoginAccepted(const panel::LoginResultRecord& record) = 0;
    // Every pushed file is fetched: the login is complete.
    virtual void OnLoginComplete() = 0;
    // The server refused the login (or the client version) with this code.
    virtual void OnLoginRefused(int code) { (void)code; }
    // A pushed file was written (native path).
    virtual void OnPushedFileWritten(const std::string& nativePath) { (void)nativePath; }
    // The next line server not yet tried in this attempt; false when none is left.
    virtual bool NextLineServer(uint16_t& port, std::string& host) = 0;
    // A line for the log. Never holds the password.
    virtual void Log(const platform::GbkText& line) = 0;

  protected:
    ~LoginLinkListener() = default;
};

// The login conversation with the authentication server over one LinkSocket: hello, key
// exchange, login request, then the files the server pushes, each written into the
// folder the panel resolves its files against.
class LoginLink : public network_link::LinkSocketSink {
  public:
    LoginLink(network_link::LinkSocket& socket, LoginLinkListener& listener,
              const channel::ChannelKeys& keys, const platform::Clock& clock,
              std::string fileFolder);

    // What the next login sends. False (nothing kept) when the account or the password
    // does not fit its field.
    bool SetRequest(const LoginRequestFields& fields, int32_t version_number);
    // The proxy applied before every connect of a login.
    void SetProxy(const ProxyRecord& proxy);

    void Start(uint16_t port, const std::string& host);
    void Reset();
    // From the panel's frame update: ends a conversation older than 30 seconds.
    void WatchdogTick();

    LoginState state() const;
    panel::LoginResultRecord record() const;

    // LinkSocketSink.
    void OnSocketReceive(network_link::LinkSocket* socket, int32_t code) override;
    void OnSocketSend(network_link::LinkSocket*, int32_t) override {}
    void OnAccept(network_link::LinkSocket*, int32_t) override {}
    void OnConnect(network_link::LinkSocket* socket, int32_t code) override;
    void OnClose(network_link::LinkSocket* socket, int32_t code) override;

  private:
    struct DownloadTask {
        FileEntry entry;
        std::string relative_name; // checked, '/' separators, GBK
        std::vector<uint8_t> data;
    };

    void ResetLocked();
    void ConnectLocked(uint16_t port, const std::string& host);
    void Info(std::string_view utf8);
    void Error(const platform::GbkText& text);
    void Error(std::string_view utf8) { Error(platform::GbkText::FromUtf8(utf8)); }
    void LogLine(std::string_view utf8) { listener_.Log(platform::GbkText::FromUtf8(utf8)); }
    void Send(uint16_t id, channel::PayloadWriter& payload);
    void Dispatch(uint16_t id, std::span<const uint8_t> payload);
    void OnHello(std::span<const uint8_t> payload);
    void OnKey(std::span<const uint8_t> payload);
    void OnResult(std::span<const uint8_t> payload);
    void OnFileList(std::span<const uint8_t> payload);
    void OnFileChunk(std::span<const uint8_t> payload);
    void RequestNextFileOrFinish();
    bool WritePushedFile(const DownloadTask& task);
    void FillRecord(const LoginResultFields& result);

    network_link::LinkSocket& socket_;
    LoginLinkListener& listener_;
    const platform::Clock& clock_;
    std::string file_folder_;
    mutable std::recursive_mutex lock_;
    channel::ChannelCipher cipher_;
    channel::FrameAssembler frames_;
    channel::PayloadWriter writer_;
    LoginState state_ = LoginState::Idle;
    bool watchdog_running_ = false;
    uint32_t start_tick_ = 0;
    LoginRequestFields request_;
    int32_t version_number_ = 0;
    ProxyRecord proxy_;
    panel::LoginResultRecord record_{};
    std::list<DownloadTask> tasks_;
};

} // namespace login_panel
