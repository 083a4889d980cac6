/*
 * Tests CombinePath and a ResourceFiles set up over a scratch folder. It covers resource-folder
 * settings, disk reads through backslashes, "..", case and GBK names, and the logged reason for
 * each failure. It also covers pack search order, one pack per path, password packs, damaged
 * entries, an archive replaced on disk, and reads from packs while another thread attaches and
 * detaches. Failures are checked by reading the module log back.
 */
#include "engine/files/resource_files.h"

#include "engine/files/combine_path.h"
#include "engine/log/engine_log.h"
#include "engine/testing/scratch_folder.h"
#include "engine/testing/zip_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace engine {
namespace {

using test::MakeZip;
using test::ReadWholeFile;
using test::ReadZipLayout;
using test::ScratchFolder;
using test::WriteLittle32;
using test::WriteWholeFile;
using testing::HasSubstr;

// GBK names: "\xCD\xBC\xC6\xAC" is a two-character folder name; "\x81\x5C" a character
// whose trail byte is '\\'; "\x81\x61" and "\x81\x41" two characters whose trail bytes are
// 'a' and 'A'. "\xC6\xA4\xB7\xF4" and "\xB0\xB4\xC5\xA5" are the GBK forms of the UTF-8
// names "皮肤" and "按钮" used on disk.
const std::string kGbkFolder = "\xCD\xBC\xC6\xAC";
// Starts with the two characters whose trail bytes are '\\' and 'a'.
const std::string kGbkFile = "\x81\x5C\x81\x61"
                             "Btn.png";

// Traced cases: ".." drops RES from "D:\\Game\\RES\\"; an absolute path is returned as is; a
// backslash in the relative part turns the whole result to backslashes; a leading backslash keeps
// only the drive; on "D:\\a\\" one of three ".." removes "a" and two remain.
TEST(CombinePath, JoinsTextLikeTheClassicHelper) {
    struct Case {
        const char* relative;
        const char* base;
        const char* expected;
    } cases[] = {
        {"..\\Sound.dll", "D:\\Game\\RES\\", "D:\\Game\\Sound.dll"},
        {"C:\\x", "D:\\Game\\", "C:\\x"},
        {"a/b.png", "/opt/RES/", "/opt/RES/a/b.png"},
        {"a/b.png", "/opt/RES", "/opt/RES/a/b.png"},
        {"a\\b.png", "/opt/RES/", "\\opt\\RES\\a\\b.png"},
        {".\\x\\.\\y", "base", "base\\x\\y"},
        {"..\\..\\..\\x", "D:\\a\\", "D:\\..\\..\\x"},
        {"\\a\\b.txt", "D:\\Game\\RES\\", "D:\\a\\b.txt"},
        {"/a/b.txt", "/opt/RES/", "/a/b.txt"},
        {"x", "", "x"},
        {"../../up", "", "../../up"},
        // The '\\' trail byte of "\x81\x5C" is part of the name, not a separator.
        {"..\\\x81\x5C\\f", "/r/\x81\x5C/", "\\r\\\x81\x5C\\f"},
        {"..\\f", "/r/d\x81\x5C/", "\\r\\f"},
    };
    // In the last two cases ".." removes the whole component ending in "\x81\x5C", not just up to
    // its trail byte.
    for (const auto& c : cases) {
        EXPECT_EQ(CombinePath(c.relative, c.base), c.expected)
            << '"' << c.relative << "\" on \"" << c.base << '"';
    }
}

// A resource folder <root>/Game/RES/ with files on disk, a module log to read failures
// back from, and packs built with the zip tool.
class ResourceFilesTest : public testing::Test {
  protected:
    // The module folder is Game/ and the resource folder Game/RES/; one folder and file are stored
    // under UTF-8 names.
    void SetUp() override {
        WriteWholeFile(root_.path() / "Game" / "RES" / "images" / "Btn.png", "disk button");
        WriteWholeFile(root_.path() / "Game" / "Sound" / "Click.WAV", "click");
        WriteWholeFile(root_.path() / "Game" / "RES" / "皮肤" / "按钮.png", "gbk on disk");
        files_ = std::make_unique<ResourceFiles>(root_.slash() + "Game/");
        ASSERT_EQ(files_->SetResourceDirectory(Res().c_str()), 1);
        // The log goes to the scratch root, where LogText reads it back as Resources~0.log.
        ASSERT_EQ(CreateLog("Resources", false, false, root_.slash()), 1);
    }
    void TearDown() override { CloseLog(); }

