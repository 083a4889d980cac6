/*
 * Tests the props file parsing, the per-player records and the item bar's view with no window. The
 * inline kCatalogue covers entries without a key, two lists feeding one map and a banklimit
 * missing an attribute. Other tests read the shipped Props.zip from the source tree and a copy
 * named in a different case from a temporary resource folder. The PropsRecords test drives the
 * message apply and use calls and checks the counts and charm they leave.
 */
#include "room/props/item_bar.h"
#include "room/props/props_file.h"
#include "room/props/props_records.h"

#include "engine/files/resource_files.h"
#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace room;
using namespace room::props;

// Two "propslist" elements feed one map. Entry 8 has no propsid and the second "propses" entry has
// no id, so both are skipped. The banklimit has no remit_perday_max, so reading stops there.
const char* const kCatalogue = R"(<?xml version="1.0"?>
<props>
  <banklimit remit_left="1000" remit_pertime_min="100" remit_pertime_max="5000"/>
  <propslist>
    <props id="7" name="rose" propsid="50" pricetype="1" price="10" awardsr="1" awarddou="2"/>
    <props id="8" name="no number" pricetype="1" price="10"/>
    <props id="9" name="speaker" propsid="301" price=""/>
  </propslist>
  <propslist>
    <props id="10" name="diamond" propsid="51" price="100"/>
  </propslist>
  <propses>
    <props id="50" name="rose again" price="12"/>
    <props name="no id" price="1"/>
  </propses>
</props>)";

TEST(PropsFile, CataloguesSkipEntriesWithoutTheirKey) {
    auto catalogue = ParsePropsCatalogue(kCatalogue);
    ASSERT_TRUE(catalogue);
    // Props 50, 301 and 51; entry 8 has no propsid.
    ASSERT_EQ(catalogue->by_prop_number.size(), 3u);
    const PropsEntry* rose = catalogue->Find(50);
    ASSERT_TRUE(rose);
    EXPECT_EQ(rose->name, "rose");
    EXPECT_EQ(rose->UnitPrice(), 10);
    // UseValue reads the id attribute, 7, not the propsid 50.
    EXPECT_EQ(rose->UseValue(), 7);
    EXPECT_EQ(rose->awarddou, "2");
    EXPECT_EQ(catalogue->Find(301)->UnitPrice(), 0); // no price: nothing to divide by
    EXPECT_TRUE(catalogue->Find(51));
    ASSERT_EQ(catalogue->by_id.size(), 1u);
    // by_id is a separate map, so "rose again" under id 50 leaves the entry for prop number 50
    // untouched.
    EXPECT_EQ(catalogue->by_id.at(50).name, "rose again");
    EXPECT_FALSE(ParsePropsCatalogue("not xml <"));
}

TEST(PropsFile, BankLimitsStopAtTheFirstMissingAttribute) {
    const BankLimits limits = ParseBankLimits(kCatalogue);
    // Three limits are read; remit_perday_max is missing, so the last three stay 0.
    EXPECT_EQ(limits, (BankLimits{1000, 100, 5000, 0, 0, 0}));
    EXPECT_EQ(ParseBankLimits(R"(<p><banklimit remit_pertime_min="5" remit_left="3"/></p>)"),
              (BankLimits{3, 5, 0, 0, 0, 0}));
    // remit_left, the first name, is missing, so nothing is read.
    EXPECT_EQ(ParseBankLimits(R"(<p><banklimit remit_pertime_min="5"/></p>)"), BankLimits{});
    EXPECT_EQ(ParseBankLimits(""), BankLimits{});
    // A leading blank, the sign, then digits up to the 'x'.
    EXPECT_EQ(DecimalValue(" -42x"), -42);
    EXPECT_EQ(DecimalValue("99999999999"), INT32_MAX);
}

TEST(PropsFile, TheShippedFileHoldsTheDemoPropsAndLimits) {
    auto text =
        platform::ReadWholeFile(std::string(LOBBY_SOURCE_DIR) + "/room/props/data/Props.zip");
    ASSERT_TRUE(text);
    auto catalogue = ParsePropsCatalogue(*text);
    ASSERT_TRUE(catalogue);
    // Every demo prop must have a positive price and an SVG icon under data/items.
    for (std::int32_t prop : {5, 50, 51, 301}) {
        SCOPED_TRACE(prop);
        const PropsEntry* entry = catalogue->Find(prop);
        ASSERT_TRUE(entry);
        EXPECT_GT(entry->UnitPrice(), 0);
        EXPECT_TRUE(std::filesystem::exists(std::string(LOBBY_SOURCE_DIR) +
                                            "/room/props/data/items/" + std::to_string(prop) +
                                            ".svg"));
    }
    // Names are stored as GBK bytes, so they are converted to UTF-8 before comparing.
    EXPECT_EQ(platform::GbkToUtf8(catalogue->Find(50)->name), "玫瑰");
    EXPECT_GT(ParseBankLimits(*text).remit_per_time_max, 0);
}

TEST(PropsFile, BankAndShopFindTheFileWhateverTheCaseOfItsName) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("props_path_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The name is written in lower case while kPropsFileName is "Props.zip", so the lookup must
    // match names in any case.
    std::ofstream(folder / "props.zip") << kCatalogue;
    const std::string before = engine::GetResourceDirectory();
    ASSERT_EQ(engine::SetResourceDirectory(folder.c_str()), 1);
    auto text = ReadPropsFile();
    // The directory is restored and the folder removed before the asserts, so a failed assert
    // leaves neither behind.
    engine::SetResourceDirectory(before.empty() ? nullptr : before.c_str());
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, kCatalogue);
}

