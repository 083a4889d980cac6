// room-viewer against the local platform's room servers, driven by the real pointer and
// keyboard of the X display: the room opens through the panel contract, a free seat taken
// by a click shows the own player once the server answers, a header click sorts the list,
// a typed chat line comes back from the server escaped, and the window closes from its
// own button without hanging.

#include "room/viewer/tests/room_viewer_fixture.h"

#include "engine/resources/texture.h"
#include "engine/resources/texture_codecs.h"
#include "room/keyboard/key_layout.h"
#include "room/window/chair_layout.h"
#include "room/window/table_grid.h"

#include <cstdlib>
#include <map>
#include <optional>

namespace {

using namespace room_viewer_e2e;

// xdotool's standard output (window searches), or nothing when it failed.
std::optional<std::string> XdotoolOutput(const fs::path& scratch, std::vector<std::string> args) {
    args.insert(args.begin(), platform::test::XdotoolPath());
    const fs::path out = scratch / "xdotool.out";
    Child search(std::move(args), out.string(), false);
    const auto status = search.Wait(10s);
    if (!status || *status != 0) {
        return std::nullopt;
    }
    return ReadFile(out);
}

// The lines of the log that hold one of `parts`, for failure messages.
std::string LinesWith(const std::string& log, std::initializer_list<const char*> parts) {
    std::istringstream lines(log);
    std::string line, kept;
    while (std::getline(lines, line)) {
        for (const char* part : parts) {
            if (line.find(part) != std::string::npos) {
                kept += line + "\n";
                break;
            }
        }
    }
    return kept;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb kFreeSeat{0xDC, 0xE3, 0xEC};
const Rgb kAvatars[] = {{0x2F, 0x6F, 0xD6}, {0xD6, 0x33, 0x6C}, {0x9A, 0xA6, 0xB4}};

class RoomViewerEndToEnd : public room_viewer_e2e::RoomViewerFixture {
  protected:
    std::unique_ptr<engine::Texture> Shot(const std::string& name) {
        const std::string path = (scratch_ / name).string();
        viewer_->Say("shot " + path);
        if (!WaitFor([&] { return Output().find("shot " + path) != std::string::npos; }, 10s)) {
            return nullptr;
        }
        const std::string png = ReadFile(path);
        return engine::DecodePng(
            engine::ByteSpan(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    }
    static Rgb PixelAt(const engine::Texture& shot, platform::Point p) {
        const std::uint32_t v = shot.Row(p.y)[p.x];
        return {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)};
    }
    // Screen centres of the seats of the tables in the first two rows, table by table.
    std::vector<platform::Point> SeatCentres(int seats_per_table = 4, int tableCount = 50) const {
        const auto layout = room::window::LoadChairLayout(std::string(LOBBY_STAGE_DIR) + "/Lobby/",
                                                          seats_per_table);
        const platform::Point tables = LayoutPoint("tables");
        const int viewWidth = 1024 - 260 - 16;
        const int viewHeight = 720 - 160 - 70 - 16;
        const auto plan = room::window::PlanGrid(viewWidth, viewHeight, 16, layout.size.width,
                                                 layout.size.height, tableCount);
        std::vector<platform::Point> seats;
        for (int table = 0; table < 2 * plan.per_row; ++table) {
            const auto at = room::window::TablePosition(plan, table);
            for (int seat = 0; seat < layout.seat_count; ++seat) {
                seats.push_back({tables.x + at.x + layout.seats[seat].seat.x + 17,
                                 tables.y + at.y + layout.seats[seat].seat.y + 17});
            }
        }
        return seats;
    }

    // The first seat in view that a screenshot taken now shows free.
    std::optional<platform::Point> FreeSeatInView(int seats_per_table = 4, int tableCount = 50) {
        auto shot = Shot("free-seats.png");
        if (!shot) {
            return std::nullopt;
        }
        for (platform::Point seat : SeatCentres(seats_per_table, tableCount)) {
            if (PixelAt(*shot, seat) == kFreeSeat) {
                return seat;
            }
        }
        return std::nullopt;
    }

    // Sits the own player, waits for company and opens the card of a player who holds a
    // seat.
    void OpenTheCardOfASeatedPlayer() {
        ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
        ASSERT_TRUE(WaitFor(
            [&] { return Output().find("event kind=5 first=401") != std::string::npos; }, 20s));
        std::this_thread::sleep_for(1500ms);
        // Simulated players fill the own player's table first: sit, then wait for company.
        const std::optional<platform::Point> own = FreeSeatInView();
        ASSERT_TRUE(own) << "no free seat in view";
        ASSERT_TRUE(platform::test::ClickAt(*own));
        ASSERT_TRUE(WaitFor(
            [&] { return RoomLog().find("SEAT-ANSWER: result=0") != std::string::npos; }, 10s));
        // A right click on a seat someone else holds opens that player's card.
        std::size_t cards = 0;
        for (int attempt = 0; attempt < 20 && cards == 0; ++attempt) {
            std::this_thread::sleep_for(500ms);
            auto shot = Shot("seats" + std::to_string(attempt) + ".png");
            ASSERT_TRUE(shot);
            for (platform::Point seat : SeatCentres()) {
                const Rgb shown = PixelAt(*shot, seat);
                if (seat == *own || std::find(std::begin(kAvatars), std::end(kAvatars), shown) ==
                                        std::end(kAvatars)) {
                    continue;
                }
                ASSERT_TRUE(platform::test::ClickAt(seat, 3));
                WaitFor([&] { return RoomLog().find("CARD-MENU: ") != std::string::npos; }, 2s);
                break;
            }
            cards = RoomLog().find("CARD-MENU: ") != std::string::npos ? 1 : 0;
        }
        ASSERT_EQ(cards, 1u) << "no seated player's card opened";
    }
};

TEST_F(RoomViewerEndToEnd, SitSortChatAndCloseThroughRealInput) {
    StartViewer();
    ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
    // The entry batches are in when the player count came and the list was drawn.
    ASSERT_TRUE(
        WaitFor([&] { return Output().find("event kind=5 first=401") != std::string::npos; }, 20s));
    std::this_thread::sleep_for(1500ms);

    {
        SCOPED_TRACE("a click on a free seat sits the own player there");
        const std::optional<platform::Point> free = FreeSeatInView();
        ASSERT_TRUE(free) << "no free seat in view";
        ASSERT_TRUE(platform::test::ClickAt(*free));
        ASSERT_TRUE(WaitFor(
            [&] { return RoomLog().find("SEAT-ANSWER: result=0") != std::string::npos; }, 10s))
            << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
        std::this_thread::sleep_for(500ms);
        auto after = Shot("after.png");
        ASSERT_TRUE(after);
        const Rgb shown = PixelAt(*after, *free);
        EXPECT_NE(std::find(std::begin(kAvatars), std::end(kAvatars), shown), std::end(kAvatars))
            << shown.r << "," << shown.g << "," << shown.b;
    }
    {
        SCOPED_TRACE("a header click sorts the list by that column, then the other way");
        const std::string log = RoomLog();
        const std::size_t line = log.rfind("LAYOUT: size=1024x720");
        const std::size_t headers = log.find("headers=", line) + 8;
        std::vector<platform::Point> centres;
        std::istringstream list(log.substr(headers, log.find('\n', headers) - headers));
        std::string item;
        while (std::getline(list, item, ';')) {
            int x = 0, y = 0;
            std::sscanf(item.c_str(), "%d,%d", &x, &y);
            centres.push_back({origin_->x + x, origin_->y + y});
        }
        ASSERT_GE(centres.size(), 5u);
        const platform::Point member = centres[4]; // the shipped columns: SI_VIP fifth
        ASSERT_TRUE(platform::test::ClickAt(member));
        ASSERT_TRUE(WaitFor(
            [&] { return RoomLog().find("SORT: column=4 state=1") != std::string::npos; }, 10s));
        ASSERT_TRUE(platform::test::ClickAt(member));
        ASSERT_TRUE(WaitFor(
            [&] { return RoomLog().find("SORT: column=4 state=2") != std::string::npos; }, 10s));
        const std::string sorted = RoomLog();
        auto cells = [&](const std::string& head) {
            const std::size_t at = sorted.find(head);
            const std::size_t from = sorted.find("cells=", at) + 6;
            return sorted.substr(from, sorted.find('\n', from) - from);
        };
        // Ascending puts the ordinary players first, descending the members.
        EXPECT_EQ(cells("SORT: column=4 state=1").rfind("普通", 0), 0u)
            << cells("SORT: column=4 state=1");
        EXPECT_EQ(cells("SORT: column=4 state=2").rfind("会员", 0), 0u)
            << cells("SORT: column=4 state=2");
    }
    {
        SCOPED_TRACE("a typed chat line comes back from the server escaped");
        ASSERT_TRUE(platform::test::ClickAt(LayoutPoint("chat-edit")));
        ASSERT_TRUE(
            platform::test::Xdotool({"type", "--delay", "30", "<b>hi</b>&<script>x()</script>"}));
        ASSERT_TRUE(platform::test::ClickAt(LayoutPoint("chat-send")));
        const std::string escaped = "&lt;b&gt;hi&lt;/b&gt;&amp;&lt;script&gt;x()&lt;/script&gt;";
        ASSERT_TRUE(WaitFor([&] { return RoomLog().find(escaped) != std::string::npos; }, 10s));
        EXPECT_EQ(RoomLog().find("<b>hi"), std::string::npos);
    }
    {
        SCOPED_TRACE("the help button asks the lobby for the game's help page");
        ASSERT_TRUE(platform::test::ClickAt(LayoutPoint("help")));
        EXPECT_TRUE(WaitFor(
            [&] {
                return Output().find("event kind=3 first=7 second=shengji") != std::string::npos;
            },
            10s))
            << Output();
    }
    {
        SCOPED_TRACE("the exit button closes the room, and the viewer ends");
        ASSERT_TRUE(platform::test::ClickAt(LayoutPoint("exit")));
        EXPECT_TRUE(WaitFor(
            [&] { return Output().find("event kind=0 first=0 second=401") != std::string::npos; },
            10s));
        const auto status = viewer_->Wait(15s);
        ASSERT_TRUE(status) << "the viewer hangs after the room closed";
        EXPECT_EQ(*status, 0);
        EXPECT_NE(Output().find("closed\n"), std::string::npos);
    }
}

// The Gomoku window: the board's point (x, y) and its buttons, in window coordinates.
platform::Point BoardPoint(int x, int y) {
    return {16 + 24 + x * 34, 16 + 24 + y * 34};
}
constexpr platform::Point kResignButton{614, 475};
constexpr platform::Point kLeaveButton{660, 513};

TEST_F(RoomViewerEndToEnd, AGomokuGameStartsTheRealClientAndIsPlayedToItsEnd) {
    StartViewer("201", {"--games", (scratch_ / "client" / "Games").string()});
    ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
    ASSERT_TRUE(
        WaitFor([&] { return Output().find("event kind=5 first=201") != std::string::npos; }, 20s));
    std::this_thread::sleep_for(1500ms);
    const std::string log = RoomLog();
    ASSERT_NE(log.find("RELAY: listening on 127.0.0.1:"), std::string::npos) << log;

    {
        SCOPED_TRACE("a click on a free seat of an empty table sits the own player there");
        auto shot = Shot("tables.png");
        ASSERT_TRUE(shot);
        const std::vector<platform::Point> seats = SeatCentres(2, 60);
        std::optional<platform::Point> free;
        for (std::size_t at = 0; at + 1 < seats.size() && !free; at += 2) {
            if (PixelAt(*shot, seats[at]) == kFreeSeat &&
                PixelAt(*shot, seats[at + 1]) == kFreeSeat) {
                free = seats[at];
            }
        }
        ASSERT_TRUE(free) << "no empty table in view";
        ASSERT_TRUE(platform::test::ClickAt(*free));
        ASSERT_TRUE(WaitFor(
            [&] { return RoomLog().find("SEAT-ANSWER: result=0") != std::string::npos; }, 10s));
    }
    {
        // The table view has no start button yet: the start command is given through the
        // room's support console, opened as support opens it (Shift+Enter on "CMD:SHELL").
        SCOPED_TRACE("the start command from the console starts the game and its client");
        ASSERT_TRUE(platform::test::ClickAt(LayoutPoint("chat-edit")));
        ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "30", "CMD:SHELL"}));
        ASSERT_TRUE(platform::test::Xdotool({"key", "shift+Return"}));
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "30", "START"}));
        ASSERT_TRUE(platform::test::Xdotool({"key", "Return"}));
        ASSERT_TRUE(
            WaitFor([&] { return RoomLog().find("LAUNCH: started") != std::string::npos; }, 20s))
            << LinesWith(RoomLog(), {"SEAT", "START", "OWN-STATE", "LAUNCH", "TIP", "RELAY"});
        ASSERT_TRUE(
            WaitFor([&] { return Output().find("wuziqi: start seat=") != std::string::npos; }, 20s))
            << Output() << RoomLog();
        // The room log is written out once a second.
        for (const char* step :
             {"LAUNCH: started table=", "block=written", "RELAY: connected", "RELAY: key sent",
              "RELAY: to server id=113 ", "RELAY: to client id=11102 "}) {
            EXPECT_TRUE(LogShows(step)) << step;
        }
    }

    int own = -1, black = -1;
    std::sscanf(Output().c_str() + Output().find("wuziqi: start seat="),
                "wuziqi: start seat=%d black=%d", &own, &black);
    ASSERT_TRUE((own == 0 || own == 1) && (black == 0 || black == 1)) << Output();
    const int other = 1 - own;
    std::string window;
    ASSERT_TRUE(WaitFor(
        [&] {
            auto found = XdotoolOutput(scratch_, {"search", "--onlyvisible", "--name", "五子棋"});
            if (found && !found->empty()) {
                window = found->substr(0, found->find('\n'));
            }
            return !window.empty();
        },
        10s));
    std::this_thread::sleep_for(500ms);
    auto clickInGame = [&](platform::Point at) {
        return platform::test::Xdotool(
                   {"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y)}) &&
               platform::test::Xdotool({"click", "1"});
    };

    {
        SCOPED_TRACE("a click on the board is the player's move, played through the relay");
        platform::Point move{7, 7};
        if (own != black) {
            // The bot opens; the player answers beside its stone.
            const std::string opened = "wuziqi: move seat=" + std::to_string(other) + " ";
            ASSERT_TRUE(WaitFor([&] { return Output().find(opened) != std::string::npos; }, 10s))
                << Output();
            int x = -1, y = -1;
            std::sscanf(Output().c_str() + Output().find(opened) + opened.size(), "x=%d y=%d", &x,
                        &y);
            move = {x == 7 && y == 7 ? 8 : 7, 7};
        }
        const platform::Point board = BoardPoint(move.x, move.y);
        ASSERT_TRUE(clickInGame(board));
        const std::string played = "wuziqi: move seat=" + std::to_string(own) +
                                   " x=" + std::to_string(move.x) + " y=" + std::to_string(move.y);
        ASSERT_TRUE(WaitFor([&] { return Output().find(played) != std::string::npos; }, 10s))
            << Output();
        EXPECT_TRUE(LogShows("RELAY: to server id=11200 "));
    }
    {
        SCOPED_TRACE("the room may not be closed while its game client plays");
        viewer_->Say("may-close");
        ASSERT_TRUE(WaitFor([&] { return Output().find("may-close ") != std::string::npos; }, 10s));
        EXPECT_NE(Output().find("may-close 0\n"), std::string::npos) << Output();
    }
    {
        SCOPED_TRACE("resigning ends the game; the server's end reaches the client and the room");
        ASSERT_TRUE(clickInGame(kResignButton));
        const std::string over = "wuziqi: over outcome=3 winner=" + std::to_string(other);
        ASSERT_TRUE(WaitFor([&] { return Output().find(over) != std::string::npos; }, 10s))
            << Output();
        ASSERT_TRUE(LogShows("RELAY: link ended by the room")) << RoomLog();
        EXPECT_TRUE(LogShows("RELAY: to client id=11104 "));
        // The client said it leaves before its link ended: the room reports no lost client.
        EXPECT_EQ(RoomLog().find("11105 sent"), std::string::npos);
        ASSERT_TRUE(clickInGame(kLeaveButton));
        ASSERT_TRUE(
            WaitFor([&] { return Output().find("wuziqi: closed\n") != std::string::npos; }, 10s))
            << Output();
        viewer_->Say("may-close");
        ASSERT_TRUE(
            WaitFor([&] { return Output().find("may-close 1\n") != std::string::npos; }, 10s))
            << Output();
    }
    {
        SCOPED_TRACE("in debug mode the next game writes its block but starts no client");
        const platform::Point console{origin_->x + 100, origin_->y + 720 - 160 - 8};
        ASSERT_TRUE(platform::test::ClickAt(console));
        ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "30", "DEBUG"}));
        ASSERT_TRUE(platform::test::Xdotool({"key", "Return"}));
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "30", "START"}));
        ASSERT_TRUE(platform::test::Xdotool({"key", "Return"}));
        ASSERT_TRUE(WaitFor(
            [&] { return RoomLog().find("LAUNCH: not started") != std::string::npos; }, 20s))
            << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
        EXPECT_TRUE(LogShows("LAUNCH: not started table="));
        const std::size_t games = [&] {
            std::size_t count = 0;
            const std::string out = Output();
            for (std::size_t at = out.find("wuziqi: start seat="); at != std::string::npos;
                 at = out.find("wuziqi: start seat=", at + 1)) {
                ++count;
            }
            return count;
        }();
        EXPECT_EQ(games, 1u) << "no second client was started";
    }
    {
        SCOPED_TRACE("the exit button closes the room, and the viewer ends");
        // The console box has the keyboard; the press moves it to the room, and it is held
        // (as a slow hand does) until that move has settled: a focus taken away and given
        // back on the way used to cancel the press, so the room never closed.
        const platform::Point exit = LayoutPoint("exit");
        ASSERT_TRUE(
            platform::test::Xdotool({"mousemove", std::to_string(exit.x), std::to_string(exit.y)}));
        ASSERT_TRUE(platform::test::Xdotool({"mousedown", "1"}));
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(platform::test::Xdotool({"mouseup", "1"}));
        const auto status = viewer_->Wait(15s);
        if (!status) {
            // What covered the exit button, if anything: the viewer still takes commands.
            const std::string shot = "/tmp/room-viewer-hang-" + std::to_string(::getpid()) + ".png";
            viewer_->Say("shot " + shot);
            std::this_thread::sleep_for(2s);
            ADD_FAILURE() << "the viewer hangs after the room closed (screen: " << shot << ")\n"
                          << "viewer output:\n"
                          << Output() << "\nviewer errors:\n"
                          << Errors() << "\nroom log:\n"
                          << LogTail() << "\n"
                          << viewer_->Stacks();
            return;
        }
        EXPECT_EQ(*status, 0);
    }
}

