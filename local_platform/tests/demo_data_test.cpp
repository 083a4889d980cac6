// The demonstration data folder as the platform and the client will read it: the demo
// accounts log in with the settings the client files carry, the catalogue pushed as
// "vimbry.zip" reads as the lobby reads it, every room has a count and every game a help
// page, and the checked-in key files still describe the game files beside them.

#include "local_platform/accounts.h"
#include "local_platform/client_files.h"
#include "local_platform/data_file.h"
#include "local_platform/key_file.h"
#include "local_platform/pushed_files.h"

#include "channel/channel_keys.h"
#include "engine/readers/xml_reader.h"
#include "platform/file_io.h"
#include "platform/profile_ini.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <strings.h>

using namespace local_platform;
namespace fs = std::filesystem;

namespace {

// Every test reads the checked-in demo folder under the source tree, so the build must define
// LOBBY_SOURCE_DIR.
const fs::path kDemo = fs::path(LOBBY_SOURCE_DIR) / "local_platform" / "demo_data";

// A file that cannot be loaded records a failure naming it and yields an empty DataFile. The test
// then goes on and reports every other problem instead of stopping at the first.
DataFile Load(const char* name) {
    auto file = DataFile::Load((kDemo / name).string());
    EXPECT_TRUE(file) << name;
    return file.value_or(DataFile());
}

// The output buffer is sized from the pushed file's recorded uncompressed size. uncompress writes
// the real length back into size, so the second check catches an entry whose recorded size
// disagrees with its data. On failure the string still comes back at full length, filled with NUL
// bytes.
std::string Inflate(const PushedFile& file) {
    std::string out(file.size, '\0');
    uLongf size = file.size;
    int status = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                            reinterpret_cast<const Bytef*>(file.compressed.data()),
                            static_cast<uLong>(file.compressed.size()));
    EXPECT_EQ(status, Z_OK);
    EXPECT_EQ(size, file.size);
    return out;
}

// Pushed names are held in GBK, so the wanted UTF-8 name is converted before each comparison.
// Returns the first match, or null when no file has that name.
const PushedFile* Named(const std::vector<const PushedFile*>& files, const std::string& nameUtf8) {
    for (const PushedFile* file : files) {
        if (file->name_gbk == platform::Utf8ToGbk(nameUtf8)) {
            return file;
        }
    }
    return nullptr;
}

// The client's area id, as the template the platform writes into a program folder has it.
int ClientAreaId() {
    // A missing Lobby.ini fails the test and reads as empty text, which makes the area 0 through
    // GetInt's default.
    auto text = platform::ReadWholeFile((kDemo / "client" / "Lobby.ini").string());
    EXPECT_TRUE(text);
    return platform::ProfileFile(text.value_or("")).GetInt("CONFIG", "AREAID", 0);
}

// True only for a non-empty run of lowercase ASCII letters, digits and underscores: "wuziqi"
// passes, while "Wuziqi" and "" fail. The unsigned char casts keep the <cctype> calls defined for
// bytes above 127.
bool IsKeyword(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) ||
               std::isdigit(static_cast<unsigned char>(c)) || c == '_';
    });
}

} // namespace

TEST(DemoData, AccountsGiveAMemberANonMemberAndALockedAccount) {
    Accounts accounts = Accounts::FromFile(Load("accounts.ini"));
    // The two area ids come from the files a real login uses, so these cases run Decide with the
    // demo's actual settings.
    int32_t platformArea =
        static_cast<int32_t>(Load("platform.ini").GetNumber("PLATFORM", "AREAID", 0));
    int32_t clientArea = ClientAreaId();
    struct Case {
        const char* account;
        const char* password;
        uint8_t code;
        bool member;
    };
    // The cases are a member, a non-member, a locked account, a wrong password for an existing
    // account and an unknown name. Only the first two should succeed with code 0, and member is
    // checked only for those two.
    const Case cases[] = {
        {"huiyuan", "demo123", 0, true},
        {"putong", "demo123", 0, false},
        {"suoding", "demo123", kResultLocked, false},
        {"huiyuan", "demo124", kResultWrongPassword, false},
        {"nobody", "demo123", kResultNoSuchAccount, false},
    };
    for (const Case& c : cases) {
        LoginDecision decision = accounts.Decide(c.account, c.password, clientArea, platformArea);
        EXPECT_EQ(decision.code, c.code) << c.account;
        if (decision.code == 0) {
            // ASSERT_NE stops the test before a code-0 decision with no account could be
            // dereferenced.
            ASSERT_NE(decision.account, nullptr);
            EXPECT_EQ(decision.account->member_level > 0, c.member) << c.account;
            EXPECT_NE(decision.account->id, 0) << c.account;
            EXPECT_FALSE(decision.account->nickname.empty()) << c.account;
        }
    }
}

