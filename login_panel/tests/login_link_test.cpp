/*
 * Drives one LoginLink through whole login conversations against a FakeLinkSocket, with a Recorder
 * standing in for the panel. The test builds server frames with a ChannelCipher of its own and
 * reads the client's frames back through it. That cipher has to follow the same key changes as the
 * link, so after each key frame the test switches it by hand. Payload helpers build the wire
 * layouts byte by byte, so every test checks the exact bytes sent and the parsing of every
 * received field. Pushed files land in a per-test temporary folder, which the tests then inspect
 * on disk.
 */
#include "login_panel/login_link.h"

#include "fake_link_socket.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace login_panel;
using login_test::Deciphered;
using login_test::FakeLinkSocket;
using login_test::ServerFrame;
namespace fs = std::filesystem;

namespace {

// Little-endian encoder, lowest byte first: LE32(0x0103) gives the bytes 03 01 00 00.
std::string LE32(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}
// Two-byte little-endian form, used for counts, file ids and chunk lengths.
std::string LE16(uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// One length byte, then the raw bytes. Packed("huiyuan") is 8 bytes: 0x07 followed by the seven
// letters.
std::string Packed(const std::string& text) {
    return std::string(1, char(text.size())) + text;
}

// Converts GBK to UTF-8 so that expectations can be written as UTF-8 literals.
std::string Utf8(const std::string& gbk) {
    return platform::GbkToUtf8(gbk);
}

// Listener double that keeps every callback's arguments so tests can assert on the latest status,
// its colour, the busy flag and the accepted record.
struct Recorder : LoginLinkListener {
    void OnStatus(const platform::GbkText& text, uint32_t argb) override {
        statuses.push_back(Utf8(text.Bytes()));
        colours.push_back(argb);
    }
    void OnBusy(bool on) override { busy = on; }
    void OnLoginAccepted(const panel::LoginResultRecord& r) override {
        accepted = true;
        record = r;
    }
    void OnLoginComplete() override { ++completed; }
    // Hands out the queued fallback servers one at a time, front first. An empty queue returns
    // false, which tells the link there is no other line to try.
    bool NextLineServer(uint16_t& port, std::string& host) override {
        if (lines.empty()) {
            return false;
        }
        port = lines.front().first;
        host = lines.front().second;
        lines.erase(lines.begin());
        return true;
    }
    // Keeps the raw GBK log lines joined by newlines. Tests search it for download tasks, refusals
    // and the absence of the password.
    void Log(const platform::GbkText& line) override { log += line.Bytes() + "\n"; }

    std::vector<std::string> statuses;
    std::vector<uint32_t> colours;
    bool busy = false;
    bool accepted = false;
    panel::LoginResultRecord record{};
    int completed = 0;
    std::vector<std::pair<uint16_t, std::string>> lines;
    std::string log;
};

// A success LOGIN_RESULT written field by field from the protocol table.
std::string SuccessWithTexts(const std::string& t1, const std::string& t2, const std::string& t3,
                             const std::string& t4) {
    std::string p;
    p += '\x00';                         // result code
    p += LE32(100001);                   // N1
    p += Packed(t1);                     // T1
    p += Packed(t2);                     // T2
    p += Packed(t3);                     // T3
    p += Packed(t4);                     // T4
    p += '1';                            // N2
    p += LE32(0x0103);                   // N3
    p += LE32(5000);                     // N4
    // Each of N5 to N13 carries its own index as its value, so a field read from the wrong offset
    // shows up as a wrong number, for example N8 == 8.
    for (uint32_t n = 5; n <= 13; ++n) { // N5..N13
        p += LE32(n);
    }
    p += Packed(""); // errmsg
    p += LE32(3);    // N14
    p += LE32(77);   // N15
    return p;
}

std::string HandWrittenSuccess() {
    return SuccessWithTexts("huiyuan", "t2", "", "\xD0\xA1\xC3\xF7"); // T4 "小明" in GBK
}

// Same layout as a success, filled with zeros: code byte, N1, four empty texts, N2 as a zero byte,
// then eleven words for N3, N4 and N5..N13, then errmsg, N14 and N15.
std::string Refusal(uint8_t code, const std::string& errmsg) {
    std::string p(1, static_cast<char>(code));
    p += LE32(0) + Packed("") + Packed("") + Packed("") + Packed("") + '\0';
    for (int i = 0; i < 11; ++i) {
        p += LE32(0);
    }
    p += Packed(errmsg) + LE32(0) + LE32(0);
    return p;
}

// zlib-compresses into a buffer of compressBound size, then shrinks it to the length compress
// reports. The result is the packed form the file messages carry.
std::string Compressed(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(data.data()), data.size());
    out.resize(size);
    return out;
}

// One file-list entry: a packed tag, compressed size, inflated size, 16-bit id, then the packed
// name.
std::string FileEntryBytes(const std::string& name, uint32_t compressed, uint32_t size,
                           uint16_t id) {
    return Packed("tag") + LE32(compressed) + LE32(size) + LE16(id) + Packed(name);
}

// One download chunk: packed name, chunk count, this chunk's index, 16-bit data length, then the
// data itself.
std::string ChunkBytes(const std::string& name, uint32_t count, uint32_t index,
                       const std::string& data) {
    return Packed(name) + LE32(count) + LE32(index) + LE16(static_cast<uint16_t>(data.size())) +
           data;
}

class LoginLinkTest : public ::testing::Test {
  protected:
    // The folder name joins the process id and the test name, so concurrent runs and separate
    // tests never share files. Any leftovers are removed before the folder is recreated.
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("login_link_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The link gets the default channel keys, the manual clock and the folder it writes pushed
        // files into.
        link_ = std::make_unique<LoginLink>(socket_, listener_, channel::DefaultChannelKeys(),
                                            clock_, folder_.string());
        LoginRequestFields fields;
        fields.area_id = 1;
        fields.account = platform::GbkText::FromBytes("huiyuan");
        fields.password = platform::GbkText::FromBytes("demo123");
        fields.platform_version = 6;
        fields.screen_width = 800;
        fields.screen_height = 600;
        // Every test begins with this valid request in place; account and password must fit their
        // limits, or SetRequest returns false.
        ASSERT_TRUE(link_->SetRequest(fields, 0x008FB42F));
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Connects and answers hello and key; the next frame the client sends is the login.
    void WalkToLoginSent(const std::string& keyBytes) {
        // Connect, answer the hello with LE32(1), then send the key frame prefixed by its one-byte
        // length.
        link_->Start(17001, "127.0.0.1");
        link_->OnConnect(&socket_, 0);
        socket_.Deliver(*link_, ServerFrame(1, LE32(1), server_));
        std::string key = std::string(1, char(keyBytes.size())) + keyBytes;
        socket_.Deliver(*link_, ServerFrame(12, key, server_));
        // Only 16-, 24- and 32-byte keys are mirrored on the test side. Other lengths leave the
        // test cipher on the default key, matching what the link is expected to do.
        if (keyBytes.size() == 16 || keyBytes.size() == 24 || keyBytes.size() == 32) {
            server_.SetKey(std::span<const uint8_t>(
                reinterpret_cast<const uint8_t*>(keyBytes.data()), keyBytes.size()));
        }
        ASSERT_EQ(link_->state(), LoginState::LoginSent);
    }

    void WalkToListRequested() {
        // A 32-byte key followed by an accepted login leaves the link waiting for the file list.
        WalkToLoginSent(std::string(32, '\x5A'));
        socket_.Deliver(*link_, ServerFrame(10002, HandWrittenSuccess(), server_));
        ASSERT_EQ(link_->state(), LoginState::ListRequested);
    }

    std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Counts regular files recursively, so a file the link writes under a subfolder or a file
    // planted beforehand both count.
    size_t FilesIn(const fs::path& dir) {
        size_t n = 0;
        for (auto& e : fs::recursive_directory_iterator(dir)) {
            n += e.is_regular_file();
        }
        return n;
    }

    FakeLinkSocket socket_;
    Recorder listener_;
    platform::ManualClock clock_{1000};
    // Server-side cipher: it seals the frames delivered to the link and opens the frames the link
    // sends.
    channel::ChannelCipher server_{channel::DefaultChannelKeys()};
    fs::path folder_;
    std::unique_ptr<LoginLink> link_;
};

} // namespace

// Walks hello, key, login, file list and chunked download in order, checking each frame id, the
// decrypted payload bytes and what the listener saw.
TEST_F(LoginLinkTest, WholeConversationFillsTheRecordAndWritesThePushedFile) {
    link_->Start(17001, "127.0.0.1");
    EXPECT_EQ(socket_.connects, std::vector<std::string>{"127.0.0.1:17001"});
    link_->OnConnect(&socket_, 0);
    ASSERT_EQ(socket_.sent.size(), 1u);
    EXPECT_EQ(socket_.sent[0].id, 1);
    EXPECT_EQ(Deciphered(socket_.sent[0], server_), LE32(1));
    EXPECT_EQ(listener_.statuses.back(), "连接服务器成功,准备登录...");
    EXPECT_EQ(listener_.colours.back(), kInfoColour);
    EXPECT_TRUE(listener_.busy);

    socket_.Deliver(*link_, ServerFrame(1, LE32(1), server_));
    ASSERT_EQ(socket_.sent.size(), 2u);
    EXPECT_EQ(socket_.sent[1].id, 11);
    EXPECT_TRUE(socket_.sent[1].payload.empty()); // a header alone

    std::string key(16, '\0');
    for (int i = 0; i < 16; ++i) {
        key[i] = static_cast<char>(0xA0 + i);
    }
    // 0x10 is the one-byte length prefix, 16, in front of the sixteen key bytes.
    socket_.Deliver(*link_, ServerFrame(12, "\x10" + key, server_));
    // The key frame itself went out under the old key. The client's next frame uses the new one,
    // so the test cipher switches only now.
    server_.SetKey(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(key.data()), 16));
    ASSERT_EQ(socket_.sent.size(), 3u);
    EXPECT_EQ(socket_.sent[2].id, 10001);
    EXPECT_EQ(listener_.statuses.back(), "正在登录...");
    // Two zero bytes, then area id 1 as LE32. The account therefore starts at offset 6, and the
    // password and an empty text follow. After them come the version 6, an address word, a zero
    // byte, a zero word, the screen size 800x600 and a closing zero word.
    std::string expectedRequest = std::string("\x00\x00", 2) + LE32(1) + Packed("huiyuan") +
                                  Packed("demo123") + Packed("") + LE32(6) + LE32(0x0100007F) +
                                  '\0' + LE32(0) + LE32(800) + LE32(600) + LE32(0);
    EXPECT_EQ(Deciphered(socket_.sent[2], server_), expectedRequest);

