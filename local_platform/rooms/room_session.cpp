/*
 * Drives one client's room conversation as a stage machine. OnMessage accepts only the message
 * each stage expects, moving through the cipher version exchange, key issue, client version check
 * and a digest-checked login, then the room list, a join and the in-room requests. Payloads are
 * parsed with PayloadReader, and answers are built with PayloadWriter and sent through the outbox,
 * which also receives the connection key. Once joined, seating, chat, kicks, invitations and game
 * traffic go to the RoomWorld the session joined. Wealth, bank and transfer requests change the
 * Purse kept for the account in the shared context. A false return ends the connection, while
 * refusals the client can handle are answered and return true.
 */
#include "local_platform/rooms/room_session.h"

#include "local_platform/rooms/room_payloads.h"
#include "local_platform/wire.h"
#include "platform/text/code_page.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

namespace local_platform {
namespace {

using namespace room_wire;

// Version sent back in the client version answer while the session is in the keyed stage.
constexpr int32_t kClientVersionNumber = 20081117;
// What game clients are told: the leading part 1 marks an answer for a game client.
constexpr int32_t kGameClientVersionNumber = 100000000 + 20081117;
// Login answer codes: the first refuses the account, and the second answers a login whose account
// id differs from the number id in the block.
constexpr uint8_t kRefusedAccount = 51;
constexpr uint8_t kWrongNumberId = 61;

std::string Gbk(const std::string& utf8) {
    return platform::Utf8ToGbk(utf8);
}

// Writes the value little-endian, with byte i holding bits 8i to 8i+7, so 0x01020304 becomes 04 03
// 02 01.
void PutI32(unsigned char* at, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

} // namespace

// When OpenSSL cannot supply the random bits, std::random_device fills them instead. "T" plus two
// 8-digit hex fields makes 17 characters, which fits the 32-byte buffer with its terminator. For
// example, account 255 with random bits 0x1A2B3C4D gives T000000FF1A2B3C4D.
std::string NewLaunchTicket(int32_t accountId) {
    uint32_t random = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&random), sizeof random) != 1) {
        random = std::random_device()();
    }
    char ticket[32] = {};
    std::snprintf(ticket, sizeof ticket, "T%08X%08X", static_cast<unsigned>(accountId),
                  static_cast<unsigned>(random));
    return ticket;
}

RoomSession::RoomSession(RoomServerContext& context, RoomOutbox& outbox)
    : context_(context), outbox_(outbox) {}

// A session that joined a room leaves it, so the world drops the player that points at this
// session.
RoomSession::~RoomSession() {
    if (world_) {
        world_->Leave(*this);
    }
}

// Indexes the shared purse map by account id, creating an empty purse on first use; it needs
// account_, which only a successful login sets.
Purse& RoomSession::purse() {
    return (*context_.purses)[account_->id];
}

// Each stage accepts its expected ids; any other id returns false, which ends the link.
bool RoomSession::OnMessage(uint16_t id, const std::string& payload) {
    PayloadReader in(payload);
    switch (stage_) {
    case Stage::kNew: {
        // The cipher version request must carry at least one 32-bit value, and the answer is
        // always version 1.
        if (id != kCipherVersion || !in.I32()) {
            return false;
        }
        PayloadWriter out;
        out.I32(1);
        Send(kCipherVersion, out.bytes());
        stage_ = Stage::kVersioned;
        return true;
    }
    case Stage::kVersioned: {
        if (id != kKeyRequest) {
            return false;
        }
        // The fresh 16-byte key is sent first and only then put in force in the outbox, so the key
        // message itself leaves without it and every later message uses it.
        unsigned char key[16];
        RAND_bytes(key, sizeof key);
        PayloadWriter out;
        out.U8(sizeof key);
        out.Bytes(std::string_view(reinterpret_cast<char*>(key), sizeof key));
        Send(kKey, out.bytes());
        outbox_.SetKey(std::string(reinterpret_cast<char*>(key), sizeof key));
        stage_ = Stage::kKeyed;
        return true;
    }
    case Stage::kKeyed: {
        if (id != kClientVersion || !in.I32()) {
            return false;
        }
        PayloadWriter out;
        out.U8(0);
        out.I32(kClientVersionNumber);
        Send(kClientVersionAnswer, out.bytes());
        stage_ = Stage::kClientChecked;
        return true;
    }
    // A refused login returns true and keeps this stage, so the client may try again or close.
    case Stage::kClientChecked:
        return id == kLogin && OnLogin(payload);
    // After login only the room list request moves on; keep-alives are accepted without an answer,
    // and any other id ends the link.
    case Stage::kLoggedIn:
        if (id != kRoomList) {
            return id == kKeepAlive;
        }
        SendRoomList();
        stage_ = Stage::kListed;
        return true;
    // Asking for the list again here is accepted but answers nothing.
    case Stage::kListed:
        if (id == kJoin) {
            return OnJoin(payload);
        }
        return id == kKeepAlive || id == kRoomList;
    case Stage::kJoined:
        return OnJoined(id, payload);
    }
    return false;
}

