/*
 * Tests ResourceFileSearch matching a wildcard pattern in one folder, ignoring case in folder and
 * name, skipping folders and returning UTF-8 names on disk in their GBK spelling, and the
 * module-wide FindResourceFiles, which a null pattern continues.
 */
#include "engine/files/resource_file_search.h"

#include "engine/files/resource_files.h"
#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::ScratchFolder;
using test::WriteWholeFile;

// Drains the search, collecting names until Next returns none.
std::vector<std::string> All(ResourceFileSearch search) {
    std::vector<std::string> names;
    while (auto name = search.Next()) {
        names.push_back(*name);
    }
    return names;
}

class ResourceFileSearchTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"b.PNG", "a.png", "c.jpg", "NoDot"}) {
            WriteWholeFile(folder_.path() / "Face" / name, "x");
        }
        WriteWholeFile(folder_.path() / "Face" / "按钮.png", "x"); // UTF-8 on disk
        // A folder whose name matches *.png, which no search may return.
        std::filesystem::create_directories(folder_.path() / "Face" / "dir.png");
    }
    ScratchFolder folder_;
};

TEST_F(ResourceFileSearchTest, MatchesIgnoringCaseAndSkipsFolders) {
    using Names = std::vector<std::string>;
    // The expected lists are in byte order: "NoDot" before "a.png", and the GBK name, whose first
    // byte is above 0x7F, last.
    EXPECT_EQ(All(ResourceFileSearch(folder_.slash() + "face\\*.png")),
              (Names{"a.png", "b.PNG", "\xB0\xB4\xC5\xA5.png"}));
    // *.* also matches a name without a dot.
    EXPECT_EQ(All(ResourceFileSearch(folder_.slash() + "FACE/*.*")),
              (Names{"NoDot", "a.png", "b.PNG", "c.jpg", "\xB0\xB4\xC5\xA5.png"}));
    EXPECT_EQ(All(ResourceFileSearch(folder_.slash() + "Face/?.jpg")), (Names{"c.jpg"}));
    EXPECT_EQ(All(ResourceFileSearch(folder_.slash() + "Face/\xB0\xB4*")),
              (Names{"\xB0\xB4\xC5\xA5.png"}));
    EXPECT_TRUE(All(ResourceFileSearch(folder_.slash() + "Missing/*.png")).empty());
}

TEST_F(ResourceFileSearchTest, ModuleSearchContinuesUntilNoMatchRemains) {
    ASSERT_EQ(SetResourceDirectory(folder_.path().c_str()), 1);
    // A null pattern continues the last search: after the single .jpg match it gives none, and
    // keeps doing so.
    EXPECT_EQ(FindResourceFiles("face\\*.jpg"), "c.jpg");
    EXPECT_EQ(FindResourceFiles(nullptr), std::nullopt);
    EXPECT_EQ(FindResourceFiles(nullptr), std::nullopt);
    // A new pattern starts a new search, here over a.png and b.PNG.
    EXPECT_EQ(FindResourceFiles("Face\\?.png"), "a.png");
    EXPECT_EQ(FindResourceFiles(nullptr), "b.PNG");
    EXPECT_EQ(FindResourceFiles("Face\\none*"), std::nullopt);
    // Null resets the resource folder for the following tests.
    ASSERT_EQ(SetResourceDirectory(nullptr), 1);
}

} // namespace
} // namespace engine
