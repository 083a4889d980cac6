/*
 * Tests SharedMemory. Create makes a new named block and owns the name, while Open maps one that
 * already exists. Data written through one mapping shows through another, including one in a child
 * started with Process. Each name carries the process id, so that separate test runs use different
 * names.
 */
#include "platform/process.h"
#include "platform/shared_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

namespace {

std::string UniqueName(const char* what) {
    return std::string("platform_test_") + what + "_" + std::to_string(getpid());
}

TEST(SharedMemory, AnotherProcessReadsAndWritesTheBlock) {
    std::string name = UniqueName("swap");
    auto block = platform::SharedMemory::Create(name, 4096);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), 4096u);
    // A new block starts zeroed.
    EXPECT_EQ(static_cast<const char*>(block->data())[100], 0);
    std::memcpy(block->data(), "ticket-123", 10);

    auto child =
        platform::Process::Start(PLATFORM_TEST_CHILD, {"shm-swap", name, "ticket-123", "answered"});
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->Wait().Is(0));
    // The child is expected to find "ticket-123" and write "answered" over the front. That changes
    // only 8 bytes, so the "23" after them remains.
    EXPECT_EQ(std::memcmp(block->data(), "answered23", 10), 0);
}

TEST(SharedMemory, TheNameBelongsToItsCreatorUntilReleased) {
    std::string name = UniqueName("owner");
    {
        auto block = platform::SharedMemory::Create(name, 100);
        ASSERT_TRUE(block);
        std::string error;
        // A name already in use cannot be created again, and the failure comes with a message.
        EXPECT_FALSE(platform::SharedMemory::Create(name, 100, &error));
        EXPECT_FALSE(error.empty());

        auto reader = platform::SharedMemory::Open(name);
        ASSERT_TRUE(reader);
        EXPECT_FALSE(reader->owner());
        // An opened block may report more than the 100 bytes asked for, so only a lower bound is
        // checked.
        EXPECT_GE(reader->size(), 100u);
        std::memcpy(block->data(), "seen", 4);
        EXPECT_EQ(std::memcmp(reader->data(), "seen", 4), 0);
    }
    // Once the creator is gone, so is the name: Open fails and Create may reuse it.
    EXPECT_FALSE(platform::SharedMemory::Open(name));
    EXPECT_TRUE(platform::SharedMemory::Create(name, 10));
}

TEST(SharedMemory, AReaderKeepsItsMappingAfterTheCreatorLetsGo) {
    std::string name = UniqueName("outlive");
    auto block = platform::SharedMemory::Create(name, 64);
    ASSERT_TRUE(block);
    std::memcpy(block->data(), "data", 4);
    auto reader = platform::SharedMemory::Open(name);
    ASSERT_TRUE(reader);
    // Releasing the creator removes the name, but the reader's mapping and its contents stay
    // valid.
    block.reset();
    EXPECT_EQ(std::memcmp(reader->data(), "data", 4), 0);
    EXPECT_FALSE(platform::SharedMemory::Open(name));
}

TEST(SharedMemory, BadNamesAndSizesAreRefused) {
    // Refused names are empty, contain '/', '\\' or a space, or start with '.'. A 201-character
    // name and a size of 0 are refused too.
    for (std::string_view name : {"", "/abs", "a/b", "..", ".x", "Local\\Block", "a b"}) {
        EXPECT_FALSE(platform::SharedMemory::Create(name, 10)) << name;
    }
    EXPECT_FALSE(platform::SharedMemory::Create(std::string(201, 'n'), 10));
    EXPECT_FALSE(platform::SharedMemory::Create(UniqueName("empty"), 0));
    EXPECT_FALSE(platform::SharedMemory::Open(UniqueName("absent")));
}

} // namespace
