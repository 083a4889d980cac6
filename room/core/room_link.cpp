/*
 * Drives one connection to a room server through a fixed order of steps: cipher version, key,
 * client version, player login, room list, join, then the normal state. Socket callbacks take
 * lock_, assemble frames, decipher them and route each message id through a table to a handler.
 * Handlers decode it, update the RoomModel under model_lock_, pass some messages to the
 * game-client relay and emit events for the window. Window actions take lock_ and send only in
 * STEP_NORMAL through SendBuilt. CloseLocked is the one way back to STEP_CLOSE and resets the
 * cipher, frame buffer, batch and pending-seat state. Code here that holds both locks takes lock_
 * first.
 */
#include "room/core/room_link.h"

#include "platform/text/code_page.h"
#include "platform/text/web_address.h"
#include "room/core/proxy_file.h"
#include "room/core/text_format.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace room {
namespace {

// IdleTick compares whole elapsed seconds with "greater than", so the time-out fires once 31000 ms
// have passed since the connect began.
constexpr std::uint32_t kLoginTimeoutSeconds = 30;
// After the first keep-alive in STEP_NORMAL, the next is due this many milliseconds later.
constexpr std::uint32_t kKeepAliveMilliseconds = 60 * 1000;
// ThrottledReconnect refuses a new attempt while a connect started less than this long ago is
// still under way.
constexpr std::uint32_t kReconnectThrottleMilliseconds = 5000;
constexpr std::uint32_t kLogFlushMilliseconds = 1000;
// Both the stack buffer size and the read size; a read that fills it makes OnSocketReceive read
// again, because more data may be waiting.
constexpr std::int32_t kReceiveChunk = 16384;
// Progress events inside a batch: one per this many records, plus the last.
constexpr std::uint16_t kProgressStride = 64;

std::string Utf8(std::string_view gbk) {
    return platform::GbkToUtf8(gbk);
}

// Results 54 and 66 share a text, and any result not listed, such as 70, gets the default text.
// OnPlayerLogin uses this table unless the result is 1 and a server notice came with it.
const char* PlayerLoginRefusal(std::uint8_t result) {
    switch (result) {
    case 51:
        return "玩家中心拒绝该帐号登录!";
    case 52:
        return "玩家中心拒绝该IP登录!";
    case 53:
        return "玩家中心数据库错误!";
    case 54:
    case 66:
        return "区号错误!";
    case 61:
        return "数字帐号错误!";
    case 62:
        return "您已进入其它游戏房间,请先关闭后再进入该房间!";
    case 63:
        return "游戏或服务器编号错误!";
    case 64:
        return "硬件码错误!";
    case 65:
        return "认证令牌失效,请重新登陆大厅!";
    default:
        return "获取玩家数据未知错误!";
    }
}

// The result indexes the table directly. Results 0 to 7 have a text; 8 or more give nullptr, so
// OnKickAnswer shows no tip but still emits the event.
const char* KickAnswerText(std::uint8_t result) {
    static const char* const texts[] = {
        "你成功将对方踢出本桌！",         "踢人失败，你不是VIP成员！",
        "踢人失败，你还没有坐下！",       "踢人失败，对方未与你同桌！",
        "踢人失败，对方已经开始游戏了！", "踢人失败，对方为会员！",
        "踢人失败，你不能踢出自己！",     "踢人失败！……",
    };
    return result < std::size(texts) ? texts[result] : nullptr;
}

} // namespace

// Step names for log and tool output; any value outside the eight steps reads "unknown".
const char* LinkStepName(int step) {
    switch (step) {
    case STEP_CLOSE:
        return "STEP_CLOSE";
    case STEP_ENCRYPT_VER:
        return "STEP_ENCRYPT_VER";
    case STEP_ENCRYPT_KEY:
        return "STEP_ENCRYPT_KEY";
    case STEP_CLIENT_VER:
        return "STEP_CLIENT_VER";
    case STEP_PLAYER_CONNECT:
        return "STEP_PLAYER_CONNECT";
    case STEP_ROOM_INFO:
        return "STEP_ROOM_INFO";
    case STEP_JOIN_ROOM:
        return "STEP_JOIN_ROOM";
    case STEP_NORMAL:
        return "STEP_NORMAL";
    default:
        return "unknown";
    }
}

// cipher_ is built from the member options_.keys, not the moved-from parameter, so it relies on
// options_ being initialised first.
RoomLink::RoomLink(network_link::LinkSocket& socket, const platform::Clock& clock,
                   RoomEventQueue& events, RoomLog& log, RoomLinkOptions options)
    : socket_(socket), clock_(clock), events_(events), log_(log), options_(std::move(options)),
      cipher_(options_.keys) {}

// A connect still in flight counts as open, so it is cancelled too and the window gets its close
// events.
RoomLink::~RoomLink() {
    std::lock_guard guard(lock_);
    if (step_ != STEP_CLOSE || connecting_) {
        CloseLocked("the room closed");
    }
}

// The login fields are gathered before taking lock_ and kept until STEP_PLAYER_CONNECT builds the
// login message from them.
void RoomLink::SetLogin(const panel::LoginResultRecord& login) {
    PlayerLogin fields;
    fields.version_number = login.VersionNumber;
    fields.n1 = login.UserNumber();
    fields.account = login.Account().Bytes();
    fields.password = login.Password().Bytes();
    fields.n5to8 = login.RoomLoginValues();
    std::lock_guard guard(lock_);
    login_ = std::move(fields);
}

// A null relay turns off every pass-through to the game client; each handler checks relay_ before
// using it.
void RoomLink::SetRelay(RoomRelay* relay) {
    std::lock_guard guard(lock_);
    relay_ = relay;
}

// Console visibility decides whether unknown messages, batch totals and chat parsing errors are
// written to the log.
void RoomLink::SetConsoleVisible(bool visible) {
    std::lock_guard guard(lock_);
    options_.console_visible = visible;
}

int RoomLink::step() const {
    std::lock_guard guard(lock_);
    return step_;
}

// step_ stays STEP_CLOSE while a connect is pending, so connecting_ must also be false before the
// link counts as closed.
bool RoomLink::IsClosed() const {
    std::lock_guard guard(lock_);
    return step_ == STEP_CLOSE && !connecting_;
}

RoomEntry RoomLink::currentEntry() const {
    std::lock_guard guard(lock_);
    return current_;
}

std::int32_t RoomLink::ownArea() const {
    std::lock_guard guard(lock_);
    return own_area_;
}

std::int32_t RoomLink::ownId() const {
    std::lock_guard guard(lock_);
    return own_id_;
}

std::array<std::uint8_t, 32> RoomLink::ticket() const {
    std::lock_guard guard(lock_);
    return ticket_;
}

void RoomLink::Tip(std::string_view utf8) {
    Emit(LineEvent{SystemTip(utf8)});
}

void RoomLink::TipColoured(std::uint32_t argb, std::string_view utf8) {
    Emit(LineEvent{ColouredTip(argb, utf8)});
}

void RoomLink::NoticeBox(platform::GbkText text, std::int32_t seconds, bool closing) {
    Emit(NoticeBoxEvent{std::move(text), seconds, closing});
}

void RoomLink::Log(std::string_view utf8) {
    log_.Line(utf8);
}

// ---- Steps -------------------------------------------------------------------------

