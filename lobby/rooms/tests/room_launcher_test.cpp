// The room launcher with a room module of the tests behind the panel contract, on the
// headless window system.

#include "lobby/rooms/direct_start.h"
#include "lobby/rooms/room_launcher.h"
#include "platform/text/code_page.h"
#include "platform/window/messages.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace lobby::rooms;

// The launcher's captions and messages are GBK bytes, so every expected text is converted before
// it is compared.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

// Zero-fills the whole array and copies at most N-1 bytes. The field therefore always ends in a
// terminator, even when text is longer than the field.
template <std::size_t N> void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::strncpy(field, text.c_str(), N - 1);
}

// The game caption is a fixed word followed by the game number, so a message for game 9 shows that
// word with 9. The default module name matches the stub copied into the Panels folder.
panel::RoomEntryRecord Room(std::int32_t game, std::int32_t room, const char* module = "StubRoom",
                            const char* keyword = "wuziqi") {
    panel::RoomEntryRecord record{};
    Put(record.game_caption, Gbk("五子棋") + std::to_string(game));
    Put(record.room_caption, "room " + std::to_string(room));
    Put(record.game_keyword, keyword);
    Put(record.room_module, module);
    record.game_id = game;
    record.room_id = room;
    return record;
}

// Records every call in public fields so that tests can assert on them. counts is a map whose
// missing entries read as 0, so closing room 70 from scratch shows up as -1.
class RecordingHost : public RoomHost {
  public:
    platform::WindowHandle MainWindow() override { return main; }
    std::string ProgramFolder() override { return folder; }
    // Clearing login makes LoginRecord return null, which is the no-login case of a direct start.
    const panel::LoginResultRecord* LoginRecord() override { return login ? &record : nullptr; }
    panel::LocalFriendStore* FriendStore() override { return nullptr; }
    std::string RoomPage(int part) override {
        return part == 0 ? "http://h/bottom" : "http://h/right";
    }
    void ShowMessage(const platform::GbkText& text) override { messages.push_back(text.Bytes()); }
    void ShowGameTree(bool show) override { tree_shown = show; }
    void ChangeOnlineCount(std::int32_t room, std::int32_t delta) override {
        counts[room] += delta;
    }
    void SetOnlineCount(std::int32_t room, std::int32_t count) override { counts[room] = count; }
    void OpenHelpPage(const std::string& keyword) override { help.push_back(keyword); }
    void ForgetGameCheck(std::int32_t game) override { forgotten.push_back(game); }
    void TabsChanged() override {}
    // Only queues the task. Nothing runs until RunDeferred, so a test can check the state both
    // before and after the room's own handler has returned.
    void Defer(std::function<void()> task) override { deferred.push_back(std::move(task)); }
    // The queue is moved out and cleared before any task runs. A task that defers again then
    // queues for the next run and does not change the vector being walked.
    void RunDeferred() {
        auto tasks = std::move(deferred);
        deferred.clear();
        for (auto& task : tasks) {
            task();
        }
    }

    platform::WindowHandle main = nullptr;
    std::string folder;
    bool login = true;
    panel::LoginResultRecord record{};
    std::vector<std::string> messages;
    bool tree_shown = true;
    std::map<std::int32_t, std::int32_t> counts;
    std::vector<std::string> help;
    std::vector<std::int32_t> forgotten;
    std::vector<std::function<void()>> deferred;
};