// "name=X,Y" of the last line that starts with `head`, in screen coordinates.
platform::Point PointIn(const std::string& log, const std::string& head, const std::string& name,
                        platform::Point origin) {
    const std::size_t line = log.rfind(head);
    const std::size_t at = log.find(" " + name + "=", line);
    int x = 0, y = 0;
    if (line != std::string::npos && at != std::string::npos) {
        std::sscanf(log.c_str() + at + name.size() + 2, "%d,%d", &x, &y);
    }
    return {origin.x + x, origin.y + y};
}

// A line of the log that starts with `head` and was written to its end.
bool HasWholeLine(const std::string& log, const std::string& head) {
    const std::size_t at = log.find(head);
    return at != std::string::npos && log.find('\n', at) != std::string::npos;
}

// SDL's dummy audio driver for the programs started while it lives: a sound device that
// every machine has, so the room's sound library plays rather than running silent.
class DummyAudioDriver {
  public:
    DummyAudioDriver() {
        if (const char* value = std::getenv(kVariable)) {
            before_ = value;
        }
        setenv(kVariable, "dummy", 1);
    }
    ~DummyAudioDriver() {
        if (before_) {
            setenv(kVariable, before_->c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
    }
    DummyAudioDriver(const DummyAudioDriver&) = delete;
    DummyAudioDriver& operator=(const DummyAudioDriver&) = delete;

  private:
    static constexpr const char* kVariable = "SDL_AUDIODRIVER";
    std::optional<std::string> before_;
};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The bank's lines of the room log, for failure messages.
std::string BankLines(const std::string& log) {
    std::istringstream lines(log);
    std::string line, kept;
    while (std::getline(lines, line)) {
        if (line.find("BANK") != std::string::npos || line.find("LAYOUT") != std::string::npos) {
            kept += line + "\n";
        }
    }
    return kept;
}

TEST_F(RoomViewerEndToEnd, DepositAndWithdrawWithTheVirtualKeyboard) {
    StartViewer();
    ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
    ASSERT_TRUE(WaitFor([&] { return RoomLog().find("BANK-BUTTON: ") != std::string::npos; }, 20s))
        << RoomLog();
    ASSERT_TRUE(WaitFor(
        [&] { return RoomLog().find("BANK-ANSWER: id=11063 result=0") != std::string::npos; },
        20s));
    std::this_thread::sleep_for(500ms);
    {
        const std::string log = RoomLog();
        const std::size_t at = log.rfind("BANK-BUTTON: ");
        int x = 0, y = 0;
        std::sscanf(log.c_str() + at + 13, "%d,%d", &x, &y);
        ASSERT_TRUE(platform::test::ClickAt({origin_->x + x, origin_->y + y}));
    }
    ASSERT_TRUE(WaitFor([&] { return RoomLog().find("BANK-LAYOUT: ") != std::string::npos; }, 10s));
    auto bank = [&](const std::string& name) {
        return PointIn(RoomLog(), "BANK-LAYOUT: ", name, *origin_);
    };
    // The demo account has no bank password yet: the bank says so and shows that page.
    EXPECT_NE(RoomLog().find("message=银行密码为空，请设置密码后再使用银行功能！"),
              std::string::npos);
    ASSERT_TRUE(platform::test::ClickAt(bank("continue")));

    // The virtual keyboard opens beside the box clicked, inside the bank window.
    const platform::Point origin = bank("origin");
    auto keyboardAt = [&](int boxX, int boxY) {
        return room::keyboard::PlaceBesideBox(boxX, boxY, 18, 470, 110, 480, 236);
    };
    auto press = [&](engine::Point placed, const std::string& keys) {
        for (char c : keys) {
            for (int i = 0; i < room::keyboard::kKeyCount; ++i) {
                if (room::keyboard::KeyCharacter(i, false) == c) {
                    const engine::Point k = room::keyboard::KeyPosition(i);
                    if (!platform::test::ClickAt(
                            {origin.x + placed.x + k.x + 12, origin.y + placed.y + k.y + 10})) {
                        return false;
                    }
                    break;
                }
            }
        }
        return true;
    };
    auto backspace = [&](engine::Point placed) {
        return platform::test::ClickAt(
            {origin.x + placed.x + 367 + 50, origin.y + placed.y + 3 + 20});
    };
    auto confirm = [&](engine::Point placed) {
        const bool clicked = platform::test::ClickAt(
            {origin.x + placed.x + 341 + 63, origin.y + placed.y + 66 + 20});
        std::this_thread::sleep_for(200ms);
        return clicked;
    };
    auto answered = [&](const std::string& text) {
        return WaitFor([&] { return RoomLog().find(text) != std::string::npos; }, 10s);
    };
    {
        SCOPED_TRACE("a first bank password typed twice on the virtual keyboard");
        ASSERT_TRUE(platform::test::ClickAt(bank("password-tab")));
        ASSERT_TRUE(platform::test::ClickAt(bank("new-password")));
        ASSERT_TRUE(press(keyboardAt(94, 100), "pw"));
        ASSERT_TRUE(confirm(keyboardAt(94, 100)));
        ASSERT_TRUE(platform::test::ClickAt(bank("new-password-again")));
        ASSERT_TRUE(press(keyboardAt(94, 130), "pw"));
        ASSERT_TRUE(confirm(keyboardAt(94, 130)));
        ASSERT_TRUE(platform::test::ClickAt(bank("password-submit")));
        ASSERT_TRUE(answered("message=您已成功修改银行密码")) << BankLines(RoomLog());
        ASSERT_TRUE(platform::test::ClickAt(bank("continue")));
    }
    {
        SCOPED_TRACE("deposit 100 typed into the amount box");
        ASSERT_TRUE(platform::test::ClickAt(bank("deposit-tab")));
        ASSERT_TRUE(platform::test::ClickAt(bank("deposit-amount")));
        ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "40", "100"}));
        ASSERT_TRUE(platform::test::ClickAt(bank("deposit-submit")));
        ASSERT_TRUE(answered("message=您已从钱包成功存入100两银子")) << BankLines(RoomLog());
        ASSERT_TRUE(platform::test::ClickAt(bank("continue")));
    }
    {
        SCOPED_TRACE("withdraw 50: a wrong password is refused, the right one takes the silver");
        const engine::Point placed = keyboardAt(90, 130);
        ASSERT_TRUE(platform::test::ClickAt(bank("fetch-tab")));
        ASSERT_TRUE(platform::test::ClickAt(bank("fetch-amount")));
        ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "40", "50"}));
        ASSERT_TRUE(platform::test::ClickAt(bank("fetch-password")));
        ASSERT_TRUE(press(placed, "px"));
        ASSERT_TRUE(confirm(placed));
        ASSERT_TRUE(platform::test::ClickAt(bank("fetch-submit")));
        ASSERT_TRUE(answered("BANK-ANSWER: id=11061 result=13")) << BankLines(RoomLog());
        ASSERT_TRUE(platform::test::ClickAt(bank("continue")));
        ASSERT_TRUE(platform::test::ClickAt(bank("fetch-password")));
        ASSERT_TRUE(backspace(placed));
        ASSERT_TRUE(backspace(placed));
        ASSERT_TRUE(press(placed, "pw"));
        ASSERT_TRUE(confirm(placed));
        ASSERT_TRUE(platform::test::ClickAt(bank("fetch-submit")));
        ASSERT_TRUE(answered("message=您已从银行成功取出50两银子")) << BankLines(RoomLog());
        EXPECT_NE(RoomLog().find("wallet=9950 bank=50050"), std::string::npos)
            << BankLines(RoomLog());
    }
    // No password reaches the room log.
    EXPECT_EQ(RoomLog().find("pw"), std::string::npos);
}

