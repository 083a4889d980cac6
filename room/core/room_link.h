#pragma once

// The room's connection to its room server: the link steps 0-7 (cipher version, key,
// client version, player login, room list, join), the normal state's traffic applied to
// the room's data, keep-alive, login time-out, reconnect and change of room.
//
// Threads: socket events arrive on the network library's thread; each frame is deciphered
// and decoded there, applied to the model under the model's lock, and whatever the window
// must show is queued as a RoomEvent. Every public operation may be called from any
// thread. Lock order: the link's lock, then the model's; never send (or call any other
// operation of the link) from inside WithModel.

#include "channel/channel_cipher.h"
#include "channel/frame_assembler.h"
#include "network_link/link_interface.h"
#include "panel/login_result_record.h"
#include "platform/text/gbk_text.h"
#include "platform/tick.h"
#include "room/core/proxy_file.h"
#include "room/core/room_codec.h"
#include "room/core/room_entry.h"
#include "room/core/room_events.h"
#include "room/core/room_log.h"
#include "room/core/room_model.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace room {

enum LinkStep : int {
    STEP_CLOSE = 0,
    STEP_ENCRYPT_VER = 1,
    STEP_ENCRYPT_KEY = 2,
    STEP_CLIENT_VER = 3,
    STEP_PLAYER_CONNECT = 4,
    STEP_ROOM_INFO = 5,
    STEP_JOIN_ROOM = 6,
    STEP_NORMAL = 7,
};
const char* LinkStepName(int step);

// Flags of EnterRoom.
enum EnterFlag : int {
    kEnterNewConnection = 1,  // connect anew even to the same server
    kEnterSkipClientCheck = 2 // do not wait for the game client to end
};

// The game-client relay channel as the link sees it (built by the relay's own code). Called
// with the link's lock held, on the thread of the event that caused it.
class RoomRelay {
  public:
    virtual bool IsUp() = 0;
    // The server's connection key, for the game client's own key request.
    virtual void OnServerKey(std::span<const std::uint8_t> key) = 0;
    // A server message the game client gets (when one is connected).
    virtual void PassToGameClient(std::uint16_t id, std::span<const std::uint8_t> payload) = 0;
    virtual void EndGameLink() = 0;

  protected:
    ~RoomRelay() = default;
};

struct RoomLinkOptions {
    channel::ChannelKeys keys = channel::DefaultChannelKeys();
    // "lobby.pxy" of the program folder; empty: no proxy file.
    std::string proxy_file;
    // Whether the room window is shown (some log lines are written only then).
    bool window_visible = true;
    // Whether the command console is shown (extra log lines).
    bool console_visible = false;
    // Whether a game client this room started is still running (flag 2 skips the check).
    std::function<bool()> game_client_running;
};

class RoomLink : public network_link::LinkSocketSink {
  public:
    RoomLink(network_link::LinkSocket& socket, const platform::Clock& clock, RoomEventQueue& events,
             RoomLog& log, RoomLinkOptions options = {});
    ~RoomLink();
    RoomLink(const RoomLink&) = delete;
    RoomLink& operator=(const RoomLink&) = delete;

    // Takes what the login message needs of the record; the record stays the caller's.
    void SetLogin(const panel::LoginResultRecord& login);
    // Step 0 and no connection under way: the socket is not touched any more.
    bool IsClosed() const;
    void SetRelay(RoomRelay* relay);
    void SetConsoleVisible(bool visible);

    // Connect or change room (flags: EnterFlag). With no entry the held one is used.
    void EnterRoom(const std::optional<RoomEntry>& entry, int flags);
    // The reconnect command that waits 5 seconds after a connection attempt started.
    void ThrottledReconnect();
    // The window's idle tick: keep-alive in step 7, login time-out before it, log flush.
    void IdleTick();
    // Closes the link (step 0), as the console's CLOSE or the room's destruction.
    void Close(const std::string& reason = "closed by the room");
    // Proxy settings given directly (tools); they take the place of the proxy file.
    void SetProxy(std::optional<ProxySetting> proxy);