    std::string Res() const { return root_.slash() + "Game/RES/"; }
    std::string LogText() const { return ReadWholeFile(root_.path() / "Resources~0.log"); }

    // Builds <root>/<name> from the given files (GBK byte names allowed).
    std::filesystem::path MakePack(const std::string& name,
                                   const std::map<std::string, std::string>& entries,
                                   const std::string& password = {}) {
        // Each pack gets its own source folder, so entries of earlier packs never leak into it.
        std::filesystem::path source = root_.path() / ("src-" + std::to_string(++packs_made_));
        for (const auto& [entry, bytes] : entries) {
            WriteWholeFile(source / entry, bytes);
        }
        std::filesystem::path archive = root_.path() / name;
        EXPECT_TRUE(MakeZip(source, archive, password)) << "zip failed for " << name;
        return archive;
    }

    ScratchFolder root_;
    std::unique_ptr<ResourceFiles> files_;
    int packs_made_ = 0;
};

TEST_F(ResourceFilesTest, PathsJoinOntoTheResourceFolder) {
    EXPECT_EQ(files_->GetModuleDirectory(), root_.slash() + "Game/");
    EXPECT_EQ(files_->GetResourceDirectory(), Res());
    EXPECT_EQ(files_->MakeResourcePath("..\\Sound.dll"), root_.slash() + "Game/Sound.dll");
    EXPECT_EQ(files_->MakeResourcePath("images/a.png"), Res() + "images/a.png");
    // ResolveResourcePath gives '/' separators, and leaves absolute paths, including drive-letter
    // ones, unjoined.
    EXPECT_EQ(files_->ResolveResourcePath("images\\a.png"), Res() + "images/a.png");
    EXPECT_EQ(files_->ResolveResourcePath("/etc\\x"), "/etc/x");
    EXPECT_EQ(files_->ResolveResourcePath("C:\\x"), "C:/x");
}

TEST_F(ResourceFilesTest, SetResourceDirectoryTakesOnlyExistingAbsoluteFolders) {
    // A relative name, a missing folder and a drive-letter path are refused, and the setting stays
    // as it was.
    EXPECT_EQ(files_->SetResourceDirectory("RES"), 0);
    EXPECT_EQ(files_->SetResourceDirectory((root_.slash() + "Game/Missing").c_str()), 0);
    EXPECT_EQ(files_->SetResourceDirectory("C:\\Windows/"), 0);
    EXPECT_EQ(files_->GetResourceDirectory(), Res());

    // Backslashes and the doubled slash still give Res().
    EXPECT_EQ(files_->SetResourceDirectory((root_.slash() + "Game\\RES//").c_str()), 1);
    EXPECT_EQ(files_->GetResourceDirectory(), Res());
    // A case-mismatched spelling is accepted and kept as given, and reads through it still find
    // the files.
    EXPECT_EQ(files_->SetResourceDirectory((root_.slash() + "GAME\\res").c_str()), 1);
    EXPECT_EQ(files_->GetResourceDirectory(), root_.slash() + "GAME/res/");
    EXPECT_EQ(files_->ReadResourceFile("images/btn.PNG", true), "disk button");

    // An empty string clears the folder; null returns it to the module folder.
    EXPECT_EQ(files_->SetResourceDirectory(""), 1);
    EXPECT_EQ(files_->GetResourceDirectory(), "");
    EXPECT_EQ(files_->SetResourceDirectory(nullptr), 1);
    EXPECT_EQ(files_->GetResourceDirectory(), root_.slash() + "Game/");
}

TEST_F(ResourceFilesTest, DiskReadsFollowBackslashesDotDotAndCaseMismatches) {
    // ".." from RES and case mismatches at every level both resolve on disk.
    EXPECT_EQ(files_->ReadResourceFile("..\\sound\\click.wav", true), "click");
    EXPECT_EQ(files_->ReadResourceFile("IMAGES\\BTN.PNG", true), "disk button");
    // GBK name, file stored under its UTF-8 name on disk.
    EXPECT_EQ(files_->ReadResourceFile("\xC6\xA4\xB7\xF4\\\xB0\xB4\xC5\xA5.PNG", true),
              "gbk on disk");
    // With false the name is taken as a full path rather than joined onto RES.
    EXPECT_EQ(files_->ReadResourceFile(root_.slash() + "Game\\Sound\\CLICK.wav", false), "click");
    EXPECT_EQ(files_->ReadResourceFile("", false), std::nullopt);
}

// Each failure writes one line ending in "\n\r" that names the file and where it was searched; the
// wording is checked verbatim.
TEST_F(ResourceFilesTest, MissingFilesAreLoggedWithTheirReason) {
    EXPECT_EQ(files_->ReadResourceFile("nothing.png", true), std::nullopt);
    EXPECT_EQ(files_->ReadResourceFile("/nowhere/x.png", false), std::nullopt);
    // A folder is not a file; with no packs attached the failure is reported against all packs.
    EXPECT_EQ(files_->ReadResourceFile("images", false), std::nullopt); // a folder, no packs
    std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("] Can't find 'nothing.png' from local disk.\n\r"));
    EXPECT_THAT(log, HasSubstr("] Can't load '/nowhere/x.png' from local disk.\n\r"));
    EXPECT_THAT(log, HasSubstr("] Can't find 'images' from all packs.\n\r"));
}

