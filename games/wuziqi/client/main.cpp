// The Gomoku game client. The room starts it with the launch ticket as its one argument:
// it reads its launch block by that name, connects to the room's relay channel and plays
// the game the server runs.
//
//   wuziqi TICKET
//   wuziqi --demo [--screenshot FILE.png]     a game in progress, without a room
//
// WUZIQI_AUTOPLAY=1 lets the built-in bot make the player's moves and closes the window a
// moment after the game has ended (demonstrations and end-to-end tests);
// WUZIQI_RESIGN_AFTER=N then resigns after N of its own moves, for a short scripted game. The
// client prints one "wuziqi: <event>" line per step of the game on its standard output.
#include "channel/channel_keys.h"
#include "engine/window_host/base_app.h"
#include "engine/window_host/root_window.h"
#include "game_launch/launch_block.h"
#include "game_launch/launch_command.h"
#include "game_launch/shared_data_library.h"
#include "games/common/game_link.h"
#include "games/wuziqi/client/gomoku_view.h"
#include "games/wuziqi/client/match.h"
#include "platform/text/code_page.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Stdout is flushed after every line, so a test reading the pipe sees each step while the client
// is still running.
void Say(const std::string& line) {
    std::printf("wuziqi: %s\n", line.c_str());
    std::fflush(stdout);
}

