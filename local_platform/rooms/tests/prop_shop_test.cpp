// Props used beyond what the player holds: the missing ones are charged in gold at the
// price table's unit price, refused with 6 when the gold does not pay, and refused with 3
// when the prop is not for sale; the demo price table is the client catalogue's.

#include "local_platform/rooms/prop_shop.h"
#include "local_platform/rooms/room_world.h"

#include "engine/readers/xml_reader.h"
#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace local_platform;

namespace {

TEST(PropShop, ChargeForUse) {
    struct Case {
        const char* what;
        int32_t count, owned;
        std::optional<int32_t> price;
        int32_t gold;
        uint8_t result;
        int32_t cost;
    } const cases[] = {
        {"held: nothing to pay", 2, 5, 10, 0, kPropUsed, 0},
        {"1 of 3 held, price 10, 25 gold: two bought", 3, 1, 10, 25, kPropUsed, 20},
        {"none held, the gold pays exactly", 1, 0, 15, 15, kPropUsed, 15},
        {"the gold falls one short", 3, 1, 10, 19, kPropGoldShort, 0},
        {"not for sale", 2, 1, std::nullopt, 1000, kPropNotEnough, 0},
        {"a count of 0", 0, 5, 10, 100, kPropNotEnough, 0},
        {"a negative count", -3, 5, 10, 100, kPropNotEnough, 0},
        // 2^31-1 missing at 2 gold each does not fit 32 bits: no wrap lets it through.
        {"a cost past 32 bits", INT32_MAX, 0, 2, INT32_MAX, kPropGoldShort, 0},
    };
    for (const Case& c : cases) {
        const PropUseCharge charge = ChargeForUse(c.count, c.owned, c.price, c.gold);
        EXPECT_EQ(charge.result, c.result) << c.what;
        EXPECT_EQ(charge.gold, c.cost) << c.what;
    }
}

TEST(PropShop, AUseFromThePurseTakesTheGoldThenThePropsAndKeepsAUsedUpPropListed) {
    PropPrices prices;
    prices.Set(50, 10);
    Purse purse;
    purse.gold = 25;
    purse.props = {{50, 1}};
    EXPECT_EQ(UseFromPurse(purse, prices, 50, 3).result, kPropUsed);
    EXPECT_EQ(purse.gold, 5);
    EXPECT_EQ(purse.props, (std::map<int32_t, int32_t>{{50, 0}}));
    // Nothing held and 5 gold: one more rose is refused and nothing changes.
    EXPECT_EQ(UseFromPurse(purse, prices, 50, 1).result, kPropGoldShort);
    EXPECT_EQ(purse.gold, 5);
    EXPECT_EQ(purse.props, (std::map<int32_t, int32_t>{{50, 0}}));
    // A prop that is not for sale and not held.
    EXPECT_EQ(UseFromPurse(purse, prices, 77, 1).result, kPropNotEnough);
    EXPECT_EQ(purse.props.count(77), 0u);
}

TEST(PropShop, PricesOfZeroOrLessOrOfNoPropAreNotForSale) {
    const PropPrices prices = PropPrices::FromFile(DataFile::Parse("[PROP.50]\nPRICE = 10\n"
                                                                   "[PROP.51]\nPRICE = 0\n"
                                                                   "[PROP.52]\nPRICE = -5\n"
                                                                   "[PROP.x]\nPRICE = 5\n"
                                                                   "[OTHER]\nPRICE = 5\n"));
    EXPECT_EQ(prices.PriceOf(50), 10);
    EXPECT_EQ(prices.PriceOf(51), std::nullopt);
    EXPECT_EQ(prices.PriceOf(52), std::nullopt);
    EXPECT_EQ(prices.PriceOf(0), std::nullopt);
}

TEST(PropShop, TheDemoPricesAreTheClientCatalogues) {
    const std::filesystem::path source(LOBBY_SOURCE_DIR);
    const auto table = DataFile::Load((source / "local_platform/demo_data/props.ini").string());
    ASSERT_TRUE(table);
    const PropPrices prices = PropPrices::FromFile(*table);
    auto xml = platform::ReadWholeFile((source / "room/props/data/Props.zip").string());
    ASSERT_TRUE(xml);
    engine::XmlReader reader;
    ASSERT_NE(reader.ParseXml(xml->data(), xml->size(), engine::XmlReader::kEncodingUnknown),
              nullptr);
    const auto root = reader.FirstChildElement(nullptr);
    ASSERT_NE(root, nullptr);
    int listed = 0;
    for (auto list = reader.FirstChildElement(root, "propslist"); list;
         list = reader.NextSiblingElement(list, "propslist")) {
        for (auto props = reader.FirstChildElement(list, "props"); props;
             props = reader.NextSiblingElement(props, "props"), ++listed) {
            const int32_t prop = reader.GetAttributeInt(props, "propsid", 0);
            EXPECT_EQ(prices.PriceOf(prop), reader.GetAttributeInt(props, "price", 0)) << prop;
            EXPECT_EQ(table->Get("PROP." + std::to_string(prop), "NAME"),
                      platform::GbkToUtf8(reader.GetAttribute(props, "name", "")))
                << prop;
        }
    }
    EXPECT_EQ(listed, 7);
    EXPECT_EQ(table->sections().size(), 7u);
}

} // namespace
