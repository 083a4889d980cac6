/*
 * Turns a player's record and extras into list cells, one column identifier at a time, and decides
 * row backgrounds and which header clicks sort. The helpers here build either a text cell in the
 * default black or a picture cell. The column set is consulted only to see whether a VIP column
 * exists.
 */
#include "room/window/player_cells.h"

#include "platform/text/gbk_text.h"

#include <cinttypes>
#include <cstdio>

namespace room::window {

namespace {

ListCell Text(platform::GbkText text) {
    ListCell cell;
    cell.text = std::move(text);
    return cell;
}

ListCell Picture(int number) {
    ListCell cell;
    cell.is_picture = true;
    cell.picture = number;
    return cell;
}

ListCell Number(long long value) {
    return Text(platform::GbkText::FromBytes(std::to_string(value)));
}

// States outside the listed ones give picture -1, meaning no picture; sitting, ready and started
// players all share the wait picture.
int StatePicture(std::int16_t state) {
    switch (state) {
    case US_STAND:
        return kPictureIdle;
    case US_SITDOWN:
    case US_READY:
    case US_START:
        return kPictureWait;
    case US_GAMING:
        return kPictureReady;
    case US_SEEING:
        return kPictureLook;
    default:
        return -1;
    }
}

// The flag column shows the first of these props the player owns, by its strip slice.
int FlagPicture(const PlayerExtras& extras) {
    struct PropSlice {
        int prop;
        int slice_x;
    };
    // The order sets the priority, and the picture is kPictureFirstItem plus slice_x / 15. For
    // owned_flag_props 5 (props 10 and 12), prop 11 is not owned, prop 12 matches, and the picture
    // is 7 + 60 / 15 = 11.
    constexpr PropSlice kOrder[] = {{11, 75}, {12, 60}, {13, 45}, {10, 90}};
    for (const PropSlice& p : kOrder) {
        if (extras.owned_flag_props & (1u << (p.prop - 10))) {
            return kPictureFirstItem + p.slice_x / 15;
        }
    }
    return kPictureNoMark;
}

platform::GbkText Gbk(const char* utf8) {
    return platform::GbkText::FromUtf8(utf8);
}

} // namespace

ListCell PlayerCell(int columnId, const PlayerEntry& player, const PlayerExtras& extras) {
    const PlayerRecord& r = player.record;
    switch (columnId) {
    case SI_FLAG:
        return Picture(FlagPicture(extras));
    case SI_FRIEND:
        return Picture(player.friend_mark > 0   ? kPictureFriend
                       : player.friend_mark < 0 ? kPictureBlackList
                                                : kPictureNoMark);
    case SI_STATE:
        return Picture(StatePicture(r.state));
    case SI_NICKNAME:
        return Text(platform::GbkText::FromBytes(r.nickname));
    case SI_VIP: {
        ListCell cell = Text(Gbk(r.isMember() ? "会员" : "普通"));
        // Only members get kMemberTextColour; others keep opaque black, the same default a
        // ListCell has.
        cell.colour = r.isMember() ? kMemberTextColour : 0xFF000000;
        return cell;
    }
    case SI_CHARM:
        return Number(extras.charm);
    case SI_NUMBERID:
        return Number(r.id);
    case SI_SCORE:
        return Number(r.score);
    case SI_MONEY:
        return Number(r.wealth);
    case SI_EXP:
        return Number(r.experience);
    case SI_SEX:
        // Any sex byte other than the character '0' shows the male caption.
        return Text(Gbk(r.sex == '0' ? "女" : "男"));
    case SI_TABLEID:
        // A player at no table shows an empty cell rather than kNoTable's number.
        return r.table == kNoTable ? Text({}) : Number(r.table);
    case SI_WINRATE:
        return Text(platform::GbkText::FromBytes(std::to_string(r.WinRate()) + "%"));
    case SI_WIN:
        return Number(r.wins);
    case SI_LOST:
        return Number(r.losses);
    case SI_PEACE:
        return Number(r.draws);
    case SI_ROUND:
        // Widening the first counter makes the whole sum long long.
        return Number(static_cast<long long>(r.wins) + r.losses + r.draws);
    case SI_ESCAPE:
        return Number(r.escapes);
    default:
        // SI_NETSPEED: the player record carries no net speed, so the cell stays empty,
        // like a column whose identifier is unknown.
        return Text({});
    }
}

std::uint32_t RowBackground(const ColumnSet& columns, const PlayerEntry& player, bool own) {
    // Without a VIP column every row stays plain, even the player's own; with one, the own row
    // wins over the member colour.
    if (columns.ColumnOf(SI_VIP) < 0) {
        return kPlainRowColour;
    }
    if (own) {
        return kOwnRowColour;
    }
    return player.record.isMember() ? kMemberRowColour : kPlainRowColour;
}

std::optional<SortColumn> SortColumnOf(int columnId) {
    switch (columnId) {
    case SI_FRIEND:
        return SortColumn::kFriend;
    case SI_STATE:
        return SortColumn::kState;
    case SI_NICKNAME:
        return SortColumn::kNickname;
    case SI_VIP:
        return SortColumn::kMember;
    case SI_NUMBERID:
        return SortColumn::kNumberId;
    case SI_SCORE:
        return SortColumn::kScore;
    case SI_MONEY:
        return SortColumn::kWealth;
    case SI_EXP:
        return SortColumn::kExperience;
    case SI_SEX:
        return SortColumn::kSex;
    case SI_TABLEID:
        return SortColumn::kTable;
    case SI_WINRATE:
        return SortColumn::kWinRate;
    case SI_ROUND:
        return SortColumn::kRounds;
    case SI_ESCAPE:
        return SortColumn::kEscapes;
    // Flag, charm, wins, losses, draws, net speed and unknown identifiers do not sort.
    default:
        return std::nullopt;
    }
}

std::optional<SortColumn> HeaderSort(int columnId, std::size_t playerCount) {
    // With 0, 1 or 2 players a click sorts nothing, whatever the column.
    if (playerCount < 3) {
        return std::nullopt;
    }
    return SortColumnOf(columnId);
}

} // namespace room::window
