/*
 * Tests the mapping of Windows paths to Linux ones: separator normalisation that respects
 * double-byte characters, the .dll and .exe suffixes, and lexical handling of dot segments.
 * MapPath joins a path to a base folder and matches each part against the disk without regard to
 * case. The on-disk fixture builds a small tree in a TempDir so that the matching can be observed.
 */
#include "platform/path_mapping.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

// A backslash becomes '/' only when it is not the trail byte of a double-byte character. Several
// cases put 0x5C right after a lead byte, so a byte-by-byte replacement would fail them.
TEST(PathMapping, SeparatorsNeverSplitADoubleByteCharacter) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"FACE\\1\\2.PNG", "FACE/1/2.PNG"},
        {"\x95\x5C\\x", "\x95\x5C/x"},  // 昞 then a separator
        {"\\\x81\x5C\\", "/\x81\x5C/"}, // 乗 between two separators
        {"a\x95\x5C", "a\x95\x5C"},     // trail byte at the very end
        {"\x7F\\b", "\x7F/b"},          // 0x7F is no lead byte
        {"\xD3\xCE\xCF\xB7\\\\x", "\xD3\xCE\xCF\xB7//x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::NormaliseSeparators(c.in), c.out) << testing::PrintToString(c.in);
    }

    // The answer 3 is the backslash after "dir"; the final 0x5C belongs to the double-byte
    // character and is passed over.
    EXPECT_EQ(platform::FindLastSeparator("dir\\\x95\x5C"), 3u);
    // Both '/' and '\\' count as separators, and the later one, at index 3, is returned.
    EXPECT_EQ(platform::FindLastSeparator("a/b\\c"), 3u);
    // The only 0x5C here is a trail byte, so no separator is found.
    EXPECT_EQ(platform::FindLastSeparator("\x95\x5C"), std::string_view::npos);
}

// Only the last part's suffix is mapped, in any case: .dll becomes .so and .exe is dropped. A name
// that is just ".dll", or one that merely starts with ".dll", is left alone.
TEST(PathMapping, SuffixesOfLibrariesAndProgramsMap) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"Panels/Ostrel.dll", "Panels/Ostrel.so"},
        {"SHARED.DLL", "SHARED.so"},
        {"../AutoUpdate.exe", "../AutoUpdate"},
        {"Games/kw/kw.EXE", "Games/kw/kw"},
        {"x.dll/face.png", "x.dll/face.png"},
        {"dir/.dll", "dir/.dll"},
        {"a.dllx", "a.dllx"},
        {"Lobby.ini", "Lobby.ini"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MapSuffix(c.in), c.out) << c.in;
    }
}

// ResolveDots works on the text alone, without touching the disk. ".." at the root stays at the
// root, and a leading ".." on a relative path is kept. Doubled slashes collapse, and a trailing
// slash survives, as "./a/b/.." gives "a/".
TEST(PathMapping, DotsResolveLexically) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"/root/Lobby/../AutoUpdate", "/root/AutoUpdate"},
        {"/root/Lobby/./Panels//x", "/root/Lobby/Panels/x"},
        {"/../../etc", "/etc"},
        {"a/../../b", "../b"},
        {"./a/b/..", "a/"},
        {"/", "/"},
        {"a/", "a/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ResolveDots(c.in), c.out) << c.in;
    }
}

class PathMappingOnDisk : public testing::Test {
  protected:
    void SetUp() override {
        root_.WriteFile("AutoUpdate", "");
        root_.WriteFile("Lobby/Panels/Ostrel.so", "");
        root_.WriteFile("Lobby/Face/1/2.png", "");
        root_.WriteFile("Lobby/Games/kw/kw", "");
        root_.WriteFile("Lobby/昞/Set.txt", "");
        root_.WriteFile("Lobby/Config/Chair1.ini", "");
    }
    TempDir root_;
    // The usual base folder, ending in '/'.
    std::string Lobby() const { return root_ / "Lobby/"; }
};

// Each Windows path must reach the existing file whatever its case and suffix, e.g.
// "PANELS\\ostrel.DLL" becomes Panels/Ostrel.so. "." and ".." are resolved before matching.
TEST_F(PathMappingOnDisk, WindowsPathsFindTheFilesAsTheyAreOnDisk) {
    struct Case {
        std::string_view windows;
        std::string expected;
    } cases[] = {
        {"..\\AutoUpdate.exe", root_ / "AutoUpdate"},
        {"Panels\\Ostrel.dll", Lobby() + "Panels/Ostrel.so"},
        {"PANELS\\ostrel.DLL", Lobby() + "Panels/Ostrel.so"},
        {"FACE\\1\\2.PNG", Lobby() + "Face/1/2.png"},
        {".\\Games\\KW\\kw.exe", Lobby() + "Games/kw/kw"},
        {"Panels\\..\\config\\CHAIR1.INI", Lobby() + "Config/Chair1.ini"},
        {"\x95\x5C\\set.TXT", Lobby() + "昞/Set.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MapPath(c.windows, Lobby()), c.expected)
            << testing::PrintToString(c.windows);
    }
}

// Once a part has no match on disk, it and everything after it are kept as written.
// "face\\9\\New.PNG" matches Face but not 9, so "9/New.PNG" is appended unchanged.
TEST_F(PathMappingOnDisk, MissingPartsAreKeptAsWrittenAfterTheLastMatch) {
    EXPECT_EQ(platform::MapPath("face\\9\\New.PNG", Lobby()), Lobby() + "Face/9/New.PNG");
    EXPECT_EQ(platform::MapPath("Screenshots\\a.jpg", Lobby()), Lobby() + "Screenshots/a.jpg");
}

// A base without a trailing '/' still gets one when joined. An absolute path ignores the base, yet
// its parts are still matched by case.
TEST_F(PathMappingOnDisk, BaseWithoutTrailingSlashAndAbsolutePaths) {
    std::string base = Lobby();
    base.pop_back();
    EXPECT_EQ(platform::MapPath("panels\\OSTREL.dll", base), Lobby() + "Panels/Ostrel.so");
    EXPECT_EQ(platform::MapPath(root_ / "LOBBY/face", "/nowhere/"), Lobby() + "Face");
}

// With both Face and face on disk, an exact spelling wins. When neither matches exactly, the first
// candidate in byte order is taken, and 'F' sorts before 'f'.
TEST_F(PathMappingOnDisk, AnExactNameWinsOverOneDifferingInCase) {
    root_.WriteFile("Lobby/face/3.png", "");
    EXPECT_EQ(platform::MapPath("face\\3.png", Lobby()), Lobby() + "face/3.png");
    EXPECT_EQ(platform::MapPath("Face\\1\\2.png", Lobby()), Lobby() + "Face/1/2.png");
    // Neither "FACE" exists: the first of the matching names in byte order.
    EXPECT_EQ(platform::MapPath("FACE\\1\\2.png", Lobby()), Lobby() + "Face/1/2.png");
}

} // namespace
