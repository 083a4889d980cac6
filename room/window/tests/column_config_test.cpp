/*
 * Checks the parsing of the column list: order, identifiers and widths, and how odd entries are
 * handled. It also checks that damaged or missing input yields no columns, and that the shipped
 * file names only known identifiers, including the VIP column the row colours depend on.
 */
#include "room/window/column_config.h"

#include <gtest/gtest.h>

namespace room::window {
namespace {

TEST(ColumnConfig, ColumnsInOrderWithTheirIdentifiersAndWidths) {
    const ColumnSet set = ParseColumns(R"(<?xml version="1.0" encoding="GBK"?>
<columns>
  <column caption="S" flag="SI_STATE" width="25"/>
  <column caption="Name" flag="SI_NICKNAME" width="90"/>
  <column caption="Score" flag="SI_SCORE" width="70"/>
</columns>)");
    ASSERT_EQ(set.columns.size(), 3u);
    EXPECT_EQ(set.columns[1].caption.Bytes(), "Name");
    EXPECT_EQ(set.columns[1].id, SI_NICKNAME);
    EXPECT_EQ(set.columns[1].width, 90);
    // ColumnOf gives the index in display order; an identifier not listed gives -1.
    EXPECT_EQ(set.ColumnOf(SI_STATE), 0);
    EXPECT_EQ(set.ColumnOf(SI_SCORE), 2);
    EXPECT_EQ(set.ColumnOf(SI_VIP), -1);
}

TEST(ColumnConfig, UnknownDuplicateAndOddColumns) {
    const ColumnSet set = ParseColumns(R"(<columns>
  <column caption="" flag="SI_NICKNAME" width="80"/>
  <column caption="?" flag="SI_SHOE_SIZE" width="40"/>
  <column caption="again" flag="SI_NICKNAME" width="60"/>
  <column caption="w" flag="SI_WIN" width="lots"/>
  <column caption="n" flag="SI_NETSPEED" width="-7"/>
  <column caption="big" flag="SI_SCORE" width="99999999"/>
  <other caption="x" flag="SI_SEX" width="10"/>
</columns>)");
    // Six of the seven elements count: the other element is skipped, so SI_SEX has no column.
    ASSERT_EQ(set.columns.size(), 6u);
    // An empty caption shows one blank.
    EXPECT_EQ(set.columns[0].caption.Bytes(), " ");
    // An unknown flag is shown, and stays empty.
    EXPECT_EQ(set.columns[1].id, kUnknownColumn);
    // A flag used twice: the first column is the one the identifier writes to.
    EXPECT_EQ(set.columns[2].id, SI_NICKNAME);
    EXPECT_EQ(set.ColumnOf(SI_NICKNAME), 0);
    // Widths that are not numbers, too small or absurd are kept within bounds.
    EXPECT_EQ(set.columns[3].width, kMinimumColumnWidth);
    EXPECT_EQ(set.columns[4].width, kMinimumColumnWidth);
    // The cases bound widths below by kMinimumColumnWidth and above by 4096.
    EXPECT_EQ(set.columns[5].width, 4096);
    EXPECT_EQ(set.ColumnOf(SI_SEX), -1);
}

TEST(ColumnConfig, ADamagedOrMissingFileGivesNoColumns) {
    // Empty text, a cut-off tag and plain text all give an empty set whose lookups return -1.
    for (const char* text : {"", "<columns><column caption=", "not xml at all"}) {
        const ColumnSet set = ParseColumns(text);
        EXPECT_TRUE(set.columns.empty()) << text;
        EXPECT_EQ(set.ColumnOf(SI_NICKNAME), -1);
    }
    // A folder with no file is treated like damaged text.
    EXPECT_TRUE(LoadColumns("/nonexistent-folder/").columns.empty());
}

TEST(ColumnConfig, TheShippedFileNamesKnownColumnsOnly) {
    const ColumnSet set = LoadColumns(std::string(LOBBY_SOURCE_DIR) + "/room/data/");
    ASSERT_FALSE(set.columns.empty());
    for (const ColumnInfo& column : set.columns) {
        EXPECT_NE(column.id, kUnknownColumn) << column.caption.Bytes();
    }
    EXPECT_GE(set.ColumnOf(SI_NICKNAME), 0);
    // The shipped list must include a VIP column, or no row would get a member or own colour.
    EXPECT_GE(set.ColumnOf(SI_VIP), 0);
}

} // namespace
} // namespace room::window
