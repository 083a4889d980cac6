/*
 * Drives PanelHost with stub panel modules copied into a scratch program folder's Panels
 * directory, on a headless window system. Each stub appends a line per call to the log named by
 * LOBBY_STUB_LOG, which Calls() reads and clears. RecordingActions and ScriptedUpdater record what
 * the host asks of the lobby and of the updater. Events go through SendPanelEvent to a test main
 * window whose procedure hands them to host_.OnPanelEvent. Each test checks routing by source
 * window, the answers returned, and the order of module calls on load, failure and unload.
 */
#include "lobby/core/lobby_texts.h"
#include "lobby/core/panel_host.h"
#include "lobby/tests/scratch_folder.h"
#include "panel/send_panel_event.h"
#include "platform/text/code_page.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Converts UTF-8 expectations to the GBK bytes the panels receive and log.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

// Stands in for the lobby: queries answer from the two flags a test sets, and every command is
// appended to calls so tests can check order.
class RecordingActions final : public lobby::LobbyActions {
  public:
    bool GameClientRunning() override { return game_running; }
    bool MainWindowMinimised() override { return minimised; }
    void RequestClose() override { calls.push_back("RequestClose"); }
    void SetRestart() override { calls.push_back("SetRestart"); }
    void AfterLogin() override { calls.push_back("AfterLogin"); }
    void OnTreeEvent(std::int32_t kind, std::uint32_t item) override {
        calls.push_back("Tree " + std::to_string(kind) + " " + std::to_string(item));
    }
    // Any event the host passes on as a room event is recorded by kind, and its -1 goes back to
    // the sender, as the event sent from the main window itself shows.
    std::intptr_t OnRoomEvent(platform::WindowHandle, const panel::PanelEvent& event) override {
        calls.push_back("Room " + std::to_string(event.kind));
        return -1;
    }
    void EnableMainWindow(bool enable) override {
        calls.push_back(enable ? "EnableMain" : "DisableMain");
    }
    void BringMainWindowForward() override { calls.push_back("MainForward"); }

    bool game_running = false;
    bool minimised = false;
    Lines calls;
};

// Records each site asked about, tagged manual or auto from the flag, and answers with the outcome
// the test set, NothingToUpdate by default.
class ScriptedUpdater final : public lobby::LobbyUpdater {
  public:
    lobby::UpdateOutcome CheckLobby(const std::string& site, bool manual) override {
        sites.push_back(site + (manual ? " manual" : " auto"));
        return outcome;
    }
    lobby::UpdateOutcome outcome = lobby::UpdateOutcome::NothingToUpdate;
    Lines sites;
};

class PanelHostTest : public ::testing::Test {
  protected:
    // The window system must run before any window class or module window exists. The log variable
    // is set before any stub loads, so the stubs' calls land in this test's scratch folder.
    void SetUp() override {
        ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless));
        setenv("LOBBY_STUB_LOG", folder_.File("calls.log").c_str(), 1);
        platform::RegisterWindowClass(
            {"LobbyTestMain",
             [this](platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                    std::intptr_t lp) -> std::intptr_t {
                 // Panel events arrive with the sender's handle in the first parameter and a
                 // pointer to the event record in the second; the host's answer is what
                 // SendPanelEvent returns.
                 if (m == panel::kPanelEventMessage) {
                     return host_.OnPanelEvent(panel::PanelEventSender(wp),
                                               *panel::PanelEventRecord(lp));
                 }
                 return platform::DefaultWindowProcedure(w, m, wp, lp);
             }});
        platform::WindowCreation creation;
        creation.class_name = "LobbyTestMain";
        creation.rect = {0, 0, 1024, 700};
        main_ = platform::CreateWindow(creation);
        ASSERT_NE(main_, nullptr);
        lobby::ResetSettings(settings_);
        // A known login top page, so the load test can see it passed to the login panel as page 1.
        std::strcpy(settings_.login_top_page, "http://top/");
    }
    // Panels are unloaded before the window system stops, so their windows are destroyed while it
    // still exists.
    void TearDown() override {
        host_.UnloadFixedPanels();
        platform::StopWindowSystem();
        unsetenv("LOBBY_STUB_LOG");
    }

    // Puts stub module `variant` in the scratch program folder as Panels/<name>.so.
    void Install(const std::string& variant, const std::string& name) {
        std::filesystem::create_directories(folder_.File("Panels"));
        // LOBBY_STUB_PANELS names the folder of built stub modules; each variant there is copied
        // under the name the host loads.
        std::filesystem::copy_file(std::string(LOBBY_STUB_PANELS) + "/lobby_stub_" + variant +
                                       ".so",
                                   folder_.File("Panels/" + name + ".so"));
    }
    // The message, login and game-list stubs, under the three names LoadFixedPanels loads.
    void InstallAll() {
        Install("message", "Peltic");
        Install("login", "Ostrel");
        Install("gamelist", "Vimbry");
    }
    void Load() {
        // The message and login panels are centred in this rect.
        host_.LoadFixedPanels(folder_.path(), main_, settings_, platform::Rect{0, 0, 1024, 768});
    }
    // Returns the lines logged since the last call and deletes the log, so each check sees only
    // the calls made in between.
    Lines Calls() {
        Lines lines;
        std::istringstream in(folder_.Read("calls.log"));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        std::filesystem::remove(folder_.File("calls.log"));
        return lines;
    }
    // Sends from `from` to the main window, as a panel would; first and second are the event's two
    // arguments.
    std::intptr_t Send(platform::WindowHandle from, std::int32_t kind, std::int32_t first = 0,
                       std::intptr_t second = 0) {
        return panel::SendPanelEvent(main_, from, kind, first, second);
    }

    lobby_test::ScratchFolder folder_;
    RecordingActions actions_;
    ScriptedUpdater updater_;
    lobby::PanelHost host_{actions_, updater_};
    lobby::LobbySettings settings_;
    platform::WindowHandle main_ = nullptr;
};