class RoomLauncherTest : public ::testing::Test {
  protected:
    // The window system has to run before the main window is created. The environment variables
    // are set before the launcher exists, and the stub reads them on each call.
    void SetUp() override {
        ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless));
        platform::RegisterWindowClass(
            platform::WindowClass{"RoomLauncherMain", platform::DefaultWindowProcedure});
        host_.main = platform::CreateWindow(platform::WindowCreation{
            "RoomLauncherMain", "lobby", platform::kStylePopup, platform::Rect{0, 0, 800, 600}});
        // The folder is named after the process id, so parallel test processes do not share it.
        // Any leftovers from an earlier run are removed first.
        scratch_ = fs::temp_directory_path() / ("room_launcher_" + std::to_string(::getpid()));
        fs::remove_all(scratch_);
        fs::create_directories(scratch_ / "Panels");
        fs::copy_file(STUB_ROOM_MODULE, scratch_ / "Panels/StubRoom.so");
        host_.folder = scratch_.string() + "/";
        Put(host_.record.T1, "huiyuan");
        Put(host_.record.password, "demo123");
        ::setenv("STUB_ROOM_LOG", (scratch_ / "rooms.log").c_str(), 1);
        ::setenv("STUB_ROOM_REFUSE", (scratch_ / "refuse").c_str(), 1);
        // The folder passed ends in a slash because module paths are built as the Panels folder
        // followed by the module name.
        launcher_ = std::make_unique<RoomLauncher>(host_, host_.folder + "Panels/");
    }
    void TearDown() override {
        // The launcher is destroyed first, so any rooms and windows it still holds go away while
        // the window system is running.
        launcher_.reset();
        platform::StopWindowSystem();
        fs::remove_all(scratch_);
    }

    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        std::ifstream in(scratch_ / "rooms.log");
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // rfind with position 0 is a starts-with test. Each matching line adds 1.
    std::size_t LogCount(const std::string& prefix) {
        std::size_t n = 0;
        for (const std::string& line : Log()) {
            n += line.rfind(prefix, 0) == 0;
        }
        return n;
    }
    // Creates or removes the file named by STUB_ROOM_REFUSE. The stub checks it on every MayClose
    // call.
    void Refuse(bool refuse) {
        if (refuse) {
            std::ofstream(scratch_ / "refuse") << "1";
        } else {
            fs::remove(scratch_ / "refuse");
        }
    }
    // Returns null when no tab has that key.
    platform::WindowHandle WindowOfGame(std::int32_t game) {
        for (const RoomTab& tab : launcher_->tabs()) {
            if (tab.key == game) {
                return tab.window;
            }
        }
        return nullptr;
    }

    RecordingHost host_;
    fs::path scratch_;
    std::unique_ptr<RoomLauncher> launcher_;
};

TEST_F(RoomLauncherTest, AFreshRoomGetsItsSetUpInOrderAndATabOfItsOwn) {
    ASSERT_TRUE(launcher_->EnterRoom(Room(7, 70)));
    // The stub creates room objects with the room's caption and the program folder. Friends,
    // login, room info, both content pages and show then follow in this exact order.
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "room1 create " + Gbk("游戏房间") + " " + host_.folder,
                         "room1 friends none",
                         "room1 login huiyuan",
                         "room1 room 7/70",
                         "room1 content 0 http://h/bottom",
                         "room1 content 1 http://h/right",
                         "room1 show 1",
                     }));
    ASSERT_EQ(launcher_->TabCount(), 2u);
    const RoomTab& tab = launcher_->tabs()[1];
    EXPECT_EQ(tab.key, 7);
    EXPECT_EQ(tab.room_id, 70);
    EXPECT_TRUE(tab.selected);
    EXPECT_FALSE(launcher_->tabs()[0].selected);
    // The lobby tab keeps index 0 and loses its selection to the new room. Because a room tab is
    // selected, the game tree is hidden.
    EXPECT_EQ(launcher_->tabs()[0].caption.Bytes(), Gbk("游戏大厅"));
    EXPECT_FALSE(host_.tree_shown);
}

// kMaxTabs is six: the lobby tab and five rooms. A sixth game still returns true, but it only
// shows the limit message, and no room6 line appears, so no room object is made.
TEST_F(RoomLauncherTest, FiveRoomsOpenAndTheSixthIsRefused) {
    for (int game = 1; game <= 5; ++game) {
        ASSERT_TRUE(launcher_->OpenRoom(Room(game, game * 10)));
    }
    EXPECT_EQ(launcher_->TabCount(), 6u);
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_TRUE(launcher_->OpenRoom(Room(6, 60)));
    EXPECT_EQ(launcher_->TabCount(), 6u);
    EXPECT_EQ(host_.messages, std::vector<std::string>{Gbk(
                                  "超出进入房间最大数，请先关掉已经打开的房间，再进入新房间。")});
    EXPECT_EQ(LogCount("room6"), 0u);
    // Another room of an open game does not count against the limit.
    EXPECT_TRUE(launcher_->OpenRoom(Room(3, 31)));
    EXPECT_EQ(launcher_->TabCount(), 6u);
    EXPECT_EQ(host_.messages.size(), 1u);
}

