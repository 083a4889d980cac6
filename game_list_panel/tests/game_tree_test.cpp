// The game list module as the lobby meets it: loaded by path, driven through its table of
// operations, its clicks arriving at the parent as panel events.
#include "panel/game_list_panel_object.h"
#include "panel/panel_module.h"
#include "panel/send_panel_event.h"
#include "platform/module.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// One panel event as the parent received it; the defaulted == compares all three fields.
struct Event {
    std::int32_t kind;
    std::int32_t first;
    std::intptr_t second;
    bool operator==(const Event&) const = default;
};

// A 2 x 1 bitmap, 24 bits a pixel, bottom-up, written byte by byte: a black pixel (the
// transparent colour) and a red one.
const unsigned char kTwoPixelBmp[] = {
    'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,   // file header: size 62, data at
                                                      // 54
    40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, // info header: 2 x 1, 1
                                                      // plane, 24 bits
    0, 0, 0, 0, 8, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x00, 0x00, 0xFF, 0, 0, // black, red (B, G, R),
                            // padding to 4 bytes
};

// Loads the module by path, resolves its three entry points, creates the tree and puts it in a
// parent that stands in for the lobby's main window.
class GameTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The headless backend runs the windows without a display.
        ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless));
        ASSERT_TRUE(module_.Load(VIMBRY_MODULE)) << module_.Error();
        auto init = module_.SymbolAs<panel::PanelModelInitFunction>(panel::kPanelModelInitName);
        auto create =
            module_.SymbolAs<panel::PanelInterfaceCreateFunction>(panel::kPanelInterfaceCreateName);
        // The exit entry point must exist although the test never calls it.
        ASSERT_TRUE(init && create && module_.Symbol(panel::kPanelModelExitName));
        ASSERT_EQ(init(), 1);
        // The create entry returns a plain panel object; this module's is a game list panel.
        tree_ = static_cast<panel::GameListPanelObject*>(create());
        ASSERT_NE(tree_, nullptr);
        // The lobby's main window: sends the tree's notifications back, records events.
        platform::RegisterWindowClass(
            {"GameTreeTestParent",
             [this](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                    std::intptr_t lp) -> std::intptr_t {
                 if (m == platform::kMessageNotify) {
                     auto* header = reinterpret_cast<const platform::NotifyHeader*>(lp);
                     // Sending the notification to the tree window is what lets GameTree's
                     // procedure see clicks at all.
                     return platform::SendMessage(header->from, m, wp, lp);
                 }
                 if (m == panel::kPanelEventMessage) {
                     // Every event must come from the tree window.
                     EXPECT_EQ(panel::PanelEventSender(wp), tree_->Window());
                     const panel::PanelEvent* e = panel::PanelEventRecord(lp);
                     events_.push_back({e->kind, e->first, e->second});
                     return 0;
                 }
                 return platform::DefaultWindowProcedure(w, m, wp, lp);
             }});
        platform::WindowCreation creation;
        creation.class_name = "GameTreeTestParent";
        creation.rect = {0, 0, 800, 600};
        creation.style = platform::kStyleVisible;
        parent_ = platform::CreateWindow(creation);
        ASSERT_NE(tree_->CreatePanelWindow("tree", parent_, 0, "/"), nullptr);
    }
    void TearDown() override {
        if (tree_) {
            // Destroy deletes the object, so tree_ is not used after it.
            tree_->Destroy();
        }
        // The class is unregistered only after the tree is gone and before the window system
        // stops.
        platform::UnregisterWindowClass("GameTreeTestParent");
        platform::StopWindowSystem();
    }

    platform::Module module_;
    panel::GameListPanelObject* tree_ = nullptr;
    platform::WindowHandle parent_ = nullptr;
    std::vector<Event> events_;
};

TEST_F(GameTreeTest, TheWindowIsAVisibleTreeChildAndASecondCreateKeepsIt) {
    platform::WindowHandle window = tree_->Window();
    EXPECT_EQ(platform::ClassName(window), platform::kTreeViewClass);
    EXPECT_EQ(platform::Parent(window), parent_);
    EXPECT_TRUE(platform::IsVisible(window));
    // The first size comes from the tree's fixed starting rectangle.
    EXPECT_EQ(platform::ClientRect(window), (platform::Rect{0, 0, 200, 100}));
    EXPECT_EQ(tree_->CreatePanelWindow("again", parent_, 0, "/"), nullptr);
    EXPECT_EQ(tree_->Window(), window);
    EXPECT_EQ(tree_->Move(10, 20, 300, 400), 1);
    // Width and height become the client size, whatever the offset.
    EXPECT_EQ(platform::ClientRect(window), (platform::Rect{0, 0, 300, 400}));
    tree_->Show(0);
    EXPECT_FALSE(platform::IsVisible(window));
    EXPECT_EQ(tree_->DestroyPanelWindow(), 1);
    // A second destroy finds no window and returns 0.
    EXPECT_EQ(tree_->DestroyPanelWindow(), 0);
    EXPECT_EQ(tree_->Window(), nullptr);
}

