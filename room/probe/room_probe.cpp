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
#include "room/session/room_session.h"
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

// Exit statuses: 1 means the server refused an action or closed the room, 2 means a connection
// failure, a time-out or a usage error. The probe returns 0 on success.
constexpr int kExitRefused = 1;
constexpr int kExitFailed = 2;
// Seconds an action waits for its answer, and seconds the whole entry into the room may take
// before RunRoom gives up.
constexpr int kAnswerSeconds = 15;
constexpr int kEntrySeconds = 40;

using tool_support::Action;
using tool_support::Number;
using tool_support::ReadPasswordLine;

// single holds each one-value option under its name without dashes, which is how OptionText and
// Run look it up. The actions run in the order the vector holds them.
struct Options {
    std::map<std::string, std::string> single;
    std::vector<tool_support::Field> fields;
    std::vector<Action> actions;
    bool login = false;
};

// login is a switch that takes no value. The listed actions become Action entries, and only ready,
// stand and bank-info take no value. fields admits the repeated --field option.
tool_support::OptionGrammar ProbeGrammar() {
    tool_support::OptionGrammar grammar;
    grammar.switches = {"login"};
    grammar.actions = {"sit",      "ready",    "stand",    "chat",      "bank-info",     "deposit",
                       "withdraw", "transfer", "use-prop", "wait-game", "wait-game-end", "stay"};
    grammar.actions_without_value = {"ready", "stand", "bank-info"};
    grammar.fields = true;
    return grammar;
}

// Returns nothing when the command line does not fit the grammar; main then prints the usage.
std::optional<Options> Parse(int argc, char** argv) {
    std::optional<tool_support::CommandLine> line =
        tool_support::ParseCommandLine(argc, argv, ProbeGrammar());
    if (!line) {
        return std::nullopt;
    }
    return Options{std::move(line->single), std::move(line->fields), std::move(line->actions),
                   line->Switch("login")};
}

// Returns kExitFailed, so every caller can return Usage() directly as its exit status.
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

// A real login first, through the login side, to fill the record as the lobby would.
class LoginWaiter : public tool_support::LoginWaiter {
  public:
    // Passes PrintStatusLine, so the login's progress shows as status lines.
    LoginWaiter() : tool_support::LoginWaiter(tool_support::PrintStatusLine) {}
};

class Probe {
  public:
    explicit Probe(room::session::RoomSession& session) : session_(session) {}

