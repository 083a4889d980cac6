// The room module as the lobby meets it through the panel contract, on the headless
// window system: its exports, its panel object's edge cases and its notifications.

#include "panel/panel_module.h"
#include "panel/room_panel_object.h"
#include "panel/send_panel_event.h"
#include "platform/module.h"
#include "platform/text/code_page.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "room/props/item_bar_element.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// One loading of the module per process, as in the lobby; one panel object per test.
class ZarnetPanel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless));
        module_ = new platform::Module();
        ASSERT_TRUE(module_->Load(std::string(LOBBY_STAGE_DIR) + "/Lobby/Panels/Zarnet.so"))
            << module_->Error();
        init_ = module_->SymbolAs<panel::PanelModelInitFunction>(panel::kPanelModelInitName);
        create_ = module_->SymbolAs<panel::PanelInterfaceCreateFunction>(
            panel::kPanelInterfaceCreateName);
        exit_ = module_->SymbolAs<panel::PanelModelExitFunction>(panel::kPanelModelExitName);
        ASSERT_TRUE(init_ && create_ && exit_);
        ASSERT_EQ(init_(), 1);
    }
    static void TearDownTestSuite() {
        if (exit_) {
            EXPECT_EQ(exit_(), 1);
        }
        delete module_;
        module_ = nullptr;
        platform::StopWindowSystem();
    }
    void SetUp() override {
        ASSERT_TRUE(create_);
        room_ = static_cast<panel::RoomPanelObject*>(create_());
        ASSERT_NE(room_, nullptr);
        platform::RegisterWindowClass(platform::WindowClass{
            "LobbyStandIn",
            [this](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                   std::intptr_t lp) -> platform::MessageResult {
                if (m == panel::kPanelEventMessage) {
                    events_.push_back(*panel::PanelEventRecord(lp));
                    return 0;
                }
                return platform::DefaultWindowProcedure(w, m, wp, lp);
            }});
        lobby_ = platform::CreateWindow(platform::WindowCreation{
            "LobbyStandIn", "lobby", platform::kStyleVisible, platform::Rect{0, 0, 1024, 720}});
        ASSERT_NE(lobby_, nullptr);
    }
    void TearDown() override {
        if (room_) {
            room_->Destroy();
        }
        if (lobby_) {
            platform::DestroyWindow(lobby_);
        }
        platform::UnregisterWindowClass("LobbyStandIn");
    }
    const char* Folder() const { return folder_.c_str(); }

    static inline platform::Module* module_ = nullptr;
    static inline panel::PanelModelInitFunction init_ = nullptr;
    static inline panel::PanelInterfaceCreateFunction create_ = nullptr;
    static inline panel::PanelModelExitFunction exit_ = nullptr;
    panel::RoomPanelObject* room_ = nullptr;
    platform::WindowHandle lobby_ = nullptr;
    std::vector<panel::PanelEvent> events_;
    std::string folder_ = std::string(LOBBY_STAGE_DIR) + "/Lobby/";
};

TEST_F(ZarnetPanel, NamesAndRecordsWithoutAWindow) {
    EXPECT_EQ(room_->Name(), nullptr);
    EXPECT_EQ(room_->SetName(""), 0);
    EXPECT_EQ(room_->SetName(nullptr), 0);
    EXPECT_EQ(room_->SetName("Zarnet"), 1);
    EXPECT_EQ(room_->SetName(""), 0);
    EXPECT_STREQ(room_->Name(), "Zarnet");
    panel::RoomEntryRecord entry{};
    std::strcpy(entry.server_address, "127.0.0.1");
    std::strcpy(entry.server_port, "1");
    entry.room_id = 7;
    // Kept for a later connect, but nothing is entered without a window.
    EXPECT_EQ(room_->SetRoomInfo(&entry), 0);
    EXPECT_EQ(room_->Window(), nullptr);
    EXPECT_EQ(room_->DestroyPanelWindow(), 0);
    EXPECT_EQ(room_->Move(0, 0, 10, 10), 0);
    EXPECT_EQ(room_->Reserved8(), 0);
    EXPECT_EQ(room_->Reserved16(), 0);
    EXPECT_EQ(room_->Reserved17(), 0);
    EXPECT_EQ(room_->MayClose("x"), 1);
    EXPECT_EQ(room_->SetContent(5, "http://example.org/"), 1);
}

