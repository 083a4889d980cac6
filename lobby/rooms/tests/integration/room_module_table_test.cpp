// The staged room modules: "Zarnet" and "ZarnetOne" load as two modules of their own.

#include "lobby/rooms/room_module_table.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

namespace {

using lobby::rooms::RoomModule;
using lobby::rooms::RoomModuleTable;

// Each of the two names gets a module entry of its own. A lookup in other case returns the stored
// second module, and a missing module fails with a reason in error.
TEST(RoomModuleTable, ZarnetAndZarnetOneAreTwoLoadingsOfTheRoomModule) {
    ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless));
    {
        // The table lives in its own block, so its modules are unloaded before the window system
        // stops.
        RoomModuleTable table(std::string(LOBBY_STAGE_DIR) + "/Lobby/Panels/");
        std::string error;
        RoomModule* first = table.Get("Zarnet", &error);
        ASSERT_TRUE(first) << error;
        RoomModule* second = table.Get("ZarnetOne", &error);
        ASSERT_TRUE(second) << error;
        EXPECT_NE(first, second);
        EXPECT_EQ(table.Get("zarnetone"), second);
        EXPECT_EQ(table.size(), 2u);
        EXPECT_FALSE(table.Get("NoSuchRoom", &error));
        EXPECT_FALSE(error.empty());
    }
    platform::StopWindowSystem();
}

} // namespace