    // Prints the events that came; answers false once the link closed.
    void Pump(int milliseconds) {
        // A do-while loop, so one round of events is printed even for 0 milliseconds. Each round
        // can wait up to 100 ms in WaitForEvents, so Pump may run past its time by about that
        // much.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            PrintWaiting();
        } while (std::chrono::steady_clock::now() < until && !closed);
    }

    // Waits for `done` (checked after each event) at most `seconds`.
    bool WaitFor(int seconds, const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // done is checked before the close and the deadline, so a condition already met succeeds
        // even on a closed link. With 0 seconds, the wait succeeds only if done already holds.
        while (!done()) {
            if (closed || std::chrono::steady_clock::now() >= until) {
                return false;
            }
            PrintWaiting();
        }
        return true;
    }

    bool entered = false;
    bool closed = false;
    room::CloseCause cause = room::CloseCause::kRoom;
    std::string closed_reason;
    std::optional<room::SeatAnswerEvent> seat_answer;
    std::optional<room::BankAnswerEvent> bank_answer;
    std::optional<room::PropUseEvent> prop_answer;
    std::optional<room::ChatReceivedEvent> last_chat;
    bool game_started = false;
    bool game_ended = false;
    int64_t wallet = 0, bank = 0;

  private:
    void PrintWaiting() {
        // Each event goes to the Print overload for its type and is flushed at once. IdleTick runs
        // after every round, whether or not any events came.
        for (room::RoomEvent& event : session_.WaitForEvents(100)) {
            std::visit([&](auto& e) { Print(e); }, event);
            std::cout << std::flush;
        }
        session_.link().IdleTick();
    }

    void Print(const room::StepEvent& e) { std::cout << "step=" << e.step << "\n"; }
    void Print(const room::EntryAppliedEvent& e) {
        std::cout << "room=" << e.room << " tables=" << e.tables << " players=" << e.players
                  << "\n";
        // RunRoom waits for this flag before it runs any action. PrintOwn(true) prints the own
        // line even if it matches the last one.
        entered = true;
        PrintOwn(true);
    }
    void Print(const room::ModelChangedEvent& e) {
        // Own changes before entry print nothing. After entry, the own line prints only when its
        // text changes, and the numbers only when they change.
        if (e.own_changed && entered) {
            PrintOwn(false);
            PrintNumbers();
        }
    }
    void Print(const room::SeatAnswerEvent& e) {
        std::cout << "seat-answer: result=" << int(e.result);
        if (!e.text.empty()) {
            std::cout << " text=" << e.text;
        }
        std::cout << "\n";
        // Filling the optional is what answered() waits for.
        seat_answer = e;
    }
    void Print(const room::ChatReceivedEvent& e) {
        std::cout << "chat: channel=" << int(e.channel) << " area=" << e.area << " id=" << e.id
                  << " text=" << e.text << "\n";
        last_chat = e;
    }
    void Print(const room::BankAnswerEvent& e) {
        // On success, a transfer answer updates only the bank, a password answer updates neither,
        // and any other answer updates both. On a failure, the last known balances are printed
        // again.
        if (e.result == 0) {
            if (e.message_id != room::kBankTransferAnswer &&
                e.message_id != room::kBankPasswordAnswer) {
                wallet = e.wallet;
            }
            if (e.message_id != room::kBankPasswordAnswer) {
                bank = e.bank;
            }
        }
        std::cout << "bank: result=" << int(e.result) << " wallet=" << wallet << " bank=" << bank
                  << "\n";
        bank_answer = e;
    }
    void Print(const room::PropUseEvent& e) {
        std::cout << "prop: result=" << int(e.answer.result) << " id=" << e.answer.prop
                  << " count=" << e.answer.value1 << "\n";
        prop_answer = e;
    }
    void Print(const room::GameStartEvent& e) {
        std::cout << "game-start: table=" << e.table << "\n";
        game_started = true;
        // Without --games there is no game session, so only the line is printed.
        if (room::session::GameSession* game = session_.game()) {
            game->OnGameStart(e);
        }
    }
    void Print(const room::GameEndEvent& e) {
        std::cout << "game-end: text=" << e.text << "\n";
        game_ended = true;
        if (room::session::GameSession* game = session_.game()) {
            game->OnGameEnd();
        }
    }
    void Print(const room::NoticeEvent& e) {
        std::cout << "notice: action=" << int(e.action) << " text=" << e.text << "\n";
    }
    void Print(const room::LineEvent& e) {
        // Only the two tip kinds are printed; every other line is dropped.
        if (e.line.kind == room::LineKind::kSystemTip ||
            e.line.kind == room::LineKind::kColouredTip) {
            std::cout << "status: " << e.line.text << "\n";
        }
    }
    // This goes to stderr, apart from the event lines on stdout.
    void Print(const room::NoticeBoxEvent& e) {
        // The notice box: local refusals and server texts, for the operator.
        std::cerr << "room-probe: " << e.text.ToUtf8() << std::endl;
    }
    void Print(const room::ClosedEvent& e) {
        // closed stops Pump and every WaitFor. cause decides the exit status in ExitForClose.
        closed = true;
        cause = e.cause;
        closed_reason = e.reason;
    }
    // Everything else shows nothing.
    template <class Event> void Print(const Event&) {}

    // Reads through the link's model access. The result is empty while the model has no own
    // player.
    std::optional<room::PlayerRecord> Own() const {
        return session_.link().WithModel([](const room::RoomModel& m) {
            const room::PlayerEntry* self = m.Own();
            return self ? std::optional(self->record) : std::nullopt;
        });
    }

    void PrintOwn(bool always) {
        auto own = Own();
        if (!own) {
            return;
        }
        const std::string line =
            "own: state=" + std::to_string(own->state) + " table=" + std::to_string(own->table) +
            " seat=" + std::to_string(own->seat) + " wallet=" + std::to_string(own->wealth);
        // always forces the line at entry; after that, identical lines are skipped. last_own_ is
        // updated either way.
        if (always || line != last_own_) {
            std::cout << line << "\n";
        }
        last_own_ = line;
    }

    // The own player's score and results, once they change (a game's end).
    void PrintNumbers() {
        auto own = Own();
        if (!own) {
            return;
        }
        const std::string line =
            "numbers: score=" + std::to_string(own->score) + " wins=" + std::to_string(own->wins) +
            " losses=" + std::to_string(own->losses) + " draws=" + std::to_string(own->draws);
        // The first call only records a baseline, so entering prints no numbers. For example, a
        // move from wins=0 losses=0 to wins=0 losses=1 differs from the baseline and is printed.
        if (!last_numbers_.empty() && line != last_numbers_) {
            std::cout << line << "\n";
        }
        last_numbers_ = line;
    }

    room::session::RoomSession& session_;
    std::string last_own_;
    std::string last_numbers_;
};