    socket_.Deliver(*link_, ServerFrame(10002, HandWrittenSuccess(), server_));
    ASSERT_TRUE(listener_.accepted);
    const panel::LoginResultRecord& r = listener_.record;
    // VersionNumber comes from the second SetRequest argument, and password from the request.
    // Neither comes from the server payload.
    EXPECT_EQ(r.VersionNumber, 0x008FB42F);
    EXPECT_EQ(r.N1, 100001);
    EXPECT_STREQ(r.T1, "huiyuan");
    EXPECT_STREQ(r.T2, "t2");
    EXPECT_STREQ(r.T3, "");
    EXPECT_EQ(Utf8(r.T4), "小明");
    EXPECT_STREQ(r.password, "demo123");
    EXPECT_EQ(r.N2, '1');
    EXPECT_EQ(r.N3, 0x0103);
    EXPECT_EQ(r.N4, 5000);
    EXPECT_EQ(r.N5, 5);
    EXPECT_EQ(r.N8, 8);
    EXPECT_EQ(r.N13, 13);
    EXPECT_EQ(r.N14, 3);
    // Acceptance is followed at once by a 10005 request, whose payload is a zero word.
    ASSERT_EQ(socket_.sent.size(), 4u);
    EXPECT_EQ(socket_.sent[3].id, 10005);
    EXPECT_EQ(Deciphered(socket_.sent[3], server_), LE32(0));