// Reads the login fields in wire order, rebuilds the block the client hashed, and compares its MD5
// with the 16-byte digest sent after the fields.
bool RoomSession::OnLogin(const std::string& payload) {
    PayloadReader in(payload);
    auto lead = in.U8();
    auto version = in.I32();
    auto n1 = in.I32();
    auto account = in.Text(50);
    auto password = in.Text(20);
    // The four values are read in a loop that returns false at the first short read.
    int32_t values[4] = {};
    for (int32_t& value : values) {
        auto v = in.I32();
        if (!v) {
            return false;
        }
        value = *v;
    }
    auto digest = in.Bytes(16);
    if (!lead || !version || !n1 || !account || !password || !digest) {
        return false;
    }
    // Layout of the hashed 116-byte block: lead byte at 0, version at 4, number id at 8, account
    // text at 12, password at 63, and the four values at 84, 88, 92 and 96; every other byte stays
    // zero.
    unsigned char block[116] = {};
    block[0] = *lead;
    PutI32(block + 4, *version);
    PutI32(block + 8, *n1);
    std::memcpy(block + 12, account->data(), account->size());
    std::memcpy(block + 63, password->data(), password->size());
    for (int i = 0; i < 4; ++i) {
        PutI32(block + 84 + 4 * i, values[i]);
    }
    unsigned char expected[16];
    unsigned int length = 0;
    EVP_Digest(block, sizeof block, expected, &length, EVP_md5(), nullptr);
    if (std::memcmp(expected, digest->data(), 16) != 0) {
        context_.log("room: a login whose digest does not match its block; link closed");
        return false;
    }
    // The GBK account and password are converted to UTF-8 before the accounts decide.
    LoginDecision decision = context_.accounts->Decide(platform::GbkToUtf8(*account),
                                                       platform::GbkToUtf8(*password), 0, 0);
    PayloadWriter out;
    // There are three outcomes: a refusal by the accounts, an account whose id differs from the
    // number id in the block, or success, which alone sets account_.
    if (decision.code != 0 || !decision.account) {
        out.U8(kRefusedAccount);
    } else if (decision.account->id != *n1) {
        out.U8(kWrongNumberId);
    } else {
        account_ = decision.account;
        out.U8(0);
    }
    // A refusal still sends the area, account id 0 and an empty ticket field, so the answer keeps
    // one layout either way.
    out.I32(context_.area);
    out.I32(account_ ? account_->id : 0);
    char ticket[32] = {};
    if (account_) {
        const std::string made = NewLaunchTicket(account_->id);
        // The ticket goes into a fixed 32-byte field, and at least one zero byte is kept at its
        // end.
        std::memcpy(ticket, made.data(), std::min(made.size(), sizeof ticket - 1));
    }
    out.Bytes(std::string_view(ticket, sizeof ticket));
    Send(kLoginAnswer, out.bytes());
    if (!account_) {
        return true; // the client closes on the refusal
    }
    context_.log("room: " + account_->name + " logged in");
    stage_ = Stage::kLoggedIn;
    return true;
}

