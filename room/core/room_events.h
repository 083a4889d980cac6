#pragma once

// What the room core tells its window. Events are made on the network library's thread
// and queued; the window's thread drains the queue (RoomEventQueue::Drain) after the
// wake-up callback asks it to, so nothing of the window is ever touched on the network
// thread and the lobby never gets a synchronous message from it.

#include "platform/text/gbk_text.h"
#include "room/core/chat_lines.h"
#include "room/core/room_messages.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace room {

struct StepEvent {
    int step = 0;
};
struct LineEvent {
    ChatLine line;
};
// The notice box (Part of the window): a plain notice or a closing one, with its seconds.
struct NoticeBoxEvent {
    platform::GbkText text;
    std::int32_t seconds = 10;
    bool closing = false;
};
// An http(s) address the window opens (as one argument, never through a shell).
struct OpenAddressEvent {
    std::string address;
};
// The room was entered (11008 accepted): the table area and the player list start anew.
struct RoomEnteredEvent {
    std::int32_t room = 0;
    std::uint16_t kind = 0;
    std::uint16_t tables = 0;
    std::uint16_t seats = 0;
    bool bank_button = false;
    std::uint8_t join_kind = 0;
};
// The entry batches (tables, then players) are applied: the room is fully known.
struct EntryAppliedEvent {
    std::int32_t room = 0;
    std::size_t tables = 0;
    std::size_t players = 0;
};
// Players or tables changed; one per message outside batches, one per batch inside.
struct ModelChangedEvent {
    bool players = false;
    bool tables = false;
    bool own_changed = false;
    std::vector<std::uint16_t> changed_tables;
};
// Batch progress for the progress panel ("正在获取房间信息"/"正在获取玩家信息").
struct ProgressEvent {
    bool visible = false;
    std::uint16_t message_id = 0;
    std::uint16_t count = 0;
    std::uint16_t total = 0;
};
struct SeatAnswerEvent {
    std::uint8_t result = 0;
    std::string text; // UTF-8, the notice's text when refused
};
struct KickAnswerEvent {
    std::uint8_t result = 0;
};
struct BankAnswerEvent {
    std::uint16_t message_id = 0; // 11061, 11063, 11065 or 11067
    std::uint8_t result = 0;
    std::int64_t wallet = 0;
    std::int64_t bank = 0;
    bool no_password = false;
};
struct WealthEvent {
    WealthRecord record;
};
struct PropUseEvent {
    PropUseAnswer answer;
};
struct PlayerPropsEvent {
    PlayerProps props;
};
struct PlayerPropCountsEvent {
    PlayerPropCounts counts;
};
struct GiftEvent {
    Gift gift;
};
struct InvitationEvent {
    Invitation invitation;
};
struct GameStartEvent {
    std::uint16_t table = kNoTable;
    std::array<std::uint8_t, 32> ticket{};
};
struct GameEndEvent {
    std::string text; // UTF-8
};
struct AutoQueueEvent {
    std::uint8_t result = 0;
};
struct TeamHintEvent {
    TeamHint hint;
};
// Notifications for the lobby: kind 1 (previous room, new room), 5 (room, players), 6 (game).
struct LobbyNotificationEvent {
    std::int32_t kind = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;
};
// The link went to step 0; `reason` says why (for tools and logs).
enum class CloseCause {
    kRoom,          // the room closed it (console, a new connection, destruction)
    kConnectFailed, // no connection to the server (or through the proxy)
    kTimedOut,      // the login did not reach the normal state in time
    kServer,        // the server refused, closed the link or sent what cannot be used
};
struct ClosedEvent {
    std::string reason;
    CloseCause cause = CloseCause::kRoom;
};
// Every chat line received (107), as it came (text in UTF-8), whether or not it is shown.
struct ChatReceivedEvent {
    std::uint8_t channel = 0;
    std::int32_t colour_index = 0;
    std::int32_t area = 0;
    std::int32_t id = 0;
    std::string text;
};
// Every server notice carried out (101, 11043), with its action.
struct NoticeEvent {
    std::uint8_t action = 0;
    std::string title; // UTF-8
    std::string text;  // UTF-8
};
// Console output lines (the console window shows them as console lines too).
struct ConsoleEvent {
    std::string text;
};

using RoomEvent =
    std::variant<StepEvent, LineEvent, NoticeBoxEvent, OpenAddressEvent, RoomEnteredEvent,
                 EntryAppliedEvent, ModelChangedEvent, ProgressEvent, SeatAnswerEvent,
                 KickAnswerEvent, BankAnswerEvent, WealthEvent, PropUseEvent, PlayerPropsEvent,
                 PlayerPropCountsEvent, GiftEvent, InvitationEvent, GameStartEvent, GameEndEvent,
                 AutoQueueEvent, TeamHintEvent, LobbyNotificationEvent, ClosedEvent, ConsoleEvent,
                 ChatReceivedEvent, NoticeEvent>;

// The queue between the network thread and the window thread.
class RoomEventQueue {
  public:
    // `wake` runs after an event was queued, on the queuing thread, without the queue's
    // lock: the window posts itself a message there.
    void SetWake(std::function<void()> wake);
    void Push(RoomEvent event);
    std::vector<RoomEvent> Drain();
    // Blocks until an event is queued or `milliseconds` pass (tools and tests).
    std::vector<RoomEvent> WaitAndDrain(int milliseconds);

  private:
    std::mutex lock_;
    std::condition_variable queued_;
    std::deque<RoomEvent> events_;
    std::function<void()> wake_;
};

} // namespace room
