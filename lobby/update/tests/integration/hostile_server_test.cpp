// Update servers that lie: hostile names, damaged key files, bodies that are cut short or
// do not match their digest. Whatever they send, nothing lands outside the games folder,
// no partly written file is left, and no task ends as done.

#include "lobby/update/game_update_manager.h"
#include "scripted_http_server.h"
#include "update_fixture.h"

#include <gtest/gtest.h>

namespace update_test {
namespace {

using namespace lobby::update;

// Packs a value as four bytes, lowest first: U32(0x01020304) gives the bytes 04 03 02 01. Every
// field of the hand-built key files uses this byte order.
std::string U32(std::uint32_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                       static_cast<char>((value >> 16) & 0xFF),
                       static_cast<char>((value >> 24) & 0xFF)};
}

// Builds the key file header, whose last field is the entry count the parser is told to expect.
// The damaged-key cases lie through that count or through what follows it.
std::string KeyHeader(std::uint32_t count) {
    return "\x89key" + U32(16) + U32(0) + U32(count);
}

// An entry of kind 0 laid out field by field; `nameLength` may lie about the name.
std::string FileEntry(const std::string& name, const std::string& content, std::uint32_t nameLength,
                      std::uint32_t record_size) {
    // The fields before the name take 4+4+4+4 bytes, then a 16-byte MD5 digest and a 4-byte name
    // length, 36 bytes in all. An honest record_size is therefore 36 plus the name's length.
    return U32(record_size) + U32(0) + U32(static_cast<std::uint32_t>(content.size())) + U32(0) +
           Md5Of(content) + U32(nameLength) + name;
}

// Builds an honest entry. For "evil\\a.txt", whose 10 characters give a record size of 46, the
// name length and the record size both agree with the bytes written.
std::string FileEntry(const std::string& name, const std::string& content) {
    auto length = static_cast<std::uint32_t>(name.size());
    return FileEntry(name, content, length, 36 + length);
}

class HostileServerTest : public LocalPlatformFixture {
  protected:
    void SetUp() override {
        LocalPlatformFixture::SetUp();
        // A file the games folder already holds, which no failure may damage.
        WriteFile(program_ / "Games/evil/keep.txt", "kept\n");
    }

    // Builds a fresh manager on each call, so it reads the AutoServer.ini left by the latest
    // ServeKey or WriteAutoServer. Its error log goes to the scratch folder, outside the program
    // folder that ExpectOnly inspects.
    GameUpdateManager MakeManager() {
        UpdateSettings settings;
        settings.program_folder = program_.string();
        settings.servers = ReadUpdateServers(autoServer());
        settings.download.error_log_path = (scratch_ / "Error.Log").string();
        return GameUpdateManager(settings);
    }

    // Makes the scripted server the only one listed, replacing the platform site the fixture
    // wrote, so every key file request gets the hostile bytes.
    void ServeKey(const std::string& key) {
        server_.Answer("/VudeVori/Games/evil.key", {key});
        WriteAutoServer({server_.site()});
    }

    // Checks, runs the task if any, and gives the outcome with the reports.
    std::optional<TaskOutcome> CheckAndInstall(std::vector<FileReport>& reports,
                                               CheckStatus* status = nullptr) {
        GameUpdateManager manager = MakeManager();
        CheckResult check =
            manager.CheckGame("evil", platform::GbkText::FromUtf8("Evil"), CheckMode::kManual);
        if (status) {
            *status = check.status;
        }
        // Any other status means no task was started. Callers then read the status through
        // `status` and get nullopt as the outcome.
        if (check.status != CheckStatus::kFilesToFetch) {
            return std::nullopt;
        }
        // Reports are pushed under a lock so that callbacks coming from more than one thread
        // cannot race on the vector.
        std::mutex mutex;
        manager.tasks().Add(check.request, [&](const FileReport& report) {
            std::lock_guard lock(mutex);
            reports.push_back(report);
        });
        // Blocks until the task for "evil" ends, so all reports are in before the caller reads
        // them.
        return manager.tasks().Wait("evil");
    }

