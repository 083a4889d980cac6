/*
 * Checks the panel contract from both sides. Hand-written byte images must read back through
 * PanelEvent and RoomEntryRecord at the offsets the headers assert. A real module loaded through
 * platform::Module must export only the three entry points and answer the common and message
 * operations through its table. The fixture loads the module before each test, and its Module
 * member unloads it afterwards, so every object must be destroyed and PanelModelExit called inside
 * the test body.
 */
#include "panel/game_list_panel_object.h"
#include "panel/local_friend_store.h"
#include "panel/login_panel_object.h"
#include "panel/message_panel_object.h"
#include "panel/panel_event.h"
#include "panel/panel_module.h"
#include "panel/room_entry_record.h"
#include "panel/room_panel_object.h"
#include "platform/module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Records as the bytes a 64-bit little-endian peer puts in memory, written by hand.
TEST(PanelRecords, PanelEventReadsFromItsBytes) {
    // The expectations hold only when kind, first and second sit at offsets 0, 4 and 8 and second
    // is read as a full 8-byte little-endian value.
    const unsigned char bytes[16] = {0x03, 0,    0,    0,    0x0B, 0,    0,    0,
                                     0x78, 0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x00};
    panel::PanelEvent event;
    std::memcpy(&event, bytes, sizeof(bytes));
    EXPECT_EQ(event.kind, panel::kLoginUpdateCheck);
    EXPECT_EQ(event.first, 11);
    EXPECT_EQ(event.second, static_cast<std::intptr_t>(0x00ABCDEF12345678));
}

TEST(PanelRecords, RoomEntryRecordNumbersFollowTheSevenTexts) {
    unsigned char bytes[784] = {};
    std::memcpy(bytes + 0, "127.0.0.1", 9);
    std::memcpy(bytes + 64, "9100", 4);
    std::memcpy(bytes + 512, "wuziqi", 6);
    std::memcpy(bytes + 640, "Zarnet", 6);
    // The four 32-bit numbers follow the seven text fields at offset 768, in the order game_id,
    // room_id, play_type, room_type; the last expectation checks that room_type is read as signed.
    const unsigned char numbers[16] = {0x65, 0, 0, 0, 0xE9, 0x03, 0,    0,
                                       0x02, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(bytes + 768, numbers, sizeof(numbers));
    panel::RoomEntryRecord record;
    std::memcpy(&record, bytes, sizeof(bytes));
    EXPECT_STREQ(record.server_address, "127.0.0.1");
    EXPECT_STREQ(record.server_port, "9100");
    EXPECT_STREQ(record.game_keyword, "wuziqi");
    EXPECT_STREQ(record.room_module, "Zarnet");
    EXPECT_EQ(record.game_id, 101);
    EXPECT_EQ(record.room_id, 1001);
    EXPECT_EQ(record.play_type, 2);
    EXPECT_EQ(record.room_type, -1);
}

class PanelModuleContract : public ::testing::Test {
  protected:
    // A failed load stops the test here and prints the loader's message; Load prefixes a bare file
    // name with "./".
    void SetUp() override { ASSERT_TRUE(module_.Load(PANEL_CONTRACT_MODULE)) << module_.Error(); }
    platform::Module module_;
};

TEST_F(PanelModuleContract, ExportsExactlyTheThreeEntryPoints) {
    EXPECT_NE(module_.Symbol(panel::kPanelModelInitName), nullptr);
    EXPECT_NE(module_.Symbol(panel::kPanelInterfaceCreateName), nullptr);
    EXPECT_NE(module_.Symbol(panel::kPanelModelExitName), nullptr);
    // ContractModuleInternal has default visibility yet must stay hidden, so this fails when the
    // module's link skips the export map.
    EXPECT_EQ(module_.Symbol("ContractModuleInternal"), nullptr);
}

TEST_F(PanelModuleContract, OperationsReachTheModuleThroughTheTable) {
    auto init = module_.SymbolAs<panel::PanelModelInitFunction>(panel::kPanelModelInitName);
    auto create =
        module_.SymbolAs<panel::PanelInterfaceCreateFunction>(panel::kPanelInterfaceCreateName);
    auto exit = module_.SymbolAs<panel::PanelModelExitFunction>(panel::kPanelModelExitName);
    ASSERT_NE(init, nullptr);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(exit, nullptr);
    // Init comes before any object is created, as the module contract requires.
    ASSERT_NE(init(), 0);

    // The downcast relies on this module creating a message panel, so operations 9 and 10 can be
    // reached through it.
    auto* message = static_cast<panel::MessagePanelObject*>(create());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->SetName(""), 0);
    EXPECT_EQ(message->SetName("消息"), 1);
    // A null name is refused like an empty one, and the name set just before stays.
    EXPECT_EQ(message->SetName(nullptr), 0);
    EXPECT_STREQ(message->Name(), "消息");
    const std::string longName(300, 'n');
    EXPECT_EQ(message->SetName(longName.c_str()), 1);
    // 300 characters are cut to kNameSize - 1 = 255, so the name stays NUL-terminated.
    EXPECT_EQ(std::strlen(message->Name()), 255u);
    EXPECT_EQ(message->ShowMessage("hello", 0, 0), 5);
    // The contract module returns the text length for ShowMessage and its negation for
    // ShowPageMessage, so 5 and -8 show which operation was reached.
    EXPECT_EQ(message->ShowPageMessage("<b>x</b>", 0, 0), -8);
    EXPECT_EQ(message->Reserved8(), 0);
    // Destroy must run before exit and before the fixture unloads the module, because the object's
    // code lives in it.
    message->Destroy();
    EXPECT_EQ(exit(), 1);
}

} // namespace
