#pragma once

// The desk-rule panel ("uiDeskRule"): the lock switch, the limit switches with their number
// boxes and the table password box; it loads a 64-byte desk-rule record and fills one,
// raising kNotifyDeskRule when the find button is pressed.

#include "room/dialogs/desk_rule_form.h"

#include "engine/ui/ui_sliced_panel.h"
#include "room/controls/number_edit.h"
#include "room/controls/push_button.h"

#include <array>

namespace room::dialogs {

inline constexpr int kNotifyDeskRule = 1042;

class DeskRulePanel : public engine::SlicedPanel {
  public:
    enum Limit { kRate = 0, kMinScore, kMaxScore, kMinWealth, kMaxWealth, kLimits };

    void Build();
    void Load(std::span<const std::uint8_t, 64> record);
    DeskRuleRecord Fill() const;
    DeskRuleForm Form() const;

    controls::PushButton* LockSwitch() const { return lock_; }
    controls::PushButton* Switch(Limit l) const { return switches_[l]; }
    controls::NumberEdit* Box(Limit l) const { return boxes_[l]; }
    controls::NumberEdit* PasswordBox() const { return password_; }
    engine::Element* FindButton() const { return find_; }
    engine::Element* CloseButton() const { return close_; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    controls::PushButton* lock_ = nullptr;
    std::array<controls::PushButton*, kLimits> switches_{};
    std::array<controls::NumberEdit*, kLimits> boxes_{};
    controls::NumberEdit* password_ = nullptr;
    engine::Element* close_ = nullptr;
    engine::Element* find_ = nullptr;
};

} // namespace room::dialogs