TEST_F(ResourceFilesTest, DiskComesFirstThenPacksMostRecentFirst) {
    MakePack("base.dat", {{"images/Btn.png", "pack button"}, {"images/Only.png", "base only"}});
    MakePack("skin.dat", {{"images/only.PNG", "skin only"}, {"Sounds/Win.wav", "win"}});
    // "..\\..\\" from Game/RES/ reaches the scratch root; the second pack is named by a full path
    // with an empty password.
    ASSERT_EQ(files_->AttachPack("..\\..\\base.dat", nullptr, false), 1);
    ASSERT_EQ(files_->AttachPack(root_.slash() + "skin.dat", "", true), 1);
    EXPECT_EQ(files_->PackCount(), 2u);

    // A file on disk is read before any pack.
    EXPECT_EQ(files_->ReadResourceFile("images/Btn.png", false), "disk button");
    // Both packs hold images/only.png; skin.dat, attached later, answers first.
    EXPECT_EQ(files_->ReadResourceFile("IMAGES\\ONLY.PNG", false), "skin only");
    EXPECT_EQ(files_->ReadResourceFile("sounds\\win.WAV", false), "win");
    // ReadFromPacks skips the disk, so base.dat's Btn.png is read.
    EXPECT_EQ(files_->ReadFromPacks("images/Btn.png"), "pack button");
    // A second argument limits the search to the pack of that path, compared ignoring case.
    EXPECT_EQ(files_->ReadFromPacks("images/only.png", "..\\..\\BASE.DAT"), "base only");
    EXPECT_EQ(files_->ReadFromPacks("sounds/win.wav", "../../base.dat"), std::nullopt);
    EXPECT_EQ(files_->ReadResourceFile("images/none.png", false), std::nullopt);
    std::string log = LogText();
    // The log spells the pack as the resource folder joined with the given path.
    EXPECT_THAT(log, HasSubstr("] Can't find 'sounds/win.wav' from packs '" + Res() +
                               "../../base.dat'.\n\r"));
    EXPECT_THAT(log, HasSubstr("] Can't find 'images/none.png' from all packs.\n\r"));

    // Detached by a path differing only in case; base.dat's copy answers after that.
    files_->DetachPack(root_.slash() + "SKIN.DAT");
    EXPECT_EQ(files_->ReadResourceFile("images/only.png", false), "base only");
    files_->DetachAllPacks();
    EXPECT_EQ(files_->PackCount(), 0u);
    EXPECT_EQ(files_->ReadFromPacks("images/only.png"), std::nullopt);
}

