#include "room/controls/number_edit.h"

#include <cctype>
#include <climits>
#include <string>

namespace room::controls {

std::int64_t DecimalNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    std::int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        const int digit = text[at] - '0';
        if (value > (INT64_MAX - digit) / 10) {
            return negative ? INT64_MIN : INT64_MAX;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

void NumberEdit::SetLimits(std::int64_t minimum, std::int64_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void NumberEdit::SetNumber(bool shown, std::int64_t value) {
    Show(shown);
    SetText(shown ? std::to_string(value) : std::string());
    SetHolder(engine::Holder::Focus);
}

bool NumberEdit::CanAccept(unsigned character, bool double_byte) {
    if (double_byte) {
        return false;
    }
    if (any_character_) {
        return true;
    }
    return character >= '0' && character <= '9';
}

void NumberEdit::OnTextChanged() {
    if (adjusting_ || minimum_ >= maximum_) {
        return;
    }
    const std::int64_t value = DecimalNumber(GetText());
    if (value < minimum_ || value > maximum_) {
        // Writing the limit back changes the text again; that change is already in range.
        adjusting_ = true;
        SetText(std::to_string(value < minimum_ ? minimum_ : maximum_));
        adjusting_ = false;
    }
}

} // namespace room::controls