// Game 7 moving to room 71 goes to room1 through SetRoomInfo. No room3 line means no third object
// was made, since room2 belongs to game 8.
TEST_F(RoomLauncherTest, TheSameGameReusesItsTabWhenTheRoomMayChange) {
    ASSERT_TRUE(launcher_->OpenRoom(Room(7, 70)));
    ASSERT_TRUE(launcher_->OpenRoom(Room(8, 80)));
    platform::WindowHandle window = WindowOfGame(7);
    ASSERT_TRUE(launcher_->OpenRoom(Room(7, 71)));
    EXPECT_EQ(launcher_->TabCount(), 3u);
    EXPECT_EQ(WindowOfGame(7), window);
    EXPECT_EQ(LogCount("room1 room 7/71"), 1u);
    EXPECT_EQ(LogCount("room3"), 0u); // no new room object
    EXPECT_TRUE(launcher_->tabs()[1].selected);
    EXPECT_EQ(launcher_->tabs()[1].room_id, 71);

    // A seated player keeps the room: the tab is selected, the room stays.
    Refuse(true);
    ASSERT_TRUE(launcher_->OpenRoom(Room(7, 72)));
    EXPECT_EQ(LogCount("room1 room 7/72"), 0u);
    EXPECT_EQ(
        LogCount("room1 may-close no " + Gbk("你正坐在座位上，如果一定要退出房间，请先站起来。")),
        1u);
    EXPECT_EQ(launcher_->tabs()[1].room_id, 71);
}

// A refused close returns 0, changes no count and destroys nothing. RoomsMayClose asks the same
// stub, so it is false as well.
TEST_F(RoomLauncherTest, ARoomThatMayNotCloseKeepsItsTab) {
    ASSERT_TRUE(launcher_->OpenRoom(Room(7, 70)));
    Refuse(true);
    EXPECT_EQ(launcher_->CloseRoom(WindowOfGame(7)), 0);
    EXPECT_EQ(launcher_->TabCount(), 2u);
    EXPECT_FALSE(launcher_->RoomsMayClose());
    EXPECT_TRUE(host_.counts.empty());
    EXPECT_EQ(LogCount("room1 destroy"), 0u);

    Refuse(false);
    EXPECT_TRUE(launcher_->RoomsMayClose());
    EXPECT_EQ(launcher_->CloseRoom(WindowOfGame(7)), 1);
    EXPECT_EQ(launcher_->TabCount(), 1u);
    EXPECT_EQ(LogCount("room1 destroy"), 1u);
    // counts starts empty, so lowering room 70 on close gives -1. With only the lobby tab left,
    // that tab is selected and the tree is shown again.
    EXPECT_EQ(host_.counts[70], -1);
    EXPECT_TRUE(launcher_->tabs()[0].selected);
    EXPECT_TRUE(host_.tree_shown);
}

TEST_F(RoomLauncherTest, AClosedTabLowersTheCountOfTheRoomItReallyHolds) {
    ASSERT_TRUE(launcher_->OpenRoom(Room(7, 70)));
    platform::WindowHandle window = WindowOfGame(7);
    // The room moved on to room 75 by itself.
    EXPECT_EQ(launcher_->OnRoomEvent(window, panel::PanelEvent{panel::kRoomEntered, 70, 75}), 0);
    EXPECT_EQ(host_.counts[70], -1);
    EXPECT_EQ(host_.counts[75], 1);
    // The user closes it from inside the room: done after the room's handler returned.
    launcher_->OnRoomEvent(window, panel::PanelEvent{panel::kRoomClosedByUser, 0, 75});
    EXPECT_EQ(launcher_->TabCount(), 2u);
    host_.RunDeferred();
    EXPECT_EQ(launcher_->TabCount(), 1u);
    EXPECT_EQ(host_.counts[75], 0);
    EXPECT_EQ(host_.counts[70], -1);
}

TEST_F(RoomLauncherTest, ClosingARoomSelectsThePreviousRoomTab) {
    ASSERT_TRUE(launcher_->OpenRoom(Room(1, 10)));
    ASSERT_TRUE(launcher_->OpenRoom(Room(2, 20)));
    ASSERT_TRUE(launcher_->OpenRoom(Room(3, 30)));
    // Closing the last of the three rooms selects the tab before it, at index 2 with game 2. Since
    // a room tab is still selected, the tree stays hidden.
    ASSERT_EQ(launcher_->CloseRoom(WindowOfGame(3)), 1);
    EXPECT_TRUE(launcher_->tabs()[2].selected);
    EXPECT_EQ(launcher_->tabs()[2].key, 2);
    EXPECT_FALSE(host_.tree_shown);
    // The lobby asked to close with a room tab selected closes that room instead.
    EXPECT_TRUE(launcher_->CloseSelectedRoom());
    EXPECT_EQ(launcher_->TabCount(), 2u);
    launcher_->CloseAllRooms();
    EXPECT_EQ(launcher_->TabCount(), 1u);
    // With only the lobby tab left, CloseSelectedRoom has no room to close and returns false.
    EXPECT_FALSE(launcher_->CloseSelectedRoom());
    // Closing all asks no room and changes no count.
    EXPECT_EQ(host_.counts[10], 0);
}