// The game client's relay and launch as the probe prints them.
class ProbeGameReport final : public room::session::GameSessionReport {
  public:
    // endl flushes each relay line as it is written.
    void RelayStep(const std::string& step) override {
        std::cout << "relay: " << step << std::endl;
    }
    // The listening address and port are not printed.
    void RelayListening(const std::string&, std::uint16_t) override {}
    void RelayFailed(const std::string& error) override {
        std::cout << "relay: " << error << std::endl;
    }
    void Launched(const room::GameStartEvent&, const game_launch::LaunchOutcome& outcome) override {
        // The tip arrives in GBK and is converted to UTF-8 for the output.
        std::cout << "launch: " << (outcome.started ? "started" : "not started");
        if (!outcome.tip.empty()) {
            std::cout << " tip=" << platform::GbkToUtf8(outcome.tip);
        }
        std::cout << std::endl;
    }
};

int ExitForClose(const Probe& probe) {
    // Only a close caused by the server counts as a refusal (1). A close by the room, or any other
    // cause, is a failure (2).
    return probe.cause == room::CloseCause::kServer ? kExitRefused : kExitFailed;
}

// Returns empty text for an option that was not given. Callers use single.count where an empty
// value must be told apart from a missing one.
std::string OptionText(const Options& options, const char* name) {
    auto it = options.single.find(name);
    return it == options.single.end() ? std::string() : it->second;
}

// A count of seconds an action waits (0..86400).
std::optional<int> ActionSeconds(const Action& action) {
    // Number rejects anything that is not a number. The cap of 86400 keeps seconds * 1000 in Stay
    // within an int: 86400 * 1000 = 86,400,000.
    auto seconds = Number(action.value);
    if (!seconds || *seconds < 0 || *seconds > 86400) {
        return std::nullopt;
    }
    return static_cast<int>(*seconds);
}

// The actions in order, each waiting for its answer: 0, or the exit status of the first
// that did not succeed.
class ProbeActions {
  public:
    ProbeActions(Probe& probe, room::RoomLink& link, const Options& options)
        : probe_(probe), link_(link), options_(options),
          bank_password_(platform::Utf8ToGbk(OptionText(options, "bank-password"))) {}

    // An action name not listed here returns 0, so it is passed over without error.
    int Run(const Action& action) {
        if (action.name == "sit") {
            return Sit(action);
        }
        if (action.name == "ready") {
            // ready waits for a seat answer after StartGame, and Seated turns a non-zero result
            // into a refusal.
            return Seated(answered(probe_.seat_answer, [&] { return link_.StartGame(); }));
        }
        if (action.name == "stand") {
            return Stand();
        }
        if (action.name == "chat") {
            return Chat(action);
        }
        if (action.name == "bank-info") {
            return banked(room::kBankInfoAnswer, [&] { return link_.BankInfo(); });
        }
        if (action.name == "deposit" || action.name == "withdraw") {
            return Move(action);
        }
        if (action.name == "transfer") {
            return Transfer(action);
        }
        if (action.name == "use-prop") {
            return UseProp(action);
        }
        if (action.name == "wait-game") {
            return WaitUntil(action, probe_.game_started);
        }
        if (action.name == "wait-game-end") {
            return WaitUntil(action, probe_.game_ended);
        }
        if (action.name == "stay") {
            return Stay(action);
        }
        return 0;
    }

