/*
 * Tests the INI profile reader and writer. ProfileFile parses text held in memory; GetString and
 * GetInt look up a section and key without regard to case. The Profile* functions read the file on
 * each call, or rewrite one key in place. kLobbyIni mixes CRLF and LF lines, quoted values, a
 * commented key, a line without '=', a repeated section, and a key whose double-byte character has
 * a letter as its trail byte.
 */
#include "platform/profile_ini.h"

#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <clocale>
#include <cstring>

namespace {

// "游戏大厅" in GBK; 腁 (0xC441) has the letter 'A' as its trail byte and 乤 (0x8161) 'a'.
const std::string kLobbyIni = "; comment line\r\n"
                              "[CONFIG]\r\n"
                              "  Title =  \xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC  \r\n"
                              "DOMAIN=\"http://example.test/\"\r\n"
                              "AREAID=12abc\r\n"
                              "EMPTY=\r\n"
                              "NEG= -42\r\n"
                              "HUGE=99999999999\r\n"
                              "WORD=abc\r\n"
                              ";PORT=1\r\n"
                              "no equals sign\r\n"
                              "\xC4\x41=upper\r\n"
                              "[web]\n"
                              "REGISTER='quoted'\n"
                              "HALF=\"open\n"
                              "[Config]\n"
                              "PORT=7000\n";

// Values lose surrounding spaces and one pair of matching quotes, while a lone opening quote
// stays. The default loses trailing spaces. Only the first [CONFIG] section is searched, so PORT
// under the later [Config] is never seen.
TEST(ProfileIni, ReadsTextsWithTheProfileRules) {
    platform::ProfileFile file(kLobbyIni);
    struct Case {
        std::string_view section, key, def, expected;
    } cases[] = {
        {"config", "TITLE", "", "\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC"},
        {"CONFIG", "domain", "", "http://example.test/"},
        {"WEB", "Register", "", "quoted"},
        {"WEB", "HALF", "", "\"open"},
        {"CONFIG", "EMPTY", "dflt", ""},
        {"CONFIG", "MISSING", "dflt  ", "dflt"},
        {"NOSECTION", "TITLE", "", ""},
        {"CONFIG", "PORT", "none", "none"},  // commented out; the later [Config] is ignored
        {"CONFIG", "\xC4\x41", "", "upper"}, // 腁 matches itself...
        {"CONFIG", "\xC4\x61", "no", "no"},  // ...but not the character with trail 'a'
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file.GetString(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
    }
}

// The buffer form copies at most size-1 characters plus a terminator and returns the count copied.
// Size 5 gives "0123" and 4, and the bytes after the terminator stay untouched.
TEST(ProfileIni, TextsAreCutToTheBufferWithATerminator) {
    platform::ProfileFile file("[A]\nK=0123456789\n");
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(file.GetString("A", "K", "", buffer, 5), 4u);
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(buffer[5], 'x');
    // Size 0 writes nothing, not even a terminator, so buffer[0] keeps the '0' from the call
    // before.
    EXPECT_EQ(file.GetString("A", "K", "", buffer, 0), 0u);
    EXPECT_EQ(buffer[0], '0');
    // The string form's size means the same, so 11 is the smallest size that returns all ten
    // characters.
    EXPECT_EQ(file.GetString("A", "K", "", 11), "0123456789");
    EXPECT_EQ(file.GetString("A", "K", "", 256), "0123456789");
    // The default is cut the same way: size 4 keeps three characters.
    EXPECT_EQ(file.GetString("A", "NONE", "defaultlong", 4), "def");

    // Without a size, the string form caps the text at 255 characters.
    std::string longTitle(300, 'T');
    EXPECT_EQ(platform::ProfileFile("[C]\nTITLE=" + longTitle).GetString("C", "TITLE").size(),
              255u);
}

// A leading decimal number is read up to the first non-digit, so "12abc" gives 12 and "abc" gives
// 0. An empty value falls back to the default. Overflow saturates at INT_MAX or INT_MIN, and hex
// is not recognised, so "0x10" reads as 0.
TEST(ProfileIni, NumbersAreDecimalTextReadLikeAtoi) {
    platform::ProfileFile file(kLobbyIni);
    struct Case {
        std::string_view key;
        int def, expected;
    } cases[] = {
        {"AREAID", 5, 12}, {"EMPTY", 5, 5},      {"MISSING", -1, -1}, {"NEG", 0, -42},
        {"WORD", 5, 0},    {"HUGE", 0, INT_MAX}, {"Title", 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file.GetInt("Config", c.key, c.def), c.expected) << c.key;
    }
    EXPECT_EQ(platform::ParseProfileInt("-99999999999", 0), INT_MIN);
    EXPECT_EQ(platform::ParseProfileInt("0x10", 7), 0);
}

// A locale that groups digits must not change the result. The old locale is copied into a string
// because a later setlocale call may overwrite the returned text; it is then restored.
TEST(ProfileIni, NumbersIgnoreTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    EXPECT_EQ(platform::ParseProfileInt("1234567", 0), 1234567);
    std::setlocale(LC_ALL, saved.c_str());
}

// The file is read again on each call, so a rewrite between calls is seen. A missing file gives
// the default.
TEST(ProfileIni, FileFormsReadTheFileEachTime) {
    TempDir dir;
    dir.WriteFile("Lobby.ini", kLobbyIni);
    std::string path = dir / "Lobby.ini";
    char buffer[256];
    // The answer 5 is the length of "12abc" without its terminator.
    EXPECT_EQ(platform::ProfileGetString(path, "CONFIG", "AREAID", "", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "12abc");
    EXPECT_EQ(platform::ProfileGetInt(path, "CONFIG", "AREAID", 0), 12);
    dir.WriteFile("Lobby.ini", "[CONFIG]\nAREAID=13\n");
    EXPECT_EQ(platform::ProfileGetInt(path, "CONFIG", "AREAID", 0), 13);
    EXPECT_EQ(platform::ProfileGetString(dir / "absent.ini", "A", "B", "d"), "d");
    EXPECT_EQ(platform::ProfileGetInt(dir / "absent.ini", "A", "B", 9), 9);
}

// A write changes only its own line, written as key=value without spaces, keeping the key's
// existing spelling and the file's line ending. A new key goes after its section's last key, a new
// section goes at the end, and a missing file is created.
TEST(ProfileIni, WritingOneKeyKeepsTheRestOfTheFile) {
    TempDir dir;
    std::string path = dir / "x.ini";
    struct Case {
        std::string before, section, key, value, after;
    } cases[] = {
        // replace in place, keeping the key's spelling, comments and CRLF endings
        {"; c\r\n[S]\r\n  Key = old \r\nB=2\r\n", "s", "KEY", "new",
         "; c\r\n[S]\r\nKey=new\r\nB=2\r\n"},
        // add at the end of its section, before the blank line and the next section
        {"[S]\nA=1\n\n[T]\nA=1\n", "S", "B", "2", "[S]\nA=1\nB=2\n\n[T]\nA=1\n"},
        // add a section to a file without a final line break
        {"[S]\nA=1", "New", "K", "v", "[S]\nA=1\n[New]\nK=v\n"},
        // a section header that is the last line
        {"[S]", "S", "K", "v", "[S]\nK=v\n"},
        // create the file
        {"", "S", "K", "\xD3\xCE", "[S]\nK=\xD3\xCE\n"},
    };
    // An empty "before" means starting without a file.
    for (const Case& c : cases) {
        if (c.before.empty()) {
            std::remove(path.c_str());
        } else {
            dir.WriteFile("x.ini", c.before);
        }
        ASSERT_TRUE(platform::ProfileWriteString(path, c.section, c.key, c.value));
        EXPECT_EQ(dir.ReadFile("x.ini"), c.after) << testing::PrintToString(c.before);
        // Reading back with the section and key spelled as in the write must return the value
        // written.
        EXPECT_EQ(platform::ProfileGetString(path, c.section, c.key), c.value);
    }
}

// Writes that would bring in a line break, '=', ']', a carriage return or an empty key are
// refused. The file must stay byte for byte as it was.
TEST(ProfileIni, WritesThatWouldBreakTheFileAreRefused) {
    TempDir dir;
    dir.WriteFile("x.ini", "[S]\nA=1\n");
    std::string path = dir / "x.ini";
    EXPECT_FALSE(platform::ProfileWriteString(path, "S", "A", "1\n[T]"));
    EXPECT_FALSE(platform::ProfileWriteString(path, "S", "A=B", "1"));
    EXPECT_FALSE(platform::ProfileWriteString(path, "S", "", "1"));
    EXPECT_FALSE(platform::ProfileWriteString(path, "S]x", "A", "1"));
    EXPECT_FALSE(platform::ProfileWriteString(path, "S\r", "A", "1"));
    EXPECT_EQ(dir.ReadFile("x.ini"), "[S]\nA=1\n");
}

// The rewritten file must keep its 0600 mode, and the folder must still hold exactly one file
// afterwards. A write into a missing folder fails.
TEST(ProfileIni, WritingKeepsPermissionsAndLeavesNoTemporaryFiles) {
    TempDir dir;
    dir.WriteFile("x.ini", "[S]\nA=1\n");
    std::string path = dir / "x.ini";
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(platform::ProfileWriteString(path, "S", "A", "2"));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.Folder())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(platform::ProfileWriteString(dir / "no/such/folder/x.ini", "S", "A", "1"));
}

} // namespace