// The room list is framed by batch markers, 0 before and 1 after, each carrying the record id and
// the number of worlds on this port truncated to 16 bits.
void RoomSession::SendRoomList() {
    const auto count = static_cast<uint16_t>(context_.worlds->size());
    Send(kBatch, Batch(0, kRoomInfo, count));
    for (const auto& [id, world] : *context_.worlds) {
        const RoomPlan& plan = world->plan();
        PayloadWriter out;
        out.U8(0);
        out.U16(0);
        out.U16(0);
        out.U16(0);
        out.I32(plan.id);
        out.Text(Gbk(plan.name));
        out.U16(plan.kind);
        out.U8(0);
        out.U8(plan.bank_flag);
        out.U8(0);
        out.U16(plan.tables);
        out.U16(plan.seats);
        out.U16(0);
        out.U16(0);
        // Six empty texts close each room record.
        for (int i = 0; i < 6; ++i) {
            out.Text("");
        }
        Send(kRoomInfo, out.bytes());
    }
    Send(kBatch, Batch(1, kRoomInfo, count));
}

// An unknown room gets a failure answer with a notice appended and leaves the session where it
// was. A known room moves the session there, leaving any room it was in first.
bool RoomSession::OnJoin(const std::string& payload) {
    PayloadReader in(payload);
    auto room = in.I32();
    if (!room) {
        return false;
    }
    auto found = context_.worlds->find(*room);
    PayloadWriter out;
    if (found == context_.worlds->end()) {
        out.U8(1);
        out.U8(0);
        out.I32(*room);
        Send(kJoinAnswer, out.bytes() + Notice(Gbk("系统提示"), Gbk("该房间不存在！"), 5, 0, 2));
        return true;
    }
    // The second answer byte is 0 for a first join and 1 for a move from another room, so it must
    // be taken before world_ is replaced.
    const uint8_t kind = world_ ? 1 : 0;
    if (world_) {
        world_->Leave(*this);
    }
    world_ = found->second.get();
    out.U8(0);
    out.U8(kind);
    out.I32(*room);
    Send(kJoinAnswer, out.bytes());
    // The player's fields come from the account and its purse, with texts in GBK. Join sends the
    // room's tables and players before the wealth record follows.
    PlayerFields fields;
    fields.area = context_.area;
    fields.id = account_->id;
    fields.account = Gbk(account_->name);
    fields.nickname = Gbk(account_->nickname);
    fields.sex = account_->sex;
    fields.wealth = purse().wallet;
    fields.face = account_->face;
    fields.member = account_->member_level;
    world_->Join(*this, fields);
    SendWealth();
    stage_ = Stage::kJoined;
    return true;
}

// The wealth record lists gold, charm and each prop with its count; the count byte is the number
// of props truncated to 8 bits.
void RoomSession::SendWealth() {
    Purse& p = purse();
    PayloadWriter out;
    out.U8(0);
    out.I32(p.gold);
    out.I32(p.charm);
    out.I32(0);
    out.U8(0);
    out.U8(static_cast<uint8_t>(p.props.size()));
    for (const auto& [prop, count] : p.props) {
        out.I32(prop);
        out.I32(count);
    }
    out.U8(0);
    Send(kWealth, out.bytes());
}

