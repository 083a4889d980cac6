#pragma once

// The room servers' own encoders of the room protocol, written from its tables (the client
// has its own codec, so a misreading on one side cannot agree with itself).

#include <cstdint>
#include <string>

namespace local_platform::room_wire {

enum Id : uint16_t {
    kCipherVersion = 1,
    kKeepAlive = 2,
    kKeyRequest = 11,
    kKey = 12,
    kNotice = 101,
    kBatch = 106,
    kChat = 107,
    kClientVersion = 113,
    kClientVersionAnswer = 114,
    kLogin = 11001,
    kLoginAnswer = 11002,
    kRoomList = 11003,
    kRoomInfo = 11004,
    kJoin = 11007,
    kJoinAnswer = 11008,
    kPlayerInfo = 11009,
    kGameStart = 11013,
    kTableInfo = 11014,
    kTableState = 11015,
    kSeatAction = 11016,
    kSeatAnswer = 11017,
    kDeskRule = 11022,
    kPlayerState = 11027,
    kPlayerNumbers = 11028,
    kPlayerLeft = 11038,
    kKick = 11039,
    kKickAnswer = 11040,
    kInvite = 11042,
    kWealthRequest = 11050,
    kWealth = 11051,
    kUseProp = 11052,
    kPropAnswer = 11053,
    kPropCounts = 11055,
    kGift = 11056,
    kBankMove = 11060,
    kBankMoveAnswer = 11061,
    kBankInfo = 11062,
    kBankInfoAnswer = 11063,
    kTransfer = 11064,
    kTransferAnswer = 11065,
    kBankPassword = 11066,
    kBankPasswordAnswer = 11067,
    kGameClientLeaving = 11101,
    kGameEnd = 11104,
    kGameClientClosed = 11105,
    kAutoQueue = 11351,
    kAutoQueueAnswer = 11352,
    kTeamHint = 11354,
};

// The queue hint (11354 of kind 1): the data opens with a u16 sub-kind, 0 hide, 1 show the
// record that follows, 2 keep it and show it; the record is 396 bytes: i32 show flag, u32
// colour, 128-byte text, u32 colour, 256-byte text (texts GBK, cut to end inside their
// fields).
enum class HintStep : uint16_t { kHide = 0, kShow = 1, kKeepAndShow = 2 };
std::string TeamHint(HintStep step, const std::string& firstGbk = {}, uint32_t first_colour = 0,
                     const std::string& secondGbk = {}, uint32_t second_colour = 0);
// An invitation (11042) from one player to another, without a text.
std::string Invitation(int32_t fromArea, int32_t fromId, int32_t toArea, int32_t toId,
                       int32_t kind);

// The notice record: kind, title, text, A, seconds, colour, address, action.
std::string Notice(const std::string& titleGbk, const std::string& textGbk, int32_t seconds,
                   int32_t colour, uint8_t action);

struct PlayerFields {
    int32_t area = 0;
    int32_t id = 0;
    std::string account;  // GBK
    std::string nickname; // GBK
    uint8_t sex = '1';
    int64_t wealth = 0;
    int64_t score = 0;
    int32_t experience = 0, wins = 0, losses = 0, draws = 0, escapes = 0;
    int16_t state = 0;
    uint16_t table = 0xFFFF;
    uint8_t seat = 255;
    int32_t face = 0;
    int32_t member = 0;
};

std::string PlayerInfo(const PlayerFields& p);
std::string PlayerState(const PlayerFields& p);
std::string PlayerNumbers(const PlayerFields& p);
std::string PlayerLeft(const PlayerFields& p);
// `locked`: the table has a password (its players set one with their desk rule).
std::string TableInfo(uint16_t table, uint8_t state, uint8_t seats, bool locked = false);
std::string TableState(uint16_t table, uint8_t state, bool locked = false);
std::string Batch(uint8_t kind, uint16_t id, uint16_t count);
std::string Chat(uint8_t channel, int32_t colour_index, int32_t area, int32_t id,
                 const std::string& textGbk);

} // namespace local_platform::room_wire