// A wealth record with 120 gold and 9 charm.
WealthRecord Wealth(std::vector<IdPair> props) {
    WealthRecord w;
    w.value1 = 120;
    w.value2 = 9;
    w.props = std::move(props);
    return w;
}

TEST(PropsRecords, MessagesFillAndUseLowersTheRecord) {
    PropsRecords records;
    const PlayerKey own = MakePlayerKey(1, 5);
    records.SetOwn(own);
    records.ApplyWealth(Wealth({{50, 3}, {301, 1}}));
    EXPECT_EQ(records.Own()->gold, 120);
    EXPECT_EQ(records.Charm(own), 9);
    EXPECT_TRUE(records.OwnsProp(own, 50));
    // Uses 2 of the 3 roses and 4 of the 9 charm, leaving 1 rose and 5 charm.
    records.UseProp(own, 50, 2, 4);
    EXPECT_EQ(records.Count(own, 50), 1);
    EXPECT_EQ(records.Charm(own), 5);
    // 301 drops to 0 and is no longer owned, but it stays in the list.
    records.UseProp(own, 301, 1, 0);
    EXPECT_FALSE(records.OwnsProp(own, 301));
    // Used up, it keeps its case (with 0) until the server's next list.
    const ItemBarView used = ItemBar().Show(records.Own());
    EXPECT_EQ(used.cases[1].prop, 301);
    EXPECT_EQ(used.cases[1].count, "0");
    // 11055 replaces the whole list: 50 and 301 drop out and 51 comes in with 2.
    records.ApplyPlayerPropCounts(PlayerPropCounts{1, 5, {{51, 2}}});
    EXPECT_FALSE(records.OwnsProp(own, 50));
    EXPECT_EQ(records.Count(own, 51), 2);
    const PlayerKey other = MakePlayerKey(1, 6);
    // Area 1, id 6, gold 0, charm 33, list1 {50}. It sets no prop counts.
    records.ApplyPlayerProps(PlayerProps{1, 6, 0, 33, {50}});
    EXPECT_EQ(records.Charm(other), 33);
    records.UseProp(MakePlayerKey(9, 9), 50, 1, 1); // unknown player: nothing
    // A wealth record that came before the own player was known follows it.
    PropsRecords early;
    // Applied while own_ is still 0; SetOwn then moves the record to the own key.
    early.ApplyWealth(Wealth({{50, 3}}));
    early.SetOwn(own);
    EXPECT_EQ(early.Count(own, 50), 3);
    EXPECT_FALSE(records.Find(MakePlayerKey(9, 9)));
}

TEST(ItemBar, FiveCases) {
    struct Case {
        const char* name;
        std::size_t props;
        std::size_t filled;
    };
    // Seven props still fill only five cases. Each unfilled case must equal a default ItemCase.
    const Case cases[] = {{"none", 0, 0}, {"two", 2, 2}, {"five", 5, 5}, {"seven", 7, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropsRecord own;
        own.gold = 88;
        own.charm = 3;
        for (std::size_t i = 0; i < c.props; ++i) {
            own.props.push_back(
                {static_cast<std::int32_t>(300 + i), static_cast<std::int32_t>(i + 1)});
        }
        ItemBar bar;
        const ItemBarView view = bar.Show(&own);
        // The info text shows gold, then charm.
        EXPECT_EQ(view.info, "元宝：88\n魅力：3  ");
        std::size_t filled = 0;
        for (std::size_t i = 0; i < kItemCases; ++i) {
            if (view.cases[i].prop != 0) {
                ++filled;
                EXPECT_EQ(view.cases[i].prop, static_cast<std::int32_t>(300 + i));
                EXPECT_EQ(view.cases[i].count, std::to_string(i + 1));
                // A case's icon name and icon file are both built from its prop number.
                EXPECT_EQ(view.cases[i].icon_name, "Items.Icons_" + std::to_string(300 + i));
                EXPECT_EQ(view.cases[i].icon_file,
                          "Res\\Items\\" + std::to_string(300 + i) + ".png");
            } else {
                EXPECT_EQ(view.cases[i], ItemCase{});
            }
        }
        EXPECT_EQ(filled, c.filled);
    }
}

TEST(ItemBar, PagesThroughPropsPastTheFifth) {
    PropsRecord own;
    for (std::int32_t i = 0; i < 7; ++i) {
        own.props.push_back({100 + i, 1});
    }
    ItemBar bar;
    // Previous fails on the first page. With seven props, Next succeeds exactly once.
    EXPECT_FALSE(bar.Previous());
    ASSERT_TRUE(bar.Next(&own));
    ItemBarView view = bar.Show(&own);
    EXPECT_EQ(view.cases[0].prop, 105);
    EXPECT_EQ(view.cases[1].prop, 106);
    EXPECT_EQ(view.cases[2].prop, 0);
    EXPECT_FALSE(bar.Next(&own));
    EXPECT_TRUE(bar.Previous());
    EXPECT_EQ(bar.Show(&own).cases[0].prop, 100);
    // A null record shows zero gold and zero charm.
    EXPECT_EQ(bar.Show(nullptr).info, "元宝：0\n魅力：0  ");
}

} // namespace