  private:
    template <class Slot> int answered(Slot& slot, const std::function<bool()>& send) {
        // The slot is cleared first, so only an answer that arrives after the send counts. A
        // failed send returns 1 at once. A missing answer returns 1 or 2 by the close cause when
        // the link closed, and 2 on a time-out.
        slot.reset();
        if (!send()) {
            return kExitRefused;
        }
        if (!probe_.WaitFor(kAnswerSeconds, [&] { return slot.has_value(); })) {
            return probe_.closed ? ExitForClose(probe_) : kExitFailed;
        }
        return 0;
    }

    // The room asks for its balances by itself after entering: an answer counts only when
    // it is the one the action waits for.
    int banked(std::uint16_t wanted, const std::function<bool()>& send) {
        probe_.bank_answer.reset();
        if (!send()) {
            return kExitRefused;
        }
        if (!probe_.WaitFor(kAnswerSeconds, [&] {
                return probe_.bank_answer && probe_.bank_answer->message_id == wanted;
            })) {
            return probe_.closed ? ExitForClose(probe_) : kExitFailed;
        }
        // Once the wanted answer has come, its result decides: 0 is success and anything else is a
        // refusal.
        return probe_.bank_answer->result == 0 ? 0 : kExitRefused;
    }

    // A seat answer that came refused the action.
    int Seated(int step) const {
        // Only a step that got its answer is checked against the result. A step already non-zero,
        // from a time-out or a failed send, passes through unchanged.
        return step == 0 && probe_.seat_answer->result != 0 ? kExitRefused : step;
    }

    int Sit(const Action& action) {
        // CheckActions has already refused a value without a colon, so the split always finds one.
        // "7:1" gives table 7 and seat 1. The table must be 1..65535 and the seat 0..254.
        const size_t colon = action.value.find(':');
        auto t = Number(action.value.substr(0, colon));
        auto s = Number(action.value.substr(colon + 1));
        if (!t || !s || *t < 1 || *t > 0xFFFF || *s < 0 || *s > 254) {
            return Usage();
        }
        return Seated(answered(probe_.seat_answer, [&] {
            return link_.SeatAction(static_cast<uint16_t>(*t), static_cast<uint8_t>(*s),
                                    platform::Utf8ToGbk(OptionText(options_, "table-password")));
        }));
    }

    int Stand() {
        // Stand sends the table and seat the model holds for the own player. With no own player it
        // sends kNoTable and kNoSeat.
        auto where = link_.WithModel([](const room::RoomModel& m) {
            const room::PlayerEntry* self = m.Own();
            return self ? std::pair(self->record.table, self->record.seat)
                        : std::pair(room::kNoTable, room::kNoSeat);
        });
        return Seated(answered(probe_.seat_answer,
                               [&] { return link_.SeatAction(where.first, where.second); }));
    }

    int Chat(const Action& action) {
        // The first chat received after the send ends the wait, whoever it comes from.
        const std::string text = "CHAT:ROOM:" + action.value;
        return answered(probe_.last_chat, [&] {
            return link_.SendChatCommand(room::kChannelRoom, 0xFF008080, platform::Utf8ToGbk(text));
        });
    }

    int Move(const Action& action) {
        // CheckActions has already proved the amount is a number in 1..2147483647, so Number
        // always has a value here. A deposit sends no bank password; a withdrawal sends
        // --bank-password.
        const bool deposit = action.name == "deposit";
        return banked(room::kBankMoveAnswer, [&] {
            return link_.BankMove(deposit ? room::kBankDeposit : room::kBankFetch,
                                  *Number(action.value), deposit ? "" : bank_password_);
        });
    }

    int Transfer(const Action& action) {
        // The value is ID:N, and CheckActions has already checked both parts into 1..2147483647.
        const size_t colon = action.value.find(':');
        return banked(room::kBankTransferAnswer, [&] {
            return link_.BankTransfer(*Number(action.value.substr(0, colon)),
                                      *Number(action.value.substr(colon + 1)), bank_password_);
        });
    }

    int UseProp(const Action& action) {
        // The value is ID:COUNT[:TEXT]. For "5:2:hi", first is 1 and second is 3, giving count "2"
        // and text "hi". For "5:2", second is npos and the text is empty. A value with no colon
        // has no count and is a usage error. Colons after the second one stay in the text.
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
        const std::string text = second == std::string::npos ? "" : action.value.substr(second + 1);
        const int step = answered(probe_.prop_answer, [&] {
            return link_.UseProp(static_cast<int32_t>(*id), static_cast<int32_t>(*count),
                                 platform::Utf8ToGbk(text), 0);
        });
        // A prop answer with a non-zero result is a refusal.
        return step == 0 && probe_.prop_answer->answer.result != 0 ? kExitRefused : step;
    }

