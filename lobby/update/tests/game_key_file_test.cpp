// Key files as an update server sends them, written byte by byte from the format: a
// 16-byte header (magic 0x89 'k' 'e' 'y', header size 16, a kept value, entry count),
// then entries of record size, kind, file size, a fourth value and, for kind 0, the MD5
// digest, the name length and the name.

#include "lobby/update/game_key_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace lobby::update;
using Bytes = std::vector<std::uint8_t>;

Bytes Header(std::uint8_t count, std::uint8_t header_size = 0x10) {
    return {0x89, 'k', 'e', 'y', header_size, 0, 0, 0, 0x07, 0, 0, 0, count, 0, 0, 0};
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Record size 0x2E (36 + 10), kind 0, size 5, fourth 9, digest 00..0F, length 10.
const Bytes kReadmeEntry = {0x2E, 0,    0,    0,    0,    0,    0,    0,    5,    0,    0,    0,
                            9,    0,    0,    0,    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                            0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x0A, 0,    0,    0,
                            'g',  'a',  'm',  'e',  '\\', 'a',  '.',  't',  'x',  't'};
// Kind 3 with 4 further bytes (record size 20).
const Bytes kOtherKindEntry = {0x14, 0, 0, 0, 3, 0, 0,    0,    0x40, 0,
                               0,    0, 0, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF};

std::optional<KeyFile> Parse(const Bytes& bytes, std::string* error = nullptr) {
    return ParseKeyFile(bytes, error);
}

TEST(GameKeyFile, ReadsHeaderAndEntriesOfEveryKind) {
    auto file = Parse(Header(3) + kReadmeEntry + kOtherKindEntry + kReadmeEntry);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->header.third, 7u);
    ASSERT_EQ(file->entries.size(), 3u);
    const KeyFileEntry& first = file->entries[0];
    EXPECT_EQ(first.kind, 0u);
    EXPECT_EQ(first.file_size, 5u);
    EXPECT_EQ(first.fourth, 9u);
    EXPECT_EQ(first.digest[0], 0x00);
    EXPECT_EQ(first.digest[15], 0x0F);
    EXPECT_EQ(first.name, "game\\a.txt");
    // Another kind stays in the list, without a name, and is no file to fetch.
    EXPECT_EQ(file->entries[1].kind, 3u);
    EXPECT_EQ(file->entries[1].name, "");
    EXPECT_FALSE(file->entries[1].NamesFile());
    EXPECT_EQ(file->entries[2].name, "game\\a.txt");
}

TEST(GameKeyFile, AnotherKindWithARecordOfSixteenBytesCarriesNothing) {
    Bytes bare = {0x10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto file = Parse(Header(2) + bare + kReadmeEntry);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->entries[1].name, "game\\a.txt");
}

TEST(GameKeyFile, RefusesDamagedAndHostileFiles) {
    Bytes longName = kReadmeEntry;
    longName[32] = 0x0B; // 11 bytes of name in a record that holds 10
    Bytes hugeName = kReadmeEntry;
    hugeName[0] = 0x00;
    hugeName[1] = 0x02; // record size 512
    hugeName[32] = 0x00;
    hugeName[33] = 0x01; // name length 256
    Bytes tinyRecord = kReadmeEntry;
    tinyRecord[0] = 0x10; // 16: no room for digest and length
    Bytes skipPastEnd = kOtherKindEntry;
    skipPastEnd[0] = 0xFF;
    skipPastEnd[1] = 0xFF; // skips 65519 bytes that are not there
    Bytes wrongMagic = Header(0);
    wrongMagic[0] = 0x88;

    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", Bytes{0x89, 'k', 'e', 'y', 0x10, 0, 0}},
        {"wrong magic", wrongMagic},
        {"wrong header size", Header(0, 0x14)},
        {"huge entry count",
         Bytes{0x89, 'k', 'e', 'y', 0x10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F} +
             kReadmeEntry},
        {"count above the entries sent", Header(2) + kReadmeEntry},
        {"body cut inside the name",
         Header(1) + Bytes(kReadmeEntry.begin(), kReadmeEntry.end() - 3)},
        {"name longer than its record", Header(1) + longName + Bytes(1, 'x')},
        {"name longer than 255 bytes", Header(1) + hugeName + Bytes(300, 'x')},
        {"record too small for a file", Header(1) + tinyRecord},
        {"other kind skipping past the end", Header(1) + skipPastEnd},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(GameKeyFile, AnEmptyListIsAValidKeyFile) {
    auto file = Parse(Header(0));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->entries.empty());
}

} // namespace
