/*
 * Tests EngineFile: which flag words are valid, how create modes treat an existing file, reads and
 * seeks through a case-mismatched backslash path, byte-range locks between separately opened
 * files, and that the descriptor is closed for started programs.
 */
#include "engine/files/engine_file.h"

#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

using test::ReadWholeFile;
using test::ScratchFolder;
using test::WriteWholeFile;
namespace flags = engine_file_flags;

TEST(EngineFile, FlagValidity) {
    struct Case {
        std::uint32_t flags;
        bool valid;
    } cases[] = {{0x0000, true},   {0x0001, true},  {0x0002, true},  {0x0003, false},
                 {0x0040, true},   {0x0050, false}, {0x0070, false}, {0x4000, false},
                 {0x1001, true},   {0x30A2, true},  {0x40000, true}, {0x80000, true},
                 {0xC0000, false}, {0x10001, true}, {0x20001, true}};
    // Each flag word must get the validity in the table; a failure prints the word in hex.
    for (const auto& c : cases) {
        EXPECT_EQ(EngineFile::ValidFlags(c.flags), c.valid) << std::hex << c.flags;
    }
    ScratchFolder folder;
    // An open with flags 0x1003 is expected to give no file at all.
    EXPECT_EQ(OpenEngineFile(folder.slash() + "x.bin", 0x1003), nullptr);
}

TEST(EngineFile, CreateModesTruncateKeepOrRequireTheFile) {
    ScratchFolder folder;
    std::string path = folder.slash() + "Download.tmp";
    // A plain read open does not create the file.
    EXPECT_EQ(OpenEngineFile(path, flags::kRead), nullptr); // must exist

    auto file = OpenEngineFile(path, flags::kCreate | flags::kWrite); // 0x1001, the lobby's
    ASSERT_NE(file, nullptr);
    // Open on an object that already holds a file fails.
    EXPECT_FALSE(file->Open(path, flags::kRead)); // open already
    EXPECT_EQ(file->WriteBytes("0123456789", 10), 10u);
    // A null buffer writes nothing, even with a count of 3.
    EXPECT_EQ(file->WriteBytes(nullptr, 3), 0u);
    file.reset();
    EXPECT_EQ(ReadWholeFile(path), "0123456789");

    // With kOpenAlways the existing 10 bytes are kept; without it the same create-and-write open
    // truncates to 0.
    file = OpenEngineFile(path, flags::kCreate | flags::kOpenAlways | flags::kReadWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetLength(), 10);
    file = OpenEngineFile(path, flags::kCreate | flags::kWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetLength(), 0);
}

TEST(EngineFile, ReadSeekAndLength) {
    ScratchFolder folder;
    WriteWholeFile(folder.path() / "Games" / "Data.bin", "abcdefghij");
    // A Windows-style path whose case differs from the files on disk.
    auto file = OpenEngineFile(folder.slash() + "games\\DATA.BIN", flags::kReadWrite);
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(file->ReadBytes(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(file->GetPosition(), 4);
    // Origin 2 counts from the end, 10 - 2 = 8, leaving "ij"; origins 0 and 1 count from the start
    // and the current position, 3 then 3 + 1 = 4.
    EXPECT_EQ(file->Seek(-2, 2), 8);
    EXPECT_EQ(file->ReadBytes(buffer, 16), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ij");
    EXPECT_EQ(file->ReadBytes(buffer, 16), 0u);
    EXPECT_EQ(file->Seek(3, 0), 3);
    EXPECT_EQ(file->Seek(1, 1), 4);
    EXPECT_EQ(file->Seek(1, 7), 0); // unknown origin
    EXPECT_EQ(file->Seek(-100, 0), -1);

    // The test expects the position to be 6 after the file is cut to 6 bytes.
    EXPECT_TRUE(file->SetLength(6));
    EXPECT_EQ(file->GetPosition(), 6);
    EXPECT_EQ(file->GetLength(), 6);
    EXPECT_TRUE(file->Flush());
    file->CloseFile();
    EXPECT_FALSE(file->IsOpen());
    // A closed file reads nothing.
    EXPECT_EQ(file->ReadBytes(buffer, 1), 0u);
    EXPECT_EQ(ReadWholeFile(folder.path() / "Games" / "Data.bin"), "abcdef");
}

TEST(EngineFile, RangeLocksConflictBetweenOpenFiles) {
    ScratchFolder folder;
    std::string path = folder.slash() + "locked.bin";
    WriteWholeFile(path, std::string(100, 'x'));
    auto first = OpenEngineFile(path, flags::kReadWrite | 0x40);
    auto second = OpenEngineFile(path, flags::kReadWrite | 0x40);
    auto reader = OpenEngineFile(path, flags::kRead | 0x40);
    ASSERT_TRUE(first && second && reader);

    EXPECT_TRUE(first->LockRange(10, 20));
    // first holds bytes 10 to 29: 25 to 34 and 0 to 14 overlap it, while 30 to 39 starts just
    // after it.
    EXPECT_FALSE(second->LockRange(25, 10)); // overlaps
    EXPECT_FALSE(reader->LockRange(0, 15));
    EXPECT_TRUE(second->LockRange(30, 10)); // next to it
    // A zero-length range is refused.
    EXPECT_FALSE(first->LockRange(0, 0));
    EXPECT_TRUE(first->UnlockRange(10, 20));
    // After the unlock 0 to 14 is free; then 5 to 9 lies inside the reader's range.
    EXPECT_TRUE(reader->LockRange(0, 15));
    EXPECT_FALSE(first->LockRange(5, 5));
}

TEST(EngineFile, DescriptorIsNotInheritedByStartedPrograms) {
    ScratchFolder folder;
    auto file = OpenEngineFile(folder.slash() + "a.bin", flags::kCreate | flags::kWrite);
    ASSERT_NE(file, nullptr);
    // The only descriptor of this file that the test opened; find it by its path.
    bool found = false;
    // Descriptors 0 to 2 are the standard streams, so the search starts at 3; readlink writes no
    // terminating zero, so its length builds the string.
    for (int fd = 3; fd < 1024 && !found; ++fd) {
        char link[4096];
        std::string proc = "/proc/self/fd/" + std::to_string(fd);
        ssize_t length = readlink(proc.c_str(), link, sizeof link - 1);
        if (length > 0 &&
            std::string(link, static_cast<size_t>(length)) == folder.slash() + "a.bin") {
            found = true;
            // FD_CLOEXEC makes exec close the descriptor in the started program.
            EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
        }
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace engine
