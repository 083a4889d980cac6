/*
 * Tests ComputeMD5 on memory blocks against reference digests, then on a million-byte file read in
 * pieces from disk and from an attached pack, plus the empty, missing and disk-only cases.
 */
#include "engine/files/md5.h"

#include "engine/files/resource_files.h"
#include "engine/testing/scratch_folder.h"
#include "engine/testing/zip_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace engine {
namespace {

using test::ScratchFolder;
using test::WriteWholeFile;

// Digests from RFC 1321's test suite.
TEST(ComputeMD5, MemoryBlocksGiveTheReferenceDigests) {
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        Md5Digest digest{};
        ASSERT_TRUE(ComputeMD5(digest, c.text, std::strlen(c.text))) << c.text;
        EXPECT_EQ(Md5Hex(digest), c.digest) << c.text;
    }
    Md5Digest digest{};
    // An empty block gives false rather than a digest.
    EXPECT_FALSE(ComputeMD5(digest, "", 0));
}

TEST(ComputeMD5, FilesOnDiskAndInPacksAreHashedInPieces) {
    ScratchFolder folder;
    // A million 'a' (RFC 1321's long vector's sibling, known digest), well over one piece.
    std::string million(1000000, 'a');
    const char* kMillionDigest = "7707d6ae4e027c70eea2a935c2296f21";
    WriteWholeFile(folder.path() / "RES" / "Big.bin", million);
    WriteWholeFile(folder.path() / "RES" / "empty.bin", "");
    WriteWholeFile(folder.path() / "src" / "Packed.bin", million);
    // The same million bytes are zipped into p.dat in the resource folder, so only the pack holds
    // Packed.bin.
    ASSERT_TRUE(test::MakeZip(folder.path() / "src", folder.path() / "RES" / "p.dat"));

    ResourceFiles files(folder.slash() + "RES/");
    ASSERT_EQ(files.AttachPack("p.dat", nullptr, true), 1);
    Md5Digest digest{};
    // A relative name in other case and a full path with a backslash both reach Big.bin on disk.
    ASSERT_TRUE(ComputeMD5(digest, files, "big.BIN", true));
    EXPECT_EQ(Md5Hex(digest), kMillionDigest);
    ASSERT_TRUE(ComputeMD5(digest, files, folder.slash() + "RES\\Big.bin", true));
    EXPECT_EQ(Md5Hex(digest), kMillionDigest);

    // With the last argument true only the disk is searched; with false the pack is searched too.
    EXPECT_FALSE(ComputeMD5(digest, files, "packed.bin", true)); // disk only
    ASSERT_TRUE(ComputeMD5(digest, files, "packed.bin", false));
    EXPECT_EQ(Md5Hex(digest), kMillionDigest);

    // An empty file gives false, like an empty block.
    EXPECT_FALSE(ComputeMD5(digest, files, "empty.bin", false));
    EXPECT_FALSE(ComputeMD5(digest, files, "missing.bin", false));
}

} // namespace
} // namespace engine