// Seating, chat, kicks, invitations and queueing go to the world with their parsed fields, and
// bank and prop requests are handled here. Any id not listed is passed to the world as a game
// message rather than treated as an error.
bool RoomSession::OnJoined(uint16_t id, const std::string& payload) {
    PayloadReader in(payload);
    switch (id) {
    case kKeepAlive: {
        PayloadWriter out;
        // Keep-alives in a room are answered with the value 60.
        out.U16(60);
        Send(kKeepAlive, out.bytes());
        return true;
    }
    case kJoin:
        return OnJoin(payload);
    case kSeatAction: {
        auto action = in.U8();
        auto table = in.U16();
        auto seat = in.U8();
        auto password = in.Text(21);
        if (!action || !table || !seat || !password) {
            return false;
        }
        world_->SeatAction(*this, *action, *table, *seat, *password);
        return true;
    }
    case kDeskRule: {
        auto record = in.Bytes(64);
        if (!record) {
            return false;
        }
        world_->DeskRule(*this, *record);
        return true;
    }
    case kWealthRequest:
        SendWealth();
        return true;
    case kChat: {
        auto channel = in.U8();
        // The three 32-bit values between the channel and the text are read and ignored.
        in.I32();
        in.I32();
        in.I32();
        auto text = in.Text(500);
        if (!channel || !text) {
            return false;
        }
        world_->ChatFrom(*this, *channel, *text);
        return true;
    }
    case kUseProp:
        return OnUseProp(payload);
    case kBankMove:
        return OnBankMove(payload);
    case kBankInfo: {
        PayloadWriter out;
        out.U8(0);
        out.I64(purse().wallet);
        out.I64(purse().bank);
        out.U8(purse().password.empty() ? 1 : 0);
        Send(kBankInfoAnswer, out.bytes());
        return true;
    }
    case kTransfer:
        return OnTransfer(payload);
    case kBankPassword:
        return OnBankPassword(payload);
    case kKick: {
        auto area = in.I32();
        auto target = in.I32();
        if (!area || !target) {
            return false;
        }
        world_->Kick(*this, *area, *target);
        return true;
    }
    case kInvite: {
        // The first two values are skipped, but the whole payload is still passed on, so a real
        // target receives it unchanged.
        in.I32();
        in.I32();
        auto area = in.I32();
        auto target = in.I32();
        if (!area || !target) {
            return false;
        }
        world_->Invite(*this, payload, *area, *target);
        return true;
    }
    case kAutoQueue:
        if (!in.I32()) {
            return false;
        }
        world_->AutoQueue(*this);
        return true;
    case kClientVersion: {
        // A game client's own version check, forwarded by the room's relay: the answer's
        // version has the leading part 1, which is what makes the room pass it on.
        if (!in.I32()) {
            return false;
        }
        PayloadWriter out;
        out.U8(0);
        out.I32(kGameClientVersionNumber);
        Send(kClientVersionAnswer, out.bytes());
        // The same message then reaches the world, where it marks this seat's game client as
        // ready.
        world_->GameMessage(*this, id, payload);
        return true;
    }
    default:
        // The game's own messages and the game client's notes; chat and desk rules need
        // no answer here.
        world_->GameMessage(*this, id, payload);
        return true;
    }
}

bool RoomSession::OnUseProp(const std::string& payload) {
    PayloadReader in(payload);
    auto prop = in.I32();
    auto count = in.I32();
    auto target = in.Text(500);
    auto value = in.I32();
    if (!prop || !count || !target || !value) {
        return false;
    }
    Purse& p = purse();
    PropUseCharge charge;
    // Prop 5 with a count of at least 1 is refused with result 30 while the player's score is zero
    // or more, and the purse is left untouched. Every other use is charged through UseFromPurse,
    // with default prices when the context has none.
    if (*prop == 5 && *count >= 1 && world_->Score(*this) >= 0) {
        charge.result = 30;
    } else {
        charge = UseFromPurse(p, context_.prices ? *context_.prices : PropPrices(), *prop, *count);
    }
    PayloadWriter out;
    out.U8(charge.result);
    out.I32(*prop);
    out.I32(*count);
    // The charm the use costs (the client lowers the user's charm by it): none of the demo
    // props costs any.
    out.I32(0);
    out.Text("");
    // Only a successful use has effects. Prop 301 broadcasts the target text as a speaker line.
    // Props 50 and 51 read the receiver from the target text, so areaid=1;numid=42; gives area 1
    // and id 42, and then broadcast a gift.
    if (charge.result == kPropUsed) {
        if (*prop == 301) {
            world_->Speaker(*this, *target);
        }
        int area = 0, id = 0;
        if ((*prop == 50 || *prop == 51) &&
            std::sscanf(target->c_str(), "areaid=%d;numid=%d;", &area, &id) == 2) {
            world_->Gift(*this, *prop, *count, area, id);
        }
        if (charge.gold > 0) {
            context_.log("room: " + account_->name + " paid " + std::to_string(charge.gold) +
                         " gold for prop " + std::to_string(*prop));
        }
    }
    Send(kPropAnswer, out.bytes());
    // The prop counts record always follows the answer and lists at most the first ten props of
    // the purse in map order.
    PayloadWriter counts;
    counts.I32(context_.area);
    counts.I32(account_->id);
    std::vector<std::pair<int32_t, int32_t>> listed(p.props.begin(), p.props.end());
    if (listed.size() > 10) {
        listed.resize(10);
    }
    counts.U8(static_cast<uint8_t>(listed.size()));
    for (const auto& [id, n] : listed) {
        counts.I32(id);
        counts.I32(n);
    }
    Send(kPropCounts, counts.bytes());
    // Gold spent: the wealth record tells the player (and its game client) the new amount.
    if (charge.gold > 0) {
        SendWealth();
    }
    return true;
}

