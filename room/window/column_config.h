#pragma once

// The player list's columns as "config\\column.xml" lists them: a caption, a column
// identifier and a width each, in display order.

#include "platform/text/gbk_text.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace room::window {

enum ColumnId : int {
    SI_FLAG = 0,
    SI_FRIEND,
    SI_STATE,
    SI_NICKNAME,
    SI_VIP,
    SI_CHARM,
    SI_NUMBERID,
    SI_SCORE,
    SI_MONEY,
    SI_EXP,
    SI_SEX,
    SI_TABLEID,
    SI_WINRATE,
    SI_WIN,
    SI_LOST,
    SI_PEACE,
    SI_ROUND,
    SI_ESCAPE,
    SI_NETSPEED,
    kColumnIdCount,
    kUnknownColumn = -1,
};

inline constexpr int kMinimumColumnWidth = 20;

struct ColumnInfo {
    platform::GbkText caption; // an empty caption becomes " "
    int id = kUnknownColumn;
    int width = kMinimumColumnWidth;
};

struct ColumnSet {
    std::vector<ColumnInfo> columns;
    // The first column of each identifier, or -1.
    std::array<int, kColumnIdCount> column_of{};
    int ColumnOf(int id) const { return id >= 0 && id < kColumnIdCount ? column_of[id] : -1; }
};

// "SI_FLAG" ... "SI_NETSPEED", else kUnknownColumn.
int ColumnIdFromName(std::string_view name);

// Parses the document; nullopt-like empty set (no columns) when it is not XML.
ColumnSet ParseColumns(std::string_view xml);
// Reads "config\\column.xml" under `folder`.
ColumnSet LoadColumns(const std::string& folder);

} // namespace room::window
