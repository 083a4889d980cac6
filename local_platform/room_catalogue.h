#pragma once

#include "local_platform/data_file.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace local_platform {

// How busy a simulated room is. Rates are events per second across the room.
struct RoomSimulation {
    int population = 12;     // simulated players present at start
    int most = 40;           // simulated players at most
    double arrivals = 0.3;   // a simulated player comes in
    double departures = 0.2; // one standing simulated player leaves
    double sits = 1.0;       // a standing simulated player takes a free seat
    double stands = 0.2;     // a seated (not playing) simulated player stands up
    double chats = 0.2;      // a simulated player says something
    int game_seconds = 6;    // how long a game lasts
    int notice_seconds = 45; // a server notice every so often (0: none)
    // A simulated player at a table with a free seat invites each standing real player to
    // it every so often (0: never).
    int invite_seconds = 0;
    uint32_t seed = 1;
};

// One room the room servers serve (texts UTF-8).
struct RoomPlan {
    int32_t id = 0;
    std::string name;
    std::string game_name;
    std::string keyword;
    uint16_t port = 0;
    uint16_t tables = 0;
    uint16_t seats = 0;
    uint16_t kind = 0; // the catalogue's room type: 0-2 tables, 3 auto-seat
    uint8_t bank_flag = 2;
    RoomSimulation simulation;
};

// The catalogue in the data folder: read by the room servers, pushed to clients at login.
inline constexpr const char* kCatalogueSource = "catalogue/vimbry.xml";

// The rooms of the catalogue (those of the room module games) plus the extra rooms of
// "rooms.ini", each with its simulation settings.
std::vector<RoomPlan> LoadRoomSpecs(const std::string& data_folder, std::string* error);

// Parses the catalogue's <game> and <room> elements (UTF-8 XML).
std::vector<RoomPlan> ParseCatalogueRooms(const std::string& xml);

// The catalogue with the port of each <room> whose id is in `ports` replaced by the port
// given there; other rooms and the rest of the text stay as they are. Room servers on free
// ports are only reachable when the catalogue clients get names those ports.
std::string WithRoomPorts(const std::string& xml, const std::map<int32_t, uint16_t>& ports);

} // namespace local_platform
