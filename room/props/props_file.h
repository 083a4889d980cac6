#pragma once

// The props file "Props.zip" (an XML document despite its name): the props catalogues of
// the shop and the bank's transfer limits. The bank and the shop find it by one rule, a
// resource name looked up on disk first and in the packs second, matching names in any
// case, so that both always read the same file.

#include "engine/readers/xml_reader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace room::props {

inline constexpr const char* kPropsFileName = "Props.zip";

// The props file's text, or nothing when it cannot be found or read.
std::optional<std::string> ReadPropsFile();

// One catalogue entry; every attribute kept as text, missing ones empty.
struct PropsEntry {
    std::string id, name, propsid, pricetype, price, awardsr, awarddou;

    // The unit price in gold and the number sent as the last field of 11052.
    std::int32_t UnitPrice() const;
    std::int32_t UseValue() const;
};

struct PropsCatalogue {
    std::map<std::int32_t, PropsEntry> byPropNumber; // "propslist", keyed by "propsid"
    std::map<std::int32_t, PropsEntry> byId;         // "propses", keyed by "id"

    const PropsEntry* Find(std::int32_t prop) const;
    bool Empty() const { return byPropNumber.empty() && byId.empty(); }
};

// Nothing when the text is no XML document.
std::optional<PropsCatalogue> ParsePropsCatalogue(const std::string& text);

// The bank's transfer limits, from the first "banklimit" child of the root. Reading stops
// at the first missing attribute; limits not read stay 0.
struct BankLimits {
    std::int32_t remitLeft = 0;
    std::int32_t remitPerTimeMin = 0;
    std::int32_t remitPerTimeMax = 0;
    std::int32_t remitPerDayMax = 0;
    std::int32_t remitFee = 0;
    std::int32_t remitFeeVip = 0;
    bool operator==(const BankLimits&) const = default;
};
BankLimits ParseBankLimits(const std::string& text);

// Decimal text as the file holds it: leading blanks and a sign, digits up to the first
// other character, 0 without digits; values past the 32-bit range saturate.
std::int32_t DecimalValue(const std::string& text);

} // namespace room::props
