#pragma once

// The edit box of the room's panels that holds a number (the desk rule's limits) or, with
// its any-character flag, a short text such as a table password: never a double-byte
// character, and a number kept within its minimum and maximum as it is typed.

#include "engine/ui/ui_edit_box.h"

#include <cstdint>
#include <string_view>

namespace room::controls {

class NumberEdit : public engine::EditBox {
  public:
    void SetAnyCharacter(bool on) { any_character_ = on; }
    // Limits apply only when minimum < maximum.
    void SetLimits(std::int64_t minimum, std::int64_t maximum);
    // Shows or hides the box; shown, it holds `value` and takes the keyboard.
    void SetNumber(bool shown, std::int64_t value);

    bool CanAccept(unsigned character, bool double_byte) override;
    void OnTextChanged() override;

  private:
    bool any_character_ = false;
    std::int64_t minimum_ = 0;
    std::int64_t maximum_ = 0;
    bool adjusting_ = false;
};

// A box's text as a signed 64-bit decimal number: leading blanks and a sign, digits up to
// the first other character, 0 without digits; past the 64-bit range it saturates.
std::int64_t DecimalNumber(std::string_view text);

} // namespace room::controls