    std::string content = "<domain caption=\"x\"/>\n";
    std::string packed = Compressed(content);
    // Two entries whose names differ only in case are expected to become a single download task,
    // the first one with id 7.
    socket_.Deliver(*link_,
                    ServerFrame(10006,
                                LE16(2) +
                                    FileEntryBytes("vimbry.zip", packed.size(), content.size(), 7) +
                                    FileEntryBytes("VIMBRY.ZIP", 1, 1, 8),
                                server_));
    EXPECT_NE(listener_.log.find("DownLoad Task:[7]vimbry.zip["), std::string::npos);
    EXPECT_EQ(listener_.log.find("DownLoad Task:[8]"), std::string::npos); // same name, one task
    ASSERT_EQ(socket_.sent.size(), 5u);
    EXPECT_EQ(socket_.sent[4].id, 10007);
    // The download request carries only the task id, as two bytes.
    EXPECT_EQ(Deciphered(socket_.sent[4], server_), LE16(7));

    // Three chunks: the first two need no answer, the last writes the file.
    size_t third = packed.size() / 3;
    socket_.Deliver(
        *link_,
        ServerFrame(10008, ChunkBytes("vimbry.zip", 3, 0, packed.substr(0, third)), server_));
    socket_.Deliver(
        *link_,
        ServerFrame(10008, ChunkBytes("vimbry.zip", 3, 1, packed.substr(third, third)), server_));
    EXPECT_EQ(socket_.sent.size(), 5u);
    EXPECT_FALSE(fs::exists(folder_ / "vimbry.zip"));
    socket_.Deliver(
        *link_,
        ServerFrame(10008, ChunkBytes("vimbry.zip", 3, 2, packed.substr(2 * third)), server_));
    // The file on disk must hold the inflated text, not the packed bytes. Writing it also ends the
    // login and clears the busy flag.
    EXPECT_EQ(ReadFile(folder_ / "vimbry.zip"), content);
    EXPECT_EQ(listener_.completed, 1);
    EXPECT_EQ(link_->state(), LoginState::Idle);
    EXPECT_FALSE(listener_.busy);
    EXPECT_EQ(listener_.log.find("demo123"), std::string::npos); // the password is never logged
}