// Panels load in the order message, login, game list, and each module is initialised before its
// window is made. The message panel sits at x (1024 - 398) / 2 = 313 and y (768 - 169) / 2 = 299,
// with the half dropped. The login panel sits at y (768 - 354) / 2 = 207.
TEST_F(PanelHostTest, LoadsTheThreePanelsInOrderAtTheirPlaces) {
    InstallAll();
    Load();
    Lines expected = {
        "module Init",
        "message CreatePanelWindow " + Gbk("消息对话框") + " " + folder_.path(),
        "message Move 313 299 398 169",
        "module Init",
        "login CreatePanelWindow " + Gbk("登录对话框") + " " + folder_.path(),
        "login Move 313 207 398 354",
        "login SetPage 0 about:blank",
        "login SetPage 1 http://top/",
        "login SetPage 2 about:blank",
        "login Show 1",
        "module Init",
        "gamelist CreatePanelWindow " + Gbk("游戏列表") + " " + folder_.path(),
        "gamelist Move 0 0 300 300",
        "gamelist Show 1",
    };
    // The game list is given its thirteen node pictures, 0.BMP to 12.BMP, after it is shown.
    for (int n = 0; n <= 12; ++n) {
        expected.push_back("gamelist AddBitmap " + std::to_string(n) + ".BMP 0");
    }
    EXPECT_EQ(Calls(), expected);
    // The modules made their windows in the lobby's own window system.
    EXPECT_EQ(platform::Parent(host_.login_panel()->Window()), main_);
}

// Unloading runs in reverse load order, and each module's window is destroyed before its exit
// call.
TEST_F(PanelHostTest, UnloadsGameListThenLoginThenMessage) {
    InstallAll();
    Load();
    Calls();
    host_.UnloadFixedPanels();
    EXPECT_EQ(Calls(), (Lines{"gamelist Destroy", "module Exit", "login Destroy", "module Exit",
                              "message Destroy", "module Exit"}));
}

// calls holds the login stub's own log lines expected before the failure message.
struct LoadFailure {
    const char* name;
    const char* variant; // null: no file at all
    Lines calls;
};

