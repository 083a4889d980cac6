#pragma once

// The room window's log lines that say where its elements are and what they show, for
// support and for the tools and tests that drive the window (see room/WIRING.md), and the
// progress panel's text.

#include "engine/ui/element.h"
#include "room/core/chat_lines.h"
#include "room/core/room_events.h"
#include "room/core/room_link.h"

#include <optional>
#include <string>

namespace room::elements {
class PlayerList;
class RightColumn;
class RoomToolBar;
class TableView;
class WebPagePanel;
} // namespace room::elements

namespace room::module {

// The elements the layout line names.
struct LayoutParts {
    const engine::Element& frame;
    const elements::RoomToolBar& tool_bar;
    const elements::TableView& table_view;
    const elements::RightColumn& column; // with its chat bar and player list
    const elements::WebPagePanel* bottom_bar;
};

// "LAYOUT: ...": the window's main targets (window coordinates).
std::string LayoutLine(const LayoutParts& parts);

// "SORT: ...": the head of the new order as the sorted column shows it; none for a column
// the list does not have.
std::optional<std::string> SortedListLine(const elements::PlayerList& list, const RoomLink& link,
                                          int column, int state);

// "CHATVIEW: ..." for a chat line as the page got it (players' texts escaped), "TIP: ..."
// for a tip; none for other lines.
std::optional<std::string> ShownLineLine(const ChatLine& line);

// The progress panel's text (UTF-8): the players' count while they come, else the room's.
std::string ProgressText(const ProgressEvent& progress);

} // namespace room::module