TEST_F(LoginLinkTest, AKeyOfTwentyBytesLeavesTheDefaultKeyInForce) {
    // Twenty bytes is not an accepted key length, so the login request is still sealed with the
    // default key.
    WalkToLoginSent(std::string(20, '\x33'));
    channel::ChannelCipher defaultKey{channel::DefaultChannelKeys()};
    std::string request = Deciphered(socket_.sent.back(), defaultKey);
    // Offset 6 is 2 header bytes plus the 4-byte area id; 8 bytes is Packed("huiyuan").
    EXPECT_EQ(request.substr(6, 8), Packed("huiyuan"));
}

TEST_F(LoginLinkTest, AKeyLongerThan32BytesIsDropped) {
    link_->Start(17001, "127.0.0.1");
    link_->OnConnect(&socket_, 0);
    socket_.Deliver(*link_, ServerFrame(1, LE32(1), server_));
    // 0x21 announces 33 key bytes. The link stays in KeyRequested and sends nothing more.
    socket_.Deliver(*link_, ServerFrame(12, "\x21" + std::string(33, 'k'), server_));
    EXPECT_EQ(link_->state(), LoginState::KeyRequested);
    EXPECT_EQ(socket_.sent.size(), 2u);
}

TEST_F(LoginLinkTest, TwoMessagesInOneReadAndOneMessageOverThreeReads) {
    link_->Start(17001, "127.0.0.1");
    link_->OnConnect(&socket_, 0);
    std::string hello = ServerFrame(1, LE32(1), server_);
    std::string key = ServerFrame(12, "\x20" + std::string(32, '\x11'), server_);
    // Hello and key frames arrive in one read, and both must be handled, which moves the link to
    // LoginSent.
    socket_.Deliver(*link_, hello + key);
    EXPECT_EQ(link_->state(), LoginState::LoginSent);
    EXPECT_EQ(socket_.sent.size(), 3u);

    server_.SetKey(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(std::string(32, '\x11').data()), 32));
    std::string result = ServerFrame(10002, HandWrittenSuccess(), server_);
    // The result is split 2, 20 and the rest. Nothing may be accepted until the last piece
    // completes the frame.
    socket_.Deliver(*link_, result.substr(0, 2));
    socket_.Deliver(*link_, result.substr(2, 20));
    EXPECT_FALSE(listener_.accepted);
    socket_.Deliver(*link_, result.substr(22));
    EXPECT_TRUE(listener_.accepted);
    EXPECT_EQ(socket_.sent.size(), 4u);
}

