// The games reach users through the local platform's update folder, never through the
// staged program folder.
#include "local_platform/key_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes so the key file can be compared byte for byte.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// For each game, the program under Games/<keyword>/<keyword> must exist and be executable by its
// owner, and <keyword>.key must equal what BuildKeyFile produces from the Games folder now.
TEST(GameUpdateFiles, EachGameLiesInTheUpdateFolderWithAKeyFileThatDescribesIt) {
    fs::path games = fs::path(LOBBY_PLATFORM_DATA) / "update" / "VudeVori" / "Games";
    for (const char* keyword : {"wuziqi", "lianliankan"}) {
        fs::path program = games / keyword / keyword;
        struct stat info {};
        ASSERT_EQ(::stat(program.c_str(), &info), 0) << program;
        EXPECT_TRUE(info.st_mode & S_IXUSR) << program;
        std::string error;
        std::string expected = local_platform::BuildKeyFile(games.string(), keyword, &error);
        ASSERT_FALSE(expected.empty()) << error;
        EXPECT_EQ(ReadAll(games / (std::string(keyword) + ".key")), expected) << keyword;
        // The key file must name the program by a backslash-separated path.
        EXPECT_NE(expected.find(std::string(keyword) + "\\" + keyword), std::string::npos);
    }
}

// Games must not appear under the staged Lobby folder; Shared.so being there shows the stage
// itself exists.
TEST(GameUpdateFiles, TheStagedProgramFolderStartsWithoutGames) {
    EXPECT_FALSE(fs::exists(fs::path(LOBBY_STAGE_DIR) / "Lobby" / "Games"));
    EXPECT_TRUE(fs::exists(fs::path(LOBBY_STAGE_DIR) / "Lobby" / "Shared.so"));
}

} // namespace