// Only ASCII letters fold: "BTN.PNG" matches "Btn.png", but "\x81\x41" is another character than
// "\x81\x61".
TEST_F(ResourceFilesTest, GbkEntryNamesCompareByCharacterNotByte) {
    MakePack("gbk.dat", {{kGbkFolder + "/" + kGbkFile, "gbk entry"}});
    ASSERT_EQ(files_->AttachPack("../../gbk.dat", nullptr, false), 1);
    EXPECT_EQ(files_->ReadFromPacks(kGbkFolder + "\\\x81\x5C\x81\x61"
                                                 "BTN.PNG"),
              "gbk entry");
    // "\x81\x41" is another character: its trail byte is not a letter to fold.
    EXPECT_EQ(files_->ReadFromPacks(kGbkFolder + "\\\x81\x5C\x81\x41"
                                                 "BTN.PNG"),
              std::nullopt);
}

TEST_F(ResourceFilesTest, PacksAreAttachedOncePerPathIgnoringCase) {
    MakePack("a.dat", {{"x.txt", "x"}});
    // 300 bytes of 'j' are no ZIP archive, so attaching them fails.
    WriteWholeFile(root_.path() / "junk.dat", std::string(300, 'j'));
    EXPECT_EQ(files_->AttachPack(root_.slash() + "a.dat", nullptr, false), 1);
    // The same path in other case is refused as already attached.
    EXPECT_EQ(files_->AttachPack(root_.slash() + "A.DAT", nullptr, false), 0);
    EXPECT_EQ(files_->AttachPack(root_.slash() + "junk.dat", nullptr, false), 0);
    EXPECT_EQ(files_->AttachPack(root_.slash() + "missing.dat", nullptr, false), 0);
    EXPECT_EQ(files_->AttachPack("", nullptr, false), 0);
    // Detaching a path never attached leaves the count at 1.
    files_->DetachPack(root_.slash() + "nothing.dat"); // no such pack: nothing happens
    EXPECT_EQ(files_->PackCount(), 1u);
    files_->DetachPack(root_.slash() + "A.dat");
    // Once detached, the path can be attached again.
    EXPECT_EQ(files_->AttachPack(root_.slash() + "a.dat", nullptr, true), 1);
}

// One archive, three ResourceFiles: right password, none, wrong one; all three attach because the
// classic cipher leaves the central directory readable.
TEST_F(ResourceFilesTest, PasswordPacksOpenOnlyWithTheirPassword) {
    std::string secret(2000, 's');
    MakePack("locked.dat", {{"Secret.txt", secret}, {"Tiny.txt", "ab"}}, "pa55word");
    ResourceFiles right(root_.slash()), none(root_.slash()), wrong(root_.slash());
    ASSERT_EQ(right.AttachPack("locked.dat", "pa55word", false), 1);
    ASSERT_EQ(none.AttachPack("locked.dat", nullptr, false), 1);
    ASSERT_EQ(wrong.AttachPack("locked.dat", "guess", true), 1);
    EXPECT_EQ(right.ReadFromPacks("SECRET.TXT"), secret); // deflated
    EXPECT_EQ(right.ReadFromPacks("tiny.txt"), "ab");     // stored
    // Without the right password the entry is reported as not loadable rather than not found.
    EXPECT_EQ(none.ReadFromPacks("SECRET.TXT"), std::nullopt);
    EXPECT_EQ(wrong.ReadFromPacks("SECRET.TXT"), std::nullopt);
    EXPECT_THAT(LogText(), HasSubstr("] Can't load 'SECRET.TXT' from packs '" + root_.slash() +
                                     "locked.dat'."));
}