TEST_F(ZarnetPanel, OneWindowPerObjectAndItsCloseRequestGoesToTheLobby) {
    platform::WindowHandle window = room_->CreatePanelWindow("Zarnet", lobby_, 0, Folder());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(room_->Window(), window);
    // A second window is refused and the first one stays.
    EXPECT_EQ(room_->CreatePanelWindow("Zarnet", lobby_, 0, Folder()), nullptr);
    EXPECT_EQ(room_->Window(), window);
    EXPECT_EQ(room_->Move(0, 0, 1024, 720), 1);
    EXPECT_EQ(room_->Show(1), 1);
    // The close request is the lobby's to carry out: the room asks with kind 0.
    EXPECT_EQ(room_->Close(), 1);
    platform::WaitServingSentMessages(
        [&] {
            platform::DispatchWaitingMessages();
            return !events_.empty();
        },
        std::chrono::seconds(5));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].kind, panel::kRoomClosedByUser);
    EXPECT_TRUE(platform::IsWindow(window));
    EXPECT_EQ(room_->DestroyPanelWindow(), 1);
    EXPECT_EQ(room_->Window(), nullptr);
    EXPECT_FALSE(platform::IsWindow(window));
}

// Without the shared-data library the room says so once and goes on: its window is made,
// and the client of a game would still be started, without its launch block.
TEST_F(ZarnetPanel, WithoutTheSharedDataLibraryTheRoomSaysSoAndGoesOn) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("zarnet-no-shared-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(fs::path(LOBBY_STAGE_DIR) / "Lobby")) {
        const std::string name = entry.path().filename().string();
        if (name != "Shared.so" && name != "zarnet.log") {
            fs::create_symlink(entry.path(), folder / name);
        }
    }
    const std::size_t before = platform::headless::MessageBoxesShown().size();
    const std::string slash = folder.string() + "/";
    platform::WindowHandle window = room_->CreatePanelWindow("Zarnet", lobby_, 0, slash.c_str());
    ASSERT_NE(window, nullptr);
    platform::WaitServingSentMessages(
        [&] {
            platform::DispatchWaitingMessages();
            return platform::headless::MessageBoxesShown().size() > before;
        },
        std::chrono::seconds(5));
    const auto boxes = platform::headless::MessageBoxesShown();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, platform::Utf8ToGbk("共享数据加载失败!"));
    EXPECT_EQ(boxes.back().caption, "Hint");
    EXPECT_EQ(boxes.back().icon, platform::MessageBoxIcon::Error);
    // Not connected, no game: the room may close.
    EXPECT_EQ(room_->MayClose("x"), 1);
    EXPECT_EQ(room_->DestroyPanelWindow(), 1);
    fs::remove_all(folder);
}

