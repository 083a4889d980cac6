#pragma once

#include "local_platform/data_file.h"

#include <cstdint>
#include <map>
#include <optional>

namespace local_platform {

struct Purse;

// What the room servers sell props for: the unit price in gold of each prop number, read
// from the data folder's "props.ini" (a [PROP.<number>] section with PRICE each). They are
// the prices the client's props catalogue shows, so a player is charged what the room
// worked out before asking.
class PropPrices {
  public:
    static PropPrices FromFile(const DataFile& file);
    void Set(int32_t prop, int32_t price) { prices_[prop] = price; }
    // Nothing for a prop that is not for sale.
    std::optional<int32_t> PriceOf(int32_t prop) const;

  private:
    std::map<int32_t, int32_t> prices_;
};

// Results of a prop use (11053) that the shop decides.
inline constexpr uint8_t kPropUsed = 0;
inline constexpr uint8_t kPropNotEnough = 3;
inline constexpr uint8_t kPropGoldShort = 6;

struct PropUseCharge {
    uint8_t result = kPropNotEnough;
    int32_t gold = 0; // what the missing props cost
};

// `count` of a prop used with `owned` held: the missing ones are bought at the unit price,
// and only when the gold pays for all of them (the client has already cut the count to
// what the gold pays for). A prop that is not for sale can only be used as far as owned.
PropUseCharge ChargeForUse(int32_t count, int32_t owned, std::optional<int32_t> price,
                           int32_t gold);

// Takes a use from the purse: the gold for the missing props, then the props. A prop used
// up stays in the purse's list with a count of 0, so the player's item bar keeps offering
// it to buy again at its next use.
PropUseCharge UseFromPurse(Purse& purse, const PropPrices& prices, int32_t prop, int32_t count);

} // namespace local_platform
