/*
 * Tests the confinement of file names pushed to the client. Backslashes become slashes except
 * where a GBK character's trail byte is 0x5C. Names that climb out, are absolute, carry empty or
 * dot segments, reach the panels folder in any case, look like programs, are too long or hold
 * control bytes are refused with a reason. It also checks LooksExecutable against files made in a
 * temporary folder.
 */
#include "login_panel/pushed_file_name.h"

#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using login_panel::ConfinedPushedName;

TEST(PushedFileName, PlainNamesStayAndSeparatorsBecomeSlashes) {
    EXPECT_EQ(ConfinedPushedName("vimbry.zip", nullptr), "vimbry.zip");
    EXPECT_EQ(ConfinedPushedName("RES\\Notice.txt", nullptr), "RES/Notice.txt");
    // "表" is 0xB1 0xED and "\\" after a lead byte is a trail byte, never a separator.
    std::string gbk = platform::Utf8ToGbk("帮助\\说明.txt");
    auto confined = ConfinedPushedName(gbk, nullptr);
    ASSERT_TRUE(confined);
    EXPECT_EQ(platform::GbkToUtf8(*confined), "帮助/说明.txt");
    std::string trail5c = "\x81\x5C"
                          "a.txt"; // a character whose trail byte is '\\'
    // The trail byte 0x5C after the lead 0x81 stays a backslash, so the name comes back unchanged.
    EXPECT_EQ(ConfinedPushedName(trail5c, nullptr), trail5c);
}

TEST(PushedFileName, HostileNamesAreRefused) {
    const std::string hostile[] = {
        "../x",
        "..\\x",
        "/etc/x",
        "\\etc\\x",
        "C:\\x",
        "a\\..\\..\\x",
        "a\\.\\b",
        "a\\\\b",
        "",
        "a\\",
        "Panels\\Ostrel.dll",
        "panels\\notes.txt",
        "Cordex.so",
        "Lobby.exe",
        "libx.so.1",
        "Video\\zqVideoEncoder.ax",
        std::string(300, 'a'),
        std::string("a\0b", 3),
        "a\nb",
    };
    for (const std::string& name : hostile) {
        std::string why;
        EXPECT_FALSE(ConfinedPushedName(name, &why)) << name;
        // Every refusal must also fill in the reason text.
        EXPECT_FALSE(why.empty()) << name;
    }
    // 259 bytes is still accepted, while 300 is refused.
    EXPECT_TRUE(ConfinedPushedName(std::string(259, 'a'), nullptr));
}

TEST(PushedFileName, ExistingProgramsLookExecutable) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("pushed_name_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "plain.txt") << "text";
    std::ofstream(folder / "elf") << "\x7F"
                                     "ELF rest";
    std::ofstream(folder / "script") << "#!/bin/sh\n";
    fs::permissions(folder / "script", fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_FALSE(login_panel::LooksExecutable((folder / "plain.txt").string()));
    EXPECT_FALSE(login_panel::LooksExecutable((folder / "missing").string()));
    // The ELF file has no execute bit, so its leading bytes alone make it count; the script has
    // both a shebang line and the owner execute bit.
    EXPECT_TRUE(login_panel::LooksExecutable((folder / "elf").string()));
    EXPECT_TRUE(login_panel::LooksExecutable((folder / "script").string()));
    // A folder counts as executable too, while a missing path does not.
    EXPECT_TRUE(login_panel::LooksExecutable(folder.string()));
    fs::remove_all(folder);
}
