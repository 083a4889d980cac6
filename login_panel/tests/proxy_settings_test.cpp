/*
 * Tests the proxy settings file: decoding a fixed 276-byte layout, refusing files whose header or
 * length is off, cutting unterminated or over-long texts inside their 64-byte fields, writing the
 * file for its owner only without leaving other files behind, and judging whether a record is
 * complete enough to try. Each test builds its bytes or record in place, so no fixture file is
 * needed.
 */
#include "login_panel/proxy/proxy_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace login_panel;

namespace {

// A "lobby.pxy" written byte by byte from the file's layout table.
std::string HandWrittenProxyFile() {
    // Zero fill terminates every text field and leaves the gaps zero, which the byte-for-byte
    // round trip below relies on.
    std::string bytes(276, '\0');
    const unsigned char header[16] = {0x89, 0x50, 0x58, 0x59, 0x15, 0x06, 0x09, 0x20,
                                      0x14, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(bytes.data(), header, 16);
    // Byte 17 stays zero; the texts start at 18 and sit 64 bytes apart: host 18, port 82, user
    // 146, password 210.
    bytes[16] = 0x01; // SOCKS5
    std::memcpy(bytes.data() + 18, "127.0.0.1", 9);
    std::memcpy(bytes.data() + 82, "1080", 4);
    std::memcpy(bytes.data() + 146, "bob", 3);
    std::memcpy(bytes.data() + 210, "pw", 2);
    return bytes;
}

std::filesystem::path TempFolder() {
    auto folder =
        std::filesystem::temp_directory_path() / ("proxy_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

TEST(ProxyFile, ReadsTheHandWrittenLayout) {
    ProxyRecord record = DecodeProxyFile(HandWrittenProxyFile());
    EXPECT_EQ(record.type, kProxySocks5);
    EXPECT_STREQ(record.host, "127.0.0.1");
    EXPECT_STREQ(record.port, "1080");
    EXPECT_STREQ(record.user, "bob");
    EXPECT_STREQ(record.password, "pw");
    // Encoding must give back the exact 276 bytes, padding included, not just equal fields.
    EXPECT_EQ(EncodeProxyFile(record), HandWrittenProxyFile());
}

TEST(ProxyFile, ForeignOrDamagedFilesGiveNoProxy) {
    std::string wrongStamp = HandWrittenProxyFile();
    wrongStamp[4] = 0x16;
    std::string wrongMagic = HandWrittenProxyFile();
    wrongMagic[0] = 0x00;
    // One changed header byte, a changed first byte, 275 bytes, 277 bytes and no bytes at all must
    // each decode to the empty record, so only exactly 276 bytes with the expected header are
    // read.
    const std::string cases[] = {wrongStamp, wrongMagic, HandWrittenProxyFile().substr(0, 275),
                                 HandWrittenProxyFile() + '\0', ""};
    for (const std::string& bytes : cases) {
        ProxyRecord record = DecodeProxyFile(bytes);
        EXPECT_EQ(record.type, kProxyNone);
        EXPECT_EQ(record.host[0], '\0');
    }
}

TEST(ProxyFile, UnterminatedFieldsAreCutInsideTheirBuffer) {
    std::string bytes = HandWrittenProxyFile();
    // All 64 host bytes are filled with no terminator; decoding keeps 63 and terminates inside the
    // buffer, and the port right after it is unchanged.
    std::memset(bytes.data() + 18, 'h', 64);
    ProxyRecord record = DecodeProxyFile(bytes);
    EXPECT_EQ(std::strlen(record.host), 63u);
    EXPECT_STREQ(record.port, "1080");
}

TEST(ProxyFile, WrittenAtomicallyForItsOwnerOnlyAndReadBack) {
    auto folder = TempFolder();
    std::string path = (folder / "lobby.pxy").string();
    // The existing file has other content and mode 0644, so the test shows that the write replaces
    // both.
    std::ofstream(path) << "old content";
    ::chmod(path.c_str(), 0644);
    ProxyRecord record;
    record.type = kProxyHttp11;
    SetProxyField(record.host, "proxy.local");
    SetProxyField(record.port, "3128");
    SetProxyField(record.password, "secret");
    ASSERT_TRUE(WriteProxyFile(path, record));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 276);
    ProxyRecord back = ReadProxyFile(path);
    EXPECT_EQ(back.type, kProxyHttp11);
    EXPECT_STREQ(back.host, "proxy.local");
    EXPECT_STREQ(back.password, "secret");
    // Any entry other than lobby.pxy counts, so a temporary file left by the write fails the test.
    size_t leftovers = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
        leftovers += entry.path().filename() != "lobby.pxy";
    }
    EXPECT_EQ(leftovers, 0u);
    std::filesystem::remove_all(folder);
}

TEST(ProxyFile, CompletenessNeedsAHostAndAPortFromOneTo65535) {
    struct Case {
        uint16_t type;
        const char* host;
        const char* port;
        bool complete;
    };
    // No proxy is complete with empty texts; for the other types, an empty host or a port of 0,
    // 65536, empty or with a trailing letter makes the record incomplete.
    const Case cases[] = {
        {kProxyNone, "", "", true},         {kProxySocks5, "h", "1080", true},
        {kProxySocks5, "h", "65535", true}, {kProxySocks5, "h", "65536", false},
        {kProxySocks5, "h", "0", false},    {kProxySocks5, "", "1080", false},
        {kProxyHttp11, "h", "", false},     {kProxyHttp11, "h", "80x", false},
    };
    for (const Case& c : cases) {
        ProxyRecord record;
        record.type = c.type;
        SetProxyField(record.host, c.host);
        SetProxyField(record.port, c.port);
        EXPECT_EQ(IsProxyComplete(record), c.complete) << c.host << ":" << c.port;
    }
}

TEST(ProxyFile, LongTextsAreCutWithoutSplittingACharacter) {
    ProxyRecord record;
    std::string text(62, 'a');
    text += "\xB1\xED"; // one GBK character that would end at byte 64
    // A 64-byte field holds 63 text bytes; the lead byte would fit at 62 but its trail would not,
    // so the whole character is dropped and 62 bytes remain.
    SetProxyField(record.host, text);
    EXPECT_EQ(std::strlen(record.host), 62u);
}