TEST_F(LoginLinkTest, RefusedLoginsShowTheirTextsInRed) {
    struct Case {
        uint8_t code;
        std::string errmsg;
        std::string text;
    };
    // Code 1 shows the server's own errmsg. Codes 3, 4 and 22 have fixed texts, and any other code
    // such as 200 shows a generic text with the number.
    const Case cases[] = {
        {1, platform::Utf8ToGbk("服务器维护中"), "服务器维护中"},
        {3, "", "您所输入的帐号不存在，请重新输入。"},
        {4, "", "您所输入的密码不正确，请重新输入。"},
        {22, "", "账号被大厅服务器锁定"},
        {200, "", "认证失败！错误编号: 200"},
    };
    for (const Case& c : cases) {
        // Each round starts a new conversation under the default key, so the test cipher is reset
        // first.
        server_.UseDefaultKey();
        WalkToLoginSent(std::string(16, '\x42'));
        socket_.Deliver(*link_, ServerFrame(10002, Refusal(c.code, c.errmsg), server_));
        EXPECT_EQ(listener_.statuses.back(), c.text) << int(c.code);
        EXPECT_EQ(listener_.colours.back(), kErrorColour);
        EXPECT_EQ(link_->state(), LoginState::Idle);
        EXPECT_FALSE(listener_.accepted);
        EXPECT_FALSE(listener_.busy);
        // A refusal leaves the record's fields unset.
        EXPECT_EQ(link_->record().N1, 0);
        // The watchdog stops with the refusal.
        clock_.Advance(60000);
        size_t shown = listener_.statuses.size();
        link_->WatchdogTick();
        EXPECT_EQ(listener_.statuses.size(), shown);
    }
}

TEST_F(LoginLinkTest, AnErrorMessageOver100BytesDropsTheResultAndTheWatchdogEndsTheLogin) {
    WalkToLoginSent(std::string(16, '\x42'));
    // An errmsg of 101 bytes makes the whole result unreadable, so the state stays LoginSent.
    socket_.Deliver(*link_, ServerFrame(10002, Refusal(1, std::string(101, 'e')), server_));
    EXPECT_EQ(link_->state(), LoginState::LoginSent);
    // The clock starts at 1000 ms. After 30999 ms the elapsed whole seconds are 30, which does not
    // count as a timeout, and one more millisecond makes 31.
    clock_.Advance(30999); // 30 whole seconds are not yet more than 30
    link_->WatchdogTick();
    EXPECT_EQ(link_->state(), LoginState::LoginSent);
    clock_.Advance(1);
    link_->WatchdogTick();
    EXPECT_EQ(link_->state(), LoginState::Idle);
    EXPECT_EQ(listener_.statuses.back(), "登录服务器超时，请检查你的网络是否正常！");
    EXPECT_EQ(listener_.colours.back(), kErrorColour);
}

TEST_F(LoginLinkTest, ASilentServerTimesOutAfterThirtySeconds) {
    link_->Start(17001, "127.0.0.1");
    link_->OnConnect(&socket_, 0);
    // At 30 s after the start the link still waits; at 31 s it gives up.
    clock_.Advance(30000);
    link_->WatchdogTick();
    EXPECT_EQ(link_->state(), LoginState::HelloSent);
    clock_.Advance(1000);
    link_->WatchdogTick();
    EXPECT_EQ(link_->state(), LoginState::Idle);
    EXPECT_EQ(listener_.statuses.back(), "登录服务器超时，请检查你的网络是否正常！");
    // Both the timeout and the reset may close the socket, so at least two closes are expected.
    EXPECT_GE(socket_.closes, 2);
}