// The program folder: the client lives in <program folder>/Games/wuziqi/.
std::string ProgramFolder() {
    std::error_code error;
    // On Linux, /proc/self/exe resolves to this executable. Three parent_path calls climb from the
    // file past wuziqi and Games: /opt/lobby/Games/wuziqi/wuziqi gives /opt/lobby. If resolving
    // fails, the current folder is used.
    fs::path self = fs::canonical("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().parent_path().parent_path().string();
}

// match_ is a reference, so main's Match must outlive the app, which it does because both are
// locals of main.
class GomokuApp : public engine::BaseApp {
  public:
    GomokuApp(wuziqi::Match& match, wuziqi::GomokuView::Sender send,
              wuziqi::GomokuView::Options options)
        : match_(match), send_(std::move(send)), options_(std::move(options)) {}

    int CreateInterface(engine::RootWindow* root) override {
        auto view = std::make_unique<wuziqi::GomokuView>(match_, send_, options_);
        // If Build fails, 0 is returned and nothing is added. On success the root takes ownership
        // of the view at 0,0.
        if (!view->Build()) {
            return 0;
        }
        root->AddChild(std::move(view), 0, 0);
        return 1;
    }

  private:
    wuziqi::Match& match_;
    wuziqi::GomokuView::Sender send_;
    wuziqi::GomokuView::Options options_;
};

// Says what each server message means for the game, for logs and tests.
void Report(std::uint16_t id, std::span<const std::uint8_t> payload) {
    // Decodes only in order to print. A payload that fails to decode prints nothing, and Match
    // decodes the same bytes again on its own.
    if (id == wuziqi::kGameStartId) {
        if (auto start = wuziqi::DecodeGameStart(payload)) {
            Say("start seat=" + std::to_string(start->own_seat) +
                " black=" + std::to_string(start->black_seat));
        }
    } else if (id == wuziqi::kMoveMadeId) {
        if (auto move = wuziqi::DecodeMoveMade(payload)) {
            Say("move seat=" + std::to_string(move->seat) + " x=" + std::to_string(move->x) +
                " y=" + std::to_string(move->y));
        }
    } else if (id == wuziqi::kGameEventId) {
        auto event = wuziqi::DecodeGameEvent(payload);
        // Draw offers and declines are not printed.
        if (event && event->kind == wuziqi::EventKind::kGameOver) {
            Say("over outcome=" + std::to_string(event->outcome) +
                " winner=" + std::to_string(event->winner));
        } else if (event && event->kind == wuziqi::EventKind::kMoveRefused) {
            Say("refused reason=" + std::to_string(event->reason));
        }
    } else if (id == games::kVersionAnswerId) {
        if (auto result = wuziqi::DecodeVersionAnswer(payload)) {
            Say("version answer=" + std::to_string(*result));
        }
    } else if (id == wuziqi::kGameOverNoticeId) {
        Say("notice");
    }
}

// A game in progress for pictures of the window.
void FeedDemo(wuziqi::Match& match) {
    // The fixed fields come first, in the order DecodeGameStart reads them. Each name is then
    // appended as a length byte followed by its bytes, for ReadPackedString.
    std::vector<std::uint8_t> start = {0x00, 0x00, 0x58, 0x02, 0x00, 0x00};
    // Names are appended in GBK because Match keeps names in GBK.
    for (const std::string& name : {std::string("huiyuan"), platform::Utf8ToGbk("机器人小五")}) {
        start.push_back(static_cast<std::uint8_t>(name.size()));
        start.insert(start.end(), name.begin(), name.end());
    }
    // OnConnected comes first, as on a real link, so the phase passes through waiting to playing.
    match.OnConnected();
    match.OnMessage(wuziqi::kGameStartId, start);
    const int moves[][2] = {{7, 7},  {8, 8}, {8, 7}, {6, 7}, {7, 8},  {7, 9}, {9, 6},
                            {10, 5}, {6, 9}, {8, 6}, {9, 8}, {10, 9}, {6, 8}};
    std::uint16_t number = 1;
    int clocks[2] = {600, 600};
    for (const auto& move : moves) {
        // Seats alternate from 0 because Match::OnMove drops a move from the seat not on turn.
        std::uint8_t seat = (number - 1) % 2;
        // Each move takes 7 plus number mod 5 from the mover's clock. Move 1 leaves seat 0 at 592,
        // move 2 leaves seat 1 at 591, and move 6 takes 8 from seat 1.
        clocks[seat] -= 7 + number % 5;
        // The move number goes in one byte followed by a zero byte, filling the two-byte field
        // DecodeMoveMade reads. Thirteen moves never pass 255.
        std::vector<std::uint8_t> bytes = {seat, static_cast<std::uint8_t>(move[0]),
                                           static_cast<std::uint8_t>(move[1]),
                                           static_cast<std::uint8_t>(number), 0};
        for (int clock : clocks) {
            // Four bytes per clock are appended, lowest first, seat 0 then seat 1, for the two
            // ReadI32 calls.
            for (int i = 0; i < 4; ++i) {
                bytes.push_back(static_cast<std::uint8_t>(clock >> (8 * i)));
            }
        }
        match.OnMessage(wuziqi::kMoveMadeId, bytes);
        ++number;
    }
}

struct Arguments {
    bool demo = false;
    std::string ticket;
    std::string screenshot;
};

std::optional<Arguments> ParseArguments(int argc, char** argv) {
    Arguments arguments;
    // "--demo --screenshot a.png" gives demo, screenshot a.png and no ticket.
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--demo") {
            arguments.demo = true;
        } else if (argument == "--screenshot" && i + 1 < argc) {
            arguments.screenshot = argv[++i];
        } else if (arguments.ticket.empty() && argument.rfind("--", 0) != 0) {
            arguments.ticket = argument;
        } else {
            return std::nullopt;
        }
    }
    // Only the demo may run without a valid ticket. A ticket given with --demo is kept but never
    // opened.
    if (!arguments.demo && !game_launch::IsPrintableTicket(arguments.ticket)) {
        return std::nullopt;
    }
    return arguments;
}