bool RoomSession::OnBankMove(const std::string& payload) {
    PayloadReader in(payload);
    auto operation = in.U8();
    auto amount = in.I32();
    auto password = in.Text(20);
    if (!operation || !amount || !password) {
        return false;
    }
    Purse& p = purse();
    // Operation 2 moves money from wallet to bank, and operation 1 from bank to wallet, asking for
    // the bank password when one is set. The checks run in order and the first that fails sets the
    // result, so a player in a game always gets 22 before the amount is looked at.
    uint8_t result = 0;
    if (world_ && world_->IsPlaying(*this)) {
        result = 22;
    } else if (*amount <= 0) {
        result = 1;
    } else if (*operation == 2 && *amount > p.wallet) {
        result = 1;
    } else if (*operation == 1 && !p.password.empty() && password->empty()) {
        result = 14;
    } else if (*operation == 1 && !p.password.empty() && *password != p.password) {
        result = 13;
    } else if (*operation == 1 && *amount > p.bank) {
        result = 1;
    } else if (*operation != 1 && *operation != 2) {
        result = 20;
    }
    if (result == 0) {
        // Example: operation 2 with amount 300, wallet 1000 and bank 0 gives a signed amount of
        // 300, leaving wallet 700 and bank 300. Operation 1 negates the amount so the money moves
        // back, and widening to 64 bits before negating keeps the value exact.
        const int64_t signedAmount = *operation == 2 ? *amount : -static_cast<int64_t>(*amount);
        p.wallet -= signedAmount;
        p.bank += signedAmount;
    }
    SendBankAnswer(kBankMoveAnswer, result);
    if (result == 0) {
        // Other players see the new wallet through the world's numbers broadcast.
        world_->NumbersChanged(*this);
    }
    return true;
}

// Moves money from this player's bank to the receiver's bank, creating the receiver's purse if it
// has none. The third value must be present but is not used further. Checks run password first,
// then receiver, then amount, and the answer always carries the sender's bank after the attempt.
bool RoomSession::OnTransfer(const std::string& payload) {
    PayloadReader in(payload);
    auto target = in.I32();
    auto amount = in.I32();
    auto zero = in.I32();
    auto password = in.Text(20);
    if (!target || !amount || !zero || !password) {
        return false;
    }
    Purse& p = purse();
    const Account* receiver = context_.accounts->FindById(*target);
    uint8_t result = 0;
    if (!p.password.empty() && password->empty()) {
        result = 11;
    } else if (!p.password.empty() && *password != p.password) {
        result = 7;
    } else if (!receiver || receiver->id == account_->id) {
        result = 10;
    } else if (*amount <= 0) {
        result = 2;
    } else if (*amount > p.bank) {
        result = 3;
    }
    if (result == 0) {
        p.bank -= *amount;
        (*context_.purses)[receiver->id].bank += *amount;
        context_.log("room: " + account_->name + " transferred " + std::to_string(*amount) +
                     " to " + std::to_string(receiver->id));
    }
    PayloadWriter out;
    out.U8(result);
    out.I64(p.bank);
    Send(kTransferAnswer, out.bytes());
    return true;
}

// The old password must equal the stored one, which is empty before any was set. An empty new
// password is refused, so through this request a password can be set or changed but not removed.
bool RoomSession::OnBankPassword(const std::string& payload) {
    PayloadReader in(payload);
    auto old_password = in.Text(20);
    auto new_password = in.Text(20);
    if (!old_password || !new_password) {
        return false;
    }
    Purse& p = purse();
    uint8_t result = 0;
    if (*old_password != p.password) {
        result = 4;
    } else if (new_password->empty()) {
        result = 6;
    } else {
        p.password = *new_password;
    }
    PayloadWriter out;
    out.U8(result);
    Send(kBankPasswordAnswer, out.bytes());
    return true;
}

// The answer layout shared by bank replies is the result byte followed by wallet and bank as
// 64-bit values.
void RoomSession::SendBankAnswer(uint16_t id, uint8_t result) {
    PayloadWriter out;
    out.U8(result);
    out.I64(purse().wallet);
    out.I64(purse().bank);
    Send(id, out.bytes());
}

} // namespace local_platform