TEST_F(RoomLauncherTest, RoomNotifications) {
    ASSERT_TRUE(launcher_->OpenRoom(Room(7, 70)));
    platform::WindowHandle window = WindowOfGame(7);
    const char keyword[] = "wuziqi";
    // The help keyword travels as a pointer stored in the event's integer field, and the host gets
    // it as a string.
    launcher_->OnRoomEvent(
        window, panel::PanelEvent{panel::kRoomHelp, 6, reinterpret_cast<std::intptr_t>(keyword)});
    EXPECT_EQ(host_.help, std::vector<std::string>{"wuziqi"});
    launcher_->OnRoomEvent(window, panel::PanelEvent{panel::kRoomPlayerCount, 70, 33});
    EXPECT_EQ(host_.counts[70], 33);
    launcher_->OnRoomEvent(window, panel::PanelEvent{panel::kRoomVersionRejected, 7, 0});
    EXPECT_EQ(host_.forgotten, std::vector<std::int32_t>{7});
    // Minimising selects the lobby tab and shows the tree again. The main window belongs to no
    // tab, so its event returns kPanelEventUnknownWindow.
    launcher_->OnRoomEvent(window, panel::PanelEvent{panel::kRoomMinimise, 0, 0});
    EXPECT_TRUE(launcher_->tabs()[0].selected);
    EXPECT_TRUE(host_.tree_shown);
    EXPECT_EQ(launcher_->OnRoomEvent(host_.main, panel::PanelEvent{0, 0, 0}),
              panel::kPanelEventUnknownWindow);
}

TEST_F(RoomLauncherTest, AMissingRoomModuleFailsWithTheEntryMessage) {
    EXPECT_FALSE(launcher_->EnterRoom(Room(9, 90, "NoSuchRoom")));
    // A name with a path in it fails in the same way as a missing module, and each failure adds
    // exactly one message.
    EXPECT_FALSE(launcher_->EnterRoom(Room(9, 90, "../Panels/StubRoom")));
    EXPECT_EQ(host_.messages.size(), 2u);
    EXPECT_EQ(host_.messages[0], Gbk("进入 五子棋9 游戏的房间失败!"));
    EXPECT_EQ(launcher_->TabCount(), 1u);
}

TEST_F(RoomLauncherTest, ADirectStartRunsTheGameWithAccountAndPasswordAsArguments) {
    fs::create_directories(scratch_ / "Games/lianliankan");
    fs::copy_file(RECORD_ARGUMENTS_PATH, scratch_ / "Games/lianliankan/lianliankan");
    fs::path record = scratch_ / "arguments.txt";
    ::setenv("RECORD_ARGUMENTS_FILE", record.c_str(), 1);

    // The program path is built from the game keyword as Games/<keyword>/<keyword>, and the
    // arguments are the login's T1 followed by the password.
    auto start = DirectStartFor(host_.folder, Room(5, 50, "GameRun", "lianliankan"), host_.record);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->program, host_.folder + "Games/lianliankan/lianliankan");
    EXPECT_EQ(start->arguments, (std::vector<std::string>{"huiyuan", "demo123"}));

    // The lower-case "gamerun" still starts the game directly, and no tab is added.
    ASSERT_TRUE(launcher_->EnterRoom(Room(5, 50, "gamerun", "lianliankan")));
    EXPECT_EQ(launcher_->TabCount(), 1u);
    std::string lines;
    // The game runs as a separate process, so the file is polled every 10 ms, up to 500 times
    // (about 5 s), until it has content.
    for (int i = 0; i < 500 && lines.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        lines.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(lines, "huiyuan\ndemo123\n");

    // No login, no game program, or a keyword that is no folder name: the start fails.
    EXPECT_FALSE(launcher_->EnterRoom(Room(6, 60, "GameRun", "missing")));
    EXPECT_FALSE(
        DirectStartFor(host_.folder, Room(6, 60, "GameRun", "../../bin/sh"), host_.record));
    host_.login = false;
    EXPECT_FALSE(launcher_->EnterRoom(Room(5, 50, "GameRun", "lianliankan")));
    EXPECT_EQ(host_.messages.back(), Gbk("启动 五子棋5 游戏失败!"));
}

// UnloadAll destroys both rooms before the module exits, so the exit line is the last in the log.
TEST_F(RoomLauncherTest, TheEndDestroysRoomsAndUnloadsTheirModule) {
    ASSERT_TRUE(launcher_->OpenRoom(Room(1, 10)));
    ASSERT_TRUE(launcher_->OpenRoom(Room(2, 20)));
    launcher_->UnloadAll();
    EXPECT_EQ(LogCount("room1 destroy"), 1u);
    EXPECT_EQ(LogCount("room2 destroy"), 1u);
    EXPECT_EQ(Log().back(), "room0 exit");
}

} // namespace
