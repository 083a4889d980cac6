#pragma once

// The room protocol's message ids and the records its messages carry, as the room keeps
// them after decoding. Texts stay in the wire's code page (GBK); whoever shows them
// converts at its own boundary.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace room {

enum MessageId : std::uint16_t {
    kCipherVersion = 1,
    kKeepAlive = 2,
    kKeyRequest = 11,
    kKeyAnswer = 12,
    kNotice = 101,
    kBatchMarker = 106,
    kChatLine = 107,
    kClientVersion = 113,
    kClientVersionAnswer = 114,
    kPlayerLogin = 11001,
    kPlayerLoginAnswer = 11002,
    kRoomListRequest = 11003,
    kRoomInfo = 11004,
    kClosingText = 11005,
    kJoinRoom = 11007,
    kJoinRoomAnswer = 11008,
    kPlayerInfo = 11009,
    kRoomPlayerCount = 11012,
    kGameStart = 11013,
    kTableInfo = 11014,
    kTableState = 11015,
    kSeatAction = 11016,
    kSeatActionAnswer = 11017,
    kIgnored11021 = 11021,
    kDeskRule = 11022,
    kPlayerState = 11027,
    kPlayerNumbers = 11028,
    kPlayerLeft = 11038,
    kKick = 11039,
    kKickAnswer = 11040,
    kRoomCountChanged = 11041,
    kInvite = 11042,
    kFlaggedNotice = 11043,
    kWealthRequest = 11050,
    kWealthRecord = 11051,
    kUseProp = 11052,
    kPropUseAnswer = 11053,
    kPlayerProps = 11054,
    kPlayerPropCounts = 11055,
    kGift = 11056,
    kBankMove = 11060,
    kBankMoveAnswer = 11061,
    kBankInfo = 11062,
    kBankInfoAnswer = 11063,
    kBankTransfer = 11064,
    kBankTransferAnswer = 11065,
    kBankPassword = 11066,
    kBankPasswordAnswer = 11067,
    kGameClientLeaving = 11101,
    kRelayedUnchanged11102 = 11102,
    kRelayedUnchanged11103 = 11103,
    kGameEnd = 11104,
    kGameClientClosed = 11105,
    kRelayedUnchanged11200 = 11200,
    kAutoQueue = 11351,
    kAutoQueueAnswer = 11352,
    kTeamHint = 11354,
};

inline constexpr std::int32_t kCipherVersionValue = 1;
inline constexpr std::int32_t kClientVersionValue = 20081117;
inline constexpr std::uint16_t kKeepAliveValue = 60;

// Largest payloads of what the room sends.
inline constexpr std::size_t kPlayerLoginCapacity = 116;
inline constexpr std::size_t kSeatActionCapacity = 26;
inline constexpr std::size_t kKickCapacity = 268;
inline constexpr std::size_t kInviteCapacity = 2072;
inline constexpr std::size_t kChatLineCapacity = 520;
inline constexpr std::size_t kUsePropCapacity = 516;

inline constexpr std::uint16_t kNoTable = 0xFFFF;
inline constexpr std::uint8_t kNoSeat = 255;
// Seats a table can have: building a table area of 8 or more seats fails.
inline constexpr std::uint8_t kMostSeats = 7;

enum UserState : std::int16_t {
    US_STAND = 0,
    US_SITDOWN = 1,
    US_READY = 2,
    US_START = 3,
    US_GAMING = 4,
    US_SEEING = 5,
};

enum TableState : std::uint8_t { DS_IDLE = 0, DS_READY = 1, DS_GAME = 2 };

// The identity of a player as one key: area number in the high half.
using PlayerKey = std::uint64_t;
inline PlayerKey MakePlayerKey(std::int32_t area, std::int32_t id) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(area)) << 32) |
           static_cast<std::uint32_t>(id);
}
inline std::int32_t KeyArea(PlayerKey key) {
    return static_cast<std::int32_t>(key >> 32);
}
inline std::int32_t KeyId(PlayerKey key) {
    return static_cast<std::int32_t>(key & 0xFFFFFFFFu);
}

struct Notice {
    std::uint8_t kind = 0;
    std::string title; // at most 100
    std::string text;  // at most 250
    std::int32_t number_a = 48;
    std::int32_t seconds = 10;
    std::int32_t colour = 0;
    std::string address; // at most 100
    std::uint8_t action = 2;
};