TEST(DemoData, TheCataloguePushedToEveryoneReadsAsThreeAreasOfGamesAndRooms) {
    std::string problems;
    // Every problem PushedFiles reports while loading the list is appended to problems, so an
    // empty string means each listed file was read.
    PushedFiles files = PushedFiles::Load(kDemo.string(), Load("pushed.ini"), &problems);
    EXPECT_EQ(problems, "");
    // The catalogue is found through a non-member account and carries an empty account list, so it
    // goes to everyone. The notice file reaches only the member.
    const PushedFile* catalogue = Named(files.For("putong"), "vimbry.zip");
    ASSERT_NE(catalogue, nullptr);
    EXPECT_TRUE(catalogue->accounts.empty());
    EXPECT_NE(Named(files.For("huiyuan"), "Notice\\会员须知.txt"), nullptr);
    EXPECT_EQ(Named(files.For("putong"), "Notice\\会员须知.txt"), nullptr);

    std::string gbk = Inflate(*catalogue);
    engine::XmlReader reader;
    ASSERT_NE(reader.ParseXml(gbk.data(), gbk.size(), engine::XmlReader::kEncodingUnknown),
              nullptr);
    DataFile online = Load("online.ini");
    // Presence is tested against a null default, so each room must carry all of these attributes,
    // though an empty value is accepted.
    const char* roomAttributes[] = {"caption",    "ip",         "port",     "id",
                                    "type",       "maxplayers", "tablecnt", "tablechaircnt",
                                    "tablestyle", "playtype"};
    const std::set<std::string> roomModules = {"Zarnet", "ZarnetOne", "GameRun"};
    // Game ids and room ids must be unique across all areas; insert's second result is false for a
    // repeat.
    std::set<int> gameIds;
    std::set<int> roomIds;
    int areas = 0;
    for (auto area = reader.FirstChildElement(nullptr); area;
         area = reader.NextSiblingElement(area)) {
        // Top-level elements other than domain, compared case-insensitively, are skipped and do
        // not count toward the three areas.
        if (strcasecmp(reader.NodeValue(area, ""), "domain") != 0) {
            continue;
        }
        ++areas;
        EXPECT_STRNE(reader.GetAttribute(area, "caption", ""), "");
        int games = 0;
        for (auto game = reader.FirstChildElement(area, "game"); game;
             game = reader.NextSiblingElement(game, "game"), ++games) {
            std::string keyword = reader.GetAttribute(game, "keyword", "");
            EXPECT_TRUE(IsKeyword(keyword)) << keyword;
            EXPECT_TRUE(gameIds.insert(reader.GetAttributeInt(game, "id", 0)).second) << keyword;
            EXPECT_TRUE(roomModules.count(reader.GetAttribute(game, "comroom", ""))) << keyword;
            // Each game keyword needs a help page of the same name under web/gameintra.
            EXPECT_TRUE(fs::exists(kDemo / "web" / "gameintra" / (keyword + ".html"))) << keyword;
            int rooms = 0;
            for (auto room = reader.FirstChildElement(game, "room"); room;
                 room = reader.NextSiblingElement(room, "room"), ++rooms) {
                for (const char* name : roomAttributes) {
                    EXPECT_NE(reader.GetAttribute(room, name, nullptr), nullptr) << name;
                }
                int id = reader.GetAttributeInt(room, "id", 0);
                EXPECT_TRUE(roomIds.insert(id).second) << id;
                // Every room id needs a value in the ROOMS section of online.ini, so the lobby has
                // a count to show.
                EXPECT_FALSE(online.Get("ROOMS", std::to_string(id)).empty()) << id;
                int port = reader.GetAttributeInt(room, "port", 0);
                // The port must lie in 1..65535; a missing attribute reads as 0 and fails.
                EXPECT_TRUE(port > 0 && port < 65536) << id;
                EXPECT_GT(reader.GetAttributeInt(room, "tablechaircnt", 0), 0) << id;
            }
            EXPECT_GT(rooms, 0) << keyword;
        }
        EXPECT_GT(games, 0);
    }
    EXPECT_EQ(areas, 3);
    // A game with no id attribute reads as 0, and uniqueness alone would let one such game
    // through.
    EXPECT_EQ(gameIds.count(0), 0u);
}