bool EnvironmentFlag(const char* name) {
    const char* value = std::getenv(name);
    // Only the exact value 1 counts. Unset, empty, 0 or "true" all read as off.
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace

int main(int argc, char** argv) {
    auto arguments = ParseArguments(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "usage: wuziqi TICKET | wuziqi --demo [--screenshot FILE.png]\n");
        // Exit code 2 marks a usage error; later failures return 1.
        return 2;
    }
    const std::string folder = ProgramFolder();
    game_launch::LaunchData launch;
    if (!arguments->demo) {
        // The launch block is looked up by ticket in the program folder. No readable block means
        // the client exits with 1.
        game_launch::SharedDataLibrary shared(folder);
        game_launch::SharedBlock block = shared.Open(arguments->ticket);
        auto data = game_launch::ReadLaunchBlock(block.Bytes());
        if (!data) {
            std::fprintf(stderr, "wuziqi: no launch data for this ticket\n");
            return 1;
        }
        launch = *data;
    }

    wuziqi::Match match;
    games::GameLink link(channel::LoadChannelKeys(folder + "/Lobby.ini"));
    // window is filled only once the root window exists. on_leave captures it by reference, so it
    // posts to whatever window holds when the player leaves.
    platform::WindowHandle window = nullptr;
    const bool autoplay = EnvironmentFlag("WUZIQI_AUTOPLAY");

    if (!platform::StartWindowSystem(platform::Backend::Gtk)) {
        std::fprintf(stderr, "wuziqi: no X display\n");
        return 1;
    }
    wuziqi::GomokuView::Options options;
    options.room_name = arguments->demo ? platform::Utf8ToGbk("自由房") : launch.room_name;
    options.autoplay = autoplay;
    if (const char* resign = std::getenv("WUZIQI_RESIGN_AFTER")) {
        // atoi gives 0 for text that is not a number, and negatives are raised to 0; either way
        // the bot never resigns.
        options.resign_after = std::max(0, std::atoi(resign));
    }
    options.screenshot = arguments->screenshot;
    options.on_leave = [&window] { platform::PostMessage(window, platform::kMessageClose); };
    GomokuApp app(
        match,
        [&link](std::span<const std::uint8_t> action) { link.Send(wuziqi::kGameActionId, action); },
        options);
    engine::EngineInitRecord record;
    record.no_log = 1;
    if (!app.EngineInit(nullptr, record)) {
        return 1;
    }
    std::string title = platform::Utf8ToGbk("五子棋");
    // launch stays default in the demo, so the demo's title has no room suffix.
    if (!launch.room_name.empty()) {
        title += " - " + launch.room_name;
    }
    window = engine::CreateRootWindow(title, wuziqi::GomokuView::kWidth,
                                      wuziqi::GomokuView::kHeight, 0x0F0, nullptr);
    if (window == nullptr) {
        return 1;
    }

    std::thread connector;
    if (arguments->demo) {
        FeedDemo(match);
    } else {
        // Connecting runs off the window thread, so the window can show while the connect waits.
        // The lambda captures main's locals by reference and is joined before main returns.
        connector = std::thread([&] {
            std::string error;
            int port = std::atoi(launch.port.c_str());
            // The port must convert to 1..65535 before the cast to 16 bits. Zero, negatives,
            // non-numbers or 70000 fail without a connect attempt and with an empty error text.
            if (port <= 0 || port > 65535 ||
                !link.Connect(launch.address, static_cast<std::uint16_t>(port), 5000, &error)) {
                Say("cannot connect: " + error);
                match.OnFailure(platform::Utf8ToGbk("无法连接到房间。"));
                return;
            }
            Say("connected");
            // The match enters waiting only after the connect succeeds.
            match.OnConnected();
            link.Start(
                [&](std::uint16_t id, std::span<const std::uint8_t> payload) {
                    Report(id, payload);
                    // Comparing Over before and after finds the single message that ends the game,
                    // so leaving is sent once.
                    bool was_over = match.Over();
                    match.OnMessage(id, payload);
                    if (!was_over && match.Over()) {
                        // The game is decided: the room need not report this client gone.
                        link.Send(games::kLeavingId, wuziqi::EncodeLeaving());
                        if (autoplay) {
                            // Posting to a window that has gone meanwhile does nothing.
                            std::thread([target = window] {
                                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                                platform::PostMessage(target, platform::kMessageClose);
                            }).detach();
                        }
                    }
                },
                [&] {
                    Say("link closed");
                    match.OnLinkClosed();
                });
            // The version is sent after Start has received the handlers, so the server's answer
            // can reach Report and Match.
            link.Send(games::kClientVersionId, wuziqi::EncodeClientVersion());
        });
    }
    platform::ShowWindow(window, platform::ShowMode::Show);
    engine::RunRootWindow(window, 0, 0, 30, 1);
    // connector is joinable only outside the demo.
    if (connector.joinable()) {
        connector.join();
    }
    // Teardown runs in reverse of setup: the link, then the window, the engine and the window
    // system.
    link.Close();
    engine::DestroyRootWindow(window);
    engine::EngineRelease();
    platform::StopWindowSystem();
    Say("closed");
    return 0;
}