    int step() const;
    RoomEntry currentEntry() const;
    std::int32_t ownArea() const;
    std::int32_t ownId() const;
    std::array<std::uint8_t, 32> ticket() const;

    // Reads the room's data under its lock.
    template <class Visit> auto WithModel(Visit&& visit) const {
        std::lock_guard guard(model_lock_);
        return visit(static_cast<const RoomModel&>(model_));
    }
    void SortPlayers(SortColumn column, SortDirection direction);
    void SetFriendMark(PlayerKey key, std::int8_t mark);

    // Player actions. Each answers whether something was sent; a refusal made locally
    // shows its text as the room would (a system tip or the notice box).
    bool SeatAction(std::uint16_t table, std::uint8_t seat, const std::string& password = {});
    bool StartGame(); // the start command: action 3 on the own seat while seated
    bool SendChatCommand(std::uint8_t channel, std::uint32_t colour, const std::string& textGbk);
    bool SendDeskRule(const DeskRule& rule);
    bool Kick(PlayerKey player);
    bool Invite(PlayerKey player, std::int32_t kind);
    bool RequestWealth();
    bool UseProp(std::int32_t prop, std::int32_t count, const std::string& targetGbk,
                 std::int32_t propValue);
    bool AutoQueue(std::int32_t room);
    // Bank requests. Amounts outside 1..2147483647 and accounts outside the 32-bit range
    // are refused here and nothing is sent.
    bool BankInfo();
    bool BankMove(std::uint8_t operation, std::int64_t amount, const std::string& password);
    bool BankTransfer(std::int64_t account, std::int64_t amount, const std::string& password);
    bool BankPassword(const std::string& old_password, const std::string& new_password);
    // A message of the game client forwarded by the relay.
    bool Forward(std::uint16_t id, std::span<const std::uint8_t> payload);

    // LinkSocketSink.
    void OnSocketReceive(network_link::LinkSocket* socket, std::int32_t code) override;
    void OnSocketSend(network_link::LinkSocket*, std::int32_t) override {}
    void OnAccept(network_link::LinkSocket*, std::int32_t) override {}
    void OnConnect(network_link::LinkSocket* socket, std::int32_t code) override;
    void OnClose(network_link::LinkSocket* socket, std::int32_t code) override;

  private:
    struct PendingSeat {
        std::uint8_t action = 0;
        std::uint16_t table = kNoTable;
        std::uint8_t seat = kNoSeat;
    };

    // Everything below runs with lock_ held.
    void SetStep(int step);
    void CloseLocked(const std::string& reason, CloseCause cause = CloseCause::kServer);
    bool SendLocked(codec::Outgoing&& message);
    bool SendBuilt(const std::function<codec::Outgoing()>& build);
    void Dispatch(std::uint16_t id, std::span<std::uint8_t> payload);
    void Handle(std::uint16_t id, codec::Payload payload);
    bool ExpectStep(std::uint16_t id, int wanted);
    void ConnectLocked();
    void ApplyProxy();
    void EnterJoinedRoom(const JoinRoomAnswer& answer);

    // The dispatch table: each message the server sends, whether it is taken in every step
    // or only in a joined room (step 7), and its handler.
    enum class Scope : std::uint8_t { kAnyStep, kJoinedRoom };
    using Handler = void (RoomLink::*)(codec::Payload payload);
    struct Route {
        std::uint16_t id;
        Scope scope;
        Handler handler;
    };
    static const Route* FindRoute(std::uint16_t id);

    // The handlers, one a message. Layouts are little-endian; "text(n)" is the room's packed
    // string of at most n bytes (u8 length, 0xFF: u16 length, 0xFFFE/0xFFFF: u32 length);
    // "notice" is u8 kind, text(100) title, text(250) text, i32 number, i32 seconds,
    // i32 colour, text(100) address, u8 action.