class LoginPanelLoadFailure : public PanelHostTest,
                              public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(LoginPanelLoadFailure, LeavesThePanelOutAndSaysSo) {
    Install("message", "Peltic");
    if (GetParam().variant) {
        Install(GetParam().variant, "Ostrel");
    }
    Load();
    // The holder reports the panel as not loaded and keeps a non-empty error text.
    EXPECT_FALSE(host_.login_holder().loaded());
    EXPECT_FALSE(host_.login_holder().error().empty());
    Lines calls = Calls();
    Lines login_calls(calls.begin() + 3, calls.end()); // after the message panel's three
    Lines expected = GetParam().calls;
    // Whatever the cause, the failure is reported through the message panel with the
    // LoginPanelMissing text.
    expected.push_back("message ShowMessage " + lobby::texts::LoginPanelMissing().Bytes());
    EXPECT_EQ(login_calls, expected);
    // The user asking for the login dialog gets the same message, and nothing breaks.
    host_.ShowLogin(true);
    EXPECT_EQ(Calls(), (Lines{"message ShowMessage " + lobby::texts::LoginPanelMissing().Bytes()}));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginPanelLoadFailure,
                         ::testing::Values(LoadFailure{"no_file", nullptr, {}},
                                           // The exports are checked before PanelModelInit runs.
                                           LoadFailure{"missing_export", "missing_export", {}},
                                           // A refused init still gets its PanelModelExit.
                                           LoadFailure{"init_refused",
                                                       "init_refused",
                                                       {"module Init refused", "module Exit"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A message-panel hide event hides that panel, and any other message-panel kind returns 0 with
// nothing done. A game-list double click becomes a tree event carrying item 77. Login complete
// hides the login panel and calls AfterLogin. An event from a window that is not one of the host's
// panels goes to OnRoomEvent and returns its -1.
TEST_F(PanelHostTest, EventsAreRoutedByTheirSourceWindow) {
    InstallAll();
    Load();
    Calls();
    EXPECT_EQ(Send(host_.message_panel()->Window(), panel::kMessagePanelHide), 0);
    EXPECT_EQ(Send(host_.message_panel()->Window(), 7), 0); // other kinds ignored
    EXPECT_EQ(Send(host_.game_list()->Window(), panel::kGameListDoubleClick, 77), 0);
    EXPECT_EQ(Send(host_.login_panel()->Window(), panel::kLoginComplete), 0);
    EXPECT_EQ(Send(main_, panel::kLoginComplete), -1); // no panel of the lobby's
    EXPECT_EQ(Calls(), (Lines{"message Show 0", "login Show 0"}));
    EXPECT_EQ(actions_.calls, (Lines{"Tree 2 77", "AfterLogin", "Room 2"}));
}

// While a game runs, closing the login dialog only shows CloseGameFirst and asks nothing of the
// lobby. With no game running, the dialog is hidden and the lobby is asked to close.
TEST_F(PanelHostTest, ClosingTheLoginDialogWhileAGameRunsOnlyShowsTheMessage) {
    InstallAll();
    Load();
    Calls();
    actions_.game_running = true;
    Send(host_.login_panel()->Window(), panel::kLoginDialogClosed);
    EXPECT_EQ(Calls(), (Lines{"message ShowMessage " + lobby::texts::CloseGameFirst().Bytes()}));
    actions_.game_running = false;
    actions_.minimised = true;
    Send(host_.login_panel()->Window(), panel::kLoginDialogClosed);
    EXPECT_EQ(Calls(), (Lines{"login ShowLogin 0"}));
    EXPECT_EQ(actions_.calls, (Lines{"RequestClose"}));
}

// The first argument is the site's length and the second a pointer to its text. The host copies at
// most that many bytes and stops at the text's end. It takes nothing for a null pointer or a
// negative length, and keeps at most 255 bytes. An automatic check that finds nothing continues
// the login with no text, logged as (null), while a check by the user gets the NothingToUpdate
// text.
TEST_F(PanelHostTest, UpdateChecksAreAnsweredAndTheSiteCopiedWithinBounds) {
    InstallAll();
    Load();
    Calls();
    const std::string site(300, 's');
    struct Case {
        std::int32_t kind;
        std::int32_t length;
        const char* text;
        std::string copied;
        std::string answer;
    } cases[] = {
        {panel::kLoginUpdateCheck, 3, "abcdef", "abc auto", "(null)"},
        {panel::kLoginUpdateCheck, 0, nullptr, " auto", "(null)"},
        {panel::kLoginUpdateCheck, 1000, "short", "short auto", "(null)"},
        {panel::kLoginUpdateCheck, -5, "neg", " auto", "(null)"},
        {panel::kLoginUpdateCheck, 300, site.c_str(), std::string(255, 's') + " auto", "(null)"},
        {panel::kLoginUpdateCheckByUser, 4, "site", "site manual",
         lobby::texts::NothingToUpdate().Bytes()},
    };
    for (const Case& c : cases) {
        updater_.sites.clear();
        actions_.calls.clear();
        Send(host_.login_panel()->Window(), c.kind, c.length,
             reinterpret_cast<std::intptr_t>(c.text));
        EXPECT_EQ(updater_.sites, Lines{c.copied});
        EXPECT_EQ(Calls(), Lines{"login ContinueLogin " + c.answer});
        // Every check disables the main window while it runs, then re-enables it and brings it
        // forward.
        EXPECT_EQ(actions_.calls, (Lines{"DisableMain", "EnableMain", "MainForward"}));
    }
    // The login panel's window is left enabled after all six checks.
    EXPECT_TRUE(platform::IsEnabled(host_.login_panel()->Window()));
}

// MustRestart marks a restart and asks to close, MustClose only asks to close, and neither
// continues the login.
TEST_F(PanelHostTest, UpdateOutcomesThatEndTheLobby) {
    InstallAll();
    Load();
    Calls();
    updater_.outcome = lobby::UpdateOutcome::MustRestart;
    Send(host_.login_panel()->Window(), panel::kLoginUpdateCheck);
    updater_.outcome = lobby::UpdateOutcome::MustClose;
    Send(host_.login_panel()->Window(), panel::kLoginUpdateCheck);
    EXPECT_EQ(Calls(), Lines{}); // no login goes on
    EXPECT_EQ(actions_.calls,
              (Lines{"DisableMain", "EnableMain", "MainForward", "SetRestart", "RequestClose",
                     "DisableMain", "EnableMain", "MainForward", "RequestClose"}));
}

// A failed check requested by the user is answered in ContinueLogin itself. A failed automatic
// check is shown in the message panel, and the login continues with no text.
TEST_F(PanelHostTest, AFailedUpdateCheckIsToldAsSuchAndTheLoginGoesOn) {
    InstallAll();
    Load();
    Calls();
    updater_.outcome = lobby::UpdateOutcome::UpdateCheckFailed;
    Send(host_.login_panel()->Window(), panel::kLoginUpdateCheckByUser, 0, 0);
    EXPECT_EQ(Calls(), Lines{"login ContinueLogin " + lobby::texts::UpdateCheckFailed().Bytes()});
    Send(host_.login_panel()->Window(), panel::kLoginUpdateCheck);
    EXPECT_EQ(Calls(), (Lines{"message ShowMessage " + lobby::texts::UpdateCheckFailed().Bytes(),
                              "login ContinueLogin (null)"}));
    EXPECT_NE(lobby::texts::UpdateCheckFailed(), lobby::texts::NothingToUpdate());
}

// Before loading there is no login panel to copy from, so CopyLoginResult fails; after loading,
// the stub's number and nickname are copied.
TEST_F(PanelHostTest, LoginResultIsCopiedFromTheLoginPanel) {
    InstallAll();
    EXPECT_FALSE(host_.CopyLoginResult());
    Load();
    ASSERT_TRUE(host_.CopyLoginResult());
    ASSERT_NE(host_.login_result(), nullptr);
    EXPECT_EQ(host_.login_result()->UserNumber(), 700001);
    EXPECT_EQ(host_.login_result()->Nickname().Bytes(), "nick");
}

// Loading into a holder that already holds a module first unloads it, Destroy then Exit, before
// the new module's Init; the log shows both lifetimes in full.
TEST(PanelModuleHolder, LoadingAgainUnloadsTheFirstModuleFirst) {
    lobby_test::ScratchFolder folder;
    setenv("LOBBY_STUB_LOG", folder.File("calls.log").c_str(), 1);
    lobby::PanelModuleHolder holder;
    const std::string path = std::string(LOBBY_STUB_PANELS) + "/lobby_stub_message.so";
    ASSERT_EQ(holder.Load(path), lobby::PanelModuleHolder::LoadResult::Loaded);
    ASSERT_EQ(holder.Load(path), lobby::PanelModuleHolder::LoadResult::Loaded);
    holder.Unload();
    EXPECT_EQ(folder.Read("calls.log"),
              "module Init\nmessage Destroy\nmodule Exit\nmodule Init\nmessage Destroy\n"
              "module Exit\n");
    unsetenv("LOBBY_STUB_LOG");
}

} // namespace
