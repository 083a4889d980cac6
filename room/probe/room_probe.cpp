// room-probe: a command-line client of the room core for operators and tests. It walks a
// room server's link steps to the normal state through the network link library, runs
// the actions given, each waiting for its answer, and prints one line per event.
//
//   room-probe --ini FILE --host H --port P --room ID --account A --password P|-
//              [--field NAME=VALUE]...          (N1, N5..N8, T1..T4 of the login record)
//              [--login --auth-host H --auth-port P]
//              [--proxy socks5|http --proxy-host H --proxy-port P
//               [--proxy-user U --proxy-password P]]
//              [--sit T:S [--table-password PW]] [--ready] [--stand] [--chat TEXT]
//              [--bank-info] [--deposit N] [--withdraw N] [--transfer ID:N]
//              [--bank-password PW] [--use-prop ID:COUNT[:TEXT]]
//              [--wait-game SECONDS] [--wait-game-end SECONDS] [--stay SECONDS]
//              [--cordex PATH] [--games DIR --keyword KW]
//
// With --games, the probe launches the game client DIR/KW/KW when the server says the game
// begins and relays for it exactly as the room does, printing "relay: <event>" lines;
// KW is the game keyword of the room's record. --wait-game-end waits for the server's end
// of the game.
//
// Exit status: 0 the normal state was reached and every action succeeded; 1 the server
// refused something or closed the room; 2 no connection, a time-out or a usage error.

#include "game_launch/launch_command.h"
#include "login_panel/login_link.h"
#include "login_panel/login_settings.h"
#include "login_panel/version_number.h"
#include "network_link/link_library.h"
#include "platform/program_folder.h"
#include "platform/text/code_page.h"
#include "platform/tick.h"
#include "room/core/room_link.h"
#include "room/relay/game_client_host.h"
#include "room/relay/game_relay.h"
#include "tool_support/command_line.h"
#include "tool_support/login_fields.h"
#include "tool_support/login_waiter.h"
#include "tool_support/password_prompt.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitFailed = 2;
constexpr int kAnswerSeconds = 15;
constexpr int kEntrySeconds = 40;

using tool_support::Action;
using tool_support::Number;
using tool_support::ReadPasswordLine;

struct Options {
    std::map<std::string, std::string> single;
    std::vector<tool_support::Field> fields;
    std::vector<Action> actions;
    bool login = false;
};

tool_support::OptionGrammar ProbeGrammar() {
    tool_support::OptionGrammar grammar;
    grammar.switches = {"login"};
    grammar.actions = {"sit",      "ready",    "stand",    "chat",      "bank-info",     "deposit",
                       "withdraw", "transfer", "use-prop", "wait-game", "wait-game-end", "stay"};
    grammar.actionsWithoutValue = {"ready", "stand", "bank-info"};
    grammar.fields = true;
    return grammar;
}

std::optional<Options> Parse(int argc, char** argv) {
    std::optional<tool_support::CommandLine> line =
        tool_support::ParseCommandLine(argc, argv, ProbeGrammar());
    if (!line) {
        return std::nullopt;
    }
    return Options{std::move(line->single), std::move(line->fields), std::move(line->actions),
                   line->Switch("login")};
}

int Usage() {
    std::cerr
        << "usage: room-probe --ini FILE --host H --port P --room ID --account A --password P|-\n"
           "       [--field NAME=VALUE]... [--login --auth-host H --auth-port P]\n"
           "       [--proxy socks5|http --proxy-host H --proxy-port P [--proxy-user U "
           "--proxy-password P]]\n"
           "       [--sit T:S [--table-password PW]] [--ready] [--stand] [--chat TEXT]\n"
           "       [--bank-info] [--deposit N] [--withdraw N] [--transfer ID:N]\n"
           "       [--bank-password PW] [--use-prop ID:COUNT[:TEXT]]\n"
           "       [--wait-game SECONDS] [--wait-game-end SECONDS] [--stay SECONDS]\n"
           "       [--cordex PATH] [--games DIR --keyword KW]\n";
    return kExitFailed;
}

template <size_t Width> void SetText(char (&field)[Width], const std::string& utf8) {
    tool_support::SetField(field, platform::GbkText::FromUtf8(utf8));
}

// A real login first, through the login side, to fill the record as the lobby would.
class LoginWaiter : public tool_support::LoginWaiter {
  public:
    LoginWaiter() : tool_support::LoginWaiter(tool_support::PrintStatusLine) {}
};

