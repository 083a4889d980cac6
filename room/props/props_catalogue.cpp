/*
 * Turns the catalogue's text attributes into numbers. DecimalValue clamps the engine's
 * leading-number parse to the 32-bit range, and each entry's price and id are read through it.
 * Find looks an entry up by its prop number.
 */
#include "room/props/props_catalogue.h"

#include "engine/text/number_text.h"

#include <algorithm>
#include <cstdint>

namespace room::props {

std::int32_t DecimalValue(const std::string& text) {
    // The clamp is what turns the test's 99999999999 into INT32_MAX.
    return static_cast<std::int32_t>(
        std::clamp<long>(engine::ParseLeadingLong(text, 0), INT32_MIN, INT32_MAX));
}

std::int32_t PropsEntry::UnitPrice() const {
    return DecimalValue(price);
}

std::int32_t PropsEntry::UseValue() const {
    return DecimalValue(id);
}

const PropsEntry* PropsCatalogue::Find(std::int32_t prop) const {
    auto it = by_prop_number.find(prop);
    return it == by_prop_number.end() ? nullptr : &it->second;
}

} // namespace room::props
