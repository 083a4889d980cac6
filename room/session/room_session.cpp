/*
 * Builds a room session and tears it down again. Open asks the socket source for a server socket;
 * when none comes it writes this to the log and returns null, otherwise it constructs the session
 * and starts the optional game session with the same source. The constructor connects the link to
 * the socket, the event queue and the log, builds the actions port, the actions and the bank on
 * that link, and hooks the listener to the queue's wake-up. The owner drains events with
 * TakeEvents or WaitForEvents and routes them through ApplyToActions. The destructor works in
 * reverse, and whether the link is closed decides the order in which the link and the socket go.
 */
#include "room/session/room_session.h"

#include "room/bank/link_bank_sender.h"

namespace room::session {

// The lambda holds the library by reference, so the library must outlive every copy of this
// source, including the copy the game session keeps.
SocketSource SocketsOf(network_link::LinkLibrary& links) {
    return [&links](std::int32_t kind) { return links.CreateSocket(kind); };
}

std::unique_ptr<RoomSession> RoomSession::Open(SocketSource sockets, RoomSessionSetup setup) {
    // The log is made before the socket is asked for so that the failure can be written to it;
    // when no socket comes, the log is dropped along with the null result.
    auto log = std::make_unique<RoomLog>(setup.log_file);
    // An empty source is treated like one that yields no socket.
    network_link::LinkSocket* socket = sockets ? sockets(network_link::kKindServerSocket) : nullptr;
    if (!socket) {
        log->Line("Can't create socket.");
        return nullptr;
    }
    auto session =
        std::make_unique<RoomSession>(OpenKey{}, *socket, std::move(log), std::move(setup));
    // The game session starts only after construction because it needs the finished link; the
    // source is handed on so that the game can later ask for a plain socket.
    session->StartGame(std::move(sockets));
    return session;
}

RoomSession::RoomSession(OpenKey, network_link::LinkSocket& socket, std::unique_ptr<RoomLog> log,
                         RoomSessionSetup setup)
    : setup_(std::move(setup)), socket_(&socket), log_(std::move(log)) {
    // The options are copied so that the game-client check can be added without changing
    // setup_.link, whose keys StartGame still reads.
    RoomLinkOptions options = setup_.link;
    if (setup_.game) {
        // The lambda captures this; game_ is null before StartGame runs and after the destructor
        // resets it, so the check answers false then.
        options.game_client_running = [this] { return game_ && game_->ClientRunning(); };
    }
    link_ = std::make_unique<RoomLink>(*socket_, *setup_.clock, events_, *log_, options);
    socket_->SetSink(link_.get());
    BuildActions();
    // The listener is captured by shared copy, so a wake-up still running on the network thread
    // keeps it alive while the session goes.
    if (setup_.listener) {
        events_.SetWake([listener = setup_.listener] { listener->OnEventsWaiting(); });
    }
}

void RoomSession::BuildActions() {
    // The parts are built in dependency order (port over link and queue, actions over port and
    // props_, bank over its sender), and the destructor resets them in reverse.
    actions_port_ = std::make_unique<SessionActionsPort>(*link_, events_, setup_.actions_window);
    actions_ = std::make_unique<actions::RoomActions>(*actions_port_, setup_.friends, props_);
    bank_sender_ = std::make_unique<bank::LinkBankSender>(*link_);
    bank_ = std::make_unique<bank::BankSession>(*bank_sender_);
}

void RoomSession::StartGame(SocketSource sockets) {
    if (!setup_.game) {
        return;
    }
    GameSessionReport* report = setup_.game_report;
    // Without a report in the setup, the game's lines go to the room log through a report the
    // session owns.
    if (!report) {
        log_report_ = std::make_unique<RoomLogGameReport>(*log_);
        report = log_report_.get();
    }
    game_ = std::make_unique<GameSession>(
        *link_, [sockets] { return sockets(network_link::kKindPlainSocket); }, *setup_.game,
        setup_.link.keys, *report);
}

RoomSession::~RoomSession() {
    // The wake-up is cleared first so that the network thread stops calling the listener while
    // everything else is torn down.
    events_.SetWake({});
    console_.reset();
    actions_.reset();
    actions_port_.reset();
    bank_.reset();
    bank_sender_.reset();
    game_.reset(); // it takes its relay back from the link
    // A closed link no longer touches its socket: the socket goes first, so that no event
    // reaches the link while it goes. An open one closes through its socket as it goes.
    if (link_->IsClosed()) {
        socket_->Release();
        link_.reset();
    } else {
        link_.reset();
        socket_->Release();
    }
}

void RoomSession::StartConsole(ConsoleWindow& window) {
    console_ = std::make_unique<RoomConsole>(*link_, window);
}

void RoomSession::SetLogin(const panel::LoginResultRecord& login) {
    link_->SetLogin(login);
}

void RoomSession::Enter(const RoomEntry& entry, int flags) {
    link_->EnterRoom(entry, flags);
}

void RoomSession::Reconnect(int flags) {
    link_->EnterRoom(std::nullopt, flags);
}

bool RoomSession::ApplyToActions(const RoomEvent& event) {
    // Wealth and props events only update props_; seat, game start, prop-use and invitation events
    // go to actions_; any other event returns false and is left to the caller.
    if (const auto* seat = std::get_if<SeatAnswerEvent>(&event)) {
        actions_->OnSeatAnswer(seat->result);
    } else if (std::holds_alternative<GameStartEvent>(event)) {
        actions_->OnGameStart();
    } else if (const auto* wealth = std::get_if<WealthEvent>(&event)) {
        props_.ApplyWealth(wealth->record);
    } else if (const auto* props = std::get_if<PlayerPropsEvent>(&event)) {
        props_.ApplyPlayerProps(props->props);
    } else if (const auto* counts = std::get_if<PlayerPropCountsEvent>(&event)) {
        props_.ApplyPlayerPropCounts(counts->counts);
    } else if (const auto* use = std::get_if<PropUseEvent>(&event)) {
        actions_->OnPropUseAnswer(use->answer);
    } else if (const auto* invitation = std::get_if<InvitationEvent>(&event)) {
        actions_->OnInvitation(invitation->invitation);
    } else {
        return false;
    }
    return true;
}

std::vector<RoomEvent> RoomSession::TakeEvents() {
    return events_.Drain();
}

std::vector<RoomEvent> RoomSession::WaitForEvents(int milliseconds) {
    return events_.WaitAndDrain(milliseconds);
}

} // namespace room::session