class Probe {
  public:
    Probe(room::RoomLink& link, room::RoomEventQueue& events) : link_(link), events_(events) {}

    // Prints the events that came; answers false once the link closed.
    void Pump(int milliseconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            for (room::RoomEvent& event : events_.WaitAndDrain(100)) {
                Print(event);
            }
            link_.IdleTick();
        } while (std::chrono::steady_clock::now() < until && !closed_);
    }

    // Waits for `done` (checked after each event) at most `seconds`.
    bool WaitFor(int seconds, const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (closed_ || std::chrono::steady_clock::now() >= until) {
                return false;
            }
            for (room::RoomEvent& event : events_.WaitAndDrain(100)) {
                Print(event);
            }
            link_.IdleTick();
        }
        return true;
    }

    bool entered = false;
    bool closed_ = false;
    room::CloseCause cause = room::CloseCause::kRoom;
    std::string closedReason;
    std::optional<room::SeatAnswerEvent> seatAnswer;
    std::optional<room::BankAnswerEvent> bankAnswer;
    std::optional<room::PropUseEvent> propAnswer;
    std::optional<room::ChatReceivedEvent> lastChat;
    bool gameStarted = false;
    bool gameEnded = false;
    int64_t wallet = 0, bank = 0;
    // The game client's host, when the probe launches game clients.
    std::function<void(const room::GameStartEvent&)> onGameStart;
    std::function<void()> onGameEnd;

  private:
    void Print(room::RoomEvent& event) {
        using namespace room;
        std::visit(
            [&](auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, StepEvent>) {
                    std::cout << "step=" << e.step << "\n";
                } else if constexpr (std::is_same_v<T, EntryAppliedEvent>) {
                    std::cout << "room=" << e.room << " tables=" << e.tables
                              << " players=" << e.players << "\n";
                    entered = true;
                    PrintOwn(true);
                } else if constexpr (std::is_same_v<T, ModelChangedEvent>) {
                    if (e.ownChanged && entered) {
                        PrintOwn(false);
                        PrintNumbers();
                    }
                } else if constexpr (std::is_same_v<T, SeatAnswerEvent>) {
                    std::cout << "seat-answer: result=" << int(e.result);
                    if (!e.text.empty()) {
                        std::cout << " text=" << e.text;
                    }
                    std::cout << "\n";
                    seatAnswer = e;
                } else if constexpr (std::is_same_v<T, ChatReceivedEvent>) {
                    std::cout << "chat: channel=" << int(e.channel) << " area=" << e.area
                              << " id=" << e.id << " text=" << e.text << "\n";
                    lastChat = e;
                } else if constexpr (std::is_same_v<T, BankAnswerEvent>) {
                    if (e.result == 0) {
                        if (e.messageId != kBankTransferAnswer &&
                            e.messageId != kBankPasswordAnswer) {
                            wallet = e.wallet;
                        }
                        if (e.messageId != kBankPasswordAnswer) {
                            bank = e.bank;
                        }
                    }
                    std::cout << "bank: result=" << int(e.result) << " wallet=" << wallet
                              << " bank=" << bank << "\n";
                    bankAnswer = e;
                } else if constexpr (std::is_same_v<T, PropUseEvent>) {
                    std::cout << "prop: result=" << int(e.answer.result) << " id=" << e.answer.prop
                              << " count=" << e.answer.value1 << "\n";
                    propAnswer = e;
                } else if constexpr (std::is_same_v<T, GameStartEvent>) {
                    std::cout << "game-start: table=" << e.table << "\n";
                    gameStarted = true;
                    if (onGameStart) {
                        onGameStart(e);
                    }
                } else if constexpr (std::is_same_v<T, GameEndEvent>) {
                    std::cout << "game-end: text=" << e.text << "\n";
                    gameEnded = true;
                    if (onGameEnd) {
                        onGameEnd();
                    }
                } else if constexpr (std::is_same_v<T, NoticeEvent>) {
                    std::cout << "notice: action=" << int(e.action) << " text=" << e.text << "\n";
                } else if constexpr (std::is_same_v<T, LineEvent>) {
                    if (e.line.kind == LineKind::kSystemTip ||
                        e.line.kind == LineKind::kColouredTip) {
                        std::cout << "status: " << e.line.text << "\n";
                    }
                } else if constexpr (std::is_same_v<T, NoticeBoxEvent>) {
                    // The notice box: local refusals and server texts, for the operator.
                    std::cerr << "room-probe: " << e.text.ToUtf8() << std::endl;
                } else if constexpr (std::is_same_v<T, ClosedEvent>) {
                    closed_ = true;
                    cause = e.cause;
                    closedReason = e.reason;
                }
            },
            event);
        std::cout << std::flush;
    }

    void PrintOwn(bool always) {
        auto own = link_.WithModel([](const room::RoomModel& m) {
            const room::PlayerEntry* self = m.Own();
            return self ? std::optional(self->record) : std::nullopt;
        });
        if (!own) {
            return;
        }
        const std::string line =
            "own: state=" + std::to_string(own->state) + " table=" + std::to_string(own->table) +
            " seat=" + std::to_string(own->seat) + " wallet=" + std::to_string(own->wealth);
        if (always || line != lastOwn_) {
            std::cout << line << "\n";
        }
        lastOwn_ = line;
    }

    // The own player's score and results, once they change (a game's end).
    void PrintNumbers() {
        auto own = link_.WithModel([](const room::RoomModel& m) {
            const room::PlayerEntry* self = m.Own();
            return self ? std::optional(self->record) : std::nullopt;
        });
        if (!own) {
            return;
        }
        const std::string line =
            "numbers: score=" + std::to_string(own->score) + " wins=" + std::to_string(own->wins) +
            " losses=" + std::to_string(own->losses) + " draws=" + std::to_string(own->draws);
        if (!lastNumbers_.empty() && line != lastNumbers_) {
            std::cout << line << "\n";
        }
        lastNumbers_ = line;
    }

    room::RoomLink& link_;
    room::RoomEventQueue& events_;
    std::string lastOwn_;
    std::string lastNumbers_;
};