TEST_F(GameTreeTest, Bitmaps) {
    // The process id keeps the file apart between concurrent runs.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vimbry-" + std::to_string(getpid()) + ".bmp"))
            .string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(kTwoPixelBmp), sizeof kTwoPixelBmp);
    EXPECT_EQ(tree_->AddBitmap(path.c_str(), 1), -1); // a non-zero flag adds nothing
    // A missing file adds nothing.
    EXPECT_EQ(tree_->AddBitmap("/no/such/file.BMP", 0), -1);
    EXPECT_EQ(tree_->AddBitmap(path.c_str(), 0), 0);
    // The same file added twice gets consecutive indices, 0 then 1.
    EXPECT_EQ(tree_->AddBitmap(path.c_str(), 0), 1);
    std::filesystem::remove(path);
}

TEST_F(GameTreeTest, ItemsTextsDataAndImages) {
    panel::TreeItem area = tree_->InsertItem("area", panel::kTreeTopLevel, 0, 0);
    panel::TreeItem game = tree_->InsertItem("game", area, 11, 11);
    ASSERT_NE(area, 0u);
    ASSERT_NE(game, 0u);
    EXPECT_NE(tree_->SetItemText(game, "game [3]"), 0);
    EXPECT_STREQ(tree_->ItemText(game), "game [3]");
    EXPECT_NE(tree_->SetItemData(game, 0xFFFFFFFFu), 0);
    // The full 32-bit value round-trips.
    EXPECT_EQ(tree_->ItemData(game), 0xFFFFFFFFu);
    std::int32_t image = 0;
    std::int32_t selected = 0;
    EXPECT_NE(tree_->SetItemImages(game, 5, 6), 0);
    EXPECT_NE(tree_->ItemImages(game, &image, &selected), 0);
    EXPECT_EQ(image, 5);
    EXPECT_EQ(selected, 6);
    // An unknown item returns 0 and sets both outputs to -1.
    EXPECT_EQ(tree_->ItemImages(9999, &image, &selected), 0);
    EXPECT_EQ(image, -1);
    EXPECT_EQ(selected, -1);
    EXPECT_NE(tree_->Expand(area, panel::kTreeExpandCode), 0);
    EXPECT_TRUE(platform::TreeIsExpanded(tree_->Window(), area));
    EXPECT_NE(tree_->DeleteItem(game), 0);
    // Deleting an item twice fails the second time.
    EXPECT_EQ(tree_->DeleteItem(game), 0);
    EXPECT_NE(tree_->DeleteAllItems(), 0);
    // After DeleteAllItems the top level has no children.
    EXPECT_TRUE(platform::TreeChildren(tree_->Window(), panel::kTreeTopLevel).empty());
    EXPECT_EQ(tree_->Reserved21(1, 2, 3), 0);
    EXPECT_EQ(tree_->Reserved22(1), 0);
}

TEST_F(GameTreeTest, ClicksSelectTheItemUnderTheCursorAndReachTheParent) {
    panel::TreeItem area = tree_->InsertItem("area", panel::kTreeTopLevel, 0, 0);
    panel::TreeItem room = tree_->InsertItem("room", area, 12, 12);
    tree_->Expand(area, panel::kTreeExpandCode);
    platform::WindowHandle window = tree_->Window();
    // Row 1 (y 18..35) holds the room, one level in: its icon starts at x = 38.
    platform::headless::Click(window, {45, 25}, 1);
    platform::headless::Click(window, {150, 60}, 3); // right click on empty space
    // The left click on the room and the right click on empty space give two events.
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0], (Event{panel::kGameListClick, static_cast<std::int32_t>(room), 0}));
    // A right click off any item clears the selection and reports 0.
    EXPECT_EQ(events_[1], (Event{panel::kGameListRightClick, 0, 0}));
    EXPECT_EQ(platform::TreeSelection(window), 0u);
    // Beside a label is not on the item either.
    platform::headless::Click(window, {190, 25}, 1);
    EXPECT_EQ(events_.back(), (Event{panel::kGameListClick, 0, 0}));
}

TEST_F(GameTreeTest, DoubleClickReportsTheSelectionWithoutChangingIt) {
    panel::TreeItem area = tree_->InsertItem("area", panel::kTreeTopLevel, 0, 0);
    platform::TreeSelect(tree_->Window(), area);
    // A hand-built double-click notification sent to the parent, which sends it back to the tree
    // as a real one would be.
    platform::NotifyHeader header{tree_->Window(), 0, platform::kNotifyDoubleClick};
    platform::SendMessage(parent_, platform::kMessageNotify, 0,
                          reinterpret_cast<std::intptr_t>(&header));
    ASSERT_EQ(events_.size(), 1u);
    // The double click reports the selection set beforehand, unchanged.
    EXPECT_EQ(events_[0], (Event{panel::kGameListDoubleClick, static_cast<std::int32_t>(area), 0}));
}

} // namespace
