// Progress of a download task in 64 bits: large games and unknown totals.

#include "lobby/update/download_task.h"
#include "lobby/update/game_update_manager.h"
#include "lobby/update/update_texts.h"

#include <gtest/gtest.h>

namespace {

using namespace lobby::update;

// Percentages truncate: 9 of 1000 is 0.9% and gives 0, while 10 of 1000 gives 1. A zero total
// gives 0, and fetched beyond the total is held at 100.
TEST(Progress, PercentOfLargeTotalsAndOfNoTotal) {
    struct Case {
        std::uint64_t fetched, total;
        int percent;
    } cases[] = {
        {0, 0, 0},
        {500, 0, 0},
        {0, 1000, 0},
        {9, 1000, 0},
        {10, 1000, 1},
        {999, 1000, 99},
        {1000, 1000, 100},
        {2000, 1000, 100},
        // Above 21 MB a 32-bit "fetched * 100" would wrap.
        {30'000'000, 60'000'000, 50},
        {(1ull << 62), (1ull << 63), 50},
    };
    // The last case also fails any method that multiplies by 100 in 64 bits before dividing, since
    // 2^62 times 100 exceeds 2^64.
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressPercent(c.fetched, c.total), c.percent) << c.fetched << "/" << c.total;
    }
}

TEST(Progress, SizeTextInThousands) {
    // Both values are divided by 1000 and truncated: 1999 gives 1, and 5,000,000,000 gives
    // 5000000, a total that needs more than 32 bits.
    EXPECT_EQ(ProgressSizeText(1999, 5'000'000'000ull), "1/5000000kb");
    EXPECT_EQ(ProgressSizeText(0, 0), "0/0kb");
}

TEST(UpdateAddresses, KeyFileAndFileAddresses) {
    // A trailing backslash on the site becomes the single slash before VudeVori/Games.
    EXPECT_EQ(KeyFileAddress("http://h/x\\", "wuziqi"), "http://h/x/VudeVori/Games/wuziqi.key");
    // Backslashes in the name become slashes, and a space becomes %20.
    EXPECT_EQ(FileAddress("http://h/VudeVori/Games/", "wuziqi\\res\\a b.png"),
              "http://h/VudeVori/Games/wuziqi/res/a%20b.png");
    // Bytes above 0x7F are percent-encoded one by one in upper-case hex.
    EXPECT_EQ(FileAddress("b/", "\xC6\xE5"), "b/%C6%E5");
}

TEST(UpdateTexts, DownloadPageAndEscapedPageMessage) {
    EXPECT_EQ(texts::DownloadPage("http://d/x", "http://h/"), "http://d/x");
    // Without a page, down.htm is joined to the site, with a slash added when the site lacks one.
    // An empty page and an empty site give an empty string.
    EXPECT_EQ(texts::DownloadPage("", "http://h/"), "http://h/down.htm");
    EXPECT_EQ(texts::DownloadPage("", "http://h"), "http://h/down.htm");
    EXPECT_EQ(texts::DownloadPage("", ""), "");
    // The game name and the address are HTML-escaped, so a raw "<b>" never reaches the page.
    std::string page = texts::GameCheckFailedPage(false, platform::GbkText::FromUtf8("<b>"),
                                                  "http://h/?a=1&b=\"", "d")
                           .Bytes();
    EXPECT_NE(page.find("&lt;b&gt;"), std::string::npos);
    EXPECT_NE(page.find("http://h/?a=1&amp;b=&quot;"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

// Only up to date, recently checked and no key file let the room open; every status that fetches,
// waits or is refused keeps it shut.
TEST(EntryRules, WhichResultsLetTheRoomOpen) {
    EXPECT_TRUE(MayEnterRoom(CheckStatus::kUpToDate));
    EXPECT_TRUE(MayEnterRoom(CheckStatus::kRecentlyChecked));
    EXPECT_TRUE(MayEnterRoom(CheckStatus::kNoKeyFile));
    for (CheckStatus s : {CheckStatus::kFilesToFetch, CheckStatus::kTaskRunning,
                          CheckStatus::kTooManyTasks, CheckStatus::kBusy}) {
        EXPECT_FALSE(MayEnterRoom(s));
    }
    // kBusy wants no download task, while kTooManyTasks does.
    EXPECT_FALSE(WantsDownloadTask(CheckStatus::kBusy));
    EXPECT_TRUE(WantsDownloadTask(CheckStatus::kTooManyTasks));
}

} // namespace
