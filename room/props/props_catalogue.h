#pragma once

// What the props file holds for the room: the props catalogues of the shop and the bank's
// transfer limits, as the actions and the bank use them. Reading the file takes the
// engine (props_file.h); these do not, so the windowless room holds them too.

#include <cstdint>
#include <map>
#include <string>

namespace room::props {

// One catalogue entry; every attribute kept as text, missing ones empty.
struct PropsEntry {
    std::string id, name, propsid, pricetype, price, awardsr, awarddou;

    // The unit price in gold and the number sent as the last field of 11052.
    std::int32_t UnitPrice() const;
    std::int32_t UseValue() const;
};

struct PropsCatalogue {
    std::map<std::int32_t, PropsEntry> by_prop_number; // "propslist", keyed by "propsid"
    std::map<std::int32_t, PropsEntry> by_id;          // "propses", keyed by "id"

    const PropsEntry* Find(std::int32_t prop) const;
    bool Empty() const { return by_prop_number.empty() && by_id.empty(); }
};

// The bank's transfer limits.
struct BankLimits {
    std::int32_t remit_left = 0;
    std::int32_t remit_per_time_min = 0;
    std::int32_t remit_per_time_max = 0;
    std::int32_t remit_per_day_max = 0;
    std::int32_t remit_fee = 0;
    std::int32_t remit_fee_vip = 0;
    bool operator==(const BankLimits&) const = default;
};

// Decimal text as the file holds it: leading blanks and a sign, digits up to the first
// other character, 0 without digits; values past the 32-bit range saturate.
std::int32_t DecimalValue(const std::string& text);

} // namespace room::props
