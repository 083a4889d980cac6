/*
 * Turns console commands, matched case-insensitively as whole words or as prefixes, into actions
 * on the room link and the window, and gathers the text lines to show into a Result. Run calls
 * RunCommand and only afterwards asks the window to locate whatever table and seat a FIND command
 * stored in located_. Lookups read the room model inside link_.WithModel, which hands back what
 * its lambda returns. Texts from the model are GBK and are converted to UTF-8 for output, while
 * nicknames typed in UTF-8 are converted to GBK before the search.
 */
#include "room/core/room_console.h"

#include "platform/text/code_page.h"
#include "room/core/text_format.h"

#include <strings.h>

namespace room {
namespace {

// The sizes are compared first, so strncasecmp covers both texts whole: "help" matches HELP, but
// "HELPX" does not.
bool Is(std::string_view text, std::string_view name) {
    return text.size() == name.size() && strncasecmp(text.data(), name.data(), name.size()) == 0;
}

// On a match, rest holds what follows the prefix, which may be empty. On a miss, rest is left as
// it was.
bool Prefixed(std::string_view text, std::string_view prefix, std::string_view& rest) {
    if (text.size() < prefix.size() ||
        strncasecmp(text.data(), prefix.data(), prefix.size()) != 0) {
        return false;
    }
    rest = text.substr(prefix.size());
    return true;
}

std::string Utf8(std::string_view gbk) {
    return platform::GbkToUtf8(gbk);
}

} // namespace

RoomConsole::Result RoomConsole::Run(std::string_view command) {
    Result result = RunCommand(command);
    // The window is asked only after the room's data is let go.
    if (located_) {
        window_.Locate(located_->first, located_->second);
        // Cleared so that a later command which finds nothing does not move the window to an old
        // place again.
        located_.reset();
    }
    return result;
}

// ran starts true and is set false only by the last branch, for a command that matches nothing.
RoomConsole::Result RoomConsole::RunCommand(std::string_view command) {
    Result result;
    result.ran = true;
    std::string_view rest;
    if (Is(command, "HELP")) {
        result.output.push_back("COMMAND HELP:");
    } else if (Is(command, "MORE")) {
        const bool attached = window_.ToggleTextConsole();
        result.output.push_back(Format("CONSOLE LOG: %s.", attached ? "OPEN" : "CLOSE"));
    } else if (Is(command, "EXIT") || Is(command, "QUIT")) {
        result.output.push_back(Is(command, "EXIT") ? "COMMAND EXIT." : "COMMAND QUIT.");
        window_.HideConsole();
    } else if (Is(command, "STEP")) {
        result.output.push_back(Format("STEP:%s.", LinkStepName(link_.step())));
    } else if (Is(command, "RESET")) {
        result.output.push_back("RESET:");
    } else if (Is(command, "CLEAR")) {
        window_.ClearChat();
    } else if (Is(command, "CLOSE")) {
        link_.Close("the console's CLOSE");
        result.output.push_back(Format("STEP:%s.", LinkStepName(link_.step())));
    } else if (Is(command, "DEBUG")) {
        window_.ToggleDebug();
    } else if (Is(command, "START")) {
        // The table's start command (1050) for support and tests: action 3 on the own seat.
        result.output.push_back(link_.StartGame() ? "START: SENT." : "START: NOT SENT.");
    } else if (Is(command, "STATUS")) {
        const RoomEntry e = link_.currentEntry();
        result.output.push_back(Format("链接IP:%s 端口:%s 附加值:%s",
                                       Utf8(e.server_address).c_str(), Utf8(e.port_text).c_str(),
                                       Utf8(e.extra_text).c_str()));
        result.output.push_back(Format("游戏ID:%d 名称:%s 关键字:%s", e.game_number,
                                       Utf8(e.game_name).c_str(), Utf8(e.game_keyword).c_str()));
        result.output.push_back(Format("房间ID:%d 名称:%s 关键字:%s", e.room_number,
                                       Utf8(e.room_name).c_str(), Utf8(e.room_keyword).c_str()));
    } else if (Is(command, "RELINK")) {
        link_.EnterRoom(std::nullopt, kEnterNewConnection);
    } else if (Is(command, "ONLINE")) {
        const std::size_t count =
            link_.WithModel([](const RoomModel& m) { return m.PlayerCount(); });
        result.output.push_back(Format("当前房间在线人数:%zu", count));
    } else if (Prefixed(command, "CHAT:ROOM:", rest)) {
        // The whole command, prefix included, is converted and sent, not just rest.
        link_.SendChatCommand(kChannelRoom, 0xFF008080, platform::Utf8ToGbk(command));
    } else if (Prefixed(command, "CHAT:SERVER:", rest)) {
        link_.SendChatCommand(kChannelServer, 0xFFFF8040, platform::Utf8ToGbk(command));
    } else if (Prefixed(command, "FIND:DESK:", rest)) {
        if (!rest.empty()) {
            FindDesk(rest, result);
        }
    } else if (Prefixed(command, "FIND:USER:", rest)) {
        // Accepted and does nothing.
    } else if (Prefixed(command, "FIND:NUMBERID:", rest)) {
        if (!rest.empty()) {
            // strtol is not checked, so text that is not a number gives 0. For example,
            // "FIND:NUMBERID:abc" searches for id 0.
            const std::int32_t id =
                static_cast<std::int32_t>(std::strtol(std::string(rest).c_str(), nullptr, 10));
            link_.WithModel([&](const RoomModel& m) {
                FindPlayer(m.FindPlayerById(id), Format("查询用户数字ID[%d]结果.", id),
                           Format("查无此人#%d", id), result);
                // The value exists only so WithModel has something to return; the output goes into
                // result.
                return 0;
            });
        }
    } else if (Prefixed(command, "FIND:NICKNAME:", rest)) {
        if (!rest.empty()) {
            // At most the first 255 bytes of the typed name are kept before conversion. The
            // headings quote that UTF-8 text, not the GBK form.
            const std::string name(rest.substr(0, 255));
            const std::string gbk = platform::Utf8ToGbk(name);
            link_.WithModel([&](const RoomModel& m) {
                FindPlayer(m.FindPlayerByNickname(gbk),
                           Format("查询用户昵称[%s]结果.", name.c_str()),
                           Format("查无此人#%s", name.c_str()), result);
                return 0;
            });
        }
    } else {
        result.ran = false;
        result.output.push_back("INVALID COMMAND.");
    }
    return result;
}

// Prints one table's seats and records where the window should go. A number outside 1..65535 finds
// no table, for example "0" or "70000", and only the not-found line is added. When a table is
// found, the place to locate is its first empty seat, or seat 0 if every seat is taken.
void RoomConsole::FindDesk(std::string_view argument, Result& result) {
    const long number = std::strtol(std::string(argument).c_str(), nullptr, 10);
    std::uint16_t locateTable = kNoTable;
    std::uint8_t locateSeat = 0;
    link_.WithModel([&](const RoomModel& m) {
        const TableEntry* table = number > 0 && number <= 0xFFFF
                                      ? m.FindTable(static_cast<std::uint16_t>(number))
                                      : nullptr;
        if (!table) {
            result.output.push_back(Format("查无此桌#%ld", number));
            return 0;
        }
        if (table->known) {
            result.output.push_back(Format("第%d桌状态：%d 座位：%d 类型：%d.", table->number,
                                           table->state, table->seats, table->type));
        } else {
            result.output.push_back(Format("第%d桌详细信息.", table->number));
        }
        bool freeFound = false;
        // An occupant value of 0 marks an empty seat. A nonzero id that the model does not know is
        // printed as empty too.
        for (std::uint8_t seat = 0; seat < table->seats; ++seat) {
            const PlayerEntry* player =
                table->occupants[seat] ? m.FindPlayer(table->occupants[seat]) : nullptr;
            if (player) {
                result.output.push_back(
                    Format("%d: %s[%d], %s.", seat, Utf8(player->record.nickname).c_str(),
                           player->record.id, UserStateName(player->record.state)));
            } else {
                result.output.push_back(Format("%d: (null)", seat));
                // Only the first empty seat is kept. With seats 0 and 1 taken and seats 2 and 3
                // empty, locateSeat becomes 2.
                if (!freeFound) {
                    freeFound = true;
                    locateSeat = seat;
                }
            }
        }
        result.output.push_back(Format("此桌共有%zu个玩家", m.PlayersAt(table->number)));
        locateTable = table->number;
        return 0;
    });
    // kNoTable means the lambda found no table, so located_ keeps whatever it held before.
    if (locateTable != kNoTable) {
        located_ = {locateTable, locateSeat};
    }
}

// With no entry, only the missing line is added and nothing is located. Otherwise the heading and
// seven fields are added, and the player's table and seat are stored for Run to locate afterwards.
void RoomConsole::FindPlayer(const PlayerEntry* entry, const std::string& heading,
                             const std::string& missing, Result& result) {
    if (!entry) {
        result.output.push_back(missing);
        return;
    }
    const PlayerRecord& r = entry->record;
    result.output.push_back(heading);
    result.output.push_back(Format("区域：%d", r.area));
    result.output.push_back(Format("ＩＤ：%d", r.id));
    result.output.push_back(Format("昵称：%s", Utf8(r.nickname).c_str()));
    result.output.push_back(Format("桌号：%d", r.table));
    result.output.push_back(Format("座位：%d", r.seat));
    result.output.push_back(Format("状态：%s", UserStateName(r.state)));
    result.output.push_back(Format("会员：%s", r.isMember() ? "会员" : "普通"));
    located_ = {r.table, r.seat};
}

} // namespace room
