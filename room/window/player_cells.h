#pragma once

// What each column of the player list shows for a player, the row colours, and which
// columns sort (and by what key of the room's player order).

#include "platform/text/gbk_text.h"
#include "room/core/room_model.h"
#include "room/window/column_config.h"

#include <cstdint>
#include <optional>
#include <string>

namespace room::window {

// Pictures of the list, numbered in the order they are registered.
enum ListPicture : int {
    kPictureIdle = 0,
    kPictureWait = 1,
    kPictureReady = 2,
    kPictureLook = 3,
    kPictureNoMark = 4,
    kPictureFriend = 5,
    kPictureBlackList = 6,
    kPictureFirstItem = 7, // ten slices of the items strip, 15 pixels apart
    kListPictureCount = 17,
};

struct ListCell {
    bool is_picture = false;
    int picture = -1;
    platform::GbkText text;
    std::uint32_t colour = 0xFF000000;
};

// What the room knows of a player beyond the record (props come from the props records).
struct PlayerExtras {
    std::int32_t charm = 0;
    // Owned props among 10..13: bit (prop - 10).
    std::uint32_t owned_flag_props = 0;
};

ListCell PlayerCell(int columnId, const PlayerEntry& player, const PlayerExtras& extras = {});

inline constexpr std::uint32_t kOwnRowColour = 0xFF93A9FE;
inline constexpr std::uint32_t kMemberRowColour = 0xFFBFE0FF;
inline constexpr std::uint32_t kPlainRowColour = 0xFFFFFFFF;
inline constexpr std::uint32_t kMemberTextColour = 0xFFFF0000;

// The row background; rows stay white when the list has no SI_VIP column.
std::uint32_t RowBackground(const ColumnSet& columns, const PlayerEntry& player, bool own);

// The sort key of a column, or nullopt for the columns that do not sort.
std::optional<SortColumn> SortColumnOf(int columnId);

// What a header click sorts the player order by (the own player stays first): nothing for
// a column that does not sort, nor with fewer than 3 players in the room.
std::optional<SortColumn> HeaderSort(int columnId, std::size_t playerCount);

} // namespace room::window
