// The catalogue clients get names the ports the room servers really listen on.

#include "local_platform/pushed_files.h"
#include "local_platform/room_catalogue.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <map>
#include <string>

using namespace local_platform;

namespace {

const std::string kDemo = std::string(LOBBY_SOURCE_DIR) + "/local_platform/demo_data";

// Unlike the helper in the demo data test, a failed uncompress returns an empty string, and a
// successful result is trimmed to the length zlib reports.
std::string Inflate(const PushedFile& file) {
    std::string out(file.size, '\0');
    uLongf size = file.size;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(file.compressed.data()),
                   static_cast<uLong>(file.compressed.size())) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

// The catalogue as a client gets it, in UTF-8; empty when none is pushed.
std::string PushedCatalogue(const PushedFiles& files) {
    // Looks through the files pushed to the member account and compares the name as plain bytes;
    // "vimbry.zip" is ASCII, so it reads the same in GBK and UTF-8.
    for (const PushedFile* file : files.For("huiyuan")) {
        if (file->name_gbk == "vimbry.zip") {
            return platform::GbkToUtf8(Inflate(*file));
        }
    }
    return {};
}

// A room id that appears twice keeps the port of its last entry.
std::map<int32_t, uint16_t> PortsOf(const std::string& xml) {
    std::map<int32_t, uint16_t> ports;
    for (const RoomPlan& room : ParseCatalogueRooms(xml)) {
        ports[room.id] = room.port;
    }
    return ports;
}

TEST(RoomCatalogue, OnlyTheListedRoomsTakeTheLivePort) {
    struct Case {
        const char* name;
        std::string xml;
        std::string expected;
    };
    const std::map<int32_t, uint16_t> live = {{201, 40001}, {202, 40002}};
    // Only 201 and 202 have live ports. Only the port value of a room element with a listed id
    // changes, and attribute order makes no difference. "report" is not taken for port, a room
    // with no port gains none, and all other text is kept byte for byte.
    const Case cases[] = {
        {"listed room", R"(<room caption="a" port="17102" id="201" type="0"/>)",
         R"(<room caption="a" port="40001" id="201" type="0"/>)"},
        {"id before port", R"(<room id="202" ip="127.0.0.1" port="17102"/>)",
         R"(<room id="202" ip="127.0.0.1" port="40002"/>)"},
        {"room not listed", R"(<room caption="b" port="17101" id="101"/>)",
         R"(<room caption="b" port="17101" id="101"/>)"},
        {"no port attribute", R"(<room caption="c" id="201"/>)", R"(<room caption="c" id="201"/>)"},
        {"attribute ending in port", R"(<room report="1" port="9" id="201"/>)",
         R"(<room report="1" port="40001" id="201"/>)"},
        {"game element untouched", R"(<game port="1" id="201" keyword="wuziqi">)",
         R"(<game port="1" id="201" keyword="wuziqi">)"},
        {"text around kept",
         "<domain caption=\"棋\">\n  <room port=\"1\" id=\"201\"/>\n  <room port=\"2\" "
         "id=\"202\"/>\n</domain>\n",
         "<domain caption=\"棋\">\n  <room port=\"40001\" id=\"201\"/>\n  <room port=\"40002\" "
         "id=\"202\"/>\n</domain>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithRoomPorts(c.xml, live), c.expected) << c.name;
    }
}

TEST(RoomCatalogue, ThePushedDemoCatalogueNamesTheLivePortsOfItsRooms) {
    const DataFile list = DataFile::Load(kDemo + "/pushed.ini").value();
    std::string problems;
    // Every room of the room modules on one free port, as with --room-port 0.
    std::map<int32_t, uint16_t> live;
    for (const RoomPlan& room : LoadRoomSpecs(kDemo, nullptr)) {
        live[room.id] = 45678;
    }
    // The live map passed as the fourth argument makes PushedFiles::Load rewrite the room ports in
    // the catalogue it pushes.
    const std::string pushed = PushedCatalogue(PushedFiles::Load(kDemo, list, &problems, live));
    EXPECT_EQ(problems, "");
    const std::map<int32_t, uint16_t> shown = PortsOf(pushed);
    ASSERT_FALSE(shown.empty());
    // Every room the pushed catalogue lists must show the one live port.
    for (const auto& [room, port] : shown) {
        EXPECT_EQ(port, 45678) << "room " << room;
    }
    // The directly started game has no room server: its entry keeps the catalogue's port.
    EXPECT_NE(pushed.find(R"(port="17106" id="601")"), std::string::npos);
    // Without live ports the catalogue goes out as written.
    const auto asWritten = PortsOf(PushedCatalogue(PushedFiles::Load(kDemo, list, &problems)));
    // Loaded without the map, room 201 keeps the 17102 written in the demo catalogue.
    ASSERT_TRUE(asWritten.count(201));
    EXPECT_EQ(asWritten.at(201), 17102);
}

} // namespace