TEST_F(LoginLinkTest, MalformedTruncatedAndUnknownMessagesAreDroppedAndTheLinkGoesOn) {
    link_->Start(17001, "127.0.0.1");
    link_->OnConnect(&socket_, 0);
    // A hello payload of two bytes instead of four is ignored, and the link keeps waiting in
    // HelloSent.
    socket_.Deliver(*link_, ServerFrame(1, std::string("\x01\x00", 2), server_)); // short hello
    // Frames with ids 106 and 2 have no handler in this conversation and must be dropped without
    // any state change.
    socket_.Deliver(*link_, ServerFrame(106, "whatever", server_));
    socket_.Deliver(*link_, ServerFrame(2, "", server_));
    socket_.Deliver(*link_, ServerFrame(10002, HandWrittenSuccess(), server_)); // out of order
    EXPECT_EQ(link_->state(), LoginState::HelloSent);
    EXPECT_FALSE(listener_.accepted);
    socket_.Deliver(*link_, ServerFrame(1, LE32(1), server_));
    EXPECT_EQ(link_->state(), LoginState::KeyRequested);
    std::string key(16, 'k');
    socket_.Deliver(*link_, ServerFrame(12, "\x10" + key, server_));
    server_.SetKey(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(key.data()), 16));
    // Every truncation of a valid result is dropped.
    std::string full = HandWrittenSuccess();
    // Every prefix of a valid result, from 0 bytes up to one byte short, must be rejected.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        socket_.Deliver(*link_, ServerFrame(10002, full.substr(0, cut), server_));
    }
    EXPECT_FALSE(listener_.accepted);
    EXPECT_EQ(link_->state(), LoginState::LoginSent);
    // A text announced longer than the payload, and a 0xFFFF length form.
    socket_.Deliver(
        *link_, ServerFrame(10002, std::string("\x00", 1) + LE32(1) + "\xFF\xFF\xFF" + LE32(70000),
                            server_));
    EXPECT_EQ(link_->state(), LoginState::LoginSent);
    socket_.Deliver(*link_, ServerFrame(10002, full, server_));
    EXPECT_TRUE(listener_.accepted);
}

TEST_F(LoginLinkTest, AnOversizeAnnouncementEndsTheLink) {
    link_->Start(17001, "127.0.0.1");
    link_->OnConnect(&socket_, 0);
    // The first two bytes read little-endian give 0x4001 = 16385, a frame size the link refuses.
    // It drops the connection and reports the broken link in red.
    socket_.Deliver(*link_, std::string("\x01\x40\x01\x00", 4) + std::string(100, 'x')); // 16385
    EXPECT_EQ(link_->state(), LoginState::Idle);
    EXPECT_EQ(listener_.colours.back(), kErrorColour);
    EXPECT_NE(listener_.statuses.back().find("与服务器的连接断开"), std::string::npos);
}

TEST_F(LoginLinkTest, AnEmptyFileListCompletesTheLoginAtOnce) {
    WalkToListRequested();
    // A list count of zero means there is nothing to download, so the login completes immediately.
    socket_.Deliver(*link_, ServerFrame(10006, LE16(0), server_));
    EXPECT_EQ(listener_.completed, 1);
    EXPECT_EQ(link_->state(), LoginState::Idle);
}

TEST_F(LoginLinkTest, HostilePushedNamesAreRefusedWithNothingWritten) {
    // This file is planted beforehand; a hostile name must not overwrite it.
    fs::create_directories(folder_ / "Panels");
    std::ofstream(folder_ / "Panels" / "Ostrel.so") << "module";
    WalkToListRequested();
    std::string data = Compressed("evil");
    std::string list = LE16(5);
    // Four entries try parent steps, an absolute path, a backslash path onto the planted module
    // and mixed separators. The fifth, plain name is the only one that should become a task.
    const std::string hostile[] = {"../x", "/etc/x", "Panels\\Ostrel.dll", "a\\..\\..\\x"};
    uint16_t id = 1;
    for (const std::string& name : hostile) {
        list += FileEntryBytes(name, data.size(), 4, id++);
    }
    list += FileEntryBytes("ok.txt", data.size(), 4, 9);
    socket_.Deliver(*link_, ServerFrame(10006, list, server_));
    ASSERT_EQ(socket_.sent.back().id, 10007);
    EXPECT_EQ(Deciphered(socket_.sent.back(), server_),
              LE16(9)); // only the plain name is asked for
    for (const std::string& name : hostile) {
        // Chunks for the refused names must be ignored and write nothing.
        socket_.Deliver(*link_, ServerFrame(10008, ChunkBytes(name, 1, 0, data), server_));
    }
    socket_.Deliver(*link_, ServerFrame(10008, ChunkBytes("ok.txt", 1, 0, data), server_));
    EXPECT_EQ(listener_.completed, 1);
    EXPECT_EQ(ReadFile(folder_ / "ok.txt"), "evil");
    EXPECT_EQ(ReadFile(folder_ / "Panels" / "Ostrel.so"), "module");
    // Two files are expected: ok.txt and the planted module.
    EXPECT_EQ(FilesIn(folder_), 2u);
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "x"));
    EXPECT_NE(listener_.log.find("refused pushed file"), std::string::npos);
}

