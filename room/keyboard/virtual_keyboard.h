#pragma once

// The on-screen keyboard of the bank's password boxes: 68 keys, backspace, a case switch
// and a confirm button. Attached to a box, it types into it exactly as the physical
// keyboard would, so the box's own rules (length, accepted characters) still apply.

#include "engine/ui/ui_edit_box.h"
#include "engine/ui/ui_label.h"

#include <array>

namespace room::keyboard {

// One key: a label that shows the hover colours while the pointer is over it.
class KeyButton : public engine::Label {
  public:
    void SetBaseColour(std::uint32_t colour);
    bool Hovered() const { return hovered_; }
    std::uint32_t TextColour() const { return colour_; }

    void OnMouseEnter() override;
    void OnMouseLeave() override;
    bool Draw(int x, int y, int width, int height) override;

  private:
    std::uint32_t colour_ = 0;
    bool hovered_ = false;
};

class VirtualKeyboard : public engine::Element {
  public:
    static constexpr int kWidth = 470;
    static constexpr int kHeight = 110;

    // Builds the keys; call once after Create.
    void Build();
    // Makes `box` the target, shows the keyboard in front, placed beside the box inside
    // this element's parent.
    void Attach(engine::EditBox* box);
    engine::EditBox* Target() const { return target_; }
    // The box is going away: the keyboard forgets it.
    void Forget(const engine::EditBox* box);
    bool UpperCase() const { return upper_; }

    KeyButton* Key(int index) const { return keys_[static_cast<std::size_t>(index)]; }
    KeyButton* Backspace() const { return backspace_; }
    KeyButton* CaseSwitch() const { return case_switch_; }
    KeyButton* Confirm() const { return confirm_; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    KeyButton* AddButton(const char* name, const char* text, int x, int y, int w, int h,
                         std::uint32_t colour);
    void Press(engine::Element* sender);
    void Relabel();

    std::array<KeyButton*, 68> keys_{};
    KeyButton* backspace_ = nullptr;
    KeyButton* case_switch_ = nullptr;
    KeyButton* confirm_ = nullptr;
    engine::EditBox* target_ = nullptr;
    bool upper_ = false;
};

} // namespace room::keyboard
