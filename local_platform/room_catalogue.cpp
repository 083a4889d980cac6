/*
 * Reads the room catalogue XML with regular expressions and merges it with rooms.ini.
 * ParseCatalogueRooms walks the <game> and <room> start tags in order, so each room takes its game
 * attributes from the nearest <game> before it. LoadRoomSpecs adds the EXTRA.<id> rooms and
 * applies the SIMULATION defaults, then each room's overrides. WithRoomPorts copies the XML
 * unchanged except for the port attribute of rooms named in the map.
 */
#include "local_platform/room_catalogue.h"

#include "platform/file_io.h"

#include <regex>

namespace local_platform {
namespace {

std::map<std::string, std::string> Attributes(const std::string& element) {
    // Matches only double-quoted values whose names are letters and underscores; a repeated name
    // keeps its last value.
    static const std::regex attribute("([A-Za-z_]+)=\"([^\"]*)\"");
    std::map<std::string, std::string> out;
    for (auto it = std::sregex_iterator(element.begin(), element.end(), attribute);
         it != std::sregex_iterator(); ++it) {
        out[(*it)[1]] = (*it)[2];
    }
    return out;
}

long Number(const std::map<std::string, std::string>& values, const std::string& key,
            long fallback) {
    auto it = values.find(key);
    if (it == values.end()) {
        return fallback;
    }
    // A missing or unparsable value gives the fallback.
    return ParseNumber(it->second).value_or(fallback);
}

// Leaves sim untouched when the section is absent. In a present section, each missing or
// non-numeric key keeps its current value, so repeated calls layer overrides.
void ApplySimulation(const DataFile& file, const std::string& section, RoomSimulation& sim) {
    if (!file.Find(section)) {
        return;
    }
    auto number = [&](const char* key, double fallback) {
        std::string text = file.Get(section, key);
        if (text.empty()) {
            return fallback;
        }
        try {
            // std::stod reads a leading number and ignores trailing text, so "1.5x" gives 1.5;
            // text with no number throws and the fallback is used.
            return std::stod(text);
        } catch (const std::exception&) {
            return fallback;
        }
    };
    // Integer fields are read as doubles and truncated: POPULATION=12.9 gives 12.
    sim.population = static_cast<int>(number("POPULATION", sim.population));
    sim.most = static_cast<int>(number("MOST", sim.most));
    sim.arrivals = number("ARRIVALS", sim.arrivals);
    sim.departures = number("DEPARTURES", sim.departures);
    sim.sits = number("SITS", sim.sits);
    sim.stands = number("STANDS", sim.stands);
    sim.chats = number("CHATS", sim.chats);
    sim.game_seconds = static_cast<int>(number("GAME_SECONDS", sim.game_seconds));
    sim.notice_seconds = static_cast<int>(number("NOTICE_SECONDS", sim.notice_seconds));
    sim.invite_seconds = static_cast<int>(number("INVITE_SECONDS", sim.invite_seconds));
    sim.seed = static_cast<uint32_t>(number("SEED", sim.seed));
}

} // namespace

std::vector<RoomPlan> ParseCatalogueRooms(const std::string& xml) {
    // The \b keeps longer tag names such as <gameinfo> or <rooms> from matching.
    static const std::regex element("<(game|room)\\b([^>]*)>");
    std::vector<RoomPlan> rooms;
    std::map<std::string, std::string> game;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element);
         it != std::sregex_iterator(); ++it) {
        auto values = Attributes((*it)[2]);
        if ((*it)[1] == "game") {
            game = values;
            continue;
        }
        // A room before any <game> sees an empty map and is skipped; the count check avoids
        // reading a missing comroom key.
        const std::string module = game.count("comroom") ? game["comroom"] : "";
        if (module != "Zarnet" && module != "ZarnetOne") {
            continue; // directly started games have no room server
        }
        RoomPlan plan;
        plan.id = static_cast<int32_t>(Number(values, "id", 0));
        plan.name = values["caption"];
        plan.game_name = game["caption"];
        plan.keyword = game["keyword"];
        plan.port = static_cast<uint16_t>(Number(values, "port", 0));
        plan.tables = static_cast<uint16_t>(Number(values, "tablecnt", 0));
        plan.seats = static_cast<uint16_t>(Number(values, "tablechaircnt", 0));
        plan.kind = static_cast<uint16_t>(Number(values, "type", 0));
        // Rooms without a non-zero id and port are dropped, since both default to 0.
        if (plan.id != 0 && plan.port != 0) {
            rooms.push_back(plan);
        }
    }
    return rooms;
}

