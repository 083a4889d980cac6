// Plays the server's side of a login with arbitrary input. The input is a series of
// records: one byte that picks an action, a 16-bit length, then that many bytes. Most
// actions send a message of the protocol (enciphered with the key the client has in force,
// as a real server would); the others send unframed bytes, let the watchdog's time pass
// or close the connection. Whenever the client ends a conversation, a new one starts.
// The client must never crash, never leave its states and never write a pushed file
// outside its folder.
#include "login_panel/login_link.h"
#include "login_panel/tests/fake_link_socket.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using login_panel::LoginState;

constexpr std::uint16_t kServerIds[] = {1, 2, 11, 12, 106, 10002, 10004, 10006, 10008};
constexpr std::uint8_t kRawBytes = 9;
constexpr std::uint8_t kTimePasses = 10;
constexpr std::uint8_t kClosed = 11;
constexpr std::uint8_t kActions = 12;

// A scratch folder for the pushed files of this fuzzing process, removed at its end.
class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "login_fuzz_XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

class Listener : public login_panel::LoginLinkListener {
  public:
    explicit Listener(const std::string& folder) : folder_(folder + "/") {}
    void OnStatus(const platform::GbkText&, std::uint32_t) override {}
    void OnBusy(bool) override {}
    void OnLoginAccepted(const panel::LoginResultRecord& record) override {
        for (const char* text : {record.T1, record.T2, record.T3, record.T4, record.password}) {
            if (strnlen(text, 32) == 32) {
                std::abort();
            }
        }
    }
    void OnLoginComplete() override {}
    void OnPushedFileWritten(const std::string& path) override {
        if (path.compare(0, folder_.size(), folder_) != 0 ||
            path.find("/../") != std::string::npos) {
            std::abort();
        }
    }
    bool NextLineServer(std::uint16_t&, std::string&) override { return false; }
    void Log(const platform::GbkText&) override {}

  private:
    std::string folder_;
};

bool IsKnownState(LoginState state) {
    switch (state) {
    case LoginState::Idle:
    case LoginState::HelloSent:
    case LoginState::KeyRequested:
    case LoginState::LoginSent:
    case LoginState::ListRequested:
    case LoginState::Downloading:
        return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    login_test::FakeLinkSocket socket;
    Listener listener(folder.path());
    platform::ManualClock clock{1000};
    login_panel::LoginLink link(socket, listener, channel::DefaultChannelKeys(), clock,
                                folder.path());
    channel::ChannelCipher server{channel::DefaultChannelKeys()};
    login_panel::LoginRequestFields request;
    request.account = platform::GbkText::FromBytes("fuzz");
    request.password = platform::GbkText::FromBytes("secret");
    link.SetRequest(request, 0x008FB42F);

    auto startConversation = [&] {
        server.UseDefaultKey();
        link.Start(17001, "127.0.0.1");
        link.OnConnect(&socket, 0);
    };
    startConversation();
    std::size_t at = 0;
    while (at + 3 <= size) {
        std::uint8_t action = data[at] % kActions;
        std::size_t length =
            std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        std::string bytes(reinterpret_cast<const char*>(data + at + 3), length);
        at += 3 + length;
        LoginState before = link.state();
        if (action == kRawBytes) {
            socket.Deliver(link, bytes);
        } else if (action == kTimePasses) {
            clock.Advance(200u * (length + 1));
            link.WatchdogTick();
        } else if (action == kClosed) {
            link.OnClose(&socket, static_cast<std::int32_t>(length));
        } else {
            std::uint16_t id = kServerIds[action];
            socket.Deliver(link, login_test::ServerFrame(id, bytes, server));
            // The client put the key of a LOGIN_KEY in force: so does the server.
            std::size_t keyLength = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
            if (id == 12 && before == LoginState::KeyRequested &&
                link.state() != LoginState::KeyRequested && channel::IsValidKeyLength(keyLength) &&
                bytes.size() >= 1 + keyLength) {
                server.SetKey(std::span<const std::uint8_t>(
                    reinterpret_cast<const std::uint8_t*>(bytes.data()) + 1, keyLength));
            }
        }
        if (!IsKnownState(link.state())) {
            std::abort();
        }
        if (link.state() == LoginState::Idle) {
            startConversation();
        }
    }
    link.Reset();
    return 0;
}
