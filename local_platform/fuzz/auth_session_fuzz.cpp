// Plays a client's side of the conversation with the platform's authentication session
// using arbitrary input: a series of records (one byte that picks the message id, a 16-bit
// length, that many payload bytes). Whenever the session ends the conversation, a new one
// starts. The session must never crash and every reply must fit one message.
#include "local_platform/auth_session.h"
#include "local_platform/password_hash.h"

#include "channel/frame.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace local_platform;

constexpr std::uint16_t kClientIds[] = {kHello,       kKeyRequest, kLoginRequest, kFileListRequest,
                                        kFileRequest, 2,           10004};

// One account ("demo", password "pw", hashed with a single round so a login costs little)
// and two pushed files, one of several chunks.
struct Platform {
    Platform() {
        std::string pattern = (fs::temp_directory_path() / "auth_fuzz_XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            folder = pattern;
        }
        std::ofstream(fs::path(folder) / "small.txt") << "hello";
        std::ofstream(fs::path(folder) / "large.txt") << std::string(40000, 'x');
        accounts = Accounts::FromFile(
            DataFile::Parse("[demo]\npassword = " + HashPassword("pw", 1) + "\nid = 7\n"));
        files = PushedFiles::Load(folder,
                                  DataFile::Parse("[file]\nname = a.txt\nsource = small.txt\n"
                                                  "[file]\nname = b\\b.txt\nsource = large.txt\n"
                                                  "accounts = demo\n"),
                                  nullptr);
    }
    ~Platform() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string folder;
    Accounts accounts;
    PushedFiles files;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Platform platform;
    auto newSession = [&] {
        return std::make_unique<AuthSession>(platform.accounts, platform.files,
                                             AuthSettings{0, 4096}, [](const std::string&) {});
    };
    auto session = newSession();
    std::size_t at = 0;
    while (at + 3 <= size) {
        std::uint16_t id = kClientIds[data[at] % std::size(kClientIds)];
        std::size_t length =
            std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        std::string payload(reinterpret_cast<const char*>(data + at + 3), length);
        at += 3 + length;
        std::vector<AuthReply> replies;
        bool goOn = session->OnMessage(id, payload, replies);
        for (const AuthReply& reply : replies) {
            if (reply.payload.size() > channel::kMaxPayloadSize) {
                std::abort();
            }
        }
        if (!goOn) {
            session = newSession();
        }
    }
    return 0;
}
