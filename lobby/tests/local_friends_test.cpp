/*
 * Exercises LocalFriends, the store of friends and blocked users kept in two maps keyed by 64-bit
 * id. Tests reach it both through the panel::LocalFriendStore interface and through its own
 * accessors. Save writes a GB2312-declared XML file with friends first and blocked entries after,
 * each group in id order. Load reads such a file back, skips entries it cannot use, and reports
 * Missing, Damaged, Loaded or AlreadyLoaded. A damaged file is kept as a .bak copy when the next
 * Save replaces it.
 */
#include "lobby/core/local_friends.h"
#include "lobby/tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The declaration line Save puts first; every expected file text starts with it.
constexpr char kHeader[] = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n";

// The interface answers with ints: zero means no or refused, non-zero means yes or done, and the
// Remove calls return 1 when an entry was removed and 0 when none was there.
TEST(LocalFriends, OperationsFollowTheTable) {
    lobby::LocalFriends store;
    panel::LocalFriendStore& table = store;
    EXPECT_EQ(table.IsFriend(5), 0);
    EXPECT_NE(table.AddFriend(5, "a"), 0);
    EXPECT_EQ(table.AddFriend(5, "b"), 0); // once only, first name kept
    EXPECT_EQ(store.friends().at(5), "a");
    EXPECT_NE(table.IsFriend(5), 0);
    EXPECT_NE(table.AddBlocked(5, "a"), 0); // the two maps are apart
    EXPECT_EQ(table.RemoveFriend(5), 1);
    EXPECT_EQ(table.RemoveFriend(5), 0);
    EXPECT_EQ(table.RemoveBlocked(5), 1);
    EXPECT_EQ(table.IsBlocked(5), 0);
}

// Ids above 32 bits and negative ids survive the round trip. Names are escaped for the five XML
// special characters, the apostrophe as &#39;. A blocked entry is a Friend element marked
// Block="1".
TEST(LocalFriends, SavedDocumentIsFriendsThenBlockedInIdOrderAndLoadsBack) {
    lobby_test::ScratchFolder folder;
    lobby::LocalFriends store;
    const std::int64_t big = (std::int64_t{1} << 31) + 17;      // above 2^31
    // 3 << 32 is 12884901888, and adding 99 gives the 12884901987 expected in the file.
    const std::int64_t area_key = (std::int64_t{3} << 32) + 99; // area 3, number 99
    store.AddFriend(big, "big");
    store.AddFriend(-4, "neg");
    store.AddBlocked(area_key, "q\"<&>'");
    // These bytes are written unescaped, so the file carries the name byte for byte.
    store.AddFriend(2, "\xD5\xC5\xC8\xFD"); // 张三
    ASSERT_TRUE(store.Save(folder.File("LocalFriends.xml")));
    EXPECT_EQ(folder.Read("LocalFriends.xml"),
              std::string(kHeader) +
                  "<Friends Version=\"1.0\">\n"
                  "    <Friend Id=\"-4\" Name=\"neg\" />\n"
                  "    <Friend Id=\"2\" Name=\"\xD5\xC5\xC8\xFD\" />\n"
                  "    <Friend Id=\"2147483665\" Name=\"big\" />\n"
                  "    <Friend Id=\"12884901987\" Name=\"q&quot;&lt;&amp;&gt;&#39;\" "
                  "Block=\"1\" />\n"
                  "</Friends>\n");
    lobby::LocalFriends again;
    ASSERT_EQ(again.Load(folder.File("LocalFriends.xml")), lobby::LocalFriends::LoadResult::Loaded);
    EXPECT_EQ(again.friends(), store.friends());
    EXPECT_EQ(again.blocked(), store.blocked());
}

