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
    std::string proxyFile;
    // Whether the room window is shown (some log lines are written only then).
    bool windowVisible = true;
    // Whether the command console is shown (extra log lines).
    bool consoleVisible = false;
    // Whether a game client this room started is still running (flag 2 skips the check).
    std::function<bool()> gameClientRunning;
};

class RoomLink : public network_link::LinkSocketSink {
  public:
    RoomLink(network_link::LinkSocket& socket, const platform::Clock& clock, RoomEventQueue& events,
             RoomLog& log, RoomLinkOptions options = {});
    ~RoomLink();
    RoomLink(const RoomLink&) = delete;
    RoomLink& operator=(const RoomLink&) = delete;

    void SetLogin(const panel::LoginResultRecord& login);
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
        std::lock_guard guard(modelLock_);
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
    bool BankPassword(const std::string& oldPassword, const std::string& newPassword);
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

    void OnCipherVersion(codec::Payload payload);
    void OnKey(codec::Payload payload);
    void OnClientVersion(codec::Payload payload);
    void OnPlayerLogin(codec::Payload payload);
    void OnBatchMarker(codec::Payload payload);
    void OnRoomRecord(codec::Payload payload);
    void OnJoinRoom(codec::Payload payload);
    void OnPlayerInfo(codec::Payload payload);
    void OnPlayerState(codec::Payload payload);
    void OnPlayerNumbers(codec::Payload payload);
    void OnPlayerLeft(codec::Payload payload);
    void OnTableInfo(codec::Payload payload);
    void OnTableState(codec::Payload payload);
    void OnSeatAnswer(codec::Payload payload);
    void OnChatLine(codec::Payload payload);
    void OnInvitation(codec::Payload payload);
    void OnGift(codec::Payload payload);
    void OnKickAnswer(codec::Payload payload);
    void OnAutoQueueAnswer(codec::Payload payload);
    void CarryOut(const Notice& notice);
    void NoteChange(const ModelChange& change);

    void Tip(std::string_view utf8);
    void TipColoured(std::uint32_t argb, std::string_view utf8);
    void NoticeBox(std::string_view utf8, std::int32_t seconds, bool closing);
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
    std::uint32_t connectStart_ = 0;
    bool keepAliveDue_ = true;
    std::uint32_t nextKeepAlive_ = 0;
    int keepAlivesSent_ = 0;
    int keepAlivesReceived_ = 0;
    std::uint32_t lastFlush_ = 0;
    panel::LoginResultRecord login_{};
    RoomEntry pending_;
    RoomEntry current_;
    bool hasCurrent_ = false;
    std::int32_t ownArea_ = 0;
    std::int32_t ownId_ = 0;
    std::array<std::uint8_t, 32> ticket_{};
    std::optional<PendingSeat> pendingSeat_;
    // The open batch: its message id, total and running count.
    std::uint16_t batchId_ = 0;
    std::uint16_t batchTotal_ = 0;
    std::uint16_t batchCount_ = 0;
    ModelChange batchChange_;
    bool entryAnnounced_ = false;
    bool tablesBatchSeen_ = false;

    mutable std::mutex modelLock_;
    RoomModel model_;
};

} // namespace room