TEST_F(LoginLinkTest, AListWithA300ByteNameIsDroppedWhole) {
    WalkToListRequested();
    size_t sentBefore = socket_.sent.size();
    std::string longName(300, 'n');
    // A 300-byte name cannot fit Packed's single length byte, so it is framed as an 0xFF marker
    // followed by a 16-bit length.
    std::string list =
        LE16(1) + Packed("tag") + LE32(1) + LE32(1) + LE16(1) + "\xFF" + LE16(300) + longName;
    socket_.Deliver(*link_, ServerFrame(10006, list, server_));
    EXPECT_EQ(socket_.sent.size(), sentBefore);
    EXPECT_EQ(link_->state(), LoginState::ListRequested);
    EXPECT_EQ(FilesIn(folder_), 0u);
}

TEST_F(LoginLinkTest, DamagedOrShortDataNeverReplacesAnExistingFile) {
    // Existing content that no bad download may replace.
    std::ofstream(folder_ / "keep.txt") << "safe";
    std::string good = Compressed("new content");
    struct Case {
        const char* what;
        std::string data;
        uint32_t declared_size;
        uint32_t declared_compressed;
    };
    // "new content" inflates to 11 bytes. Declared sizes of 5 and 20 therefore mismatch, and the
    // short case drops the last 3 packed bytes.
    const Case cases[] = {
        {"garbage", std::string(good.size(), 'g'), 11, static_cast<uint32_t>(good.size())},
        {"inflates larger", good, 5, static_cast<uint32_t>(good.size())},
        {"inflates smaller", good, 20, static_cast<uint32_t>(good.size())},
        {"fewer bytes than announced", good.substr(0, good.size() - 3), 11,
         static_cast<uint32_t>(good.size())},
    };
    for (const Case& c : cases) {
        server_.UseDefaultKey();
        WalkToListRequested();
        socket_.Deliver(*link_,
                        ServerFrame(10006,
                                    LE16(1) + FileEntryBytes("keep.txt", c.declared_compressed,
                                                             c.declared_size, 1),
                                    server_));
        socket_.Deliver(*link_, ServerFrame(10008, ChunkBytes("keep.txt", 1, 0, c.data), server_));
        EXPECT_EQ(ReadFile(folder_ / "keep.txt"), "safe") << c.what;
        EXPECT_EQ(FilesIn(folder_), 1u) << c.what;
    }
    // Each of the four rounds still completes its login even though its file was rejected.
    EXPECT_EQ(listener_.completed, 4);
}

TEST_F(LoginLinkTest, AChunkForAnUnknownNameStillAdvancesOnItsLastChunk) {
    WalkToListRequested();
    std::string data = Compressed("abc");
    socket_.Deliver(
        *link_, ServerFrame(10006, LE16(1) + FileEntryBytes("a.txt", data.size(), 3, 4), server_));
    size_t sent = socket_.sent.size();
    // A chunk for a name not in the list writes nothing. Being its own last chunk, it still makes
    // the link request the next task, which is a.txt again.
    socket_.Deliver(*link_, ServerFrame(10008, ChunkBytes("other.txt", 1, 0, data), server_));
    EXPECT_EQ(socket_.sent.size(), sent + 1); // asks for the next (still the first) task
    EXPECT_FALSE(fs::exists(folder_ / "other.txt"));
    // The upper-case name matches the listed lower-case entry, and the file is written under the
    // listed name.
    socket_.Deliver(*link_, ServerFrame(10008, ChunkBytes("A.TXT", 1, 0, data), server_));
    EXPECT_EQ(ReadFile(folder_ / "a.txt"), "abc");
    EXPECT_EQ(listener_.completed, 1);
}

