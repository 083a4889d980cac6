/*
 * Looks up a room by id in a catalogue XML document, walking domain, game and room elements in
 * three nested loops and skipping elements with any other name. The first room whose id attribute
 * matches fills a RoomEntryRecord from its own attributes and from those of its parent game, and
 * SetField copies each text. Empty input, XML that does not parse, or no match yields nothing.
 */
#include "room/viewer/room_catalogue.h"

#include "engine/readers/xml_reader.h"

#include <cstring>
#include <strings.h>

namespace room::viewer {

namespace {

// Names are compared without regard to case, so "Room" matches "room"; a node that reports no
// value compares as "" and never matches.
bool Named(const engine::XmlReader& reader, engine::XmlElement element, const char* name) {
    return strcasecmp(reader.NodeValue(element, ""), name) == 0;
}

} // namespace

std::optional<panel::RoomEntryRecord> RoomFromCatalogue(std::string_view xml, int roomId) {
    engine::XmlReader reader;
    if (xml.empty() ||
        !reader.ParseXml(xml.data(), xml.size(), engine::XmlReader::kEncodingUnknown)) {
        return std::nullopt;
    }
    // A null parent yields the document's top-level elements, and only those named domain are
    // searched further.
    for (engine::XmlElement domain = reader.FirstChildElement(nullptr); domain;
         domain = reader.NextSiblingElement(domain)) {
        if (!Named(reader, domain, "domain")) {
            continue;
        }
        for (engine::XmlElement game = reader.FirstChildElement(domain); game;
             game = reader.NextSiblingElement(game)) {
            if (!Named(reader, game, "game")) {
                continue;
            }
            for (engine::XmlElement room = reader.FirstChildElement(game); room;
                 room = reader.NextSiblingElement(room)) {
                // A room without an id attribute reads as 0, so asking for roomId 0 matches the
                // first such room.
                if (!Named(reader, room, "room") ||
                    reader.GetAttributeInt(room, "id", 0) != roomId) {
                    continue;
                }
                panel::RoomEntryRecord record{};
                SetField(record.server_address, reader.GetAttribute(room, "ip", ""));
                SetField(record.server_port, reader.GetAttribute(room, "port", ""));
                // The captions, keyword, module and game id come from the enclosing game element;
                // the address, port, type and play type come from the room.
                SetField(record.game_caption, reader.GetAttribute(game, "caption", ""));
                SetField(record.room_caption, reader.GetAttribute(room, "caption", ""));
                SetField(record.game_keyword, reader.GetAttribute(game, "keyword", ""));
                SetField(record.room_module, reader.GetAttribute(game, "comroom", ""));
                record.game_id = reader.GetAttributeInt(game, "id", 0);
                record.room_id = roomId;
                record.play_type = reader.GetAttributeInt(room, "playtype", 0);
                record.room_type = reader.GetAttributeInt(room, "type", 0);
                // The first match wins, so a later room with the same id in another game or domain
                // is never read.
                return record;
            }
        }
    }
    return std::nullopt;
}

} // namespace room::viewer
