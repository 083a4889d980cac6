/*
 * Tests the saved accounts file. Decoding and encoding are checked against fixture files made by
 * an independent script, with a machine identification text as the key. It covers refusing damaged
 * or foreign records one by one, reading the older compressed form, the in-memory list that
 * orders, adds and forgets accounts, and the store that loads and saves the file on disk. Store
 * tests run in their own temporary folder and compare the written bytes, mode and folder listing
 * after saving.
 */
#include "login_panel/saved_accounts/saved_accounts_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

using namespace login_panel;
namespace fs = std::filesystem;

namespace {

// The machine identification texts the fixture script enciphered its files with.
const std::string kHereCode = "Gbfebfbff000906ea00000000 S3Z9NB0K123456X";
// Neither code has to match this machine; each is passed to the decoder as its key.
const std::string kOtherCode = "4178bfbff00a20f1200000000     WX41A12B34C";
const std::string kZhangSan = "\xD5\xC5\xC8\xFD"; // two GBK characters

// Reads a fixture file whole in binary; a missing file gives an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream file(std::string(LOBBY_TEST_DATA_DIR "/saved_accounts/") + name,
                       std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Collects the positions of the refused records, in the order the decoder reports them.
std::vector<size_t> RefusedIndexes(const SavedAccountsContent& content) {
    std::vector<size_t> indexes;
    for (const RefusedRecord& refused : content.refused) {
        indexes.push_back(refused.index);
    }
    return indexes;
}

platform::GbkText Text(std::string bytes) {
    return platform::GbkText::FromBytes(std::move(bytes));
}

// Builds an entry from its flag, account, password and third text, each taken as raw GBK bytes.
SavedAccount Entry(int32_t flag, std::string account, std::string password, std::string third) {
    return SavedAccount{flag, Text(std::move(account)), Text(std::move(password)),
                        Text(std::move(third))};
}

std::vector<std::string> Accounts(const std::vector<SavedAccount>& entries) {
    std::vector<std::string> accounts;
    for (const SavedAccount& entry : entries) {
        accounts.push_back(entry.account.Bytes());
    }
    return accounts;
}

class SavedAccountsFolder : public ::testing::Test {
  protected:
    // The folder name joins the process id and the test name so that runs and tests never share a
    // folder; removing it first clears what an interrupted run left behind.
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("saved_accounts_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    // Copies a fixture to Userinfo.dat in the test folder and returns its path.
    std::string Place(const std::string& fixture) const {
        std::string path = PathOf("Userinfo.dat");
        std::ofstream(path, std::ios::binary) << Fixture(fixture);
        return path;
    }
    static std::string Contents(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // A failed stat leaves the zeroed struct, so a missing file reads as mode 0.
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 0777;
    }

    fs::path folder_;
};

} // namespace

TEST(SavedAccountsFile, ReadsTheIndependentlyMadeFile) {
    SavedAccountsContent content = DecodeSavedAccounts(Fixture("two_accounts.dat"), kHereCode);
    EXPECT_FALSE(content.legacy);
    EXPECT_TRUE(content.refused.empty());
    ASSERT_EQ(content.entries.size(), 2u);
    EXPECT_EQ(content.entries[0], Entry(1, "alice", "secret-1", ""));
    // A flag of 0 comes with an empty password.
    EXPECT_EQ(content.entries[1], Entry(0, kZhangSan, "", ""));
}

TEST(SavedAccountsFile, WritesTheSameBytesAsTheIndependentImplementation) {
    std::vector<SavedAccount> entries = {Entry(1, "alice", "secret-1", ""),
                                         Entry(0, kZhangSan, "", "")};
    // Encoding must match the fixture byte for byte, so the same entries and code always give the
    // same output.
    EXPECT_EQ(EncodeSavedAccounts(entries, kHereCode), Fixture("two_accounts.dat"));
}

TEST(SavedAccountsFile, AnotherMachinesFileDoesNotOpenHere) {
    SavedAccountsContent here = DecodeSavedAccounts(Fixture("other_machine.dat"), kHereCode);
    EXPECT_TRUE(here.entries.empty());
    // With the wrong code both records are refused and none are read; with the right code both are
    // read.
    EXPECT_EQ(RefusedIndexes(here), (std::vector<size_t>{0, 1}));
    SavedAccountsContent there = DecodeSavedAccounts(Fixture("other_machine.dat"), kOtherCode);
    EXPECT_EQ(Accounts(there.entries), (std::vector<std::string>{"alice", "bob"}));
}

TEST(SavedAccountsFile, DamagedRecordsAreRefusedOneByOne) {
    // 0: n of 0, 2: n of 600, 3: account of 128 bytes, 4: third text of 8 bytes, 6: cut short.
    SavedAccountsContent content = DecodeSavedAccounts(Fixture("damaged_records.dat"), kHereCode);
    // Only records 1 and 5 survive; a bad record does not stop the records after it from being
    // read.
    EXPECT_EQ(Accounts(content.entries), (std::vector<std::string>{"erin", "frank"}));
    EXPECT_EQ(content.entries[0].password.Bytes(), "pw-erin");
    EXPECT_EQ(RefusedIndexes(content), (std::vector<size_t>{0, 2, 3, 4, 6}));
    for (const RefusedRecord& refused : content.refused) {
        EXPECT_FALSE(refused.reason.empty());
    }
}

TEST(SavedAccountsFile, ReadsTheOlderCompressedForm) {
    SavedAccountsContent content =
        DecodeSavedAccounts(Fixture("legacy_two_accounts.dat"), kHereCode);
    // The compressed form is told apart and marked as legacy.
    EXPECT_TRUE(content.legacy);
    EXPECT_TRUE(content.refused.empty());
    ASSERT_EQ(content.entries.size(), 2u);
    EXPECT_EQ(content.entries[0], Entry(1, "carol", "pw-carol", ""));
    EXPECT_EQ(content.entries[1], Entry(0, kZhangSan, "", ""));
}

TEST(SavedAccountsFile, DamagedOlderRecordsAreRefusedOneByOne) {
    // 0: n of 0, 1: inflates to 200 bytes, 3: account without terminator, 4: not zlib,
    // 6: n of 513, 7: inflates to 269 bytes.
    SavedAccountsContent content = DecodeSavedAccounts(Fixture("legacy_damaged.dat"), kHereCode);
    EXPECT_EQ(Accounts(content.entries), (std::vector<std::string>{"gina", "hal"}));
    EXPECT_EQ(RefusedIndexes(content), (std::vector<size_t>{0, 1, 3, 4, 6, 7}));
}

TEST(SavedAccountsFile, EntriesThatDoNotFitAreLeftOut) {
    std::vector<SavedAccount> entries = {Entry(1, std::string(128, 'a'), "pw", ""),
                                         Entry(0, "kept", "", ""),
                                         Entry(0, "third", "", "12345678")};
    size_t skipped = 0;
    std::string bytes = EncodeSavedAccounts(entries, kHereCode, &skipped);
    // The 128-byte account and the 8-byte third text do not fit their record, so both are counted
    // as skipped and only one fixed-size record follows the header.
    EXPECT_EQ(skipped, 2u);
    EXPECT_EQ(bytes.size(), kSavedAccountsHeaderSize + kSavedAccountRecordSize);
    EXPECT_EQ(Accounts(DecodeSavedAccounts(bytes, kHereCode).entries),
              (std::vector<std::string>{"kept"}));
}

TEST(SavedAccountList, ALoginMovesItsAccountLastAndKeepsThePasswordOnlyWhenAsked) {
    SavedAccountList list;
    ASSERT_TRUE(list.Remember(1, Text("alice"), Text("one")));
    ASSERT_TRUE(list.Remember(1, Text("bob"), Text("two")));
    // A second login with flag 0 moves alice after bob and drops her password.
    ASSERT_TRUE(list.Remember(0, Text("alice"), Text("three")));
    EXPECT_EQ(Accounts(list.entries()), (std::vector<std::string>{"bob", "alice"}));
    EXPECT_EQ(*list.Latest(), Entry(0, "alice", "", ""));
    // An account or password of 128 bytes is refused, and the list is left as it was.
    EXPECT_FALSE(list.Remember(1, Text(std::string(128, 'x')), Text("pw")));
    EXPECT_FALSE(list.Remember(1, Text("carol"), Text(std::string(128, 'x'))));
    EXPECT_EQ(list.entries().size(), 2u);
}

TEST(SavedAccountList, ForgettingMatchesTheWholeNameIgnoringCaseOnly) {
    SavedAccountList list(
        {Entry(1, "abc", "p1", ""), Entry(1, "Ab", "p2", ""), Entry(0, "\x81\x41", "", "")});
    EXPECT_FALSE(list.Forget(Text("a")));        // a prefix is not the account
    // Only the letters of single-byte characters fold case; 0x41 here is a trail byte, so it does
    // not match 0x61.
    EXPECT_FALSE(list.Forget(Text("\x81\x61"))); // a trail byte is not a letter
    EXPECT_TRUE(list.Forget(Text("AB")));
    EXPECT_EQ(Accounts(list.entries()), (std::vector<std::string>{"abc", "\x81\x41"}));
    ASSERT_NE(list.Find(Text("ABC")), nullptr);
    EXPECT_EQ(list.Find(Text("ABC"))->password.Bytes(), "p1");
    // Find matches the whole name, so "ab" does not find "abc" once "Ab" has been forgotten.
    EXPECT_EQ(list.Find(Text("ab")), nullptr);
}

TEST(SavedAccountList, AnAccountTwiceInAFileIsHeldOnceAtItsLaterPlace) {
    SavedAccountList list(
        {Entry(1, "a", "old", ""), Entry(0, "b", "", ""), Entry(1, "a", "new", "")});
    // The earlier copy of "a" is dropped, and the later one keeps its place and its password.
    EXPECT_EQ(Accounts(list.entries()), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(list.Latest()->password.Bytes(), "new");
}

TEST_F(SavedAccountsFolder, AnOlderFileIsWrittenBackInTheCurrentForm) {
    std::string path = Place("legacy_two_accounts.dat");
    SavedAccountsStore store(path, kHereCode);
    EXPECT_TRUE(store.Load().legacy);
    ASSERT_TRUE(store.Save());
    std::string written = Contents(path);
    // The first four bytes show that the file was written in the current form.
    EXPECT_EQ(written.substr(0, 4), "\x89QR2");
    SavedAccountsContent again = DecodeSavedAccounts(written, kHereCode);
    EXPECT_FALSE(again.legacy);
    EXPECT_EQ(Accounts(again.entries), (std::vector<std::string>{"carol", kZhangSan}));
    EXPECT_EQ(again.entries[0].password.Bytes(), "pw-carol");
}

TEST_F(SavedAccountsFolder, ClearingTheLastAccountRemovesItFromTheFile) {
    std::string path = PathOf("Userinfo.dat");
    SavedAccountsStore store(path, kHereCode);
    store.Load();
    ASSERT_TRUE(store.Remember(1, Text("alice"), Text("secret")));
    ASSERT_TRUE(store.Save());
    ASSERT_TRUE(store.Forget(Text("ALICE")));
    ASSERT_TRUE(store.Save());
    // The file keeps just its header and no trace of the forgotten password.
    EXPECT_EQ(Contents(path).size(), kSavedAccountsHeaderSize);
    SavedAccountsStore reopened(path, kHereCode);
    reopened.Load();
    EXPECT_TRUE(reopened.list().empty());
    EXPECT_EQ(Contents(path).find("secret"), std::string::npos);
}

TEST_F(SavedAccountsFolder, AListThatNobodyEmptiedLeavesTheFileAlone) {
    std::string path = Place("other_machine.dat");
    SavedAccountsStore store(path, kHereCode);
    EXPECT_EQ(store.Load().refused.size(), 2u);
    ASSERT_TRUE(store.Save());
    // Every record was refused, so the list is empty though nothing was forgotten; saving then
    // leaves the file as it was, and so does a Forget that matched nothing.
    EXPECT_EQ(Contents(path), Fixture("other_machine.dat"));
    EXPECT_FALSE(store.Forget(Text("nobody")));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Contents(path), Fixture("other_machine.dat"));
}

TEST_F(SavedAccountsFolder, TheFileIsReplacedWholeAndReadableByItsOwnerOnly) {
    std::string path = Place("two_accounts.dat");
    ::chmod(path.c_str(), 0644);
    SavedAccountsStore store(path, kHereCode);
    store.Load();
    ASSERT_TRUE(store.Remember(0, Text("dora"), Text("ignored")));
    ASSERT_TRUE(store.Save());
    // The file that was 0644 comes back as 0600.
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(Accounts(DecodeSavedAccounts(Contents(path), kHereCode).entries),
              (std::vector<std::string>{"alice", kZhangSan, "dora"}));
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(folder_)) {
        left.push_back(item.path().filename().string());
    }
    EXPECT_EQ(left, (std::vector<std::string>{"Userinfo.dat"})); // no temporary file stays
}