// The room's link as the relay forwards to it.
class LinkForwarder : public room::ServerForwarder {
  public:
    explicit LinkForwarder(room::RoomLink& link) : link_(link) {}
    bool Forward(std::uint16_t id, std::span<const std::uint8_t> payload) override {
        return link_.Forward(id, payload);
    }

  private:
    room::RoomLink& link_;
};

int ExitForClose(const Probe& probe) {
    return probe.cause == room::CloseCause::kServer ? kExitRefused : kExitFailed;
}

int Run(const Options& options) {
    auto get = [&](const char* name) {
        auto it = options.single.find(name);
        return it == options.single.end() ? std::string() : it->second;
    };
    for (const char* needed : {"ini", "host", "port", "room", "account", "password"}) {
        if (!options.single.count(needed)) {
            return Usage();
        }
    }
    auto port = Number(get("port"));
    auto roomNumber = Number(get("room"));
    if (!port || *port < 1 || *port > 65535 || !roomNumber || *roomNumber < INT32_MIN ||
        *roomNumber > INT32_MAX) {
        return Usage();
    }
    login_panel::LoginSettings settings;
    std::string error;
    if (!login_panel::ReadLoginSettings(get("ini"), settings, &error)) {
        std::cerr << "room-probe: " << error << "\n";
        return kExitFailed;
    }
    std::string password = get("password");
    if (password == "-") {
        password = ReadPasswordLine();
    }

    // Amounts and accounts are checked before anything is sent.
    for (const Action& action : options.actions) {
        auto inRange = [](std::optional<long long> v) { return v && *v >= 1 && *v <= INT32_MAX; };
        if (action.name == "deposit" || action.name == "withdraw") {
            if (!inRange(Number(action.value))) {
                std::cerr << "room-probe: amount outside 1..2147483647: " << action.value << "\n";
                return kExitRefused;
            }
        } else if (action.name == "transfer") {
            const size_t colon = action.value.find(':');
            if (colon == std::string::npos) {
                return Usage();
            }
            if (!inRange(Number(action.value.substr(0, colon))) ||
                !inRange(Number(action.value.substr(colon + 1)))) {
                std::cerr << "room-probe: transfer outside the 32-bit range: " << action.value
                          << "\n";
                return kExitRefused;
            }
        } else if (action.name == "sit" && action.value.find(':') == std::string::npos) {
            return Usage();
        }
    }

    panel::LoginResultRecord record{};
    record.VersionNumber = login_panel::VersionNumber(settings.versionText);
    SetText(record.T1, get("account"));
    SetText(record.password, password);
    for (const auto& [name, value] : options.fields) {
        auto number = Number(value);
        auto numeric = [&](int32_t& field) {
            if (!number || *number < INT32_MIN || *number > INT32_MAX) {
                return false;
            }
            field = static_cast<int32_t>(*number);
            return true;
        };
        bool ok = true;
        if (name == "N1") {
            ok = numeric(record.N1);
        } else if (name == "N5") {
            ok = numeric(record.N5);
        } else if (name == "N6") {
            ok = numeric(record.N6);
        } else if (name == "N7") {
            ok = numeric(record.N7);
        } else if (name == "N8") {
            ok = numeric(record.N8);
        } else if (name == "T1") {
            SetText(record.T1, value);
        } else if (name == "T2") {
            SetText(record.T2, value);
        } else if (name == "T3") {
            SetText(record.T3, value);
        } else if (name == "T4") {
            SetText(record.T4, value);
        } else {
            ok = false;
        }
        if (!ok) {
            return Usage();
        }
    }

    const std::string cordex = options.single.count("cordex")
                                   ? get("cordex")
                                   : platform::ProgramFolder() + "../Lobby/Cordex.so";
    auto library = network_link::LinkLibrary::Load(cordex, &error);
    if (!library) {
        std::cerr << "room-probe: " << error << "\n";
        return kExitFailed;
    }

    std::optional<room::ProxySetting> proxy;
    if (options.single.count("proxy")) {
        proxy.emplace();
        const std::string kind = get("proxy");
        proxy->type = kind == "socks5" ? 1 : kind == "http" ? 2 : 0;
        auto proxyPort = Number(get("proxy-port"));
        if (proxy->type == 0 || !proxyPort || *proxyPort < 1 || *proxyPort > 65535) {
            return Usage();
        }
        proxy->host = get("proxy-host");
        proxy->port = static_cast<uint16_t>(*proxyPort);
        proxy->portText = get("proxy-port");
        proxy->user = get("proxy-user");
        proxy->password = get("proxy-password");
    }

    if (options.login) {
        auto authPort = Number(get("auth-port"));
        if (!authPort || *authPort < 1 || *authPort > 65535 || get("auth-host").empty()) {
            return Usage();
        }
        network_link::LinkSocket* socket = library->CreateSocket(network_link::kKindServerSocket);
        if (!socket) {
            return kExitFailed;
        }
        LoginWaiter waiter;
        // Files the server pushes during the login land in a scratch folder that goes.
        char folder[] = "/tmp/room-probe-XXXXXX";
        if (!::mkdtemp(folder)) {
            socket->Release();
            return kExitFailed;
        }
        login_panel::LoginLink login(*socket, waiter, settings.keys,
                                     platform::SystemClock::Instance(), folder);
        socket->SetSink(&login);
        login_panel::LoginRequestFields request;
        request.areaId = settings.areaId;
        request.account =
            login_panel::AccountForLogin(platform::Utf8ToGbk(get("account")), settings.accountCase);
        request.password = platform::Utf8ToGbk(password);
        if (!login.SetRequest(request, record.VersionNumber)) {
            socket->Release();
            return kExitRefused;
        }
        if (proxy) {
            login_panel::ProxyRecord viaProxy;
            viaProxy.type = static_cast<uint16_t>(proxy->type);
            login_panel::SetProxyField(viaProxy.host, proxy->host);
            login_panel::SetProxyField(viaProxy.port, proxy->portText);
            login_panel::SetProxyField(viaProxy.user, proxy->user);
            login_panel::SetProxyField(viaProxy.password, proxy->password);
            login.SetProxy(viaProxy);
        }
        login.Start(static_cast<uint16_t>(*authPort), get("auth-host"));
        waiter.Wait(login);
        const panel::LoginResultRecord filled = login.record();
        socket->Release();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (!waiter.complete()) {
            return waiter.refused() ? kExitRefused : kExitFailed;
        }
        record = filled;
    }

    network_link::LinkSocket* socket = library->CreateSocket(network_link::kKindServerSocket);
    if (!socket) {
        std::cerr << "room-probe: Can't create socket.\n";
        return kExitFailed;
    }
    room::RoomEventQueue events;
    room::RoomLog log(std::getenv("ROOM_PROBE_LOG") ? std::getenv("ROOM_PROBE_LOG") : "");
    room::RoomLinkOptions linkOptions;
    linkOptions.keys = settings.keys;
    linkOptions.windowVisible = false;
    const std::string games = get("games");
    if (!games.empty() && !game_launch::IsPlainKeyword(get("keyword"))) {
        return Usage();
    }
    room::GameClientHost* host = nullptr;
    linkOptions.gameClientRunning = [&host] { return host != nullptr && host->ClientRunning(); };
    int result = 0;
    {
        room::RoomLink link(*socket, platform::SystemClock::Instance(), events, log, linkOptions);
        socket->SetSink(&link);
        link.SetLogin(record);
        link.SetProxy(proxy);

        // The relay and the game client's launch, as the room sets them up.
        LinkForwarder forwarder(link);
        std::unique_ptr<room::GameRelay> relay;
        std::unique_ptr<room::GameClientHost> gameHost;
        if (!games.empty()) {
            relay = std::make_unique<room::GameRelay>(
                [&library] { return library->CreateSocket(network_link::kKindPlainSocket); },
                forwarder, platform::SystemClock::Instance(), settings.keys);
            relay->SetObserver(
                [](const std::string& event) { std::cout << "relay: " << event << std::endl; });
            if (!relay->Open(&error)) {
                std::cout << "relay: " << error << std::endl;
                relay.reset();
            } else {
                link.SetRelay(relay.get());
            }
            gameHost = std::make_unique<room::GameClientHost>(
                link, relay.get(), platform::ProgramFolder() + "..",
                platform::ProgramFolder() + "../Lobby");
            gameHost->SetGamesFolder(games);
            gameHost->SetKeyword(get("keyword"));
            host = gameHost.get();
        }
        room::RoomEntry entry;
        entry.gameKeyword = get("keyword");
        entry.serverAddress = get("host");
        entry.portText = std::to_string(*port);
        entry.roomNumber = static_cast<int32_t>(*roomNumber);
        entry.roomName = platform::Utf8ToGbk("房间" + std::to_string(*roomNumber));
        entry.gameName = platform::Utf8ToGbk("游戏");
        link.EnterRoom(entry, room::kEnterNewConnection);

        Probe probe(link, events);
        if (gameHost) {
            probe.onGameStart = [&](const room::GameStartEvent& e) {
                game_launch::LaunchOutcome outcome = gameHost->OnGameStart(e);
                std::cout << "launch: " << (outcome.started ? "started" : "not started");
                if (!outcome.tip.empty()) {
                    std::cout << " tip=" << platform::GbkToUtf8(outcome.tip);
                }
                std::cout << std::endl;
            };
            probe.onGameEnd = [&] { gameHost->OnGameEnd(); };
        }
        result = [&]() -> int {
            if (!probe.WaitFor(kEntrySeconds, [&] { return probe.entered; })) {
                return probe.closed_ ? ExitForClose(probe) : kExitFailed;
            }
            std::string bankPassword = platform::Utf8ToGbk(get("bank-password"));
            for (const Action& action : options.actions) {
                auto answered = [&](auto& slot, const std::function<bool()>& send) -> int {
                    slot.reset();
                    if (!send()) {
                        return kExitRefused;
                    }
                    if (!probe.WaitFor(kAnswerSeconds, [&] { return slot.has_value(); })) {
                        return probe.closed_ ? ExitForClose(probe) : kExitFailed;
                    }
                    return 0;
                };
                // The room asks for its balances by itself after entering: an answer counts
                // only when it is the one the action waits for.
                auto banked = [&](std::uint16_t wanted, const std::function<bool()>& send) -> int {
                    probe.bankAnswer.reset();
                    if (!send()) {
                        return kExitRefused;
                    }
                    if (!probe.WaitFor(kAnswerSeconds, [&] {
                            return probe.bankAnswer && probe.bankAnswer->messageId == wanted;
                        })) {
                        return probe.closed_ ? ExitForClose(probe) : kExitFailed;
                    }
                    return probe.bankAnswer->result == 0 ? 0 : kExitRefused;
                };
                int step = 0;
                if (action.name == "sit") {
                    const size_t colon = action.value.find(':');
                    auto t = Number(action.value.substr(0, colon));
                    auto s = Number(action.value.substr(colon + 1));
                    if (!t || !s || *t < 1 || *t > 0xFFFF || *s < 0 || *s > 254) {
                        return Usage();
                    }
                    step = answered(probe.seatAnswer, [&] {
                        return link.SeatAction(static_cast<uint16_t>(*t), static_cast<uint8_t>(*s),
                                               platform::Utf8ToGbk(get("table-password")));
                    });
                    if (step == 0 && probe.seatAnswer->result != 0) {
                        step = kExitRefused;
                    }
                } else if (action.name == "ready") {
                    step = answered(probe.seatAnswer, [&] { return link.StartGame(); });
                    if (step == 0 && probe.seatAnswer->result != 0) {
                        step = kExitRefused;
                    }
                } else if (action.name == "stand") {
                    auto where = link.WithModel([](const room::RoomModel& m) {
                        const room::PlayerEntry* self = m.Own();
                        return self ? std::pair(self->record.table, self->record.seat)
                                    : std::pair(room::kNoTable, room::kNoSeat);
                    });
                    step = answered(probe.seatAnswer,
                                    [&] { return link.SeatAction(where.first, where.second); });
                    if (step == 0 && probe.seatAnswer->result != 0) {
                        step = kExitRefused;
                    }
                } else if (action.name == "chat") {
                    const std::string text = "CHAT:ROOM:" + action.value;
                    step = answered(probe.lastChat, [&] {
                        return link.SendChatCommand(room::kChannelRoom, 0xFF008080,
                                                    platform::Utf8ToGbk(text));
                    });
                } else if (action.name == "bank-info") {
                    step = banked(room::kBankInfoAnswer, [&] { return link.BankInfo(); });
                } else if (action.name == "deposit" || action.name == "withdraw") {
                    const bool deposit = action.name == "deposit";
                    step = banked(room::kBankMoveAnswer, [&] {
                        return link.BankMove(deposit ? room::kBankDeposit : room::kBankFetch,
                                             *Number(action.value), deposit ? "" : bankPassword);
                    });
                } else if (action.name == "transfer") {
                    const size_t colon = action.value.find(':');
                    step = banked(room::kBankTransferAnswer, [&] {
                        return link.BankTransfer(*Number(action.value.substr(0, colon)),
                                                 *Number(action.value.substr(colon + 1)),
                                                 bankPassword);
                    });
                } else if (action.name == "use-prop") {
                    const size_t first = action.value.find(':');
                    const size_t second =
                        first == std::string::npos ? first : action.value.find(':', first + 1);
                    auto id = Number(action.value.substr(0, first));
                    auto count = first == std::string::npos
                                     ? std::nullopt
                                     : Number(action.value.substr(first + 1, second - first - 1));
                    if (!id || !count || *id < INT32_MIN || *id > INT32_MAX || *count < 1 ||
                        *count > INT32_MAX) {
                        return Usage();
                    }
                    const std::string text =
                        second == std::string::npos ? "" : action.value.substr(second + 1);
                    step = answered(probe.propAnswer, [&] {
                        return link.UseProp(static_cast<int32_t>(*id), static_cast<int32_t>(*count),
                                            platform::Utf8ToGbk(text), 0);
                    });
                    if (step == 0 && probe.propAnswer->answer.result != 0) {
                        step = kExitRefused;
                    }
                } else if (action.name == "wait-game") {
                    auto seconds = Number(action.value);
                    if (!seconds || *seconds < 0 || *seconds > 86400) {
                        return Usage();
                    }
                    if (!probe.WaitFor(static_cast<int>(*seconds),
                                       [&] { return probe.gameStarted; })) {
                        step = probe.closed_ ? ExitForClose(probe) : kExitFailed;
                    }
                } else if (action.name == "wait-game-end") {
                    auto seconds = Number(action.value);
                    if (!seconds || *seconds < 0 || *seconds > 86400) {
                        return Usage();
                    }
                    if (!probe.WaitFor(static_cast<int>(*seconds),
                                       [&] { return probe.gameEnded; })) {
                        step = probe.closed_ ? ExitForClose(probe) : kExitFailed;
                    }
                } else if (action.name == "stay") {
                    auto seconds = Number(action.value);
                    if (!seconds || *seconds < 0 || *seconds > 86400) {
                        return Usage();
                    }
                    probe.Pump(static_cast<int>(*seconds * 1000));
                    if (probe.closed_) {
                        step = ExitForClose(probe);
                    }
                }
                if (step != 0) {
                    return step;
                }
            }
            return 0;
        }();
        probe.Pump(200);
        if (!probe.closed_) {
            link.Close("the probe is done");
            probe.Pump(100);
        }
        std::cout << "closed: "
                  << (probe.closedReason.empty() ? "the probe is done" : probe.closedReason)
                  << std::endl;
        // The relay's sockets go before the link it forwards to.
        link.SetRelay(nullptr);
        host = nullptr;
        gameHost.reset();
        relay.reset();
        socket->Release(); // no event arrives after this, so the link can go
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    auto options = Parse(argc, argv);
    if (!options) {
        return Usage();
    }
    try {
        return Run(*options);
    } catch (const std::exception& failure) {
        std::cerr << "room-probe: " << failure.what() << "\n";
        return kExitFailed;
    }
}
