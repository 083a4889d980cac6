/*
 * Tests IniFile on kText, which SetUp parses for every fixture test. The tests cover name
 * matching, number conversion, keys with several values, multi-line values and deletion. The disk
 * tests work in scratch folders: they check that SaveIni with no path writes back to the loaded
 * file and keeps its permission bits, and that Windows-style paths find files whatever their case.
 */
#include "engine/readers/ini_file.h"

#include "engine/testing/scratch_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

namespace engine {
namespace {

using test::ReadWholeFile;
using test::ScratchFolder;
using test::WriteWholeFile;

// GBK: section "\xD3\xCE\xCF\xB7" (two characters), value "\xC3\xFB\xD7\xD6"; the sections
// "\x81\x41" and "\x81\x61" are two characters whose trail bytes look like 'A' and 'a'.
const char kText[] = "; settings\r\n"
                     "[Server]\r\n"
                     "IP=10.0.0.1\r\n"
                     "Port=12abc\r\n"
                     "Negative= -5\r\n"
                     "Word=abc\r\n"
                     "Blank=\r\n"
                     "Rate=2.5\r\n"
                     "[\xD3\xCE\xCF\xB7]\r\n"
                     "Name=\xC3\xFB\xD7\xD6\r\n"
                     "Host=a\r\n"
                     "Host=b\r\n"
                     "Host=c\r\n"
                     "Notice=<<<END\r\n"
                     "line one\r\n"
                     "line two\r\n"
                     "END\r\n"
                     "[\x81\x41]\r\n"
                     "k=upper\r\n"
                     "[\x81\x61]\r\n"
                     "k=lower\r\n";

class IniFileTest : public testing::Test {
  protected:
    // Flag 0 on an empty document, so the text is not read as UTF-8. If the parse fails, ASSERT
    // stops the test before it runs.
    void SetUp() override { ASSERT_TRUE(ini_->ParseIni(kText, std::strlen(kText), 0)); }
    std::unique_ptr<IniFile> ini_ = CreateIniFile();
};

TEST_F(IniFileTest, NamesMatchIgnoringAsciiCaseOnly) {
    EXPECT_EQ(ini_->GetIniValue("SERVER", "ip", ""), "10.0.0.1");
    EXPECT_EQ(ini_->GetIniValue("\xD3\xCE\xCF\xB7", "NAME", ""), "\xC3\xFB\xD7\xD6");
    // Four sections: "Server", the GBK one, and the two sections whose trail bytes differ only in
    // case, which the comparator keeps apart.
    EXPECT_EQ(ini_->CountSections(), 4);
    EXPECT_EQ(ini_->GetIniValue("\x81\x41", "k", ""), "upper");
    EXPECT_EQ(ini_->GetIniValue("\x81\x61", "k", ""), "lower");
    EXPECT_EQ(ini_->GetIniValue("Server", "Missing", "dflt"), "dflt");
}

TEST_F(IniFileTest, IntegersAndDecimalsReadLikeTheClassicConversions) {
    struct Case {
        const char* key;
        long expected;
    } cases[] = {{"Port", 12}, {"Negative", -5}, {"Word", 0}, {"Blank", 77}, {"Missing", 77}};
    for (const auto& c : cases) {
        EXPECT_EQ(ini_->GetIniInt("Server", c.key, 77), c.expected) << c.key;
    }
    EXPECT_DOUBLE_EQ(ini_->GetIniFloat("Server", "Rate", 0), 2.5);
    EXPECT_DOUBLE_EQ(ini_->GetIniFloat("Server", "Missing", 1.25), 1.25);

    // The lowest 32-bit value is written in full.
    ASSERT_TRUE(ini_->SetIniInt("Server", "Port", -2147483648L));
    EXPECT_EQ(ini_->GetIniValue("Server", "Port", ""), "-2147483648");
    ASSERT_TRUE(ini_->SetIniFloat("Server", "Rate", 0.5));
    EXPECT_EQ(ini_->GetIniValue("Server", "Rate", ""), "0.500000");
}

TEST_F(IniFileTest, SettingReplacesOnlyTheFirstValue) {
    const char* game = "\xD3\xCE\xCF\xB7";
    EXPECT_EQ(ini_->CountValues(game, "host"), 3);
    EXPECT_EQ(ini_->GetIniValue(game, "Host", ""), "a");
    // Each set replaces only the first value, so after two sets the count is still 3. A
    // differently cased key still reaches "Host".
    ASSERT_TRUE(ini_->SetIniValue(game, "Host", "x"));
    ASSERT_TRUE(ini_->SetIniValue(game, "HOST", "y"));
    EXPECT_EQ(ini_->GetIniValue(game, "Host", ""), "y");
    EXPECT_EQ(ini_->CountValues(game, "Host"), 3);
    ScratchFolder folder;
    ASSERT_TRUE(ini_->SaveIni(folder.slash() + "hosts.ini"));
    std::string saved = ReadWholeFile(folder.path() / "hosts.ini");
    // Saving writes " = " between key and value and "\n" line ends, even though the input used
    // "\r\n".
    EXPECT_THAT(saved, testing::HasSubstr("Host = y\nHost = b\nHost = c\n"));

    // A missing section is created by the set, and it is then found in another case.
    ASSERT_TRUE(ini_->SetIniValue("New", "Key", "v"));
    EXPECT_EQ(ini_->GetIniValue("new", "key", ""), "v");
    EXPECT_EQ(ini_->CountKeys("New"), 1);
    // An absent section counts 0 keys and 0 values rather than failing.
    EXPECT_EQ(ini_->CountKeys("Absent"), 0);
    EXPECT_EQ(ini_->CountValues("Absent", "Key"), 0);
}

TEST_F(IniFileTest, MultiLineValuesSurviveASaveAndReload) {
    // The "<<<END" marker and the end line are not part of the value. Its lines are joined by "\n"
    // alone.
    EXPECT_EQ(ini_->GetIniValue("\xD3\xCE\xCF\xB7", "Notice", ""), "line one\nline two");
    ScratchFolder folder;
    std::string path = folder.slash() + "round.ini";
    ASSERT_TRUE(ini_->SaveIni(path));
    auto again = CreateIniFile();
    ASSERT_TRUE(again->LoadIniFile(path, 0));
    EXPECT_EQ(again->GetIniValue("\xD3\xCE\xCF\xB7", "Notice", ""), "line one\nline two");
    EXPECT_EQ(again->GetIniValue("\xD3\xCE\xCF\xB7", "Name", ""), "\xC3\xFB\xD7\xD6");
    EXPECT_EQ(again->CountValues("\xD3\xCE\xCF\xB7", "Host"), 3);
}

TEST_F(IniFileTest, DeletingKeysAndSections) {
    // Deleting a key removes all three of its values. Deleting it again finds nothing and returns
    // false.
    EXPECT_TRUE(ini_->DeleteIniKey("\xD3\xCE\xCF\xB7", "host", false));
    EXPECT_EQ(ini_->CountValues("\xD3\xCE\xCF\xB7", "Host"), 0);
    EXPECT_FALSE(ini_->DeleteIniKey("\xD3\xCE\xCF\xB7", "host", false));

    // Without remove_empty, the emptied section stays. With it, the section goes together with its
    // last key.
    EXPECT_TRUE(ini_->DeleteIniKey("\x81\x41", "k", false));
    EXPECT_EQ(ini_->CountSections(), 4); // kept empty
    EXPECT_TRUE(ini_->DeleteIniKey("\x81\x61", "k", true));
    EXPECT_EQ(ini_->CountSections(), 3); // removed with its last key
    // A null key removes the whole section, and the second attempt returns false.
    EXPECT_TRUE(ini_->DeleteIniKey("server", nullptr, false));
    EXPECT_EQ(ini_->CountSections(), 2);
    EXPECT_FALSE(ini_->DeleteIniKey("Server", nullptr, false));
}

TEST(IniFileDisk, SaveWithoutPathWritesBackToTheLoadedFileHoweverLongItsPath) {
    ScratchFolder folder;
    // Well past 260 bytes, where a fixed path buffer would cut the name.
    std::filesystem::path deep = folder.path();
    for (int i = 0; i < 6; ++i) {
        deep /= std::string(60, static_cast<char>('a' + i));
    }
    std::filesystem::path file = deep / "Chair1.ini";
    WriteWholeFile(file, "[Seat]\nColor=1\n");
    // 0600 differs from the 0644 a new file would get, so the check below shows the existing bits
    // were kept.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_GT(file.string().size(), 300u);

    auto ini = CreateIniFile();
    // A new IniFile has no remembered path, so there is nowhere to save.
    EXPECT_FALSE(ini->SaveIni()); // nothing loaded, nowhere to write
    ASSERT_TRUE(ini->LoadIniFile(file.string(), 0));
    ASSERT_TRUE(ini->SetIniInt("Seat", "Color", 7));
    // An empty path behaves like the default argument and uses the loaded file.
    ASSERT_TRUE(ini->SaveIni(""));

    EXPECT_THAT(ReadWholeFile(file), testing::HasSubstr("Color = 7"));
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(deep)) {
        ++files;
    }
    EXPECT_EQ(files, 1u); // no stray file written beside it
}

TEST(IniFileDisk, WindowsStylePathsFindFilesIgnoringCase) {
    ScratchFolder folder;
    WriteWholeFile(folder.path() / "Config" / "Chair2.ini", "[Seat]\nColor=3\n");
    auto ini = CreateIniFile();
    // The folder and file names differ in case from the disk, and the separator is a backslash.
    ASSERT_TRUE(ini->LoadIniFile(folder.slash() + "config\\CHAIR2.INI", 0));
    EXPECT_EQ(ini->GetIniInt("seat", "color", 0), 3);
    EXPECT_FALSE(ini->LoadIniFile(folder.slash() + "config\\missing.ini", 0));
    // An empty path is refused, and the path remembered by the earlier load stays.
    EXPECT_FALSE(ini->SetIniPath(""));
}

} // namespace
} // namespace engine