void RoomLink::SetStep(int step) {
    // Each case sets step_ before sending because SendLocked refuses while STEP_CLOSE. A failed
    // send closes the link and resets step_, which the check after the switch relies on.
    switch (step) {
    case STEP_ENCRYPT_VER: {
        step_ = step;
        // Each new connection starts ciphering with the default key until OnKey installs the
        // server's key.
        cipher_.UseDefaultKey();
        const bool sent = SendLocked(codec::BuildCipherVersion());
        Log(Format("LINKSTEP: 发送加密版本请求![%d]", sent ? 1 : 0));
        break;
    }
    case STEP_ENCRYPT_KEY: {
        step_ = step;
        const bool sent = SendLocked(codec::BuildKeyRequest());
        Log(Format("LINKSTEP: 发送加密KEY请求![%d]", sent ? 1 : 0));
        break;
    }
    case STEP_CLIENT_VER: {
        step_ = step;
        const bool sent = SendLocked(codec::BuildClientVersion());
        Log(Format("LINKSTEP: 发送客户端版本请求![%d]", sent ? 1 : 0));
        break;
    }
    case STEP_PLAYER_CONNECT: {
        step_ = step;
        std::optional<codec::Outgoing> message;
        try {
            // BuildPlayerLogin throws PayloadError when the account or password is too long for
            // the login block; the existing comment below gives the sizes.
            message = codec::BuildPlayerLogin(login_);
        } catch (const channel::PayloadError&) {
            // The login block holds 50 bytes of account and 20 of password; a longer one
            // could never log in, so say so instead of waiting for the time-out.
            Log("LINKSTEP: 玩家登录数据过长!");
            Tip("帐号或密码过长，无法登录房间！");
            CloseLocked("the account or the password does not fit the login block",
                        CloseCause::kRoom);
            return;
        }
        const bool sent = SendLocked(std::move(*message));
        Log(Format("LINKSTEP: 发送玩家登录数据![%d]", sent ? 1 : 0));
        break;
    }
    case STEP_ROOM_INFO: {
        step_ = step;
        const bool sent = SendLocked(codec::BuildRoomListRequest(0));
        Log(Format("LINKSTEP: 发送房间信息请求![%d]", sent ? 1 : 0));
        break;
    }
    case STEP_JOIN_ROOM: {
        step_ = step;
        const bool sent = SendLocked(codec::BuildJoinRoom(pending_.room_number));
        Log(Format("LINKSTEP: 发送进入房间请求![%d]", sent ? 1 : 0));
        break;
    }
    // Clearing connecting_ ends the login time-out in IdleTick. The wealth request goes out at
    // once, and its send result is not checked.
    case STEP_NORMAL:
        step_ = step;
        connecting_ = false;
        Log("LINKSTEP: 进入正常状态![0]");
        SendLocked(codec::BuildWealthRequest());
        break;
    default:
        // An unknown step closes the link and returns, so no StepEvent is emitted for it;
        // CloseLocked emits its own close events.
        CloseLocked("closed", CloseCause::kRoom);
        return;
    }
    // Skips the StepEvent when the send inside the case failed and CloseLocked already moved the
    // link to STEP_CLOSE.
    if (step_ == step) {
        Emit(StepEvent{step});
    }
}

void RoomLink::CloseLocked(const std::string& reason, CloseCause cause) {
    // Computed before the reset, so a second close of an already closed link emits no duplicate
    // StepEvent or ClosedEvent; ConnectLocked depends on this when it closes before every connect.
    const bool wasOpen = step_ != STEP_CLOSE || connecting_;
    connecting_ = false;
    step_ = STEP_CLOSE;
    // Buffered bytes, the cipher key and any half-received batch belong to the old connection and
    // must not carry over into the next one.
    frames_.Clear();
    cipher_.UseDefaultKey();
    batch_id_ = batch_total_ = batch_count_ = 0;
    batch_change_ = {};
    // Dropping the pending seat means a seat answer arriving after a reconnect cannot undo a seat
    // in the new room.
    pending_seat_.reset();
    socket_.Close();
    Log("LINKSTEP: 关闭![0]");
    if (wasOpen) {
        Emit(StepEvent{STEP_CLOSE});
        Emit(ClosedEvent{reason, cause});
    }
}

void RoomLink::Close(const std::string& reason) {
    std::lock_guard guard(lock_);
    CloseLocked(reason, CloseCause::kRoom);
}

void RoomLink::SetProxy(std::optional<ProxySetting> proxy) {
    std::lock_guard guard(lock_);
    proxy_ = std::move(proxy);
}

// Callers must hold lock_. Returns false without sending while closed, so a send after a close is
// a no-op rather than an error.
bool RoomLink::SendLocked(codec::Outgoing&& message) {
    if (step_ == STEP_CLOSE) {
        return false;
    }
    // The frame is sealed with the current cipher, which must already match the step: the default
    // key before OnKey, the server's key after.
    auto frame = message.payload.SealFrame(message.id, &cipher_);
    const std::int32_t sent =
        socket_.Send(frame.data(), static_cast<std::int32_t>(frame.size()), 0);
    // A short send counts as a failure just like an error, and the link is closed rather than left
    // with a partial frame on the wire.
    if (sent != static_cast<std::int32_t>(frame.size())) {
        Log(Format("Error:Send(%u) failed [%d]", message.id, socket_.GetLastError()));
        Tip("发送数据失败，与服务器的连接已断开，请重新进入房间！");
        CloseLocked("sending failed", CloseCause::kConnectFailed);
        return false;
    }
    return true;
}

// Every window action sends through here: nothing leaves outside STEP_NORMAL, and a PayloadError
// from the builder is logged and turned into false instead of escaping.
bool RoomLink::SendBuilt(const std::function<codec::Outgoing()>& build) {
    std::lock_guard guard(lock_);
    if (step_ != STEP_NORMAL) {
        return false;
    }
    std::optional<codec::Outgoing> message;
    try {
        // build runs under lock_, so lambdas that read own_area_ or own_id_ see the values set by
        // the latest login.
        message = build();
    } catch (const channel::PayloadError& error) {
        Log(Format("Error:build message: %s", error.what()));
        return false;
    }
    return SendLocked(std::move(*message));
}

// ---- Connecting ---------------------------------------------------------------------

void RoomLink::ApplyProxy() {
    // A proxy set with SetProxy wins; the proxy file is read only when none was set and a file
    // path is configured.
    std::optional<ProxySetting> proxy = proxy_;
    if (!proxy && !options_.proxy_file.empty()) {
        proxy = ReadRoomProxyFile(options_.proxy_file);
    }
    if (!proxy) {
        // An explicit "no proxy" is given to the socket so that a proxy from an earlier connect
        // does not stay in force.
        socket_.SetProxy(network_link::kProxyNone, 0, "", "", "");
        return;
    }
    // Host, port and user are logged only when the window is visible; otherwise only the fact that
    // a proxy is used is logged.
    if (options_.window_visible) {
        Log(Format("设置代理服务器主机：%s:%s", Utf8(Printable(proxy->host)).c_str(),
                   Utf8(Printable(proxy->port_text)).c_str()));
        // The proxy password is never written anywhere.
        Log(Format("设置代理服务器帐号：%s", Utf8(Printable(proxy->user)).c_str()));
    } else {
        Log("你设置了网络代理服务!");
    }
    socket_.SetProxy(proxy->type, proxy->port, proxy->host.c_str(), proxy->user.c_str(),
                     proxy->password.c_str());
}

// Callers hold lock_. The link ends up either connecting (step_ STEP_CLOSE, connecting_ true) or
// closed again when Connect fails at once.
void RoomLink::ConnectLocked() {
    CloseLocked("connecting anew", CloseCause::kRoom);
    // strtol gives 0 for empty or non-numeric text, and any value outside 1..65535 also becomes 0:
    // "70000" and "abc" both connect to port 0.
    const long port = std::strtol(pending_.port_text.c_str(), nullptr, 10);
    const auto port16 = static_cast<std::uint16_t>(port > 0 && port <= 65535 ? port : 0);
    if (options_.window_visible) {
        Log(Format("准备连接服务器：%s:%d", Utf8(Printable(pending_.server_address)).c_str(),
                   port16));
    }
    ApplyProxy();
    // Set after CloseLocked, which clears connecting_; together with connect_start_ it starts the
    // throttle and the login time-out.
    connecting_ = true;
    connect_start_ = clock_.Now();
    // A game-client link left over from the previous connection is ended before the new one
    // starts.
    if (relay_ && relay_->IsUp()) {
        relay_->EndGameLink();
    }
    if (!socket_.Connect(port16, pending_.server_address.c_str())) {
        // Falls back to EINVAL when the socket reports no error code, so the tip never shows #0
        // for a failed connect.
        const std::int32_t code = socket_.GetLastError() ? socket_.GetLastError() : EINVAL;
        Tip(Format("未能与服务器成功链接!#%d", code));
        CloseLocked("cannot connect", CloseCause::kConnectFailed);
    }
}