TEST_F(ResourceFilesTest, DamagedEntriesAreErrorsNeverShortBuffers) {
    std::string text;
    // Repetitive text of about 20000 bytes, so the entry is stored deflated.
    for (int i = 0; text.size() < 20000; ++i) {
        text += "line " + std::to_string(i) + " of a compressible resource\n";
    }
    auto archive = MakePack(
        "damaged.dat",
        {{"flipped.txt", text}, {"short.txt", text}, {"huge.txt", text}, {"good.txt", "good"}});
    std::string bytes = ReadWholeFile(archive);
    // ReadZipLayout gives each entry's method, data offset, compressed size and central header
    // offset in the archive bytes.
    auto layout = ReadZipLayout(bytes);
    ASSERT_EQ(layout.size(), 4u);
    ASSERT_EQ(layout["flipped.txt"].method, 8) << "expected a deflated entry";
    // A byte of compressed data changed: the CRC (or the inflater) notices.
    bytes[layout["flipped.txt"].data + layout["flipped.txt"].compressed_size / 2] ^= 0x55;
    // The central directory promises more than the data holds.
    WriteLittle32(bytes, layout["short.txt"].central_header + 24, 20000 + 1000);
    // A declared size no buffer should be made for.
    WriteLittle32(bytes, layout["huge.txt"].central_header + 24, 0xFFFFFFF0u);
    // Offset 24 of a central directory header is the 32-bit uncompressed size: short.txt now
    // claims 21000 bytes, huge.txt 0xFFFFFFF0, above kMaxEntrySize.
    WriteWholeFile(archive, bytes);

    // Names and positions are intact, so the pack still attaches and good.txt still reads.
    ASSERT_EQ(files_->AttachPack(archive.string(), nullptr, false), 1);
    EXPECT_EQ(files_->ReadFromPacks("good.txt"), "good");
    for (const char* name : {"flipped.txt", "short.txt", "huge.txt"}) {
        // Each damaged entry gives nothing at all and logs "load", never a shortened buffer.
        EXPECT_EQ(files_->ReadFromPacks(name), std::nullopt) << name;
        EXPECT_THAT(LogText(), HasSubstr("] Can't load '" + std::string(name) + "' from packs '" +
                                         archive.string() + "'.\n\r"));
    }
}

TEST_F(ResourceFilesTest, AClosedPackFollowsItsArchiveBeingReplaced) {
    auto archive = MakePack("swap.dat", {{"a.txt", "old a"}, {"b.txt", "old b"}});
    // The test expects a pack attached with true here to notice its archive being replaced between
    // look-ups.
    ASSERT_EQ(files_->AttachPack(archive.string(), nullptr, true), 1);
    EXPECT_EQ(files_->ReadFromPacks("b.txt"), "old b");

    // Another program rewrites the archive between look-ups, with other entries in another
    // order: the index made from the old file must not be used on the new one.
    auto replacement =
        MakePack("new.dat",
                 {{"c.txt", "new c"}, {"b.txt", "new b, longer than before"}, {"a.txt", "new a"}});
    // A different file, with other entries in another order and sizes, now sits under the same
    // path, so positions from the old index would point to the wrong places.
    std::filesystem::rename(replacement, archive);
    EXPECT_EQ(files_->ReadFromPacks("b.txt"), "new b, longer than before");
    EXPECT_EQ(files_->ReadFromPacks("c.txt"), "new c");
}

// Three readers read kept.txt in a loop while this thread attaches and detaches flip.dat 50 times;
// any read that does not give "kept" counts as bad.
TEST_F(ResourceFilesTest, FrameThreadsReadWhileTheUiThreadAttachesAndDetaches) {
    MakePack("kept.dat", {{"kept.txt", "kept"}});
    MakePack("flip.dat", {{"flip.txt", "flip"}});
    ASSERT_EQ(files_->AttachPack("../../kept.dat", nullptr, false), 1);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                if (files_->ReadFromPacks("KEPT.TXT") != "kept") {
                    ++bad;
                }
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        // The third argument alternates between true and false each round, and the detach spells
        // the path in other case.
        EXPECT_EQ(files_->AttachPack("../../flip.dat", nullptr, i % 2 == 0), 1);
        files_->DetachPack("../../FLIP.dat");
    }
    // Readers stop only after the last detach and are joined before bad is read.
    stop = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
} // namespace engine
