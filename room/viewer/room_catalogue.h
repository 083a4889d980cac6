#pragma once

// The room record the lobby builds from its game catalogue ("vimbry.zip", an XML document
// of areas, games and rooms), found by room number.

#include "panel/room_entry_record.h"
#include "platform/text/gbk_text.h"
#include "tool_support/login_fields.h"

#include <optional>
#include <string_view>

namespace room::viewer {

// The record of room `roomId`: address, port, captions, keyword, room module and numbers,
// texts cut on a character boundary to their fields. Nothing when the room is not there or
// the document is not a catalogue.
std::optional<panel::RoomEntryRecord> RoomFromCatalogue(std::string_view xml, int roomId);

// Copies a GBK text into a fixed field, cut on a whole character, NUL-terminated.
template <std::size_t N> void SetField(char (&field)[N], std::string_view gbk) {
    tool_support::SetField(field, platform::GbkText::FromBytes(gbk));
}

} // namespace room::viewer