TEST_F(LoginLinkTest, AFailedConnectTriesTheNextLineThenShowsTheFailure) {
    // One fallback line is queued. The first failure, error 111, moves straight to it without any
    // status.
    listener_.lines = {{17002, "10.0.0.2"}};
    link_->Start(17001, "10.0.0.1");
    link_->OnConnect(&socket_, 111);
    EXPECT_EQ(socket_.connects.back(), "10.0.0.2:17002");
    EXPECT_TRUE(listener_.statuses.empty());
    // With no line left, the failure is shown with its error number and the link returns to Idle.
    link_->OnConnect(&socket_, 111);
    EXPECT_EQ(listener_.statuses.back(), "连接服务器失败，请检查你的网络是否正常！(111)");
    EXPECT_EQ(link_->state(), LoginState::Idle);

    // A SOCKS5 proxy set on the link is passed to the socket, and a failure now shows the
    // proxy-specific text.
    ProxyRecord proxy;
    proxy.type = kProxySocks5;
    SetProxyField(proxy.host, "127.0.0.1");
    SetProxyField(proxy.port, "1080");
    link_->SetProxy(proxy);
    link_->Start(17001, "10.0.0.1");
    EXPECT_EQ(socket_.proxy_type, kProxySocks5);
    EXPECT_EQ(socket_.proxy_port, 1080);
    link_->OnConnect(&socket_, 1002);
    EXPECT_EQ(listener_.statuses.back(), "连接服务器失败，请测试你的代理服务器是否正常！(1002)");
}

TEST_F(LoginLinkTest, ACloseDuringTheConversationIsReported) {
    link_->Start(17001, "127.0.0.1");
    link_->OnConnect(&socket_, 0);
    // A close during the conversation shows the status with its error code and logs the same code.
    link_->OnClose(&socket_, 104);
    EXPECT_EQ(listener_.statuses.back(), "与服务器的连接断开，请检查你的网络是否正常！(104)");
    EXPECT_NE(Utf8(listener_.log).find("与服务器连接断开:104"), std::string::npos);
    EXPECT_EQ(link_->state(), LoginState::Idle);
    size_t shown = listener_.statuses.size();
    // Once reset, the link ignores a later close.
    link_->OnClose(&socket_, 0); // after the reset nothing more is said
    EXPECT_EQ(listener_.statuses.size(), shown);
}

TEST_F(LoginLinkTest, OverlongAccountOrPasswordIsRefusedBeforeAnythingIsSent) {
    LoginRequestFields fields;
    // 51 account bytes and 21 password bytes are refused while 20 password bytes are accepted, so
    // the limits are 50 and 20 bytes.
    fields.account = platform::GbkText::FromBytes(std::string(51, 'a'));
    fields.password = platform::GbkText::FromBytes("x");
    EXPECT_FALSE(link_->SetRequest(fields, 0));
    fields.account = platform::GbkText::FromBytes("a");
    fields.password = platform::GbkText::FromBytes(std::string(21, 'p'));
    EXPECT_FALSE(link_->SetRequest(fields, 0));
    fields.password = platform::GbkText::FromBytes(std::string(20, 'p'));
    EXPECT_TRUE(link_->SetRequest(fields, 0));
}

TEST_F(LoginLinkTest, TextsLongerThanTheRecordsFieldsAreCutWithoutSplittingACharacter) {
    // T1 to T3 may arrive with up to 50 bytes and T4 with 20; the record keeps 31 of each.
    std::string gbkPair = "\xD0\xA1"; // one two-byte character
    struct Case {
        std::string sent;
        size_t kept;
    };
    const Case cases[] = {
        {std::string(50, 'a'), 31},                 // plain bytes: the first 31
        {std::string(30, 'b') + gbkPair, 30},       // the character would end at byte 32
        {std::string(29, 'c') + gbkPair + "d", 31}, // the character ends at byte 31
        {std::string(31, 'e'), 31},                 // exactly what fits
    };
    for (const Case& c : cases) {
        server_.UseDefaultKey();
        listener_.accepted = false;
        WalkToLoginSent(std::string(16, '\x42'));
        socket_.Deliver(*link_,
                        ServerFrame(10002, SuccessWithTexts(c.sent, c.sent, c.sent, ""), server_));
        ASSERT_TRUE(listener_.accepted) << c.sent;
        const panel::LoginResultRecord& r = listener_.record;
        // Each record text field is 32 bytes, with index 31 always holding the terminator.
        for (const char* field : {r.T1, r.T2, r.T3}) {
            EXPECT_EQ(std::string(field, strnlen(field, 32)), c.sent.substr(0, c.kept)) << c.sent;
            EXPECT_EQ(field[31], '\0');
        }
    }
}