    // Nothing but the games folder (with the kept file and `fetched`) in the scratch
    // program folder, and no temporary files anywhere below it.
    void ExpectOnly(std::vector<std::string> fetched) {
        // AutoServer.ini and the kept file are always present, so they are added before sorting to
        // match the sorted list that FilesBelow returns.
        fetched.push_back("Games/evil/keep.txt");
        fetched.push_back("AutoServer.ini");
        std::sort(fetched.begin(), fetched.end());
        EXPECT_EQ(FilesBelow(program_), fetched);
        EXPECT_EQ(ReadFile(program_ / "Games/evil/keep.txt"), "kept\n");
        // These are the places that the traversal and absolute names in the first test point at,
        // checked outside the program folder.
        EXPECT_FALSE(fs::exists(scratch_ / "evil.txt"));
        EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
    }

    // Shadows the fixture's platform server_. In this class server_ names the scripted server,
    // while site() still gives the platform's address.
    ScriptedHttpServer server_;
};

TEST_F(HostileServerTest, NamesOutsideTheGamesFolderAreRefusedAndTheTaskStops) {
    server_.Answer("/VudeVori/Games/evil/good.txt", {"good"});
    // The hostile targets also get answers, so a refusal can only come from the name check and not
    // from a 404.
    for (const char* path : {"/evil.txt", "/tmp/evil.txt", "/C:/evil.txt"}) {
        server_.Answer(path, {"evil"});
    }
    ServeKey(KeyHeader(6) + FileEntry("..\\..\\evil.txt", "evil") +
             FileEntry("evil\\..\\..\\..\\evil.txt", "evil") +
             FileEntry("\\tmp\\evil.txt", "evil") + FileEntry("/tmp/evil.txt", "evil") +
             FileEntry("C:\\evil.txt", "evil") + FileEntry("evil\\good.txt", "good"));
    std::vector<FileReport> reports;
    // One refused file is enough to end the task stopped, even though the sixth, harmless entry is
    // fetched.
    EXPECT_EQ(CheckAndInstall(reports), TaskOutcome::kStopped);
    ASSERT_EQ(reports.size(), 6u);
    int refused = 0;
    for (const FileReport& report : reports) {
        if (report.name == "evil\\good.txt") {
            EXPECT_TRUE(report.fetched);
        } else {
            // A refusal counts only when the report shows no fetch and also gives a reason.
            refused += !report.fetched && !report.reason.empty();
        }
    }
    EXPECT_EQ(refused, 5);
    ExpectOnly({"Games/evil/good.txt"});
}

TEST_F(HostileServerTest, DamagedKeyFilesCountAsNoKeyFile) {
    std::string name = "evil\\a.txt";
    // Each case is damaged in one way. The cases are: a name length of 200 inside a 46-byte
    // record; a consistent 336-byte record whose name length of 300 is above 255; a count of
    // 0x7FFFFFFF with one entry present; a count of 3 with one whole entry and 20 bytes of the
    // next; and a changed first byte with a count of zero.
    struct Case {
        const char* what;
        std::string key;
    } cases[] = {
        {"name length beyond the record",
         KeyHeader(1) + FileEntry(name, "x", 200, 36 + 10) + std::string(200, 'a')},
        {"name length above 255",
         KeyHeader(1) + FileEntry(name, "x", 300, 336) + std::string(300, 'a')},
        {"huge entry count", KeyHeader(0x7FFFFFFF) + FileEntry(name, "x")},
        {"short body", KeyHeader(3) + FileEntry(name, "x") + FileEntry(name, "y").substr(0, 20)},
        {"wrong magic", "\x88key" + U32(16) + U32(0) + U32(0)},
    };
    for (const Case& c : cases) {
        ServeKey(c.key);
        std::vector<FileReport> reports;
        CheckStatus status;
        // A damaged key file must yield no task at all, so the outcome is nullopt and the status
        // kNoKeyFile, never a partial install.
        EXPECT_FALSE(CheckAndInstall(reports, &status)) << c.what;
        EXPECT_EQ(status, CheckStatus::kNoKeyFile) << c.what;
        ExpectOnly({});
    }
}

TEST_F(HostileServerTest, ADamagedKeyFileFallsBackToTheNextServer) {
    server_.Answer("/VudeVori/Games/testgame.key", {KeyHeader(0x7FFFFFFF)});
    // The scripted server is the root and the fixture's platform is the only entry in the server
    // list, so the platform is written as SERVER1.
    WriteAutoServer({server_.site(), site()});
    GameUpdateManager manager = MakeManager();
    CheckResult check =
        manager.CheckGame("testgame", platform::GbkText::FromUtf8("Test"), CheckMode::kManual);
    EXPECT_EQ(check.status, CheckStatus::kFilesToFetch);
    EXPECT_EQ(check.server, "SERVER1");
    // The damaged key is asked for once; the check moves on to the next server rather than
    // retrying the same one.
    EXPECT_EQ(server_.Requests("/VudeVori/Games/testgame.key"), 1);
}

TEST_F(HostileServerTest, BodiesThatAreCutOrWrongLeaveNoFileAndNoDone) {
    std::string content(5000, 'c');
    std::string name = "evil\\keep.txt"; // replaces a file that is already there
    // ScriptedAnswer fields in order are: body, bytes sent before closing, whether Content-Length
    // is sent, and hold. Every case delivers something other than the 5000 'c' bytes that the key
    // file's digest covers.
    struct Case {
        const char* what;
        ScriptedAnswer answer;
    } cases[] = {
        {"closes mid-file", {content, 1000, true, false}},
        {"closes mid-file without a length", {content, 1000, false, false}},
        {"digest mismatch", {std::string(5000, 'd'), std::string::npos, true, false}},
        {"longer than the key file says", {content + "more", std::string::npos, false, false}},
        {"shorter than the key file says",
         {content.substr(0, 4000), std::string::npos, true, false}},
    };
    for (const Case& c : cases) {
        server_.Answer("/VudeVori/Games/evil/keep.txt", c.answer);
        ServeKey(KeyHeader(1) + FileEntry(name, content));
        std::vector<FileReport> reports;
        // Every case stops the task with one refused report. ExpectOnly then shows that keep.txt
        // still holds "kept\n", so no partial body replaced it.
        EXPECT_EQ(CheckAndInstall(reports), TaskOutcome::kStopped) << c.what;
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_FALSE(reports[0].fetched) << c.what;
        EXPECT_FALSE(reports[0].reason.empty()) << c.what;
        ExpectOnly({});
    }
}

TEST_F(HostileServerTest, AMissingRemoteFileStopsTheTask) {
    // No answer is scripted for gone.txt, so the scripted server replies 404 for it.
    ServeKey(KeyHeader(1) + FileEntry("evil\\gone.txt", "gone"));
    std::vector<FileReport> reports;
    EXPECT_EQ(CheckAndInstall(reports), TaskOutcome::kStopped);
    ExpectOnly({});
}

TEST_F(HostileServerTest, EntriesOfOtherKindsAreKeptButNeverFetched) {
    server_.Answer("/VudeVori/Games/evil/a.txt", {"a"});
    // Builds a 20-byte record whose size field matches its length. Its second field is 7 where
    // FileEntry writes 0, and its four payload bytes carry no name.
    std::string otherKind = U32(20) + U32(7) + U32(4) + U32(0) + "xxxx";
    // Placing these entries before and after the file entry checks that the parser steps over them
    // by their record size and still finds the entry between them.
    ServeKey(KeyHeader(3) + otherKind + FileEntry("evil\\a.txt", "a") + otherKind);
    std::vector<FileReport> reports;
    EXPECT_EQ(CheckAndInstall(reports), TaskOutcome::kDone);
    // Only the kind-0 entry produces a report.
    ASSERT_EQ(reports.size(), 1u);
    ExpectOnly({"Games/evil/a.txt"});
    // Neither form of the bare games-folder path was requested, so the other-kind entries led to
    // no download.
    EXPECT_EQ(server_.Requests("/VudeVori/Games/"), 0);
    EXPECT_EQ(server_.Requests("/VudeVori/Games"), 0);
}

} // namespace
} // namespace update_test
