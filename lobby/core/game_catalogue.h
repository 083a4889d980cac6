#pragma once

#include "panel/room_entry_record.h"
#include "platform/text/gbk_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lobby {

// What can be played: areas, their games, and each game's rooms, read from "vimbry.zip"
// (an XML document despite its name) after every login. Texts are GBK: the captions carry
// it in their type, the other texts are the document's bytes.
struct CatalogueRoom {
    platform::GbkText caption;
    std::string address; // "ip"
    std::string port;
    std::int32_t id = 0;
    std::int32_t type = 0;
    std::int32_t max_players = 0;
    std::int32_t table_count = 0;
    std::int32_t chairs_per_table = 0;
    std::int32_t table_style = 0;
    std::int32_t play_type = 0;
    std::int32_t online = 0;
    std::uint32_t item = 0; // tree item, 0 until shown
};

struct CatalogueGame {
    platform::GbkText caption;
    std::int32_t id = 0;
    std::string keyword;
    std::string room_module; // "comroom": "Zarnet", "ZarnetOne" or "GameRun"
    std::uint32_t item = 0;
    std::vector<CatalogueRoom> rooms;
};

struct CatalogueArea {
    platform::GbkText caption;
    std::uint32_t item = 0;
    std::vector<CatalogueGame> games;
};

// Texts of the document longer than this are cut on a character boundary.
inline constexpr std::size_t kCatalogueTextLimit = 255;

class GameCatalogue {
  public:
    // Clears the catalogue and reads the document. True when at least one area was read;
    // a missing or non-XML file leaves the catalogue empty.
    bool Read(const std::string& native_path);
    bool Parse(const std::string& xml_text);
    void Clear() { areas_.clear(); }

    std::vector<CatalogueArea>& areas() { return areas_; }
    const std::vector<CatalogueArea>& areas() const { return areas_; }

    CatalogueRoom* FindRoom(std::int32_t room_id);
    CatalogueGame* FindGame(std::int32_t game_id);
    // Count changes from rooms: the first room with the id. Adding a negative delta to a
    // count of 0 leaves it at 0; setting a negative count changes nothing.
    bool AddToRoomCount(std::int32_t room_id, std::int32_t delta);
    bool SetRoomCount(std::int32_t room_id, std::int32_t count);
    static std::int32_t GameTotal(const CatalogueGame& game);
    static std::int32_t AreaTotal(const CatalogueArea& area);

  private:
    std::vector<CatalogueArea> areas_;
};

// The record a room module gets for a room of a game; every text cut to fit its field.
panel::RoomEntryRecord MakeRoomEntry(const CatalogueGame& game, const CatalogueRoom& room);

// Whether a keyword can name a folder and a program under "Games/": letters, digits and
// '_' only, so no keyword from a pushed catalogue reaches outside it.
bool IsPlainKeyword(const std::string& keyword);

} // namespace lobby