    int WaitUntil(const Action& action, const bool& happened) {
        auto seconds = ActionSeconds(action);
        if (!seconds) {
            return Usage();
        }
        // happened refers to the probe's own flag, so the wait sees it once Print sets it. Neither
        // flag is ever cleared, so a game that started before this action still counts.
        if (!probe_.WaitFor(*seconds, [&] { return happened; })) {
            return probe_.closed ? ExitForClose(probe_) : kExitFailed;
        }
        return 0;
    }

    int Stay(const Action& action) {
        auto seconds = ActionSeconds(action);
        if (!seconds) {
            return Usage();
        }
        // Stay prints events for the whole time and ends early only on a close, which then gives
        // its exit status.
        probe_.Pump(*seconds * 1000);
        return probe_.closed ? ExitForClose(probe_) : 0;
    }

    Probe& probe_;
    room::RoomLink& link_;
    const Options& options_;
    std::string bank_password_;
};

// Amounts and accounts are checked before anything is sent: 0, or the exit status.
int CheckActions(const std::vector<Action>& actions) {
    // Accepts only 1..INT32_MAX, so zero and negative values are refused as well.
    auto inRange = [](std::optional<long long> v) { return v && *v >= 1 && *v <= INT32_MAX; };
    for (const Action& action : actions) {
        if (action.name == "deposit" || action.name == "withdraw") {
            // These checks run before the login and the connection, so a bad amount is refused
            // without any network traffic.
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
    return 0;
}

// The login record from the account, the password and the --field options; none for a
// field the record does not take.
std::optional<panel::LoginResultRecord>
RecordFromOptions(const Options& options, const login_panel::LoginSettings& settings,
                  const std::string& password) {
    // The record's version number comes from the version text in the settings.
    return tool_support::LoginRecordFromFields(login_panel::VersionNumber(settings.version_text),
                                               OptionText(options, "account"), password,
                                               options.fields);
}

// --proxy and its settings; false for a usage error.
bool ReadProxy(const Options& options, std::optional<room::ProxySetting>& proxy) {
    // Without --proxy, proxy stays empty and the call succeeds. With it, the kind must be socks5
    // (type 1) or http (type 2), and the port must be 1..65535. The host is not checked.
    if (!options.single.count("proxy")) {
        return true;
    }
    proxy.emplace();
    const std::string kind = OptionText(options, "proxy");
    proxy->type = kind == "socks5" ? 1 : kind == "http" ? 2 : 0;
    auto proxy_port = Number(OptionText(options, "proxy-port"));
    if (proxy->type == 0 || !proxy_port || *proxy_port < 1 || *proxy_port > 65535) {
        return false;
    }
    proxy->host = OptionText(options, "proxy-host");
    proxy->port = static_cast<uint16_t>(*proxy_port);
    // The port is kept as text as well, because the login's proxy record takes it in that form.
    proxy->port_text = OptionText(options, "proxy-port");
    proxy->user = OptionText(options, "proxy-user");
    proxy->password = OptionText(options, "proxy-password");
    return true;
}

// What the real login is given: the settings, the network link library and the proxy.
struct LoginInputs {
    // Holds references only, so the caller's objects must outlive LogIn.
    const login_panel::LoginSettings& settings;
    network_link::LinkLibrary& library;
    const std::optional<room::ProxySetting>& proxy;
    const std::string& password;
};

// A real login first (--login), through the login side, filling `record` as the lobby
// would: 0, or the exit status.
int LogIn(const Options& options, const LoginInputs& in, panel::LoginResultRecord& record) {
    // The auth port and host are validated before any socket is created.
    auto authPort = Number(OptionText(options, "auth-port"));
    if (!authPort || *authPort < 1 || *authPort > 65535 ||
        OptionText(options, "auth-host").empty()) {
        return Usage();
    }
    network_link::LinkSocket* socket = in.library.CreateSocket(network_link::kKindServerSocket);
    if (!socket) {
        return kExitFailed;
    }
    LoginWaiter waiter;
    // Files the server pushes during the login land in a scratch folder that goes.
    char folder[] = "/tmp/room-probe-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so folder then names the created directory. If it
    // fails, the socket is released before returning.
    if (!::mkdtemp(folder)) {
        socket->Release();
        return kExitFailed;
    }
    login_panel::LoginLink login(*socket, waiter, in.settings.keys,
                                 platform::SystemClock::Instance(), folder);
    // The socket's events go to the login link, which reports to the waiter.
    socket->SetSink(&login);
    login_panel::LoginRequestFields request;
    request.area_id = in.settings.area_id;
    request.account = login_panel::AccountForLogin(
        platform::GbkText::FromUtf8(OptionText(options, "account")), in.settings.account_case);
    request.password = platform::GbkText::FromUtf8(in.password);
    // The request is set against the record's version number. A refusal releases the socket and
    // exits with 1.
    if (!login.SetRequest(request, record.VersionNumber)) {
        socket->Release();
        return kExitRefused;
    }
    if (in.proxy) {
        login_panel::ProxyRecord viaProxy;
        viaProxy.type = static_cast<uint16_t>(in.proxy->type);
        login_panel::SetProxyField(viaProxy.host, in.proxy->host);
        login_panel::SetProxyField(viaProxy.port, in.proxy->port_text);
        login_panel::SetProxyField(viaProxy.user, in.proxy->user);
        login_panel::SetProxyField(viaProxy.password, in.proxy->password);
        login.SetProxy(viaProxy);
    }
    login.Start(static_cast<uint16_t>(*authPort), OptionText(options, "auth-host"));
    // Blocks until the waiter sees the login end, whether it completed, was refused or failed.
    waiter.Wait(login);
    // The record is copied before the socket is released. record is overwritten only on a complete
    // login, so a failed login leaves the caller's record unchanged.
    const panel::LoginResultRecord filled = login.record();
    socket->Release();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    // A refusal returns 1; any other incomplete login returns 2.
    if (!waiter.complete()) {
        return waiter.refused() ? kExitRefused : kExitFailed;
    }
    record = filled;
    return 0;
}

// The room the probe enters, as the lobby's room record would name it.
room::RoomEntry EntryFromOptions(const Options& options, long long port, long long roomNumber) {
    room::RoomEntry entry;
    entry.game_keyword = OptionText(options, "keyword");
    entry.server_address = OptionText(options, "host");
    // The port goes into the entry as text.
    entry.port_text = std::to_string(port);
    entry.room_number = static_cast<int32_t>(roomNumber);
    // Builds a display name from the room number, converted to GBK like the other texts of the
    // entry.
    entry.room_name = platform::Utf8ToGbk("房间" + std::to_string(roomNumber));
    entry.game_name = platform::Utf8ToGbk("游戏");
    return entry;
}

// The room as the room window builds it, without the window; with --games the game
// client's relay and launch as well.
std::unique_ptr<room::session::RoomSession> OpenRoom(const Options& options,
                                                     const login_panel::LoginSettings& settings,
                                                     network_link::LinkLibrary& library,
                                                     ProbeGameReport& report) {
    // The ROOM_PROBE_LOG environment variable names the session's log file; the name is empty when
    // the variable is unset.
    const char* log_file = std::getenv("ROOM_PROBE_LOG");
    room::session::RoomSessionSetup setup;
    setup.log_file = log_file ? log_file : "";
    setup.link.keys = settings.keys;
    // No window is shown for this room.
    setup.link.window_visible = false;
    const std::string games = OptionText(options, "games");
    if (!games.empty()) {
        // The game and lobby folders are taken relative to the program folder, and the game client
        // is found under --games by --keyword.
        setup.game = room::session::GameSessionSetup{platform::ProgramFolder() + "..",
                                                     platform::ProgramFolder() + "../Lobby", games,
                                                     OptionText(options, "keyword")};
        setup.game_report = &report;
    }
    return room::session::RoomSession::Open(room::session::SocketsOf(library), std::move(setup));
}

// Enters the room, runs the actions and closes: 0, or the exit status.
int RunRoom(room::session::RoomSession& session, const Options& options,
            const room::RoomEntry& entry) {
    session.Enter(entry, room::kEnterNewConnection);
    Probe probe(session);
    // The actions run in a lambda called at once, so every early return still passes through the
    // closing steps below. The first non-zero step ends the run.
    const int result = [&]() -> int {
        if (!probe.WaitFor(kEntrySeconds, [&] { return probe.entered; })) {
            return probe.closed ? ExitForClose(probe) : kExitFailed;
        }
        ProbeActions actions(probe, session.link(), options);
        for (const Action& action : options.actions) {
            if (const int step = actions.Run(action); step != 0) {
                return step;
            }
        }
        return 0;
    }();
    // Leftover events are shown for 200 ms. A link that is still open is then closed by the probe
    // and given 100 ms more to report.
    probe.Pump(200);
    if (!probe.closed) {
        session.link().Close("the probe is done");
        probe.Pump(100);
    }
    // The closed line prints in every case. It carries the reason from the close event, or the
    // probe's own text when no reason came.
    std::cout << "closed: "
              << (probe.closed_reason.empty() ? "the probe is done" : probe.closed_reason)
              << std::endl;
    return result;
}

int Run(const Options& options) {
    // Checks that all six required options are present before anything else is done.
    for (const char* needed : {"ini", "host", "port", "room", "account", "password"}) {
        if (!options.single.count(needed)) {
            return Usage();
        }
    }
    auto port = Number(OptionText(options, "port"));
    auto roomNumber = Number(OptionText(options, "room"));
    // The room number must fit the entry's 32-bit room_number.
    if (!port || *port < 1 || *port > 65535 || !roomNumber || *roomNumber < INT32_MIN ||
        *roomNumber > INT32_MAX) {
        return Usage();
    }
    login_panel::LoginSettings settings;
    std::string error;
    if (!login_panel::ReadLoginSettings(OptionText(options, "ini"), settings, &error)) {
        std::cerr << "room-probe: " << error << "\n";
        return kExitFailed;
    }
    std::string password = OptionText(options, "password");
    // A password of "-" is read from a line of input instead.
    if (password == "-") {
        password = ReadPasswordLine();
    }
    // Actions are checked before the link library is loaded or the network is used.
    if (const int refused = CheckActions(options.actions); refused != 0) {
        return refused;
    }
    std::optional<panel::LoginResultRecord> record = RecordFromOptions(options, settings, password);
    if (!record) {
        return Usage();
    }
    // By default, Cordex.so is taken from the Lobby folder beside the program folder.
    const std::string cordex = options.single.count("cordex")
                                   ? OptionText(options, "cordex")
                                   : platform::ProgramFolder() + "../Lobby/Cordex.so";
    auto library = network_link::LinkLibrary::Load(cordex, &error);
    if (!library) {
        std::cerr << "room-probe: " << error << "\n";
        return kExitFailed;
    }
    std::optional<room::ProxySetting> proxy;
    if (!ReadProxy(options, proxy)) {
        return Usage();
    }
    // With --login, the record built from the options is replaced by the one the login filled.
    if (options.login) {
        if (const int failed = LogIn(options, {settings, *library, proxy, password}, *record);
            failed != 0) {
            return failed;
        }
    }
    const std::string games = OptionText(options, "games");
    // The keyword names the client's path DIR/KW/KW, so it is checked with IsPlainKeyword before
    // the session is opened.
    if (!games.empty() && !game_launch::IsPlainKeyword(OptionText(options, "keyword"))) {
        return Usage();
    }
    ProbeGameReport report;
    auto session = OpenRoom(options, settings, *library, report);
    // A null session ends with status 2.
    if (!session) {
        std::cerr << "room-probe: Can't create socket.\n";
        return kExitFailed;
    }
    // The login record and the proxy are set before RunRoom enters the room.
    session->SetLogin(*record);
    session->link().SetProxy(proxy);
    return RunRoom(*session, options, EntryFromOptions(options, *port, *roomNumber));
}

} // namespace

int main(int argc, char** argv) {
    auto options = Parse(argc, argv);
    if (!options) {
        return Usage();
    }
    // Any std::exception thrown during the run becomes status 2 and its message is printed.
    try {
        return Run(*options);
    } catch (const std::exception& failure) {
        std::cerr << "room-probe: " << failure.what() << "\n";
        return kExitFailed;
    }
}