enum NoticeAction : std::uint8_t {
    kNoticeClose = 0,
    kNoticeOpenAddress = 1,
    kNoticeBox = 2,
    kNoticeChatLine = 3,
};

struct BatchMarker {
    std::uint8_t kind = 0; // 0 start, 1 end
    std::uint16_t message_id = 0;
    std::uint16_t count = 0;
};

struct ChatMessage {
    std::uint8_t channel = 0;
    std::int32_t colour = 0; // index (received) or colour value (sent)
    std::int32_t area = 0;
    std::int32_t id = 0;
    std::string text;
};

struct ClientVersionAnswer {
    std::uint8_t result = 0;
    std::int32_t version = 0;
    std::optional<Notice> notice;
};

struct PlayerLoginAnswer {
    std::uint8_t result = 0;
    std::int32_t area = 0;
    std::int32_t id = 0;
    std::array<std::uint8_t, 32> ticket{};
    std::optional<Notice> notice;
};

struct RoomRecord {
    std::uint8_t result = 0;
    std::uint16_t a = 0, b = 0, c = 0;
    std::int32_t room_number = 0;
    std::string name; // at most 50
    std::uint16_t kind = 0;
    std::uint8_t byte1 = 0;
    std::uint8_t bank_flag = 0;
    std::uint8_t byte2 = 0;
    std::uint16_t table_count = 0;
    std::uint16_t seats_per_table = 0;
    std::uint16_t word1 = 0, word2 = 0;
    std::array<std::string, 6> texts; // at most 2000 each
    std::optional<Notice> notice;
    bool has_tail = false;
    std::string tail_text1;
    std::uint16_t tail_word1 = 0, tail_word2 = 0;
    std::string tail_text2;
};

struct ClosingText {
    std::int32_t unused = 0;
    std::int32_t seconds = 0;
    std::string text; // at most 254
};

struct JoinRoomAnswer {
    std::uint8_t result = 0;
    std::uint8_t join_kind = 0;
    std::int32_t room_number = 0;
    std::optional<Notice> notice;
};

struct PlayerRecord {
    std::int32_t area = 0;
    std::int32_t id = 0;
    std::string account;  // at most 50
    std::string nickname; // at most 20
    std::int32_t value1 = 0;
    std::uint8_t sex = 0;
    std::int64_t wealth = 0;
    std::int64_t score = 0;
    std::int32_t experience = 0, wins = 0, losses = 0, draws = 0, escapes = 0, more = 0;
    std::string text2; // at most 20
    std::int16_t state = US_STAND;
    std::uint16_t table = kNoTable;
    std::uint8_t seat = kNoSeat;
    std::uint16_t word = 0;
    std::int32_t face = 0, member_level = 0, value3 = 0, value4 = 0, value5 = 0;
    std::optional<std::int64_t> extra;

    PlayerKey key() const { return MakePlayerKey(area, id); }
    bool isMember() const { return member_level > 0; }
    // Wins out of all games, in whole percent; 0 without games.
    int WinRate() const;
};

struct RoomPlayerCount {
    std::uint8_t byte = 0;
    std::int32_t room_number = 0;
    std::uint16_t count = 0;
};

struct TableRecord {
    std::uint16_t table = 0;
    std::uint8_t state = DS_IDLE;
    std::uint8_t type = 0;
    std::uint8_t password = 0;
    std::uint8_t seats = 0;
    std::array<std::string, 3> texts; // at most 2000 each
    std::uint8_t extra_flag = 0;
    std::int32_t extra1 = 0, extra2 = 0;
    std::optional<std::string> tail; // room for 67 bytes
};

struct TableStateRecord {
    std::uint16_t table = 0;
    std::uint8_t state = DS_IDLE;
    std::uint8_t password = 0;
    std::uint8_t extra_flag = 0;
    std::int32_t extra1 = 0, extra2 = 0;
    std::optional<std::string> tail; // room for 67 bytes
};

struct ResultWithNotice {
    std::uint8_t result = 0;
    std::optional<Notice> notice;
};

struct PlayerStateRecord {
    std::uint8_t state = 0;
    std::int32_t unused = 0;
    std::uint16_t table = kNoTable;
    std::uint8_t seat = kNoSeat;
    std::int32_t area = 0;
    std::int32_t id = 0;
};