    // 1: i32 cipher version.
    void OnCipherVersion(codec::Payload payload);
    // 2: u16 keep-alive value.
    void OnKeepAlive(codec::Payload payload);
    // 12: u8 length, that many key bytes (at most 32).
    void OnKey(codec::Payload payload);
    // 101: notice.
    void OnNotice(codec::Payload payload);
    // 106: u8 kind (0 start, 1 end), u16 message id of the batch, u16 count.
    void OnBatchMarker(codec::Payload payload);
    // 107: u8 channel, i32 colour index, i32 area, i32 id, text(500).
    void OnChatLine(codec::Payload payload);
    // 114: u8 result, i32 version, notice when result is 1..3.
    void OnClientVersion(codec::Payload payload);
    // 11002: u8 result, i32 area, i32 id, 32 bytes ticket, notice when result is 1.
    void OnPlayerLogin(codec::Payload payload);
    // 11004: u8 result, u16 a, u16 b, u16 c, i32 room, text(50) name, u16 kind, u8, u8 bank
    // flag, u8, u16 tables, u16 seats a table, u16, u16, six text(2000), notice when result is
    // 1; optionally text(2000), u16, u16, text(2000).
    void OnRoomRecord(codec::Payload payload);
    // 11005: i32 unused, i32 seconds, text(254).
    void OnClosingText(codec::Payload payload);
    // 11008: u8 result, u8 join kind, i32 room, notice when result is 1.
    void OnJoinRoom(codec::Payload payload);
    // 11009: i32 area, i32 id, text(50) account, text(20) nickname, i32, u8 sex, i64 wealth,
    // i64 score, i32 experience, i32 wins, i32 losses, i32 draws, i32 escapes, i32,
    // text(20), i16 state, u16 table, u8 seat, u16, i32 face, i32 member level, i32, i32,
    // i32; optionally i64.
    void OnPlayerInfo(codec::Payload payload);
    // 11012: u8, i32 room, u16 player count.
    void OnRoomPlayerCount(codec::Payload payload);
    // 11013: u8 (at least one byte).
    void OnGameStart(codec::Payload payload);
    // 11014: u16 table, u8 state, u8 type, u8 password, u8 seats, three text(2000), u8 extra
    // flag, when it is not 0 i32 and i32; optionally text(66).
    void OnTableInfo(codec::Payload payload);
    // 11015: u16 table, u8 state, u8 password, u8 extra flag, when it is not 0 i32 and i32;
    // optionally text(66).
    void OnTableState(codec::Payload payload);
    // 11017: u8 result, notice when result is 1.
    void OnSeatAnswer(codec::Payload payload);
    // 11021: u16, i32, i32 (read and dropped).
    void OnIgnored11021(codec::Payload payload);
    // 11027: u8 state, i32 unused, u16 table, u8 seat, i32 area, i32 id.
    void OnPlayerState(codec::Payload payload);
    // 11028: i64 wealth, i64 score, i32 experience, i32 wins, i32 losses, i32 draws,
    // i32 escapes, i32 area, i32 id; optionally i32, i32.
    void OnPlayerNumbers(codec::Payload payload);
    // 11038: i32 unused, i32 area, i32 id.
    void OnPlayerLeft(codec::Payload payload);
    // 11040: u8 result.
    void OnKickAnswer(codec::Payload payload);
    // 11041: four bytes (not read).
    void OnRoomCountChanged(codec::Payload payload);
    // 11042: i32 sender area, i32 sender id, i32 target area, i32 target id, i32 kind,
    // u16 length, that many text bytes (at most 2050).
    void OnInvitation(codec::Payload payload);
    // 11043: u8 flag, i32 value, notice when flag is 1.
    void OnFlaggedNotice(codec::Payload payload);
    // 11051: u8, i32, i32, i32, u8 count and that many i32 (at most 10), u8 count and that
    // many prop pairs i32 id, i32 count (at most 99), u8 count and that many i32 pairs (at
    // most 10).
    void OnWealthRecord(codec::Payload payload);
    // 11053: u8 result, i32 prop, i32, i32, text(502).
    void OnPropUseAnswer(codec::Payload payload);
    // 11054: i32 area, i32 id, i32, i32, u8 count and that many i32 prop ids (at most 10).
    void OnPlayerProps(codec::Payload payload);
    // 11055: i32 area, i32 id, u8 count and that many pairs i32 prop, i32 count (at most 10).
    void OnPlayerPropCounts(codec::Payload payload);
    // 11056: i32 sender area, i32 sender id, i32 receiver area, i32 receiver id, i32 kind,
    // i32 count, text(502).
    void OnGift(codec::Payload payload);
    // 11061: u8 result, i64 wallet, i64 bank.
    void OnBankMoveAnswer(codec::Payload payload);
    // 11063: u8 result, i64 wallet, i64 bank; optionally u8 no-password mark.
    void OnBankInfoAnswer(codec::Payload payload);
    // 11065: u8 result, i64 bank.
    void OnBankTransferAnswer(codec::Payload payload);
    // 11067: u8 result.
    void OnBankPasswordAnswer(codec::Payload payload);
    // 11102, 11103, 11200: passed to the game client as they came.
    template <std::uint16_t Id> void PassUnchanged(codec::Payload payload);
    // 11104: notice.
    void OnGameEnd(codec::Payload payload);
    // 11352: u8 result, i32, i32, notice when result is 1.
    void OnAutoQueueAnswer(codec::Payload payload);
    // 11354: u16 kind, u16 length, that many bytes (at most 3072).
    void OnTeamHint(codec::Payload payload);
    // Any other id: dropped (with a log line while the console is shown).
    void OnUnknown(std::uint16_t id, codec::Payload payload);