TEST_F(RoomViewerEndToEnd, ARoseFromThePlayerCardOfASeatedPlayer) {
    StartViewer();
    OpenTheCardOfASeatedPlayer();
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(platform::test::ClickAt(PointIn(RoomLog(), "CARD-MENU: ", "item14", *origin_)));
    EXPECT_TRUE(
        WaitFor([&] { return RoomLog().find("成功使用道具:玫瑰") != std::string::npos; }, 10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    // The room (and so the receiver) is told of the gift.
    EXPECT_TRUE(WaitFor([&] { return RoomLog().find("玫瑰1朵!") != std::string::npos; }, 10s));
}

TEST_F(RoomViewerEndToEnd, SitAndGetReadyFromAClick) {
    StartViewer();
    ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
    ASSERT_TRUE(
        WaitFor([&] { return Output().find("event kind=5 first=401") != std::string::npos; }, 20s));
    std::this_thread::sleep_for(1500ms);
    const std::optional<platform::Point> free = FreeSeatInView();
    ASSERT_TRUE(free) << "no free seat in view";
    // Standing, the player has no start button.
    EXPECT_EQ(RoomLog().find("START-BUTTON: at="), std::string::npos);
    ASSERT_TRUE(platform::test::ClickAt(*free));
    // Seated, the button appears on the own table.
    ASSERT_TRUE(WaitFor([&] { return HasWholeLine(RoomLog(), "START-BUTTON: at="); }, 10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    ASSERT_NE(RoomLog().find("OWN-STATE: state=1 "), std::string::npos);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(platform::test::ClickAt(PointIn(RoomLog(), "START-BUTTON: ", "at", *origin_)));
    ASSERT_TRUE(WaitFor([&] { return RoomLog().find("START: sent") != std::string::npos; }, 10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    // The server takes the command: the player is ready (or already playing, when the
    // simulated players at the table were ready first) and the button stays hidden.
    const auto readyAfterStart = [&] {
        const std::string log = RoomLog();
        const std::size_t sent = log.find("START: sent");
        return log.find("SEAT-ANSWER: result=0", sent) != std::string::npos &&
               (log.find("OWN-STATE: state=2 ", sent) != std::string::npos ||
                log.find("OWN-STATE: state=4 ", sent) != std::string::npos);
    };
    EXPECT_TRUE(WaitFor(readyAfterStart, 10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    // Hidden while ready or playing; a short game may already be over, and a seated player
    // after the game gets the button back, so only the stretch before that counts.
    const std::string log = RoomLog();
    const std::size_t sent = log.find("START: sent");
    const std::size_t seatedAgain = log.find("OWN-STATE: state=1 ", sent);
    const std::size_t button = log.find("START-BUTTON: at=", sent);
    EXPECT_TRUE(button == std::string::npos || button > seatedAgain) << log.substr(sent);
}

TEST_F(RoomViewerEndToEnd, ARoseFromTheItemBarToThePlayerChosenInTheList) {
    StartViewer();
    ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
    ASSERT_TRUE(
        WaitFor([&] { return Output().find("event kind=5 first=401") != std::string::npos; }, 20s));
    // The demo account's props reach the bar: five roses among them.
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string log = RoomLog();
            const std::size_t bar = log.find("ITEM-BAR: gold=500 charm=0");
            return bar != std::string::npos && log.find(" count50=5", bar) != std::string::npos;
        },
        10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    std::this_thread::sleep_for(1000ms);
    const platform::Point header = LayoutPoint("headers");
    bool used = false;
    // The own player may hold a row of the list too: a rose for oneself is refused with a
    // notice, and the next row is chosen.
    for (int row = 0; row < 4 && !used; ++row) {
        const std::size_t selections = Count(RoomLog(), "SELECT: player=");
        ASSERT_TRUE(platform::test::ClickAt({header.x, header.y + 18 * (row + 1)}));
        ASSERT_TRUE(WaitFor([&] { return Count(RoomLog(), "SELECT: player=") > selections; }, 5s));
        ASSERT_TRUE(platform::test::ClickAt(PointIn(RoomLog(), "ITEM-BAR: ", "prop50", *origin_)));
        used =
            WaitFor([&] { return RoomLog().find("成功使用道具:玫瑰") != std::string::npos; }, 3s);
    }
    ASSERT_TRUE(used) << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    // The bar follows the new count, and the room is told of the gift.
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string log = RoomLog();
            return log.find(" count50=4", log.find("成功使用道具:玫瑰")) != std::string::npos;
        },
        10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    EXPECT_TRUE(WaitFor([&] { return RoomLog().find("玫瑰1朵!") != std::string::npos; }, 10s));
}

TEST_F(RoomViewerEndToEnd, AFriendFromThePlayerCardIsMarkedInTheListAndKeptInLocalFriends) {
    const fs::path store = scratch_ / "LocalFriends.xml";
    StartViewer("401", {"--friends", store.string()});
    OpenTheCardOfASeatedPlayer();
    if (HasFatalFailure()) {
        return;
    }
    const std::string card = RoomLog().substr(RoomLog().rfind("CARD-MENU: "));
    ASSERT_NE(card.find(" item16="), std::string::npos) << card;
    ASSERT_TRUE(platform::test::ClickAt(PointIn(RoomLog(), "CARD-MENU: ", "item16", *origin_)));
    // The list draws the friend's mark, and the store has the friend.
    ASSERT_TRUE(WaitFor([&] { return RoomLog().find(" mark=1\n") != std::string::npos; }, 10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    const std::string log = RoomLog();
    const std::size_t markLine = log.rfind("PLAYER-MARK: ", log.find(" mark=1\n"));
    const std::size_t keyAt = log.find(" key=", markLine) + 5;
    const std::string key = log.substr(keyAt, log.find(' ', keyAt) - keyAt);
    ASSERT_FALSE(key.empty());
    viewer_->Say("quit");
    ASSERT_TRUE(WaitFor([&] { return Output().find("closed\n") != std::string::npos; }, 10s));
    EXPECT_NE(Output().find("friends saved 1\n"), std::string::npos) << Output();
    const std::string saved = ReadFile(store);
    EXPECT_NE(saved.find("\"" + key + "\""), std::string::npos) << saved;
}

TEST_F(RoomViewerEndToEnd, ASpeakerMessageFromTheChatBar) {
    StartViewer();
    ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
    ASSERT_TRUE(WaitFor([&] { return RoomLog().find(" count301=3") != std::string::npos; }, 20s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    ASSERT_TRUE(platform::test::ClickAt(LayoutPoint("speaker")));
    ASSERT_TRUE(WaitFor([&] { return HasWholeLine(RoomLog(), "SPEAKER-PANEL: "); }, 10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    EXPECT_NE(RoomLog().find("text=你目前还剩下3个小喇叭。"), std::string::npos);
    ASSERT_TRUE(platform::test::ClickAt(PointIn(RoomLog(), "SPEAKER-PANEL: ", "box", *origin_)));
    ASSERT_TRUE(platform::test::Xdotool({"type", "--delay", "30", "hello room"}));
    ASSERT_TRUE(platform::test::ClickAt(PointIn(RoomLog(), "SPEAKER-PANEL: ", "send", *origin_)));
    // The prop is used, the bar counts one less and the room hears the message.
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string log = RoomLog();
            const std::size_t used = log.find("成功使用道具:");
            return used != std::string::npos && log.find(" count301=2", used) != std::string::npos;
        },
        10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    EXPECT_TRUE(WaitFor([&] { return RoomLog().find(": hello room") != std::string::npos; }, 10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
}

TEST_F(RoomViewerEndToEnd, TheJoinPanelFindsASeatAndSitsThere) {
    StartViewer();
    ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
    ASSERT_TRUE(
        WaitFor([&] { return Output().find("event kind=5 first=401") != std::string::npos; }, 20s));
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(platform::test::ClickAt(LayoutPoint("join")));
    ASSERT_TRUE(WaitFor([&] { return HasWholeLine(RoomLog(), "FIND-SEAT-PANEL: "); }, 10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    // The fourth choice takes an empty table, or else any table with a free seat: the demo
    // room always has one. The player sits on the seat found.
    ASSERT_TRUE(
        platform::test::ClickAt(PointIn(RoomLog(), "FIND-SEAT-PANEL: ", "any-table", *origin_)));
    ASSERT_TRUE(platform::test::ClickAt(PointIn(RoomLog(), "FIND-SEAT-PANEL: ", "join", *origin_)));
    ASSERT_TRUE(WaitFor([&] { return HasWholeLine(RoomLog(), "FIND-SEAT: wanted=0 "); }, 10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
    const std::string log = RoomLog();
    const std::size_t found = log.find("FIND-SEAT: wanted=0 ");
    int wanted = -1, table = 0, seat = -1;
    ASSERT_EQ(std::sscanf(log.c_str() + found, "FIND-SEAT: wanted=%d table=%d seat=%d", &wanted,
                          &table, &seat),
              3)
        << log.substr(found, 200);
    ASSERT_GT(table, 0);
    EXPECT_TRUE(WaitFor(
        [&] {
            return RoomLog().find("OWN-STATE: state=1 table=" + std::to_string(table) + "\n") !=
                   std::string::npos;
        },
        10s))
        << RoomLog().substr(RoomLog().size() > 3000 ? RoomLog().size() - 3000 : 0);
}

TEST_F(RoomViewerEndToEnd, APropHeldAtNoneIsBoughtWithGoldAtItsUse) {
    StartViewer();
    ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
    // The demo account's lucky star (304) is used up: the bar shows it with 0.
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string log = RoomLog();
            const std::size_t bar = log.find("ITEM-BAR: gold=500 ");
            return bar != std::string::npos && log.find(" count304=0", bar) != std::string::npos;
        },
        20s))
        << LogTail();
    // The bar's places are final once the entry batches are in and the list was drawn.
    ASSERT_TRUE(
        WaitFor([&] { return Output().find("event kind=5 first=401") != std::string::npos; }, 20s));
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(platform::test::ClickAt(PointIn(RoomLog(), "ITEM-BAR: ", "prop304", *origin_)));
    // The server charges the catalogue's price, 15 gold, and the use is seen.
    ASSERT_TRUE(
        WaitFor([&] { return RoomLog().find("成功使用道具:幸运星") != std::string::npos; }, 10s))
        << LogTail();
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string log = RoomLog();
            return log.find("ITEM-BAR: gold=485 ", log.find("成功使用道具:幸运星")) !=
                   std::string::npos;
        },
        10s))
        << LogTail();
    EXPECT_EQ(RoomLog().find("您已经用光了你所有的元宝了！"), std::string::npos);
}

TEST_F(RoomViewerEndToEnd, AnInvitationPopsUpChimesAndItsSitButtonJoinsTheInvitersTable) {
    const DummyAudioDriver audio;
    // In the scoring room simulated players invite a standing player every 8 seconds.
    StartViewer("302");
    ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
    ASSERT_TRUE(WaitFor([&] { return HasWholeLine(RoomLog(), "INVITATION: from="); }, 30s))
        << LogTail();
    EXPECT_NE(RoomLog().find("邀请你加入"), std::string::npos);
    // The chime from the room's skin pack sounds through the module's own sound library.
    EXPECT_TRUE(WaitFor(
        [&] { return HasWholeLine(RoomLog(), "SOUND: name=Zarnet.CallFriend channel="); }, 10s))
        << LinesWith(RoomLog(), {"SOUND", "INVITATION", "sound", "Sound"});
    std::this_thread::sleep_for(300ms);
    // The newest pop-up is on top: its sit button is where the last line says.
    ASSERT_TRUE(platform::test::ClickAt(PointIn(RoomLog(), "INVITATION: ", "sit", *origin_)));
    ASSERT_TRUE(WaitFor([&] { return HasWholeLine(RoomLog(), "INVITATION-BUTTON: table="); }, 10s))
        << LogTail();
    const std::string log = RoomLog();
    int table = 0, value = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find("INVITATION-BUTTON: "),
                          "INVITATION-BUTTON: table=%d value=%d", &table, &value),
              2);
    EXPECT_EQ(value, 3);
    ASSERT_GT(table, 0);
    // The player takes the first free seat of the inviter's table.
    EXPECT_TRUE(WaitFor(
        [&] {
            return RoomLog().find("OWN-STATE: state=1 table=" + std::to_string(table) + "\n") !=
                   std::string::npos;
        },
        10s))
        << LogTail();
}

TEST_F(RoomViewerEndToEnd, TheQueueHintQueuesInAnAutoSeatRoomAndComesBackAfterTheGame) {
    const auto queueLines = [&] {
        return LinesWith(RoomLog(), {"OWN-STATE", "QUEUE-HINT", "TIP", "LAUNCH", "SEAT"});
    };
    StartViewer("303");
    ASSERT_TRUE(WaitForRoom()) << Output() << ReadFile(scratch_ / "viewer.out.err");
    // The room keeps a hint for players who stand; its button asks to be queued.
    ASSERT_TRUE(WaitFor(
        [&] {
            return HasWholeLine(RoomLog(), "QUEUE-HINT: shown text=本房间为自动排座房间 button=");
        },
        20s))
        << queueLines();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(platform::test::ClickAt(PointIn(RoomLog(), "QUEUE-HINT: ", "button", *origin_)));
    ASSERT_TRUE(WaitFor(
        [&] { return RoomLog().find("你已经成功进入排队状态！") != std::string::npos; }, 10s))
        << queueLines();
    EXPECT_TRUE(LogShows("QUEUE-HINT: shown text=正在为您安排座位 no-button"));
    // Two seconds on the room seats the player, ready, and hides the hint.
    ASSERT_TRUE(
        WaitFor([&] { return RoomLog().find("QUEUE-HINT: hidden") != std::string::npos; }, 10s))
        << queueLines();
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string log = RoomLog();
            return log.find("OWN-STATE: state=2 ") != std::string::npos ||
                   log.find("OWN-STATE: state=4 ") != std::string::npos;
        },
        10s))
        << queueLines();
    // After the game the player stands again, and the kept hint with its button is back.
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string log = RoomLog();
            const std::size_t stood =
                log.find("OWN-STATE: state=0 ", log.find("QUEUE-HINT: hidden"));
            return stood != std::string::npos &&
                   log.find("QUEUE-HINT: shown text=本房间为自动排座房间 button=", stood) !=
                       std::string::npos;
        },
        60s))
        << queueLines();
}

} // namespace