TEST(DemoData, CheckedInKeyFilesDescribeTheGameFilesBesideThem) {
    fs::path games = kDemo / "update" / "VudeVori" / "Games";
    int checked = 0;
    // Each .key file is compared with one built now from the game folder of the same stem.
    // Changing a game's files without rebuilding its key fails here.
    for (const auto& entry : fs::directory_iterator(games)) {
        if (entry.path().extension() != ".key") {
            continue;
        }
        std::string keyword = entry.path().stem().string();
        std::string error;
        std::string built = BuildKeyFile(games.string(), keyword, &error);
        ASSERT_FALSE(built.empty()) << keyword << ": " << error;
        EXPECT_EQ(platform::ReadWholeFile(entry.path().string()).value_or(""), built)
            << keyword << ".key is stale: rebuild it with local-platform build-key";
        ++checked;
    }
    // Stops an empty or misnamed Games folder from passing with nothing checked.
    EXPECT_GT(checked, 0);
}

TEST(DemoData, ClientFilesPointAProgramFolderAtTheLivePorts) {
    // The pid in the folder name keeps concurrent runs apart, and any leftover folder is removed
    // first.
    fs::path folder = fs::temp_directory_path() / ("demo_client_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    channel::ChannelKeys keys = channel::DefaultChannelKeys();
    // A 16-byte key of 0x42 replaces the default, so reading it back shows it came from the
    // written settings and not from the shipped defaults.
    keys.key.assign(16, 0x42);
    std::string error;
    // The asserts below read 23456 back as the lobby port and 34567 inside the online, help and
    // update URLs.
    ASSERT_TRUE(WriteClientFiles(kDemo.string(), folder.string(), 23456, 34567, keys, &error))
        << error;
    auto lobby = platform::ProfileFile::Load((folder / "Lobby.ini").string());
    EXPECT_EQ(lobby.GetString("LOBBY", "HOST"), "127.0.0.1");
    EXPECT_EQ(lobby.GetInt("LOBBY", "PORT", 0), 23456);
    EXPECT_EQ(lobby.GetString("CONFIG", "ONLINE"), "http://127.0.0.1:34567/online");
    EXPECT_EQ(lobby.GetString("CONFIG", "HELPDOMAIN"), "http://127.0.0.1:34567");
    EXPECT_EQ(platform::GbkToUtf8(lobby.GetString("CONFIG", "TITLE")), "游戏大厅");
    // source starts at kShippedDefaults, so an expected kSettings can only have been set by
    // LoadChannelKeys.
    channel::KeysSource source = channel::KeysSource::kShippedDefaults;
    channel::ChannelKeys read = channel::LoadChannelKeys((folder / "Lobby.ini").string(), &source);
    EXPECT_EQ(source, channel::KeysSource::kSettings);
    EXPECT_EQ(read.key, keys.key);
    EXPECT_EQ(read.iv, keys.iv);

    auto lines = platform::ProfileFile::Load((folder / "LineServer.Ini").string());
    int total = lines.GetInt("SERVERLIST", "TOTAL", 0);
    EXPECT_GT(total, 1);
    // Every listed line server, SERVER1 through SERVERn, must point at the lobby port.
    for (int n = 1; n <= total; ++n) {
        EXPECT_EQ(lines.GetInt("SERVER" + std::to_string(n), "PORT", 0), 23456) << n;
    }
    auto update = platform::ProfileFile::Load((folder / "AutoServer.ini").string());
    EXPECT_EQ(update.GetString("SERVERROOT", "SITE"), "http://127.0.0.1:34567/");

    // Any file still holding "_PORT}" has a template placeholder that was not replaced.
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string text = platform::ReadWholeFile(entry.path().string()).value_or("");
        EXPECT_EQ(text.find("_PORT}"), std::string::npos) << entry.path();
    }
    fs::remove_all(folder);
}
