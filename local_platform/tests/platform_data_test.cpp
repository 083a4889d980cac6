/*
 * Unit tests for the parts of the local platform that work on data alone: password hashing, login
 * decisions from an accounts file, the online-count answer, the HTTP site's routing and folder
 * limits, and the key-file layout. Each test builds its input in memory or in a temporary folder
 * for this process, and removes that folder at the end.
 */
#include "local_platform/accounts.h"
#include "local_platform/data_file.h"
#include "local_platform/http_site.h"
#include "local_platform/key_file.h"
#include "local_platform/online_counts.h"
#include "local_platform/password_hash.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace local_platform;
namespace fs = std::filesystem;

namespace {

// The pid suffix keeps parallel runs from sharing a folder, and a leftover folder is cleared
// before it is recreated.
fs::path TempFolder(const char* name) {
    fs::path folder = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Returns what follows the first blank line of an HTTP response, or an empty string when there is
// no blank line.
std::string Body(const std::string& response) {
    size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

} // namespace

TEST(PasswordHash, SaltedHashesMatchOnlyTheirPassword) {
    std::string first = HashPassword("秘密123", 1000);
    std::string second = HashPassword("秘密123", 1000);
    EXPECT_NE(first, second); // a fresh salt each time
    // The stored hash must not contain the password's text.
    EXPECT_EQ(first.find("秘密"), std::string::npos);
    EXPECT_TRUE(PasswordMatches("秘密123", first));
    EXPECT_TRUE(PasswordMatches("秘密123", second));
    EXPECT_FALSE(PasswordMatches("秘密124", first));
    EXPECT_FALSE(PasswordMatches("", first));
    // Malformed or unknown-scheme stored values must never match, even for an empty password.
    for (const char* broken :
         {"", "plain", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$10$zz$00", "md5$10$00$00"}) {
        EXPECT_FALSE(PasswordMatches("", broken)) << broken;
    }
}

TEST(Accounts, DecideGivesTheResultCodeForEachCase) {
    // Three sections: a member with an id, a nickname and a level, a locked account, and one whose
    // result and message fields force a reply.
    std::string text = "[member01]\npassword = " + HashPassword("pw1", 1000) +
                       "\nid = 10001\nnickname = 会员\nmember = 2\n"
                       "[locked01]\npassword = " +
                       HashPassword("pw2", 1000) +
                       "\nlocked = 1\n"
                       "[code1]\npassword = " +
                       HashPassword("pw3", 1000) + "\nresult = 1\nmessage = 维护中\n";
    Accounts accounts = Accounts::FromFile(DataFile::Parse(text));
    EXPECT_EQ(accounts.size(), 3u);
    // "MEMBER01" logs in, so account names match without regard to case, while "PW1" fails below,
    // so passwords do not.
    LoginDecision ok = accounts.Decide("MEMBER01", "pw1", 7, 0);
    EXPECT_EQ(ok.code, 0);
    ASSERT_NE(ok.account, nullptr);
    EXPECT_EQ(ok.account->id, 10001);
    EXPECT_EQ(ok.account->nickname, "会员");
    EXPECT_EQ(accounts.Decide("nobody", "pw1", 7, 0).code, kResultNoSuchAccount);
    EXPECT_EQ(accounts.Decide("member01", "PW1", 7, 0).code, kResultWrongPassword);
    EXPECT_EQ(accounts.Decide("locked01", "pw2", 7, 0).code, kResultLocked);
    // A locked account given a wrong password gets kResultWrongPassword, so the password is
    // checked before the lock.
    EXPECT_EQ(accounts.Decide("locked01", "bad", 7, 0).code, kResultWrongPassword);
    // Client area 7 against platform area 8 is refused, yet platform area 0 accepted area 7 above.
    EXPECT_EQ(accounts.Decide("member01", "pw1", 7, 8).code, kResultWrongArea);
    // An account with result = 1 gets that code and its message even with the right password.
    LoginDecision forced = accounts.Decide("code1", "pw3", 0, 0);
    EXPECT_EQ(forced.code, 1);
    EXPECT_EQ(forced.message, "维护中");
}

TEST(OnlineCounts, AnswerHasASevenCharacterTagAndCommaTerminatedCounts) {
    OnlineCounts counts;
    counts.Set(101, 12);
    counts.Set(102, 5);
    // Each listed id gives its count and a comma after "ONLINE0:". The unknown id 999 counts 0,
    // empty input gives only the tag, "x" is dropped, and a last id with no trailing comma still
    // counts.
    EXPECT_EQ(counts.Answer("101,102,"), "ONLINE0:12,5,");
    EXPECT_EQ(counts.Answer("102,999,"), "ONLINE0:5,0,");
    EXPECT_EQ(counts.Answer(""), "ONLINE0:");
    EXPECT_EQ(counts.Answer("x,101"), "ONLINE0:12,");
}

TEST(HttpSite, ServesPagesUpdateFilesAndCountsButNothingOutside) {
    fs::path data = TempFolder("http_site_");
    fs::create_directories(data / "web" / "help");
    fs::create_directories(data / "update" / "VudeVori" / "Games");
    std::ofstream(data / "web" / "index.html") << "<p>首页</p>";
    std::ofstream(data / "web" / "help" / "chess.html") << "help";
    std::ofstream(data / "update" / "VudeVori" / "Games" / "chess.key") << "KEY";
    std::ofstream(data / "secret.txt") << "secret";
    std::ofstream(data / "online.ini") << "[ROOMS]\n101 = 7\n";
    // The link inside web points at a file outside it, so the site must not follow links out of
    // its folder.
    fs::create_symlink(data / "secret.txt", data / "web" / "link.txt");
    HttpSite site(data.string());

    std::string home = site.Respond("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(home.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(Body(home), "<p>首页</p>");
    EXPECT_EQ(Body(site.Respond("GET /help/chess.html HTTP/1.1\r\n\r\n")), "help");
    EXPECT_EQ(Body(site.Respond("GET /VudeVori/Games/chess.key HTTP/1.1\r\n\r\n")), "KEY");
    // The /online path is answered from the ROOMS section of online.ini: room 101 has 7, and 102,
    // absent there, reads 0.
    EXPECT_EQ(Body(site.Respond("GET /online?roomid=101,102, HTTP/1.1\r\n\r\n")), "ONLINE0:7,0,");
    // Each request either reaches for secret.txt through .., encoded .., an encoded slash or the
    // symlink, or carries a NUL or a bad percent escape. Every one must get 403 and must not
    // include the file's text.
    for (const char* hostile : {"GET /../secret.txt HTTP/1.1", "GET /%2e%2e/secret.txt HTTP/1.1",
                                "GET /link.txt HTTP/1.1", "GET /help/..%2F..%2Fsecret.txt HTTP/1.1",
                                "GET /a%00b HTTP/1.1", "GET /%zz HTTP/1.1", "GET /%4 HTTP/1.1"}) {
        std::string response = site.Respond(std::string(hostile) + "\r\n\r\n");
        EXPECT_EQ(response.find("secret\n"), std::string::npos) << hostile;
        EXPECT_EQ(response.rfind("HTTP/1.1 403", 0), 0u) << hostile;
    }
    // A missing file gets 404; a method other than GET and an unparsable request get 400.
    EXPECT_EQ(site.Respond("GET /missing.html HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 404", 0), 0u);
    EXPECT_EQ(site.Respond("POST / HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 400", 0), 0u);
    EXPECT_EQ(site.Respond("garbage").rfind("HTTP/1.1 400", 0), 0u);
    fs::remove_all(data);
}

TEST(KeyFile, ListsEveryGameFileWithSizeDigestAndBackslashName) {
    fs::path games = TempFolder("key_file_");
    fs::create_directories(games / "chess" / "data");
    std::ofstream(games / "chess" / "chess") << "abc";
    std::ofstream(games / "chess" / "data" / "board.txt") << "";
    std::string error;
    std::string key = BuildKeyFile(games.string(), "chess", &error);
    ASSERT_FALSE(key.empty()) << error;
    // Header and the first entry ("chess\\chess", "abc"), written from the format's table.
    const unsigned char
        expectedStart[] = {0x89, 'k',  'e',  'y',  16,   0,    0,    0,    0,   0,   0,  0,
                           2,    0,    0,    0, // magic, 16, 0, count 2
                           47,   0,    0,    0,    0,    0,    0,    0,    3,   0,   0,  0,
                           0,    0,    0,    0, // size 16+16+4+11, kind 0
                           0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, // MD5("abc")
                           0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72, 11,  0,   0,  0,
                           'c',  'h',  'e',  's',  's',  '\\', 'c',  'h',  'e', 's', 's'};
    ASSERT_GE(key.size(), sizeof expectedStart);
    EXPECT_EQ(std::memcmp(key.data(), expectedStart, sizeof expectedStart), 0);
    // A file in a subfolder is also named with backslashes.
    EXPECT_NE(key.find("chess\\data\\board.txt"), std::string::npos);
    // The checked start plus one more entry of 16+16+4 bytes and the 20 characters of
    // "chess\\data\\board.txt" makes exactly two entries.
    EXPECT_EQ(key.size(), sizeof expectedStart + 16 + 16 + 4 + 20);
    // A keyword with no game folder gives an empty result.
    EXPECT_TRUE(BuildKeyFile(games.string(), "missing", &error).empty());
    fs::remove_all(games);
}