// The two web pages' native windows: titled "AD" on the room window, 1 pixel inside the bar
// under the table area (160 high, the width left of the 260-pixel column) and inside the
// column's page (88 high, the column's frame width); only web addresses are taken.
TEST_F(ZarnetPanel, TheWebPagesLieInsideTheirPanelsAndTakeOnlyWebAddresses) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("zarnet-pages-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(fs::path(LOBBY_STAGE_DIR) / "Lobby")) {
        if (entry.path().filename() != "zarnet.log") {
            fs::create_symlink(entry.path(), folder / entry.path().filename());
        }
    }
    const std::string slash = folder.string() + "/";
    platform::WindowHandle window = room_->CreatePanelWindow("Zarnet", lobby_, 0, slash.c_str());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(room_->Move(0, 0, 1024, 720), 1);
    EXPECT_EQ(room_->Show(1), 1);
    EXPECT_EQ(room_->SetContent(0, "http://127.0.0.1:1/bottom.html"), 1);
    EXPECT_EQ(room_->SetContent(1, "file:///etc/passwd"), 1);
    EXPECT_EQ(room_->SetContent(1, ""), 1);
    std::vector<platform::Rect> pages;
    platform::WaitServingSentMessages(
        [&] {
            platform::DispatchWaitingMessages();
            pages.clear();
            for (platform::WindowHandle child : platform::ChildWindows(window)) {
                if (platform::WindowTitle(child) == "AD" &&
                    platform::ClassName(child) == platform::kStaticClass) {
                    pages.push_back(platform::WindowRect(child));
                }
            }
            return pages.size() == 2 && pages[0].Width() > 0 && pages[1].Width() > 0;
        },
        std::chrono::seconds(5));
    ASSERT_EQ(pages.size(), 2u);
    const platform::Rect room = platform::WindowRect(window);
    std::sort(pages.begin(), pages.end(),
              [](const platform::Rect& a, const platform::Rect& b) { return a.left < b.left; });
    const platform::Rect bottom = pages[0];
    EXPECT_EQ(bottom.left - room.left, 1);
    EXPECT_EQ(bottom.top - room.top, 720 - 160 + 1);
    EXPECT_EQ(bottom.Width(), 1024 - 260 - 2);
    EXPECT_EQ(bottom.Height(), 160 - 2);
    const platform::Rect right = pages[1];
    EXPECT_EQ(right.left - room.left, 1024 - 260 + 8 + 1);
    EXPECT_EQ(right.Width(), 260 - 16 - 2);
    EXPECT_EQ(right.Height(), 88 - 2);
    // 1 pixel below the item bar, which is 1 pixel below the player list's frame (from
    // y 25, 40 per cent of the column's height less 33).
    const int listBottom = 25 + static_cast<int>((720 - 33) * 0.4);
    EXPECT_EQ(right.top - room.top, listBottom + 1 + room::props::ItemBarElement::kHeight + 1 + 1);
    EXPECT_EQ(room_->DestroyPanelWindow(), 1);
    std::ifstream in(folder / "zarnet.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("WEB-PAGE: part=0 address=http://127.0.0.1:1/bottom.html\n"),
              std::string::npos);
    EXPECT_NE(log.find("WEB-PAGE: part=1 refused\n"), std::string::npos);
    EXPECT_EQ(log.find("WEB-PAGE: part=1 address="), std::string::npos);
    fs::remove_all(folder);
}

} // namespace

// A host may unload the module after its last room and load it again later: nothing the
// module started (its web pages' threads included) may be left running in unloaded code.
TEST(ZarnetReload, TheModuleLoadsUnloadsAndLoadsAgainInOneProcess) {
    ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless));
    platform::RegisterWindowClass(
        platform::WindowClass{"ReloadHost", platform::DefaultWindowProcedure});
    platform::WindowHandle host = platform::CreateWindow(platform::WindowCreation{
        "ReloadHost", "host", platform::kStyleVisible, platform::Rect{0, 0, 800, 600}});
    ASSERT_NE(host, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        platform::Module module(std::string(LOBBY_STAGE_DIR) + "/Lobby/Panels/Zarnet.so");
        ASSERT_TRUE(module.IsLoaded()) << module.Error();
        auto init = module.SymbolAs<panel::PanelModelInitFunction>(panel::kPanelModelInitName);
        auto create =
            module.SymbolAs<panel::PanelInterfaceCreateFunction>(panel::kPanelInterfaceCreateName);
        auto exit = module.SymbolAs<panel::PanelModelExitFunction>(panel::kPanelModelExitName);
        ASSERT_TRUE(init && create && exit);
        ASSERT_EQ(init(), 1);
        auto* room = static_cast<panel::RoomPanelObject*>(create());
        ASSERT_NE(room, nullptr);
        EXPECT_NE(room->CreatePanelWindow("Zarnet", host, 0,
                                          (std::string(LOBBY_STAGE_DIR) + "/Lobby/").c_str()),
                  nullptr);
        room->Destroy();
        EXPECT_EQ(exit(), 1);
        module.Unload();
        // Long enough for any thread left behind to run again.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    platform::DestroyWindow(host);
    platform::UnregisterWindowClass("ReloadHost");
    platform::StopWindowSystem();
}
