/*
 * Drives AuthSession through OnMessage with payloads built field by field and checks each reply
 * byte for byte. SetUp writes a temporary folder holding one pushed file, an account file with a
 * hashed password, and a session whose log callback collects lines. Tests follow the order the
 * session needs: hello, key request, login, and only then the file list and file requests. Send
 * checks OnMessage's return, which is false where the session ends the conversation, and hands
 * back the replies.
 */
#include "local_platform/auth_session.h"
#include "local_platform/password_hash.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace local_platform;
namespace fs = std::filesystem;

namespace {

// Least significant byte first, as every integer in these payloads.
std::string LE32(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}
std::string LE16(uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// A text goes as one length byte followed by its bytes.
std::string Packed(const std::string& text) {
    return std::string(1, char(text.size())) + text;
}

// A login request written field by field from the protocol table.
std::string Request(const std::string& account, const std::string& password, int32_t area) {
    return std::string("\x00\x00", 2) + LE32(static_cast<uint32_t>(area)) + Packed(account) +
           Packed(password) + Packed("") + LE32(6) + LE32(0) + '\0' + LE32(0) + LE32(800) +
           LE32(600) + LE32(0);
}

class AuthSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the folder name keeps parallel runs apart, and remove_all clears
        // anything left by an earlier run.
        folder_ = fs::temp_directory_path() / ("auth_session_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::ofstream(folder_ / "a.txt") << "hello";
        // The id 258, name2, nickname, face 0x0102 and the numbered fields reappear in the
        // expected login result below.
        std::string text = "[demo]\npassword = " + HashPassword("pw", 1000) +
                           "\nid = 258\nname2 = b\nnickname = 小明\nsex = 0\nface = 0x0102\n"
                           "n4 = 4\nn5 = 5\nn13 = 13\nmember = 7\nn15 = 15\n";
        accounts_ = Accounts::FromFile(DataFile::Parse(text));
        files_ = PushedFiles::Load(
            folder_.string(),
            DataFile::Parse("[file]\nname = Dir\\a.txt\nsource = a.txt\ntag = t\n"), nullptr);
        // The 4 here matches the four-byte chunks counted in the file test.
        session_ = std::make_unique<AuthSession>(
            accounts_, files_, AuthSettings{0, 4},
            [this](const std::string& line) { log_lines_.push_back(line); });
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<AuthReply> Send(uint16_t id, const std::string& payload, bool expectGoOn = true) {
        std::vector<AuthReply> replies;
        EXPECT_EQ(session_->OnMessage(id, payload, replies), expectGoOn) << id;
        return replies;
    }

    void LogIn() {
        Send(kHello, LE32(1));
        Send(kKeyRequest, "");
        auto result = Send(kLoginRequest, Request("demo", "pw", 1));
        ASSERT_EQ(result.size(), 1u);
        // A first reply byte of 0 is the successful login the file tests build on.
        ASSERT_EQ(result[0].payload[0], '\0');
    }

    fs::path folder_;
    Accounts accounts_;
    PushedFiles files_;
    std::unique_ptr<AuthSession> session_;
    std::vector<std::string> log_lines_;
};

} // namespace

TEST_F(AuthSessionTest, HelloKeyAndLoginResultHaveTheTabledLayout) {
    auto hello = Send(kHello, LE32(1));
    ASSERT_EQ(hello.size(), 1u);
    EXPECT_EQ(hello[0].id, kHello);
    EXPECT_EQ(hello[0].payload, LE32(1));

    auto key1 = Send(kKeyRequest, "");
    ASSERT_EQ(key1.size(), 1u);
    EXPECT_EQ(key1[0].id, kKey);
    ASSERT_EQ(key1[0].payload.size(), 33u);
    EXPECT_EQ(key1[0].payload[0], 32);
    EXPECT_EQ(key1[0].key_after, key1[0].payload.substr(1)); // the key goes in force after it
    // The second session uses default settings and its own hello and key request.
    AuthSession other(accounts_, files_, {}, [](const std::string&) {});
    std::vector<AuthReply> key2;
    other.OnMessage(kHello, LE32(1), key2);
    other.OnMessage(kKeyRequest, "", key2);
    // key2 holds the hello reply and the key reply, so the key is at index 1.
    ASSERT_EQ(key2.size(), 2u);
    EXPECT_NE(key2[1].key_after, key1[0].key_after); // a fresh key per connection

    // "DEMO" logs in to the "demo" account, and the reply carries the stored name "demo".
    auto result = Send(kLoginRequest, Request("DEMO", "pw", 1));
    ASSERT_EQ(result.size(), 1u);
    // Fields follow the account file's order: id, name, name2, an empty text, the nickname, sex as
    // the character "0", face, n4, n5, seven zeros, n13, an empty text, member and n15.
    std::string expected = std::string(1, '\0') + LE32(258) + Packed("demo") + Packed("b") +
                           Packed("") + Packed("\xD0\xA1\xC3\xF7") + "0" + LE32(0x0102) + LE32(4) +
                           LE32(5) + LE32(0) + LE32(0) + LE32(0) + LE32(0) + LE32(0) + LE32(0) +
                           LE32(0) + LE32(13) + Packed("") + LE32(7) + LE32(15);
    EXPECT_EQ(result[0].payload, expected);
}

TEST_F(AuthSessionTest, FileListAndChunksCarryTheCompressedFile) {
    LogIn();
    auto list = Send(kFileListRequest, LE32(0));
    ASSERT_EQ(list.size(), 1u);
    const PushedFile* file = files_.ById(1);
    ASSERT_NE(file, nullptr);
    // Count 1, the tag, the compressed size, the original size 5 of "hello", the file id 1 and its
    // name.
    std::string expected = LE16(1) + Packed("t") + LE32(file->compressed.size()) + LE32(5) +
                           LE16(1) + Packed("Dir\\a.txt");
    EXPECT_EQ(list[0].payload, expected);

    auto chunks = Send(kFileRequest, LE16(1));
    // Rounds up: for example 13 compressed bytes give 4 chunks, the last holding one byte.
    size_t count = (file->compressed.size() + 3) / 4; // four bytes a chunk in this test
    ASSERT_EQ(chunks.size(), count);
    std::string joined;
    for (size_t i = 0; i < count; ++i) {
        const std::string& p = chunks[i].payload;
        // Each chunk starts with the name, the chunk count and its own index, then a 16-bit length
        // and the data.
        std::string head = Packed("Dir\\a.txt") + LE32(count) + LE32(i);
        ASSERT_EQ(p.compare(0, head.size(), head), 0) << i;
        uint16_t length =
            static_cast<uint16_t>(static_cast<unsigned char>(p[head.size()]) |
                                  (static_cast<unsigned char>(p[head.size() + 1]) << 8));
        EXPECT_EQ(p.size(), head.size() + 2 + length);
        joined += p.substr(head.size() + 2);
    }
    EXPECT_EQ(joined, file->compressed);
    // An unknown file id gets no reply but keeps the conversation going.
    EXPECT_TRUE(Send(kFileRequest, LE16(99)).empty()); // unknown id: nothing
}

TEST_F(AuthSessionTest, OutOfOrderOrBrokenRequestsEndTheConversation) {
    // Each false expectation checks that OnMessage asks to end the conversation; this same session
    // still answers a proper hello and key request afterwards.
    Send(kLoginRequest, Request("demo", "pw", 1), false); // no hello, no key
    Send(kFileListRequest, LE32(0), false);               // not logged in
    Send(kHello, "\x01", false);                          // short
    Send(kHello, LE32(1));
    Send(kKeyRequest, "");
    Send(kLoginRequest, Request("demo", "pw", 1).substr(0, 10), false); // truncated
    EXPECT_TRUE(Send(4242, "x").empty());                               // unknown ids are ignored
    // Hello with version 2 is answered with 0 and does not end the conversation.
    auto refused = Send(kHello, LE32(2));
    EXPECT_EQ(refused[0].payload, LE32(0)); // another client version: refused
}

TEST_F(AuthSessionTest, HostileAccountNamesCannotForgeLogLinesAndPasswordsAreNeverLogged) {
    Send(kHello, LE32(1));
    Send(kKeyRequest, "");
    // The account name carries a newline and an escape sequence; the log line escapes them as \x0A
    // and \x1B, so it stays one line ending in the result 3.
    Send(kLoginRequest, Request("x\nlogin demo -> 0\x1b[2J", "hunter2", 1));
    ASSERT_EQ(log_lines_.size(), 1u);
    EXPECT_EQ(log_lines_[0], "login x\\x0Alogin demo -> 0\\x1B[2J -> 3");
    for (const std::string& line : log_lines_) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos);
    }
}