struct PlayerNumbers {
    std::int64_t wealth = 0;
    std::int64_t score = 0;
    std::int32_t experience = 0, wins = 0, losses = 0, draws = 0, escapes = 0;
    std::int32_t area = 0;
    std::int32_t id = 0;
    bool has_tail = false;
    std::int32_t tail1 = 0, tail2 = 0;
};

struct PlayerLeft {
    std::int32_t unused = 0;
    std::int32_t area = 0;
    std::int32_t id = 0;
};

enum InviteKind : std::int32_t { kInviteToTable = 1, kCallFriend = 2 };

struct Invitation {
    std::int32_t sender_area = 0, sender_id = 0;
    std::int32_t target_area = 0, target_id = 0;
    std::int32_t kind = 0;
    std::string text; // room for 2050 received, 2048 sent
};

struct FlaggedNotice {
    std::uint8_t flag = 0;
    std::int32_t value = 0;
    std::optional<Notice> notice;
};

struct IdPair {
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// 11051. Which fields are gold and charm is the server's: this system's servers put the
// gold in `value1` and the charm in `value2`, and the owner is the room's own player.
struct WealthRecord {
    std::uint8_t byte = 0;
    std::int32_t value1 = 0, value2 = 0, value3 = 0;
    std::vector<std::int32_t> list1; // at most 10
    std::vector<IdPair> props;       // at most 99: (prop id, count)
    std::vector<IdPair> list3;       // at most 10
};

struct PropUseAnswer {
    std::uint8_t result = 0;
    std::int32_t prop = 0;
    std::int32_t value1 = 0, value2 = 0;
    std::string text; // room for 503 bytes
};

struct PlayerProps {
    std::int32_t area = 0, id = 0;
    std::int32_t value1 = 0, value2 = 0;
    std::vector<std::int32_t> ids; // at most 10
};

struct PlayerPropCounts {
    std::int32_t area = 0, id = 0;
    std::vector<IdPair> counts; // at most 10
};

enum GiftKind : std::int32_t { kGiftRose = 50, kGiftDiamond = 51 };

struct Gift {
    std::int32_t sender_area = 0, sender_id = 0;
    std::int32_t receiver_area = 0, receiver_id = 0;
    std::int32_t kind = 0;
    std::int32_t count = 0;
    std::string text; // room for 503 bytes
};

struct BankBalances {
    std::uint8_t result = 0;
    std::int64_t wallet = 0;
    std::int64_t bank = 0;
    std::optional<std::uint8_t> no_password; // 11063 only
};

struct BankTransferAnswer {
    std::uint8_t result = 0;
    std::int64_t bank = 0;
};

struct AutoQueueAnswer {
    std::uint8_t result = 0;
    std::int32_t value1 = 0, value2 = 0;
    std::optional<Notice> notice;
};

struct TeamHint {
    std::uint16_t kind = 0;
    std::vector<std::uint8_t> data; // room for 3072 bytes
};

// The 64-byte desk rule of 11022.
struct DeskRule {
    std::uint8_t flags = 0;
    std::string password; // at most 21 bytes
    std::int32_t disconnect_rate = 0;
    std::int64_t min_score = 0, max_score = 0, min_wealth = 0, max_wealth = 0;
};

enum DeskRuleFlag : std::uint8_t {
    kRuleLocked = 0x01,
    kRulePassword = 0x02,
    kRuleDisconnectRate = 0x08,
    kRuleMinScore = 0x10,
    kRuleMaxScore = 0x20,
    kRuleMinWealth = 0x40,
    kRuleMaxWealth = 0x80,
};

enum SeatActionCode : std::uint8_t {
    kSeatSit = 1,
    kSeatStand = 2,
    kSeatStart = 3,
    kSeatWatch = 4,
    kSeatMoveStarting = 5,
    kSeatMove = 7,
};

enum BankOperation : std::uint8_t { kBankFetch = 1, kBankDeposit = 2 };

// The login block of 11001 as the room forwards it from the login record.
struct PlayerLogin {
    std::int32_t version_number = 0;
    std::int32_t n1 = 0;
    std::string account;  // at most 50
    std::string password; // at most 20
    std::array<std::int32_t, 4> n5to8{};
};

} // namespace room
