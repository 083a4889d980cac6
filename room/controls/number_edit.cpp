/*
 * Parses box text as a 64-bit decimal. NumberEdit accepts only single-byte characters, and only
 * digits unless any-character is on, and it clamps the number to its limits after each change of
 * text.
 */
#include "room/controls/number_edit.h"

#include "engine/text/number_text.h"

#include <string>

namespace room::controls {

std::int64_t DecimalNumber(std::string_view text) {
    // The parser returns long, so its saturation matches the int64 range only where long is 64
    // bits.
    static_assert(sizeof(long) == sizeof(std::int64_t));
    return engine::ParseLeadingLong(text, 0);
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
    // Equal limits, such as the 0 and 0 defaults, turn clamping off.
    if (adjusting_ || minimum_ >= maximum_) {
        return;
    }
    const std::int64_t value = DecimalNumber(GetText());
    // With limits 1 and 100, typing 250 makes the text 100.
    if (value < minimum_ || value > maximum_) {
        // Writing the limit back changes the text again; that change is already in range.
        adjusting_ = true;
        SetText(std::to_string(value < minimum_ ? minimum_ : maximum_));
        adjusting_ = false;
    }
}

} // namespace room::controls