std::string WithRoomPorts(const std::string& xml, const std::map<int32_t, uint16_t>& ports) {
    static const std::regex room("<room\\b[^>]*>");
    // Requires whitespace before port= so that attributes whose names end in "port" are left
    // alone; $1 puts that whitespace back.
    static const std::regex port("(\\s)port=\"[^\"]*\"");
    std::string out;
    auto copied = xml.cbegin();
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), room); it != std::sregex_iterator();
         ++it) {
        const std::string element = it->str();
        // A room with no readable id counts as id 0, so it is rewritten only if the map has key 0.
        const auto live = ports.find(static_cast<int32_t>(Number(Attributes(element), "id", 0)));
        // Copies the text between the previous match and this one, so everything outside <room>
        // tags passes through byte for byte.
        out.append(copied, (*it)[0].first);
        out += live == ports.end()
                   ? element
                   : std::regex_replace(element, port,
                                        "$1port=\"" + std::to_string(live->second) + "\"",
                                        std::regex_constants::format_first_only);
        copied = (*it)[0].second;
    }
    out.append(copied, xml.cend());
    return out;
}

std::vector<RoomPlan> LoadRoomSpecs(const std::string& data_folder, std::string* error) {
    auto xml = platform::ReadWholeFile(data_folder + "/" + kCatalogueSource);
    if (!xml) {
        if (error) {
            *error = std::string("no ") + kCatalogueSource + " in " + data_folder;
        }
        return {};
    }
    std::vector<RoomPlan> rooms = ParseCatalogueRooms(*xml);
    // rooms.ini is optional; without it no extra rooms are added and every room keeps the
    // RoomSimulation defaults.
    DataFile settings = DataFile::Load(data_folder + "/rooms.ini").value_or(DataFile());
    RoomSimulation defaults;
    ApplySimulation(settings, "SIMULATION", defaults);
    for (const auto& section : settings.sections()) {
        // rfind at position 0 tests for the "EXTRA." prefix; the text after those six characters
        // is the id, so [EXTRA.900] gives id 900.
        if (section.name.rfind("EXTRA.", 0) != 0) {
            continue;
        }
        RoomPlan plan;
        plan.id = static_cast<int32_t>(ParseNumber(section.name.substr(6)).value_or(0));
        plan.name = settings.Get(section.name, "NAME", "room");
        plan.game_name = settings.Get(section.name, "GAME", "game");
        plan.keyword = settings.Get(section.name, "KEYWORD", "game");
        plan.port = static_cast<uint16_t>(settings.GetNumber(section.name, "PORT", 0));
        // Extra rooms default to 10 tables of 4 seats, whereas catalogue rooms with missing counts
        // get 0.
        plan.tables = static_cast<uint16_t>(settings.GetNumber(section.name, "TABLES", 10));
        plan.seats = static_cast<uint16_t>(settings.GetNumber(section.name, "SEATS", 4));
        plan.kind = static_cast<uint16_t>(settings.GetNumber(section.name, "TYPE", 0));
        if (plan.id != 0 && plan.port != 0) {
            rooms.push_back(plan);
        }
    }
    for (RoomPlan& room : rooms) {
        room.simulation = defaults;
        // Settings are layered: the SIMULATION defaults first, then ROOM.<id>, then EXTRA.<id>,
        // each overriding only the keys it sets.
        ApplySimulation(settings, "ROOM." + std::to_string(room.id), room.simulation);
        ApplySimulation(settings, "EXTRA." + std::to_string(room.id), room.simulation);
    }
    return rooms;
}

} // namespace local_platform
