// Names from a key file land inside the games folder or nowhere.

#include "lobby/update/confined_path.h"

#include <gtest/gtest.h>

namespace {

using lobby::update::ConfinedPath;
using lobby::update::ConfineToFolder;
using lobby::update::PrintableName;

// Either separator becomes '/', and '.' and empty steps drop out. GBK names come out in the native
// encoding the expected paths hold, including a character whose trail byte equals '\\', which must
// not be split there.
TEST(ConfinedPath, AcceptedNamesStayBelowTheFolder) {
    struct Case {
        std::string name;
        const char* path;
    } cases[] = {
        {"wuziqi\\wuziqi", "/p/Games/wuziqi/wuziqi"},
        {"wuziqi/res\\a.png", "/p/Games/wuziqi/res/a.png"},
        {"a\\.\\b", "/p/Games/a/b"},
        {"a\\\\b", "/p/Games/a/b"},
        // GBK "棋" is 0xC6 0xE5; "覾" (0xD3 0x5C) has '\\' as its trail byte.
        {"\xC6\xE5\\x", "/p/Games/\xE6\xA3\x8B/x"},
        {"\xD3\x5C.txt", "/p/Games/\xE8\xA6\xBE.txt"},
    };
    for (const auto& c : cases) {
        ConfinedPath result = ConfineToFolder("/p/Games", c.name);
        EXPECT_TRUE(result.accepted()) << c.name << ": " << result.refusal;
        EXPECT_EQ(result.path, c.path) << c.name;
    }
}

// Covers empty and dot-only names, '..' steps with either separator, absolute paths in both
// styles, drive letters and an embedded NUL.
TEST(ConfinedPath, HostileNamesAreRefused) {
    const std::string names[] = {
        "",
        ".",
        ".\\",
        "..\\Panels\\Ostrel.so",
        "wuziqi\\..\\..\\Cordex.so",
        "wuziqi/../../x",
        "..",
        "\\etc\\passwd",
        "/etc/passwd",
        "C:\\Windows\\x.dll",
        "c:x",
        std::string("wuziqi\\a\0b", 10),
        "\xFF\xFF",
    };
    for (const std::string& name : names) {
        ConfinedPath result = ConfineToFolder("/p/Games", name);
        // PrintableName makes a NUL or other control byte visible in the failure message.
        EXPECT_FALSE(result.accepted()) << PrintableName(name);
        EXPECT_TRUE(result.path.empty()) << PrintableName(name);
    }
}

TEST(ConfinedPath, PrintableNamesShowControlBytes) {
    // Control bytes become \xHH with upper-case hex, while GBK text is converted the same way as
    // in paths.
    EXPECT_EQ(PrintableName(std::string("a\0b\n", 4)), "a\\x00b\\x0A");
    EXPECT_EQ(PrintableName("\xC6\xE5"), "\xE6\xA3\x8B");
}

} // namespace
