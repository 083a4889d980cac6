/*
 * Loads the built library by path, looks up its export, and tests the interface from outside the
 * library. It checks that a second handle sees what the creator wrote, and the object's file in
 * /dev/shm with its mode and owner. It also checks that creation is exclusive, that names are
 * removed on close and on unload, and that bad input is refused. Each ticket carries the process
 * id, so runs of the test do not collide.
 */
#include "platform/module.h"
#include "shared_data/shared_data_interface.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

using shared_data::kNoBlock;
using shared_data::SharedDataInterface;

// The block of a name as the game client's side finds it in the file system.
std::string ObjectPath(const std::string& name) {
    // Spells the name the same way ObjectNameOf does, two lower-case hex digits per byte; for
    // example '~' (0x7e) becomes "7e".
    std::string path = "/dev/shm/lobby-game-" + std::to_string(getuid()) + "-";
    char digits[3];
    for (unsigned char c : name) {
        // Three bytes hold the two digits plus the terminating NUL.
        std::snprintf(digits, sizeof digits, "%02x", c);
        path += digits;
    }
    return path;
}

std::string UniqueTicket(const char* what) {
    // The punctuation checks that names outside the file-name alphabet still map to a usable
    // object.
    return std::string("T") + what + std::to_string(getpid()) + "~!#";
}

class SharedDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SHARED_DATA_PATH is supplied at build time; each test loads the library through its own
        // Module.
        ASSERT_TRUE(module_.Load(SHARED_DATA_PATH)) << module_.Error();
        auto entry = module_.SymbolAs<shared_data::InterfaceFunction>(shared_data::kInterfaceName);
        ASSERT_NE(entry, nullptr);
        shared_ = entry();
        ASSERT_NE(shared_, nullptr);
    }

    platform::Module module_;
    SharedDataInterface* shared_ = nullptr;
};

TEST_F(SharedDataTest, AnOpenedBlockShowsWhatTheCreatorWrote) {
    std::string ticket = UniqueTicket("open");
    std::int32_t created = shared_->Create(ticket.c_str(), 660, 0);
    ASSERT_NE(created, kNoBlock);
    EXPECT_EQ(shared_->Size(created), 660);
    std::memcpy(shared_->Data(created), "launch", 6);

    std::int32_t opened = shared_->Open(ticket.c_str());
    ASSERT_NE(opened, kNoBlock);
    // Opening an existing name gives a handle of its own, not the creator's handle again.
    EXPECT_NE(opened, created);
    EXPECT_EQ(shared_->Size(opened), 660);
    EXPECT_EQ(std::memcmp(shared_->Data(opened), "launch", 6), 0);
    // The last byte, 659, was never written and still reads zero.
    EXPECT_EQ(static_cast<const char*>(shared_->Data(opened))[659], 0);
}

TEST_F(SharedDataTest, ABlockIsTheUsersAloneAndItsNameIsNeverTakenTwice) {
    std::string ticket = UniqueTicket("excl");
    std::int32_t created = shared_->Create(ticket.c_str(), 660, 0);
    ASSERT_NE(created, kNoBlock);
    struct stat info {};
    ASSERT_EQ(::stat(ObjectPath(ticket).c_str(), &info), 0);
    // Only the owner may read and write the object.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, getuid());
    // A second Create of a name already taken is refused.
    EXPECT_EQ(shared_->Create(ticket.c_str(), 660, 0), kNoBlock);
}

TEST_F(SharedDataTest, ClosingTheCreatorRemovesTheNameButNotAReadersMapping) {
    std::string ticket = UniqueTicket("close");
    std::int32_t created = shared_->Create(ticket.c_str(), 64, 0);
    ASSERT_NE(created, kNoBlock);
    std::memcpy(shared_->Data(created), "kept", 4);
    std::int32_t opened = shared_->Open(ticket.c_str());
    ASSERT_NE(opened, kNoBlock);

    EXPECT_EQ(shared_->Close(created), 1);
    // Once the creator closes, the file is gone and Open fails, yet the handle opened earlier
    // still reads the bytes.
    EXPECT_NE(::access(ObjectPath(ticket).c_str(), F_OK), 0);
    EXPECT_EQ(shared_->Open(ticket.c_str()), kNoBlock);
    EXPECT_EQ(std::memcmp(shared_->Data(opened), "kept", 4), 0);
    EXPECT_EQ(shared_->Close(opened), 1);
    // The creator's handle was already closed, so a second Close returns 0.
    EXPECT_EQ(shared_->Close(created), 0);
}

TEST_F(SharedDataTest, UnloadingTheLibraryRemovesTheBlocksItCreated) {
    std::string ticket = UniqueTicket("unload");
    ASSERT_NE(shared_->Create(ticket.c_str(), 660, 0), kNoBlock);
    ASSERT_EQ(::access(ObjectPath(ticket).c_str(), F_OK), 0);
    module_.Unload();
    // Cleared because the pointer belongs to the unloaded library.
    shared_ = nullptr;
    EXPECT_NE(::access(ObjectPath(ticket).c_str(), F_OK), 0);
}

TEST_F(SharedDataTest, BadNamesSizesAndHandlesAreRefused) {
    std::string longest(shared_data::kMaxNameLength, 'x');
    std::string too_long(shared_data::kMaxNameLength + 1, 'x');
    EXPECT_EQ(shared_->Create(nullptr, 660, 0), kNoBlock);
    EXPECT_EQ(shared_->Create("", 660, 0), kNoBlock);
    EXPECT_EQ(shared_->Create(too_long.c_str(), 660, 0), kNoBlock);
    EXPECT_EQ(shared_->Create(UniqueTicket("size").c_str(), 0, 0), kNoBlock);
    EXPECT_EQ(shared_->Create(UniqueTicket("reserved").c_str(), 660, 1), kNoBlock);
    // The name is spelled in hex, so it never reaches another path; it fails only because no block
    // of that name exists.
    EXPECT_EQ(shared_->Open("../../etc/passwd"), kNoBlock);
    EXPECT_EQ(shared_->Open(nullptr), kNoBlock);

    // 7 + 40 bytes plus the process id stay within the 64-byte limit, so this path-like name must
    // be accepted.
    std::string odd = "../a b/" + longest.substr(0, 40) + std::to_string(getpid());
    std::int32_t path_like = shared_->Create(odd.c_str(), 16, 0);
    EXPECT_NE(path_like, kNoBlock) << "a name is never a path";
    shared_->Close(path_like);

    // A handle that was never issued gives 0, null and 0.
    EXPECT_EQ(shared_->Size(12345), 0);
    EXPECT_EQ(shared_->Data(12345), nullptr);
    EXPECT_EQ(shared_->Close(12345), 0);
}

} // namespace
