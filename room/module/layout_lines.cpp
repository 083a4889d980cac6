/*
 * Builds the room window's log lines and the progress text. Positions come from the elements'
 * absolute coordinates, and a centre is the element's middle in whole pixels. Player cells are
 * rendered as the list renders them. The functions keep no state; SortedListLine reads the room
 * model under the link's lock.
 */
#include "room/module/layout_lines.h"

#include "platform/text/code_page.h"
#include "room/elements/chat_bar.h"
#include "room/elements/player_list.h"
#include "room/elements/right_column.h"
#include "room/elements/room_tool_bar.h"
#include "room/elements/table_view.h"
#include "room/elements/web_page_panel.h"
#include "room/window/chat_fragment.h"
#include "room/window/player_cells.h"

#include <cstdio>

namespace room::module {

namespace {

std::string At(engine::ElementPoint p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Halves are rounded down: an element at 10,20 of size 41x30 gives 30,35.
std::string CentreOf(const engine::Element* e) {
    return At({e->AbsoluteX() + e->Width() / 2, e->AbsoluteY() + e->Height() / 2});
}

} // namespace

std::string LayoutLine(const LayoutParts& parts) {
    const elements::RoomToolBar& tool_bar = parts.tool_bar;
    const elements::RightColumn& column = parts.column;
    std::string line =
        "LAYOUT: size=" + std::to_string(parts.frame.Width()) + "x" +
        std::to_string(parts.frame.Height()) +
        " tables=" + At({parts.table_view.AbsoluteX(), parts.table_view.AbsoluteY()}) +
        " exit=" + At(tool_bar.ButtonCentre(elements::kToolExit)) +
        " help=" + At(tool_bar.ButtonCentre(elements::kToolHelp)) +
        " join=" + At(tool_bar.ButtonCentre(elements::kToolJoin)) +
        " find=" + At(tool_bar.ButtonCentre(elements::kToolFind)) +
        " setup=" + At(tool_bar.ButtonCentre(elements::kToolSetup)) +
        " chat-edit=" + At(column.Bar()->EditCentre()) +
        " chat-send=" + At(column.Bar()->SendCentre()) +
        " speaker=" + At(column.Bar()->SpeakerCentre()) +
        (parts.bottom_bar ? " bottom-page=" + CentreOf(parts.bottom_bar) : std::string()) +
        (column.Page() ? " right-page=" + CentreOf(column.Page()) : std::string()) + " headers=";
    // There is one header centre per list column, joined by ';'. A header with no centre is logged
    // as '-'.
    const int count = static_cast<int>(column.List()->Columns().columns.size());
    for (int i = 0; i < count; ++i) {
        const auto centre = column.List()->HeaderCentre(i);
        line += (i ? ";" : "") + (centre ? At(*centre) : std::string("-"));
    }
    return line;
}

std::optional<std::string> SortedListLine(const elements::PlayerList& list, const RoomLink& link,
                                          int column, int state) {
    const auto& columns = list.Columns().columns;
    // An index outside the list's columns gives no line at all rather than an empty one.
    if (column < 0 || column >= static_cast<int>(columns.size())) {
        return std::nullopt;
    }
    const int id = columns[column].id;
    std::string line =
        "SORT: column=" + std::to_string(id) + " state=" + std::to_string(state) + " cells=";
    link.WithModel([&](const RoomModel& model) {
        int shown = 0;
        for (PlayerKey key : model.Order()) {
            // The own player is left out and at most eight others are logged. When shown is
            // already 8 the test is true, so the ninth player ends the loop.
            if (key == model.own()) {
                continue;
            }
            if (shown++ == 8) {
                break;
            }
            const PlayerEntry* player = model.FindPlayer(key);
            // A key in the order with no player entry gives an empty cell. A picture cell logs its
            // number, a text cell its UTF-8 text.
            const window::ListCell cell =
                player ? window::PlayerCell(id, *player) : window::ListCell{};
            line += (shown > 1 ? "|" : "") +
                    (cell.is_picture ? std::to_string(cell.picture) : cell.text.ToUtf8());
        }
        // The lambda's 0 is not used; the line is built through the capture.
        return 0;
    });
    return line;
}

std::optional<std::string> ShownLineLine(const ChatLine& line) {
    if (line.kind == LineKind::kChat) {
        return "CHATVIEW: " + window::LineFragment(line.text, line.argb);
    }
    if (line.kind == LineKind::kSystemTip || line.kind == LineKind::kColouredTip) {
        return "TIP: " + line.text;
    }
    return std::nullopt;
}

std::string ProgressText(const ProgressEvent& progress) {
    // snprintf truncates text longer than 96 bytes instead of writing past the buffer.
    char text[96];
    // Only the player-info message shows counts, so 3 of 40 ends in 3/40. Every other message
    // shows the room text.
    if (progress.message_id == kPlayerInfo) {
        std::snprintf(text, sizeof text, "正在获取玩家信息 %u/%u", progress.count, progress.total);
    } else {
        std::snprintf(text, sizeof text, "正在获取房间信息");
    }
    return text;
}

} // namespace room::module
