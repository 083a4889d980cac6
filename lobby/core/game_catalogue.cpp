/*
 * Builds the game catalogue from its XML text: each top-level domain element becomes an area, its
 * game children become games, and their room children become rooms, with attributes copied into
 * fields. Read and Parse both start from an empty catalogue. Lookups walk areas, games and rooms
 * in document order and return pointers into the vectors. Online counts are changed per room, and
 * GameTotal and AreaTotal sum them with 64-bit totals capped at INT32_MAX.
 */
#include "lobby/core/game_catalogue.h"

#include "engine/readers/xml_reader.h"
#include "engine/text/gbk_text.h"
#include "lobby/core/fixed_text.h"
#include "platform/file_io.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace lobby {

namespace {

// A missing attribute reads as the empty default; the value is then cut to at most
// kCatalogueTextLimit (255) bytes, or fewer where the 255th byte would split a GBK character.
std::string Text(const engine::XmlReader& xml, engine::XmlElement element, const char* name) {
    std::string_view value = xml.GetAttribute(element, name, "");
    return std::string(value.substr(0, engine::GbkCutLength(value, kCatalogueTextLimit)));
}

platform::GbkText Caption(const engine::XmlReader& xml, engine::XmlElement element) {
    return platform::GbkText::FromBytes(Text(xml, element, "caption"));
}

// A missing attribute reads as 0.
std::int32_t Number(const engine::XmlReader& xml, engine::XmlElement element, const char* name) {
    return xml.GetAttributeInt(element, name, 0);
}

CatalogueRoom ReadRoom(const engine::XmlReader& xml, engine::XmlElement element) {
    CatalogueRoom room;
    room.caption = Caption(xml, element);
    room.address = Text(xml, element, "ip");
    room.port = Text(xml, element, "port");
    room.id = Number(xml, element, "id");
    room.type = Number(xml, element, "type");
    room.max_players = Number(xml, element, "maxplayers");
    room.table_count = Number(xml, element, "tablecnt");
    room.chairs_per_table = Number(xml, element, "tablechaircnt");
    room.table_style = Number(xml, element, "tablestyle");
    room.play_type = Number(xml, element, "playtype");
    return room;
}

CatalogueGame ReadGame(const engine::XmlReader& xml, engine::XmlElement element) {
    CatalogueGame game;
    game.caption = Caption(xml, element);
    game.id = Number(xml, element, "id");
    game.keyword = Text(xml, element, "keyword");
    game.room_module = Text(xml, element, "comroom");
    for (auto room = xml.FirstChildElement(element, "room"); room;
         room = xml.NextSiblingElement(room, "room")) {
        game.rooms.push_back(ReadRoom(xml, room));
    }
    return game;
}

} // namespace

bool GameCatalogue::Read(const std::string& native_path) {
    Clear();
    auto content = platform::ReadWholeFile(native_path);
    return content && Parse(*content);
}

bool GameCatalogue::Parse(const std::string& xml_text) {
    Clear();
    engine::XmlReader xml;
    if (xml.ParseXml(xml_text.data(), xml_text.size(), engine::XmlReader::kEncodingUnknown) ==
        nullptr) {
        return false;
    }
    // Each domain becomes an area even when it holds no game, so a document with a single empty
    // domain still makes Parse answer true.
    for (auto domain = xml.FirstChildElement(nullptr, "domain"); domain;
         domain = xml.NextSiblingElement(domain, "domain")) {
        CatalogueArea area;
        area.caption = Caption(xml, domain);
        for (auto game = xml.FirstChildElement(domain, "game"); game;
             game = xml.NextSiblingElement(game, "game")) {
            area.games.push_back(ReadGame(xml, game));
        }
        areas_.push_back(std::move(area));
    }
    return !areas_.empty();
}

// With duplicate room ids the first room in document order wins; the pointer refers into the
// vectors, so a later Clear, Read or Parse leaves it dangling.
CatalogueRoom* GameCatalogue::FindRoom(std::int32_t room_id) {
    for (auto& area : areas_) {
        for (auto& game : area.games) {
            for (auto& room : game.rooms) {
                if (room.id == room_id) {
                    return &room;
                }
            }
        }
    }
    return nullptr;
}

CatalogueGame* GameCatalogue::FindGame(std::int32_t game_id) {
    for (auto& area : areas_) {
        for (auto& game : area.games) {
            if (game.id == game_id) {
                return &game;
            }
        }
    }
    return nullptr;
}

bool GameCatalogue::AddToRoomCount(std::int32_t room_id, std::int32_t delta) {
    CatalogueRoom* room = FindRoom(room_id);
    if (room == nullptr) {
        return false;
    }
    if (delta < 0 && room->online == 0) {
        return true;
    }
    // Summing in 64 bits and clamping keeps the count within 0 to INT32_MAX: online 3 with delta
    // -5 gives -2 and is stored as 0, and online INT32_MAX with delta 1 stays at INT32_MAX.
    const std::int64_t sum = static_cast<std::int64_t>(room->online) + delta;
    room->online = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max()));
    return true;
}

bool GameCatalogue::SetRoomCount(std::int32_t room_id, std::int32_t count) {
    CatalogueRoom* room = FindRoom(room_id);
    if (room == nullptr || count < 0) {
        return false;
    }
    room->online = count;
    return true;
}

std::int32_t GameCatalogue::GameTotal(const CatalogueGame& game) {
    std::int64_t total = 0;
    for (const auto& room : game.rooms) {
        total += room.online;
    }
    // Summing in 64 bits avoids overflow: three rooms of 1,000,000,000 give 3,000,000,000, which
    // is stored as INT32_MAX (2147483647).
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
}

std::int32_t GameCatalogue::AreaTotal(const CatalogueArea& area) {
    std::int64_t total = 0;
    for (const auto& game : area.games) {
        total += GameTotal(game);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
}

panel::RoomEntryRecord MakeRoomEntry(const CatalogueGame& game, const CatalogueRoom& room) {
    // Value-initialised so every numeric field and every byte after each text starts at zero;
    // CopyToField then cuts each text to fit its field together with its NUL.
    panel::RoomEntryRecord record{};
    CopyToField(record.server_address, room.address);
    CopyToField(record.server_port, room.port);
    CopyToField(record.game_caption, game.caption.Bytes());
    CopyToField(record.room_caption, room.caption.Bytes());
    CopyToField(record.game_keyword, game.keyword);
    CopyToField(record.room_module, game.room_module);
    record.game_id = game.id;
    record.room_id = room.id;
    record.play_type = room.play_type;
    record.room_type = room.type;
    return record;
}

bool IsPlainKeyword(const std::string& keyword) {
    if (keyword.empty()) {
        return false;
    }
    for (unsigned char c : keyword) {
        // The c < 0x80 test rejects every byte of a GBK character, even where the locale classes
        // it as alphanumeric; for example "card_2" passes, while "../card" fails at '.'.
        if (!(std::isalnum(c) != 0 && c < 0x80) && c != '_') {
            return false;
        }
    }
    return true;
}

} // namespace lobby
