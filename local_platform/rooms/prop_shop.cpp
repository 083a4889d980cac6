/*
 * Reads the prop prices from the data file and settles a prop use against a player's purse.
 * UseFromPurse looks up how many of the prop are held and what it costs, lets ChargeForUse decide
 * the result and the gold owed, and changes the purse only when that result is kPropUsed.
 */
#include "local_platform/rooms/prop_shop.h"

#include "local_platform/rooms/room_world.h"

#include <algorithm>

namespace local_platform {

// Only sections whose name starts with "PROP." are read. Entries that fail any check are skipped
// without error, and a later Set for the same prop number replaces the earlier price.
PropPrices PropPrices::FromFile(const DataFile& file) {
    PropPrices prices;
    for (const DataFile::Section& section : file.sections()) {
        if (section.name.rfind("PROP.", 0) != 0) {
            continue;
        }
        // The text after the five-character prefix is the prop number; a name whose rest does not
        // parse gives nothing and is skipped.
        const auto prop = ParseNumber(section.name.substr(5));
        // A section without PRICE reads as 0 and so fails the check below.
        const long long price = file.GetNumber(section.name, "PRICE", 0);
        // A price of 0 or less would give props away (or pay for taking them).
        if (prop && *prop > 0 && *prop <= INT32_MAX && price > 0 && price <= INT32_MAX) {
            prices.Set(static_cast<int32_t>(*prop), static_cast<int32_t>(price));
        }
    }
    return prices;
}

std::optional<int32_t> PropPrices::PriceOf(int32_t prop) const {
    auto it = prices_.find(prop);
    return it == prices_.end() ? std::nullopt : std::optional<int32_t>(it->second);
}

PropUseCharge ChargeForUse(int32_t count, int32_t owned, std::optional<int32_t> price,
                           int32_t gold) {
    if (count < 1) {
        return {kPropNotEnough, 0};
    }
    // A negative held count is treated as none, and the subtraction is done in 64 bits.
    const int64_t missing = static_cast<int64_t>(count) - std::max(owned, 0);
    if (missing <= 0) {
        return {kPropUsed, 0};
    }
    if (!price) {
        return {kPropNotEnough, 0};
    }
    // Example: count 5, owned 2, price 10 gives missing 3 and cost 30; with 40 gold the use goes
    // ahead and costs 30, with 25 gold it is kPropGoldShort.
    const int64_t cost = missing * *price;
    if (cost > gold) {
        return {kPropGoldShort, 0};
    }
    return {kPropUsed, static_cast<int32_t>(cost)};
}

PropUseCharge UseFromPurse(Purse& purse, const PropPrices& prices, int32_t prop, int32_t count) {
    auto held = purse.props.find(prop);
    const int32_t owned = held == purse.props.end() ? 0 : held->second;
    const PropUseCharge charge = ChargeForUse(count, owned, prices.PriceOf(prop), purse.gold);
    if (charge.result != kPropUsed) {
        return charge;
    }
    purse.gold -= charge.gold;
    // Continuing the example, the held count becomes max(2 - 5, 0) = 0 and the gold drops from 40
    // to 10.
    purse.props[prop] = std::max(owned - count, 0);
    return charge;
}

} // namespace local_platform