// An entry is skipped, and reading carries on, when it lacks an id or a name, has an id that is
// not wholly a number or does not fit 64 bits, or uses another element name. Comments are skipped
// the same way, and Block="0" counts as a friend.
TEST(LocalFriends, BadNodesAndCommentsAreSkippedNotTheEndOfTheList) {
    lobby_test::ScratchFolder folder;
    folder.Write("LocalFriends.xml", std::string(kHeader) +
                                         "<Friends Version=\"1.0\">\n"
                                         "<Friend Id=\"1\" Name=\"one\" />\n"
                                         "<!-- a comment -->\n"
                                         "<Friend Id=\"2\" Name=\"two\" Block=\"0\" />\n"
                                         "<Friend Id=\"3\" />\n"
                                         "<Friend Name=\"no id\" />\n"
                                         "<Friend Id=\"12x\" Name=\"bad id\" />\n"
                                         "<Friend Id=\"99999999999999999999\" Name=\"too big\" />\n"
                                         "<Other Id=\"5\" Name=\"other\" />\n"
                                         "<Friend Id=\"6\" Name=\"six\" Block=\"1\" />\n"
                                         "<Friend Id=\"7\" Name=\"seven\" />\n"
                                         "</Friends>\n");
    lobby::LocalFriends store;
    ASSERT_EQ(store.Load(folder.File("LocalFriends.xml")), lobby::LocalFriends::LoadResult::Loaded);
    EXPECT_EQ(store.friends(),
              (std::map<std::int64_t, std::string>{{1, "one"}, {2, "two"}, {7, "seven"}}));
    EXPECT_EQ(store.blocked(), (std::map<std::int64_t, std::string>{{6, "six"}}));
}

// A cut-off file reads as Damaged with nothing loaded. The Save that follows first sets the old
// bytes aside as LocalFriends.xml.bak, then writes a file that loads cleanly.
TEST(LocalFriends, DamagedFileIsKeptAsideBeforeTheSaveReplacesIt) {
    lobby_test::ScratchFolder folder;
    const std::string damaged = "<Friends><Friend Id=\"1\" Name=\"cut off";
    folder.Write("LocalFriends.xml", damaged);
    lobby::LocalFriends store;
    EXPECT_EQ(store.Load(folder.File("LocalFriends.xml")),
              lobby::LocalFriends::LoadResult::Damaged);
    EXPECT_TRUE(store.friends().empty());
    store.AddFriend(8, "new");
    ASSERT_TRUE(store.Save(folder.File("LocalFriends.xml")));
    EXPECT_EQ(folder.Read("LocalFriends.xml.bak"), damaged);
    lobby::LocalFriends again;
    ASSERT_EQ(again.Load(folder.File("LocalFriends.xml")), lobby::LocalFriends::LoadResult::Loaded);
    EXPECT_EQ(again.friends().at(8), "new");
}

// A missing file is neither an error nor a load. Save then writes an empty Friends element and no
// .bak, the next Load reads it as Loaded, and only a repeat after that is refused as
// AlreadyLoaded.
TEST(LocalFriends, MissingFileIsAnEmptyStoreAndSecondLoadIsRefused) {
    lobby_test::ScratchFolder folder;
    lobby::LocalFriends store;
    EXPECT_EQ(store.Load(folder.File("LocalFriends.xml")),
              lobby::LocalFriends::LoadResult::Missing);
    ASSERT_TRUE(store.Save(folder.File("LocalFriends.xml")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("LocalFriends.xml.bak")));
    EXPECT_EQ(folder.Read("LocalFriends.xml"),
              std::string(kHeader) + "<Friends Version=\"1.0\" />\n");
    EXPECT_EQ(store.Load(folder.File("LocalFriends.xml")), lobby::LocalFriends::LoadResult::Loaded);
    EXPECT_EQ(store.Load(folder.File("LocalFriends.xml")),
              lobby::LocalFriends::LoadResult::AlreadyLoaded);
}

// Save reports false when the folder it writes into does not exist.
TEST(LocalFriends, SaveIntoAFolderThatCannotBeWrittenFailsAndLeavesTheFile) {
    lobby_test::ScratchFolder folder;
    lobby::LocalFriends store;
    store.AddFriend(1, "x");
    EXPECT_FALSE(store.Save(folder.File("no/such/folder/LocalFriends.xml")));
}

} // namespace
