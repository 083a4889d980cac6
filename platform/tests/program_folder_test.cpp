/*
 * Tests ProgramFolder, the running executable's folder ending in '/', and ModuleFolderOf, the
 * folder of the binary that holds a given address.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ProgramFolder, IsTheFolderOfThisTestWithTrailingSeparator) {
    std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(folder + "platform_tests"));
}

TEST(ProgramFolder, ModuleFolderOfCodeInTheExecutableIsTheProgramFolder) {
    // A static variable lives in the test executable itself, so its folder must equal the program
    // folder.
    static int marker;
    EXPECT_EQ(platform::ModuleFolderOf(&marker), platform::ProgramFolder());
}