// A null entry reuses pending_ as it stands, which is how ThrottledReconnect retries the last
// requested room.
void RoomLink::EnterRoom(const std::optional<RoomEntry>& entry, int flags) {
    std::lock_guard guard(lock_);
    if (entry) {
        pending_ = *entry;
    }
    // A new connection is forced by the flag or by a dead socket. Otherwise the room is joined on
    // the live connection, unless it is the current room or a login, join or batch is still under
    // way.
    bool needNew = (flags & kEnterNewConnection) != 0;
    if (!needNew) {
        if (!socket_.IsValid() || !socket_.IsConnected()) {
            needNew = true;
        } else if (has_current_ && pending_.room_number == current_.room_number) {
            Tip("你当前正在本房间！");
            return;
        }
        // A join on this connection would cut into a login still under way (steps 1 to
        // 5) or a join not yet answered (6): wait for it either way.
        if (step_ >= STEP_ENCRYPT_VER && step_ <= STEP_JOIN_ROOM) {
            Tip("登录中，正在等待回应，请稍候！");
            NoticeBox(platform::GbkText::FromUtf8("登录中，正在等待回应，请稍候！"), 10, false);
            return;
        }
        // batch_total_ is non-zero only between a batch's begin and end markers, so a change of
        // room waits until the table or player batch is complete.
        if (batch_total_ != 0) {
            Tip("正在获取房间信息，请稍候再更换房间！");
            NoticeBox(platform::GbkText::FromUtf8("正在获取房间信息，请稍候再更换房间！"), 10,
                      false);
            return;
        }
    }
    // kEnterSkipClientCheck bypasses the running-game-client check, which is only made when the
    // option supplies a probe.
    if (!(flags & kEnterSkipClientCheck) && options_.game_client_running &&
        options_.game_client_running()) {
        NoticeBox(platform::GbkText::FromUtf8("请先关闭游戏客户端程序后再更换房间！"), 10, false);
        return;
    }
    if (needNew) {
        ConnectLocked();
    } else {
        if (options_.window_visible) {
            Log(Format("准备进入房间：%d", pending_.room_number));
        }
        SetStep(STEP_JOIN_ROOM);
        // A join on a live connection is not a connect attempt, so the login time-out and the
        // reconnect throttle do not apply to it.
        connecting_ = false;
    }
    // Reached after either path, even when ConnectLocked failed at once, so the previous room's
    // tables and players are gone before new data arrives.
    std::lock_guard model(model_lock_);
    model_.ClearRoom();
}

// Throttles only while a connect is pending; a closed or normal link reconnects at once, skipping
// the game-client check.
void RoomLink::ThrottledReconnect() {
    std::unique_lock guard(lock_);
    if (connecting_) {
        const std::uint32_t elapsed = platform::TicksBetween(connect_start_, clock_.Now());
        if (elapsed < kReconnectThrottleMilliseconds) {
            // Seconds left are rounded down from the elapsed time: 3200 ms elapsed gives 5 - 3 =
            // 2, and 999 ms gives 5.
            Tip(Format("重连房间过快，请在%u秒后再试！", 5 - elapsed / 1000));
            return;
        }
    }
    // EnterRoom takes lock_ itself, so the lock must be released before the call.
    guard.unlock();
    EnterRoom(std::nullopt, kEnterNewConnection | kEnterSkipClientCheck);
}

// Called periodically from outside: it sends keep-alives in STEP_NORMAL, enforces the login
// time-out while connecting, and flushes the log about once a second in every step.
void RoomLink::IdleTick() {
    std::lock_guard guard(lock_);
    const std::uint32_t now = clock_.Now();
    if (step_ == STEP_NORMAL) {
        // keep_alive_due_, set in OnConnect, makes the first keep-alive go out on the first tick
        // in STEP_NORMAL instead of waiting a full interval.
        if (keep_alive_due_ || platform::TickReached(now, next_keep_alive_)) {
            keep_alive_due_ = false;
            next_keep_alive_ = now + kKeepAliveMilliseconds;
            if (SendLocked(codec::BuildKeepAlive())) {
                // The counter goes up only for keep-alives that were actually sent.
                Log(Format("Send CheckAct: %d", keep_alives_sent_++));
            }
        }
    } else if (connecting_ &&
               platform::TicksBetween(connect_start_, now) / 1000 > kLoginTimeoutSeconds) {
        // Only a connecting link can time out; a join on a live connection cleared connecting_ in
        // EnterRoom.
        Tip("登录超时，请关闭房间后重新进入！");
        CloseLocked("login timed out", CloseCause::kTimedOut);
    }
    // The flush runs in every step, including while closed, so log lines written around a close
    // still reach the file.
    if (platform::TicksBetween(last_flush_, now) >= kLogFlushMilliseconds) {
        last_flush_ = now;
        log_.Flush();
    }
}

// ---- Socket events ------------------------------------------------------------------

void RoomLink::OnConnect(network_link::LinkSocket*, std::int32_t code) {
    std::lock_guard guard(lock_);
    // CloseLocked clears connecting_, so a connect result that arrives after a time-out, a close
    // or a newer attempt is ignored.
    if (!connecting_ || step_ != STEP_CLOSE) {
        return; // an attempt this room has given up
    }
    if (code != 0) {
        Tip(Format("未能与服务器成功链接!#%d", code));
        CloseLocked(Format("cannot connect (%d)", code), CloseCause::kConnectFailed);
        return;
    }
    Log("服务器链接成功!");
    // Drops any bytes left from an earlier connection before the first cipher-version exchange.
    frames_.Clear();
    keep_alive_due_ = true;
    SetStep(STEP_ENCRYPT_VER);
}

// A close event for a link that is already closed and not connecting is ignored, so the user is
// not told twice.
void RoomLink::OnClose(network_link::LinkSocket*, std::int32_t code) {
    std::lock_guard guard(lock_);
    if (step_ == STEP_CLOSE && !connecting_) {
        return;
    }
    if (relay_ && relay_->IsUp()) {
        relay_->EndGameLink();
    }
    // The notice names the game of the current room, the last one joined successfully.
    const std::string text =
        Format("与%s服务器连接断开,请重新登陆房间!", Utf8(current_.game_name).c_str());
    Tip(text);
    NoticeBox(platform::GbkText::FromUtf8(text), 10, true);
    CloseLocked(Format("the server closed the link (%d)", code));
}