    void CarryOut(const Notice& notice);
    void NoteChange(const ModelChange& change);

    void Tip(std::string_view utf8);
    void TipColoured(std::uint32_t argb, std::string_view utf8);
    void NoticeBox(platform::GbkText text, std::int32_t seconds, bool closing);
    void Log(std::string_view utf8);
    void Emit(RoomEvent event) { events_.Push(std::move(event)); }

    network_link::LinkSocket& socket_;
    const platform::Clock& clock_;
    RoomEventQueue& events_;
    RoomLog& log_;
    RoomLinkOptions options_;
    RoomRelay* relay_ = nullptr;
    std::optional<ProxySetting> proxy_;

    mutable std::recursive_mutex lock_;
    channel::ChannelCipher cipher_;
    channel::FrameAssembler frames_;
    int step_ = STEP_CLOSE;
    bool connecting_ = false; // the connect start time is set
    std::uint32_t connect_start_ = 0;
    bool keep_alive_due_ = true;
    std::uint32_t next_keep_alive_ = 0;
    int keep_alives_sent_ = 0;
    int keep_alives_received_ = 0;
    std::uint32_t last_flush_ = 0;
    // What the login message carries of the login record (the record stays its owner's).
    PlayerLogin login_;
    RoomEntry pending_;
    RoomEntry current_;
    bool has_current_ = false;
    std::int32_t own_area_ = 0;
    std::int32_t own_id_ = 0;
    std::array<std::uint8_t, 32> ticket_{};
    std::optional<PendingSeat> pending_seat_;
    // The open batch: its message id, total and running count.
    std::uint16_t batch_id_ = 0;
    std::uint16_t batch_total_ = 0;
    std::uint16_t batch_count_ = 0;
    ModelChange batch_change_;
    bool entry_announced_ = false;
    bool tables_batch_seen_ = false;

    mutable std::mutex model_lock_;
    RoomModel model_;
};

} // namespace room