void RoomLink::OnSocketReceive(network_link::LinkSocket*, std::int32_t code) {
    std::lock_guard guard(lock_);
    // A receive error is only logged here; the link stays up until OnClose or a failed send closes
    // it.
    if (code != 0) {
        Log(Format("Error:OnSocketReceive(%d)", code));
        return;
    }
    std::uint8_t buffer[kReceiveChunk];
    while (true) {
        const std::int32_t got = socket_.Recv(buffer, kReceiveChunk, 0);
        if (got <= 0) {
            // EAGAIN is the normal end of a non-blocking read loop and is not logged.
            if (socket_.GetLastError() != EAGAIN) {
                Log(Format("Error:lpSocket->Recv(%d)", socket_.GetLastError()));
            }
            return;
        }
        // Data that arrives after a close is still read off the socket but thrown away.
        if (step_ == STEP_CLOSE) {
            return; // nothing is read while closed
        }
        frames_.Append(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
        channel::FrameView frame;
        // A handler may close the link mid-buffer, for example on a refused login; the loop then
        // stops dispatching the frames that remain.
        while (step_ != STEP_CLOSE) {
            const auto status = frames_.Next(frame);
            if (status == channel::FrameAssembler::Status::kNeedMore) {
                break;
            }
            // An oversize frame cannot be skipped safely, so the whole link is closed.
            if (status == channel::FrameAssembler::Status::kOversize) {
                Log("Error:OnSocketReceive: a frame above 16384 bytes");
                Tip("收到的数据有误，与服务器的连接已断开！");
                CloseLocked("the server sent a frame above 16384 bytes");
                return;
            }
            Dispatch(frame.message_id, frame.payload);
        }
        // A chunk smaller than the buffer means the socket had nothing more to give.
        if (got < kReceiveChunk) {
            return;
        }
    }
}

void RoomLink::Dispatch(std::uint16_t id, std::span<std::uint8_t> payload) {
    if (step_ == STEP_CLOSE) {
        return;
    }
    // The payload is deciphered in place before decoding; a PayloadError from any handler drops
    // only that message and leaves the link open.
    cipher_.Decipher(payload);
    try {
        Handle(id, payload);
    } catch (const channel::PayloadError& error) {
        Log(Format("Error:message %u dropped: %s", id, error.what()));
    }
}

// Logs and returns false when a message arrives in a step other than the one it belongs to.
bool RoomLink::ExpectStep(std::uint16_t id, int wanted) {
    if (step_ == wanted) {
        return true;
    }
    Log(Format("Error:message %u in step %d dropped", id, step_));
    return false;
}

const RoomLink::Route* RoomLink::FindRoute(std::uint16_t id) {
    using enum Scope;
    // kAnyStep routes run in every step, and several of their handlers check their own step with
    // ExpectStep. kJoinedRoom routes are dropped unless the link is in STEP_NORMAL.
    static constexpr Route routes[] = {
        {kCipherVersion, kAnyStep, &RoomLink::OnCipherVersion},
        {kKeepAlive, kAnyStep, &RoomLink::OnKeepAlive},
        {kKeyAnswer, kAnyStep, &RoomLink::OnKey},
        {kNotice, kAnyStep, &RoomLink::OnNotice},
        {kBatchMarker, kAnyStep, &RoomLink::OnBatchMarker},
        {kChatLine, kAnyStep, &RoomLink::OnChatLine},
        {kClientVersionAnswer, kAnyStep, &RoomLink::OnClientVersion},
        {kPlayerLoginAnswer, kAnyStep, &RoomLink::OnPlayerLogin},
        {kRoomInfo, kAnyStep, &RoomLink::OnRoomRecord},
        {kClosingText, kAnyStep, &RoomLink::OnClosingText},
        {kJoinRoomAnswer, kAnyStep, &RoomLink::OnJoinRoom},
        {kFlaggedNotice, kAnyStep, &RoomLink::OnFlaggedNotice},
        {kGameEnd, kAnyStep, &RoomLink::OnGameEnd},
        {kRelayedUnchanged11102, kAnyStep, &RoomLink::PassUnchanged<kRelayedUnchanged11102>},
        {kRelayedUnchanged11103, kAnyStep, &RoomLink::PassUnchanged<kRelayedUnchanged11103>},
        {kRelayedUnchanged11200, kAnyStep, &RoomLink::PassUnchanged<kRelayedUnchanged11200>},
        {kIgnored11021, kAnyStep, &RoomLink::OnIgnored11021},
        {kPlayerInfo, kJoinedRoom, &RoomLink::OnPlayerInfo},
        {kPlayerState, kJoinedRoom, &RoomLink::OnPlayerState},
        {kPlayerNumbers, kJoinedRoom, &RoomLink::OnPlayerNumbers},
        {kPlayerLeft, kJoinedRoom, &RoomLink::OnPlayerLeft},
        {kTableInfo, kJoinedRoom, &RoomLink::OnTableInfo},
        {kTableState, kJoinedRoom, &RoomLink::OnTableState},
        {kSeatActionAnswer, kJoinedRoom, &RoomLink::OnSeatAnswer},
        {kGameStart, kJoinedRoom, &RoomLink::OnGameStart},
        {kRoomPlayerCount, kJoinedRoom, &RoomLink::OnRoomPlayerCount},
        {kKickAnswer, kJoinedRoom, &RoomLink::OnKickAnswer},
        {kRoomCountChanged, kJoinedRoom, &RoomLink::OnRoomCountChanged},
        {kInvite, kJoinedRoom, &RoomLink::OnInvitation},
        {kWealthRecord, kJoinedRoom, &RoomLink::OnWealthRecord},
        {kPropUseAnswer, kJoinedRoom, &RoomLink::OnPropUseAnswer},
        {kPlayerProps, kJoinedRoom, &RoomLink::OnPlayerProps},
        {kPlayerPropCounts, kJoinedRoom, &RoomLink::OnPlayerPropCounts},
        {kGift, kJoinedRoom, &RoomLink::OnGift},
        {kBankMoveAnswer, kJoinedRoom, &RoomLink::OnBankMoveAnswer},
        {kBankInfoAnswer, kJoinedRoom, &RoomLink::OnBankInfoAnswer},
        {kBankTransferAnswer, kJoinedRoom, &RoomLink::OnBankTransferAnswer},
        {kBankPasswordAnswer, kJoinedRoom, &RoomLink::OnBankPasswordAnswer},
        {kAutoQueueAnswer, kJoinedRoom, &RoomLink::OnAutoQueueAnswer},
        {kTeamHint, kJoinedRoom, &RoomLink::OnTeamHint},
    };
    // A linear search over about forty entries; an id listed twice would only ever reach its first
    // entry.
    for (const Route& route : routes) {
        if (route.id == id) {
            return &route;
        }
    }
    return nullptr;
}

void RoomLink::Handle(std::uint16_t id, codec::Payload payload) {
    const Route* route = FindRoute(id);
    // Unknown messages, like those of a joined room, are dropped outside step 7.
    if ((!route || route->scope == Scope::kJoinedRoom) && !ExpectStep(id, STEP_NORMAL)) {
        return;
    }
    if (!route) {
        return OnUnknown(id, payload);
    }
    (this->*route->handler)(payload);
}

// Only the id and payload size are logged, and only while the console is visible.
void RoomLink::OnUnknown(std::uint16_t id, codec::Payload payload) {
    if (options_.console_visible) {
        Log("{");
        Log(Format("OnPacketDefault(%u, %zu)", id, payload.size()));
        Log("}");
    }
}

void RoomLink::OnKeepAlive(codec::Payload payload) {
    codec::DecodeKeepAlive(payload);
    Log(Format("Recv CheckAct: %d", keep_alives_received_++));
}

void RoomLink::OnNotice(codec::Payload payload) {
    CarryOut(codec::DecodeNotice(payload));
}

// Shows the server's text in a closing notice box for the given seconds; the link itself stays
// open.
void RoomLink::OnClosingText(codec::Payload payload) {
    ClosingText closing = codec::DecodeClosingText(payload);
    NoticeBox(platform::GbkText::FromBytes(closing.text), closing.seconds, true);
}

// Only flag 1 with value 1 or 2 and a notice attached is acted on; every other combination is
// dropped without a log line.
void RoomLink::OnFlaggedNotice(codec::Payload payload) {
    FlaggedNotice flagged = codec::DecodeFlaggedNotice(payload);
    if (flagged.flag == 1 && (flagged.value == 1 || flagged.value == 2) && flagged.notice) {
        CarryOut(*flagged.notice);
    }
}

// The game client gets the original payload before its link is ended, so it still receives the end
// message.
void RoomLink::OnGameEnd(codec::Payload payload) {
    Notice notice = codec::DecodeGameEnd(payload);
    Tip(Utf8(notice.text));
    if (relay_) {
        relay_->PassToGameClient(kGameEnd, payload);
        relay_->EndGameLink();
    }
    Emit(GameEndEvent{Utf8(notice.text)});
}

// One instantiation per relayed id; the payload goes to the game client unchanged, and nothing
// happens without a relay.
template <std::uint16_t Id> void RoomLink::PassUnchanged(codec::Payload payload) {
    if (relay_) {
        relay_->PassToGameClient(Id, payload);
    }
}

// The u16 and two i32 values are read and thrown away.
void RoomLink::OnIgnored11021(codec::Payload payload) {
    channel::PayloadReader reader(payload);
    reader.ReadU16();
    reader.ReadI32();
    reader.ReadI32();
}

void RoomLink::OnGameStart(codec::Payload payload) {
    codec::DecodeGameStart(payload);
    // A started game ends any pending seat action, so a later seat answer cannot undo the seat.
    pending_seat_.reset();
    // Stays kNoTable when the model has no own player.
    std::uint16_t table = kNoTable;
    {
        std::lock_guard model(model_lock_);
        if (const PlayerEntry* own = model_.Own()) {
            table = own->record.table;
        }
    }
    Emit(GameStartEvent{table, ticket_});
}

void RoomLink::OnRoomPlayerCount(codec::Payload payload) {
    RoomPlayerCount count = codec::DecodeRoomPlayerCount(payload);
    Log(Format("房间%d 的玩家数:%d![%u]", count.room_number, count.count, clock_.Now() / 1000));
}

// The lobby gets notification kind 5 with the current room number and the player count now in the
// model.
void RoomLink::OnRoomCountChanged(codec::Payload payload) {
    codec::DecodeRoomCountChanged(payload);
    std::size_t players = WithModel([](const RoomModel& m) { return m.PlayerCount(); });
    Emit(LobbyNotificationEvent{5, current_.room_number, static_cast<int>(players)});
}

void RoomLink::OnWealthRecord(codec::Payload payload) {
    WealthRecord record = codec::DecodeWealthRecord(payload);
    if (relay_) {
        // The relay gets a payload rebuilt from the decoded record, not the bytes received; the
        // prop, prop-count and gift handlers below follow the same pattern.
        auto rebuilt = codec::BuildWealthRecord(record);
        relay_->PassToGameClient(kWealthRecord, rebuilt.payload.Payload());
    }
    Emit(WealthEvent{std::move(record)});
}

void RoomLink::OnPropUseAnswer(codec::Payload payload) {
    PropUseAnswer answer = codec::DecodePropUseAnswer(payload);
    if (relay_) {
        auto rebuilt = codec::BuildPropUseAnswer(answer);
        relay_->PassToGameClient(kPropUseAnswer, rebuilt.payload.Payload());
    }
    Emit(PropUseEvent{std::move(answer)});
}

void RoomLink::OnPlayerProps(codec::Payload payload) {
    PlayerProps props = codec::DecodePlayerProps(payload);
    if (relay_) {
        auto rebuilt = codec::BuildPlayerProps(props);
        relay_->PassToGameClient(kPlayerProps, rebuilt.payload.Payload());
    }
    Emit(PlayerPropsEvent{std::move(props)});
}

void RoomLink::OnPlayerPropCounts(codec::Payload payload) {
    PlayerPropCounts counts = codec::DecodePlayerPropCounts(payload);
    if (relay_) {
        auto rebuilt = codec::BuildPlayerPropCounts(counts);
        relay_->PassToGameClient(kPlayerPropCounts, rebuilt.payload.Payload());
    }
    Emit(PlayerPropCountsEvent{std::move(counts)});
}

void RoomLink::OnBankMoveAnswer(codec::Payload payload) {
    BankBalances b = codec::DecodeBankMoveAnswer(payload);
    Emit(BankAnswerEvent{kBankMoveAnswer, b.result, b.wallet, b.bank, false});
}

void RoomLink::OnBankInfoAnswer(codec::Payload payload) {
    BankBalances b = codec::DecodeBankInfoAnswer(payload);
    // no_password is true only when the field is present and equal to 1; a missing field counts as
    // false.
    Emit(BankAnswerEvent{kBankInfoAnswer, b.result, b.wallet, b.bank,
                         b.no_password.value_or(0) == 1});
}

void RoomLink::OnBankTransferAnswer(codec::Payload payload) {
    BankTransferAnswer b = codec::DecodeBankTransferAnswer(payload);
    // A transfer answer carries no wallet value, so the event reports the wallet as 0.
    Emit(BankAnswerEvent{kBankTransferAnswer, b.result, 0, b.bank, false});
}

void RoomLink::OnBankPasswordAnswer(codec::Payload payload) {
    Emit(BankAnswerEvent{kBankPasswordAnswer, codec::DecodeBankPasswordAnswer(payload), 0, 0,
                         false});
}

void RoomLink::OnTeamHint(codec::Payload payload) {
    Emit(TeamHintEvent{codec::DecodeTeamHint(payload)});
}

// The payload is decoded before the step check, so a malformed message is dropped by Dispatch in
// any step.
void RoomLink::OnCipherVersion(codec::Payload payload) {
    const std::int32_t version = codec::DecodeCipherVersion(payload);
    if (!ExpectStep(kCipherVersion, STEP_ENCRYPT_VER)) {
        return;
    }
    // A version mismatch closes the link, since the ciphering that follows cannot be relied on.
    if (version != kCipherVersionValue) {
        Log(Format("LINKSTEP: 加密版本错误!原因:客户端版本(%d)与服务器版本(%d)不符,需要升级.",
                   kCipherVersionValue, version));
        CloseLocked(Format("cipher version %d refused", version));
        return;
    }
    Log("LINKSTEP: 获取加密版本成功!");
    SetStep(STEP_ENCRYPT_KEY);
}

void RoomLink::OnKey(codec::Payload payload) {
    std::vector<std::uint8_t> key = codec::DecodeKeyAnswer(payload);
    if (!ExpectStep(kKeyAnswer, STEP_ENCRYPT_KEY)) {
        return;
    }
    // With the old key kept, the two sides would cipher with different keys from here on
    // and the relay would hand out a key nobody uses: end the link instead.
    if (!channel::IsValidKeyLength(key.size()) || !cipher_.SetKey(key)) {
        Log(Format("LINKSTEP: 获取加密KEY错误!长度:%zu", key.size()));
        Tip("获取加密KEY错误，与服务器的连接已断开！");
        CloseLocked(Format("a connection key of %zu bytes", key.size()));
        return;
    }
    // The relay is told the new key only after the cipher accepted it.
    if (relay_) {
        relay_->OnServerKey(key);
    }
    Log("LINKSTEP: 获取加密KEY成功!");
    SetStep(STEP_CLIENT_VER);
}

void RoomLink::OnClientVersion(codec::Payload payload) {
    ClientVersionAnswer answer = codec::DecodeClientVersionAnswer(payload);
    // While a relay is up, an answer whose version divided by 100000000 is 1 (for example
    // 123456789) goes to the game client, whatever the step, and never moves the login on.
    if (relay_ && relay_->IsUp() && answer.version / 100000000 == 1) {
        relay_->PassToGameClient(kClientVersionAnswer, payload);
        return;
    }
    if (!ExpectStep(kClientVersionAnswer, STEP_CLIENT_VER)) {
        return;
    }
    const std::string title = answer.notice ? Utf8(Printable(answer.notice->title)) : "";
    const std::string text = answer.notice ? Utf8(Printable(answer.notice->text)) : "";
    // Results 0 and 1 go on to the player login; 2 and 3 close the link and notify the lobby (kind
    // 6, the game's number); any other result closes without notifying.
    switch (answer.result) {
    case 0:
        Log(Format("LINKSTEP: 获取客户端版本成功!当前版本:%d", answer.version));
        SetStep(STEP_PLAYER_CONNECT);
        return;
    case 1:
        Log(Format("LINKSTEP: 获取客户端版本通过,有新版本,但是当前版本可以继续使用!\nMESSAGE => "
                   "%s:%s",
                   title.c_str(), text.c_str()));
        SetStep(STEP_PLAYER_CONNECT);
        return;
    case 2:
    case 3:
        Log(Format(answer.result == 2
                       ? "LINKSTEP: 获取客户端版本错误,必须升级才能继续!\nMESSAGE => %s:%s"
                       : "LINKSTEP: 获取客户端版本错误,服务器版本低于客户端版本!\nMESSAGE => %s:%s",
                   title.c_str(), text.c_str()));
        CloseLocked(Format("client version refused (%d)", answer.result));
        Emit(LobbyNotificationEvent{6, pending_.game_number, 0});
        return;
    default:
        Log("LINKSTEP: 获取客户端版本未知错误!");
        CloseLocked(Format("client version answer %d", answer.result));
        return;
    }
}

void RoomLink::OnPlayerLogin(codec::Payload payload) {
    PlayerLoginAnswer answer = codec::DecodePlayerLoginAnswer(payload);
    if (!ExpectStep(kPlayerLoginAnswer, STEP_PLAYER_CONNECT)) {
        return;
    }
    if (answer.result != 0) {
        // Result 1 with a notice shows the server's own text; every other refusal, or result 1
        // without a notice, shows PlayerLoginRefusal's text.
        const platform::GbkText shown =
            answer.result == 1 && answer.notice
                ? platform::GbkText::FromBytes(answer.notice->text)
                : platform::GbkText::FromUtf8(PlayerLoginRefusal(answer.result));
        const std::string text = shown.ToUtf8();
        NoticeBox(shown, answer.notice ? answer.notice->seconds : 10, true);
        CloseLocked(Format("player login refused (%d): %s", answer.result, text.c_str()));
        return;
    }
    // The own area and id come only from this answer and are used later as the chat sender, for
    // invitations and to filter invitations addressed to others.
    own_area_ = answer.area;
    own_id_ = answer.id;
    // The ticket reaches the game client's command line: it always ends in a terminator.
    ticket_ = answer.ticket;
    ticket_.back() = 0;
    {
        std::lock_guard model(model_lock_);
        // The own player key is known before any room data arrives, so own_changed can be reported
        // as soon as player records come in.
        model_.SetOwn(MakePlayerKey(own_area_, own_id_));
    }
    Log("LINKSTEP: 获取玩家数据成功!");
    SetStep(STEP_ROOM_INFO);
}

void RoomLink::OnBatchMarker(codec::Payload payload) {
    BatchMarker marker = codec::DecodeBatchMarker(payload);
    // During the room list, an end marker (kind 1) of the room-info batch moves the link to the
    // join; the other kinds are ignored.
    if (marker.message_id == kRoomInfo) {
        if (!ExpectStep(kBatchMarker, STEP_ROOM_INFO)) {
            return;
        }
        if (marker.kind == 1) {
            SetStep(STEP_JOIN_ROOM);
        }
        return;
    }
    // Only player and table batches are tracked; markers for other message ids are ignored.
    if (marker.message_id != kPlayerInfo && marker.message_id != kTableInfo) {
        return;
    }
    if (!ExpectStep(kBatchMarker, STEP_NORMAL)) {
        return;
    }
    // A begin marker resets the counters and the collected change; from here, NoteChange merges
    // changes into batch_change_ instead of emitting one event per record.
    if (marker.kind == 0) {
        batch_id_ = marker.message_id;
        batch_total_ = marker.count;
        batch_count_ = 0;
        batch_change_ = {};
        if (marker.message_id == kPlayerInfo) {
            std::lock_guard model(model_lock_);
            model_.BeginPlayerBatch();
            Emit(LobbyNotificationEvent{5, current_.room_number, marker.count});
        }
        Emit(ProgressEvent{true, marker.message_id, 0, marker.count});
        return;
    }
    // Kinds other than 0 (begin) and 1 (end) are ignored.
    if (marker.kind != 1) {
        return;
    }
    std::size_t tables = 0;
    std::size_t players = 0;
    {
        std::lock_guard model(model_lock_);
        if (marker.message_id == kPlayerInfo) {
            model_.EndPlayerBatch();
            batch_change_.players_changed = true;
        }
        tables = model_.TableCount();
        players = model_.PlayerCount();
    }
    if (options_.console_visible) {
        Log(Format(marker.message_id == kPlayerInfo ? "Batch Player Info: %d/%d."
                                                    : "Batch Table Info: %d/%d.",
                   batch_count_, batch_total_));
    }
    Emit(ProgressEvent{false, marker.message_id, batch_count_, batch_total_});
    // The closing event always reports tables as changed, even for a player batch, so the table
    // view redraws after every batch.
    Emit(ModelChangedEvent{batch_change_.players_changed, true, batch_change_.own_changed,
                           std::move(batch_change_.tables)});
    batch_change_ = {};
    batch_id_ = batch_total_ = batch_count_ = 0;
    // entry_announced_ is reset by each join, so EntryAppliedEvent goes out once per room entry,
    // after its first player batch ends.
    if (marker.message_id == kPlayerInfo && !entry_announced_) {
        entry_announced_ = true;
        Emit(EntryAppliedEvent{current_.room_number, tables, players});
    }
}

// Every room record in the list is stored in the model; OnJoinRoom later looks up the joined room
// among them.
void RoomLink::OnRoomRecord(codec::Payload payload) {
    RoomRecord record = codec::DecodeRoomRecord(payload);
    if (!ExpectStep(kRoomInfo, STEP_ROOM_INFO)) {
        return;
    }
    if (record.result != 0) {
        Log(Format("LINKSTEP: 获取房间信息失败!\nMESSAGE => %s:%s",
                   record.notice ? Utf8(Printable(record.notice->title)).c_str() : "",
                   record.notice ? Utf8(Printable(record.notice->text)).c_str() : ""));
        CloseLocked(Format("room record refused (%d)", record.result));
        return;
    }
    Log(Format("LINKSTEP: 获取%d号房间信息成功!", record.room_number));
    std::lock_guard model(model_lock_);
    model_.StoreRoom(std::move(record));
}

void RoomLink::OnJoinRoom(codec::Payload payload) {
    JoinRoomAnswer answer = codec::DecodeJoinRoomAnswer(payload);
    if (!ExpectStep(kJoinRoomAnswer, STEP_JOIN_ROOM)) {
        return;
    }
    const platform::GbkText joinError = platform::GbkText::FromUtf8("加入房间错误!");
    // Every refusal path logs, shows a closing notice box and closes the link, so the join never
    // leaves a half-entered room.
    auto refuse = [&](const platform::GbkText& shown, const std::string& reason) {
        Log(Format("LINKSTEP: 加入房间错误!\nMESSAGE => %s:%s",
                   answer.notice ? Utf8(Printable(answer.notice->title)).c_str() : "",
                   Printable(shown.ToUtf8()).c_str()));
        NoticeBox(shown, answer.notice ? answer.notice->seconds : 10, true);
        CloseLocked(reason);
    };
    if (answer.result != 0) {
        refuse(answer.notice ? platform::GbkText::FromBytes(answer.notice->text) : joinError,
               Format("join refused (%d)", answer.result));
        return;
    }
    // A kind the room does not know, or a room it has no usable record of, would leave it
    // in the normal state with the previous room's tables: a failed join instead.
    if (answer.join_kind > 2) {
        refuse(joinError, Format("join kind %d", answer.join_kind));
        return;
    }
    RoomRecord record;
    bool built = false;
    // 0 stands for "no previous room" in the lobby notification before the first join.
    std::size_t previousRoom = has_current_ ? static_cast<std::size_t>(current_.room_number) : 0;
    {
        std::lock_guard model(model_lock_);
        // built stays false when the room is not among the stored records or BuildTables refuses
        // its table and seat counts.
        if (const RoomRecord* found = model_.FindRoom(answer.room_number)) {
            record = *found;
            built = model_.BuildTables(record.table_count, record.seats_per_table);
            model_.SetRoomKind(record.kind);
        }
    }
    if (!built) {
        refuse(joinError, Format("no usable record of room %d", answer.room_number));
        return;
    }
    static const char* const joined[] = {"LINKSTEP: 进入%d号房间成功!",
                                         "LINKSTEP: 更换%d号房间成功!",
                                         "LINKSTEP: 重连%d号房间成功!"};
    // join_kind was checked to be at most 2 above, so the index stays inside the three texts.
    Log(Format(joined[answer.join_kind], answer.room_number));
    // current_ changes only after a successful join, so a refused join keeps the previous room's
    // entry.
    current_ = pending_;
    has_current_ = true;
    pending_seat_.reset();
    entry_announced_ = false;
    Emit(RoomEnteredEvent{answer.room_number, record.kind, record.table_count,
                          record.seats_per_table, record.bank_flag == 2 || record.bank_flag == 3,
                          answer.join_kind});
    Emit(LobbyNotificationEvent{1, static_cast<std::int32_t>(previousRoom), answer.room_number});
    Tip(Format("欢迎进入%s房间!", Utf8(current_.room_name).c_str()));
    SetStep(STEP_NORMAL);
    // The bank asks for its balances after every entry.
    if (step_ == STEP_NORMAL) {
        // Checked again because the wealth request sent by SetStep may have failed and closed the
        // link.
        SendLocked(codec::BuildBankInfo());
    }
}

// Inside a batch, changes are merged and sent as one event at the end marker; outside a batch,
// each change is emitted at once.
void RoomLink::NoteChange(const ModelChange& change) {
    if (batch_id_ != 0) {
        batch_change_.Merge(change);
        return;
    }
    Emit(ModelChangedEvent{change.players_changed, change.tables_changed, change.own_changed,
                           change.tables});
}

void RoomLink::OnPlayerInfo(codec::Payload payload) {
    PlayerRecord record = codec::DecodePlayerRecord(payload);
    // Read once so the entry and the log line agree on whether logging is enabled.
    const bool logging = log_.Enabled();
    const PlayerKey key = record.key();
    const std::string nickname = record.nickname;
    const bool member = record.isMember();
    ModelChange change;
    {
        std::lock_guard model(model_lock_);
        change = model_.ApplyPlayerInfo(record);
    }
    if (logging) {
        Log(Format("OnPacketPlayerInfo(%lld) == OK", static_cast<long long>(key)));
    }
    // The progress count rises only during a player batch. With a total of 150, events go out at
    // 64, 128 and 150.
    if (batch_id_ == kPlayerInfo) {
        ++batch_count_;
        if (batch_count_ % kProgressStride == 0 || batch_count_ == batch_total_) {
            Emit(ProgressEvent{true, kPlayerInfo, batch_count_, batch_total_});
        }
    } else if (change.arrived) {
        // Arrival tips appear only outside a batch: red (0xFFFF0000) for members and blue
        // (0xFF0000FF) otherwise.
        TipColoured(member ? 0xFFFF0000 : 0xFF0000FF,
                    Format("%s 进入房间.", Utf8(nickname).c_str()));
    }
    NoteChange(change);
}

// A state change for a player the model does not know gives no change; it is only logged as NULL.
void RoomLink::OnPlayerState(codec::Payload payload) {
    PlayerStateRecord state = codec::DecodePlayerState(payload);
    const PlayerKey key = MakePlayerKey(state.area, state.id);
    std::optional<ModelChange> change;
    {
        std::lock_guard model(model_lock_);
        change = model_.ApplyPlayerState(state);
    }
    if (log_.Enabled()) {
        Log(Format("OnPacketPlayerStateInfo(%lld) == %s", static_cast<long long>(key),
                   change ? "OK" : "NULL"));
    }
    if (change) {
        NoteChange(*change);
    }
}

void RoomLink::OnPlayerNumbers(codec::Payload payload) {
    PlayerNumbers numbers = codec::DecodePlayerNumbers(payload);
    std::optional<ModelChange> change;
    {
        std::lock_guard model(model_lock_);
        change = model_.ApplyPlayerNumbers(numbers);
    }
    if (log_.Enabled()) {
        Log(Format("OnPacketPlayerNumInfo(%d) == %s", numbers.id, change ? "OK" : "NULL"));
    }
    if (change) {
        NoteChange(*change);
    }
}

void RoomLink::OnPlayerLeft(codec::Payload payload) {
    PlayerLeft left = codec::DecodePlayerLeft(payload);
    const PlayerKey key = MakePlayerKey(left.area, left.id);
    std::optional<ModelChange> change;
    std::string nickname;
    {
        // The nickname is read before RemovePlayer takes the entry out of the model.
        std::lock_guard model(model_lock_);
        if (const PlayerEntry* entry = model_.FindPlayer(key)) {
            nickname = entry->record.nickname;
        }
        change = model_.RemovePlayer(key);
    }
    // No tip for a player the model did not hold.
    if (change) {
        TipColoured(0xFF808080, Format("%s 离开房间.", Utf8(nickname).c_str()));
        NoteChange(*change);
    }
}

void RoomLink::OnTableInfo(codec::Payload payload) {
    TableRecord record = codec::DecodeTableRecord(payload);
    std::optional<ModelChange> change;
    {
        std::lock_guard model(model_lock_);
        change = model_.ApplyTableInfo(record);
    }
    // A record for a table outside the built range is logged and dropped, and it does not count
    // toward the batch progress.
    if (!change) {
        Log(Format("更新%d号桌信息时找不到桌子!", record.table));
        return;
    }
    if (log_.Enabled()) {
        Log(Format("设置第%d桌信息:%s,密码:%s", record.table, TableStateName(record.state),
                   record.password ? "有" : "无"));
    }
    if (batch_id_ == kTableInfo) {
        ++batch_count_;
        if (batch_count_ % kProgressStride == 0 || batch_count_ == batch_total_) {
            Emit(ProgressEvent{true, kTableInfo, batch_count_, batch_total_});
        }
    }
    NoteChange(*change);
}

void RoomLink::OnTableState(codec::Payload payload) {
    TableStateRecord record = codec::DecodeTableState(payload);
    std::optional<ModelChange> change;
    {
        std::lock_guard model(model_lock_);
        change = model_.ApplyTableState(record);
    }
    if (!change) {
        Log(Format("更新%d号桌状态时找不到桌子!", record.table));
        return;
    }
    if (log_.Enabled()) {
        Log(Format("设置第%d桌状态:%s,密码:%s", record.table, TableStateName(record.state),
                   record.password ? "有" : "无"));
    }
    NoteChange(*change);
}

// The existing comment explains nothing here; on refusal the notice text, or an empty text without
// a notice, is shown in a plain notice box and sent with the event.
void RoomLink::OnSeatAnswer(codec::Payload payload) {
    ResultWithNotice answer = codec::DecodeSeatActionAnswer(payload);
    std::string text;
    if (answer.result != 0) {
        const platform::GbkText shown =
            answer.notice ? platform::GbkText::FromBytes(answer.notice->text) : platform::GbkText();
        text = shown.ToUtf8();
        NoticeBox(shown, answer.notice ? answer.notice->seconds : 10, false);
        // Undoes the optimistic sit from SeatAction only while the seat still shows the own
        // player, and only if the own entry's held_table and held_seat do not name that same seat.
        if (pending_seat_ && pending_seat_->action == kSeatSit) {
            std::lock_guard model(model_lock_);
            const PlayerKey own = model_.own();
            if (model_.Occupant(pending_seat_->table, pending_seat_->seat) == own) {
                const PlayerEntry* entry = model_.Own();
                const bool reallyThere = entry && entry->held_table == pending_seat_->table &&
                                         entry->held_seat == pending_seat_->seat;
                if (!reallyThere) {
                    model_.ShowSeat(pending_seat_->table, pending_seat_->seat, 0);
                }
            }
        }
    }
    // The table is redrawn only when a pending action was refused; the pending seat is cleared
    // after every answer.
    const bool undoneSeat = answer.result != 0 && pending_seat_.has_value();
    std::uint16_t table = pending_seat_ ? pending_seat_->table : kNoTable;
    pending_seat_.reset();
    if (undoneSeat) {
        Emit(ModelChangedEvent{false, true, false, {table}});
    }
    Emit(SeatAnswerEvent{answer.result, text});
}

void RoomLink::OnChatLine(codec::Payload payload) {
    ChatMessage message = codec::DecodeChatLine(payload);
    // Every chat line is reported in full before any filtering, whether or not it gets shown.
    Emit(ChatReceivedEvent{message.channel, message.colour, message.area, message.id,
                           Utf8(message.text)});
    std::string errorLine;
    // Parsing errors are collected only while the console is visible.
    auto line = ReceivedChatLine(message, options_.console_visible ? &errorLine : nullptr);
    if (!errorLine.empty()) {
        Log(Printable(errorLine));
    }
    if (line) {
        Emit(LineEvent{std::move(*line)});
    }
}

void RoomLink::OnInvitation(codec::Payload payload) {
    Invitation invitation = codec::DecodeInvitation(payload);
    // Invitations for other players are dropped, and so are those whose sender is not in the room
    // model.
    if (MakePlayerKey(invitation.target_area, invitation.target_id) !=
        MakePlayerKey(own_area_, own_id_)) {
        return;
    }
    const bool senderPresent = WithModel([&](const RoomModel& m) {
        return m.FindPlayer(MakePlayerKey(invitation.sender_area, invitation.sender_id)) != nullptr;
    });
    if (senderPresent) {
        Emit(InvitationEvent{std::move(invitation)});
    }
}

void RoomLink::OnGift(codec::Payload payload) {
    Gift gift = codec::DecodeGift(payload);
    if (relay_) {
        auto rebuilt = codec::BuildGift(gift);
        relay_->PassToGameClient(kGift, rebuilt.payload.Payload());
    }
    std::string sender, receiver;
    bool both = WithModel([&](const RoomModel& m) {
        const PlayerEntry* s = m.FindPlayer(MakePlayerKey(gift.sender_area, gift.sender_id));
        const PlayerEntry* r = m.FindPlayer(MakePlayerKey(gift.receiver_area, gift.receiver_id));
        if (s && r) {
            sender = s->record.nickname;
            receiver = r->record.nickname;
        }
        return s && r;
    });
    // The tip needs both players in the model and a rose or diamond gift; the GiftEvent is emitted
    // in every case.
    if (both && (gift.kind == kGiftRose || gift.kind == kGiftDiamond)) {
        Tip(Format(gift.kind == kGiftRose ? "%s(%d) 送 %s(%d) 玫瑰%d朵!"
                                          : "%s(%d) 送 %s(%d) 钻石%d颗!",
                   Utf8(sender).c_str(), gift.sender_id, Utf8(receiver).c_str(), gift.receiver_id,
                   gift.count));
    }
    Emit(GiftEvent{std::move(gift)});
}

void RoomLink::OnKickAnswer(codec::Payload payload) {
    const std::uint8_t result = codec::DecodeKickAnswer(payload);
    if (const char* text = KickAnswerText(result)) {
        Tip(text);
    }
    Emit(KickAnswerEvent{result});
}

void RoomLink::OnAutoQueueAnswer(codec::Payload payload) {
    AutoQueueAnswer answer = codec::DecodeAutoQueueAnswer(payload);
    Tip(answer.result == 0 ? "你已经成功进入排队状态！" : "自动排队加入失败！");
    Emit(AutoQueueEvent{answer.result});
}

void RoomLink::CarryOut(const Notice& notice) {
    // Every notice is reported first, including actions that fall through to default and do
    // nothing more.
    Emit(NoticeEvent{notice.action, Utf8(notice.title), Utf8(notice.text)});
    switch (notice.action) {
    // A closing notice shows its box and then closes the link; CloseLocked clears state, so it
    // must come last.
    case kNoticeClose:
        NoticeBox(platform::GbkText::FromBytes(notice.text), notice.seconds, true);
        CloseLocked("closing notice: " + Utf8(notice.text));
        return;
    case kNoticeOpenAddress:
        // Only web addresses are opened, and only ever as an argument of the opener.
        if (platform::IsWebAddress(notice.address)) {
            Emit(OpenAddressEvent{notice.address});
        } else {
            Log(Format("Notice address refused: %s", Utf8(Printable(notice.address)).c_str()));
        }
        return;
    case kNoticeBox:
        NoticeBox(platform::GbkText::FromBytes(notice.text), notice.seconds, false);
        return;
    case kNoticeChatLine: {
        ChatLine line = NoticeLine(Utf8(notice.title), Utf8(notice.text), notice.colour);
        Emit(LineEvent{std::move(line)});
        return;
    }
    default:
        return;
    }
}

// ---- Actions ------------------------------------------------------------------------

void RoomLink::SortPlayers(SortColumn column, SortDirection direction) {
    std::lock_guard model(model_lock_);
    model_.SortBy(column, direction);
}

void RoomLink::SetFriendMark(PlayerKey key, std::int8_t mark) {
    std::lock_guard model(model_lock_);
    model_.SetFriendMark(key, mark);
}

// Picks the action from the model. Another occupant means watching, which needs the own player
// standing and the occupant in a game. An empty seat or the own seat means sit, stand or move,
// according to the own state.
bool RoomLink::SeatAction(std::uint16_t table, std::uint8_t seat, const std::string& password) {
    std::lock_guard guard(lock_);
    // The answer and the tip are the same whether the link is out of STEP_NORMAL or the socket has
    // dropped.
    if (step_ != STEP_NORMAL || !socket_.IsConnected()) {
        Tip("您已经与服务器失去连接，请重新进入房间！");
        return false;
    }
    std::uint8_t action = 0;
    PlayerKey own = 0;
    {
        std::lock_guard model(model_lock_);
        const PlayerEntry* self = model_.Own();
        if (!self) {
            return false;
        }
        own = self->record.key();
        const PlayerKey occupant = model_.Occupant(table, seat);
        const std::int16_t own_state = self->record.state;
        if (occupant != 0 && occupant != own) {
            const PlayerEntry* other = model_.FindPlayer(occupant);
            if (own_state != US_STAND) {
                NoticeBox(platform::GbkText::FromUtf8("请先关闭游戏客户端，才能旁观游戏!"), 10,
                          false);
                return false;
            }
            if (!other || other->record.state != US_GAMING) {
                NoticeBox(platform::GbkText::FromUtf8("该玩家未在游戏状态中!"), 10, false);
                return false;
            }
            action = kSeatWatch;
        } else {
            switch (own_state) {
            case US_STAND:
                action = kSeatSit;
                break;
            case US_SITDOWN:
            case US_READY:
            case US_START: {
                const bool ownSeat = self->record.table == table && self->record.seat == seat;
                // Clicking one's own seat stands up; another seat moves, as the starting variant
                // when the own state is US_START. For example, seated at table 3, seat 1, clicking
                // table 5 gives kSeatMove.
                action =
                    ownSeat ? kSeatStand : (own_state == US_START ? kSeatMoveStarting : kSeatMove);
                break;
            }
            case US_GAMING:
                Tip("游戏中不能更换座位！");
                return false;
            default:
                return false;
            }
        }
        if (action == kSeatSit) {
            // Shown at once as the own player's until the answer comes.
            model_.ShowSeat(table, seat, own);
        }
    }
    // Recorded before sending so that OnSeatAnswer can match the answer; it is cleared again on
    // any failure below.
    pending_seat_ = PendingSeat{action, table, seat};
    std::optional<codec::Outgoing> message;
    try {
        message = codec::BuildSeatAction(action, table, seat, password);
    } catch (const channel::PayloadError&) {
        message.reset();
    }
    // A message that cannot be built or sent removes the optimistic sit mark, but only while the
    // seat still shows the own player.
    if (!message || !SendLocked(std::move(*message))) {
        if (action == kSeatSit) {
            std::lock_guard model(model_lock_);
            if (model_.Occupant(table, seat) == own) {
                model_.ShowSeat(table, seat, 0);
            }
        }
        pending_seat_.reset();
        return false;
    }
    // Only a sit changed the table view before the answer, so only a sit gets an immediate redraw
    // event.
    if (action == kSeatSit) {
        Emit(ModelChangedEvent{false, true, false, {table}});
    }
    return true;
}

bool RoomLink::StartGame() {
    std::uint16_t table = kNoTable;
    std::uint8_t seat = kNoSeat;
    // Only a player in US_SITDOWN can start, and the start targets the player's own table and seat
    // as the model holds them.
    bool seated = WithModel([&](const RoomModel& m) {
        const PlayerEntry* self = m.Own();
        if (!self || self->record.state != US_SITDOWN) {
            return false;
        }
        table = self->record.table;
        seat = self->record.seat;
        return true;
    });
    if (!seated) {
        return false;
    }
    std::lock_guard guard(lock_);
    if (step_ != STEP_NORMAL) {
        return false;
    }
    // A start is tracked like a seat action, so a refusal clears it in OnSeatAnswer and a game
    // start clears it in OnGameStart.
    pending_seat_ = PendingSeat{kSeatStart, table, seat};
    if (!SendLocked(codec::BuildSeatAction(kSeatStart, table, seat, ""))) {
        pending_seat_.reset();
        return false;
    }
    return true;
}

bool RoomLink::SendChatCommand(std::uint8_t channel, std::uint32_t colour,
                               const std::string& textGbk) {
    // The sender is the own player as the server named it, not the client's version number.
    return SendBuilt([&] {
        return codec::BuildChatLine(
            ChatMessage{channel, static_cast<std::int32_t>(colour), own_area_, own_id_, textGbk});
    });
}

bool RoomLink::SendDeskRule(const DeskRule& rule) {
    return SendBuilt([&] { return codec::BuildDeskRule(rule); });
}

bool RoomLink::Kick(PlayerKey player) {
    // The player key is split back into area and id for the message.
    return SendBuilt([&] { return codec::BuildKick(KeyArea(player), KeyId(player)); });
}

bool RoomLink::Invite(PlayerKey player, std::int32_t kind) {
    return SendBuilt([&] {
        // The own area and id are read under lock_ inside SendBuilt; the invitation text is left
        // empty.
        return codec::BuildInvite(
            Invitation{own_area_, own_id_, KeyArea(player), KeyId(player), kind, ""});
    });
}

bool RoomLink::RequestWealth() {
    return SendBuilt([] { return codec::BuildWealthRequest(); });
}

bool RoomLink::UseProp(std::int32_t prop, std::int32_t count, const std::string& targetGbk,
                       std::int32_t propValue) {
    return SendBuilt([&] { return codec::BuildUseProp(prop, count, targetGbk, propValue); });
}

bool RoomLink::AutoQueue(std::int32_t room) {
    return SendBuilt([&] { return codec::BuildAutoQueue(room); });
}

bool RoomLink::BankInfo() {
    return SendBuilt([] { return codec::BuildBankInfo(); });
}

// The messages carry 32-bit fields: a larger amount or account would arrive as its low
// bits (another account, a negative amount), so it is refused before anything is sent.
bool RoomLink::BankMove(std::uint8_t operation, std::int64_t amount, const std::string& password) {
    // A zero, negative or out-of-range amount is refused without sending: 3000000000 exceeds
    // INT32_MAX and returns false.
    if (amount < 1 || amount > INT32_MAX) {
        return false;
    }
    return SendBuilt([&] {
        return codec::BuildBankMove(operation, static_cast<std::int32_t>(amount), password);
    });
}

bool RoomLink::BankTransfer(std::int64_t account, std::int64_t amount,
                            const std::string& password) {
    // Both the account and the amount must lie in 1..INT32_MAX.
    if (amount < 1 || amount > INT32_MAX || account < 1 || account > INT32_MAX) {
        return false;
    }
    return SendBuilt([&] {
        return codec::BuildBankTransfer(static_cast<std::int32_t>(account),
                                        static_cast<std::int32_t>(amount), password);
    });
}

bool RoomLink::BankPassword(const std::string& old_password, const std::string& new_password) {
    return SendBuilt([&] { return codec::BuildBankPassword(old_password, new_password); });
}

// Sends an arbitrary message id with the payload copied into a fresh writer, under the same
// STEP_NORMAL rule as every other action.
bool RoomLink::Forward(std::uint16_t id, std::span<const std::uint8_t> payload) {
    return SendBuilt([&] {
        codec::Outgoing out{id, channel::PayloadWriter(channel::kMaxPayloadSize)};
        out.payload.WriteBytes(payload);
        return out;
    });
}

} // namespace room
