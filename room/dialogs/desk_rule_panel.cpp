/*
 * Builds and drives the desk-rule panel. Build lays out the lock switch, five limit switches each
 * paired with a number box in Limit order, and the password box. Load shows a record through
 * LoadDeskRule, Form reads the controls back, and Fill passes that form to FillDeskRule. The find
 * button hides the panel and raises kNotifyDeskRule. Build must run before the other calls, which
 * dereference the pointers it stores.
 */
#include "room/dialogs/desk_rule_panel.h"

#include "room/controls/panel_button.h"

namespace room::dialogs {

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;

// Falls back to a plain 80 by 20 button when the radio animation cannot be created. Every switch
// sits at x 16.
controls::PushButton* AddSwitch(engine::Element& panel, int y, bool shown) {
    auto s = std::make_unique<controls::PushButton>();
    if (!s->CreateFromAnimation("RadioButton", "Common.RadioButton", 0, 2, 80, 0, &panel)) {
        s = std::make_unique<controls::PushButton>();
        s->Create("RadioButton", 80, 20, &panel);
    }
    controls::PushButton* added = panel.AddChild(std::move(s), 16, y);
    added->Show(shown);
    return added;
}

controls::NumberEdit* AddBox(engine::Element& panel, const char* name, int x, int y, int w,
                             int longest) {
    auto box = std::make_unique<controls::NumberEdit>();
    box->Create(name, w, 13, &panel);
    box->SetMaxLength(longest);
    box->SetTextColor(kBlack);
    box->SetCaretColor(kBlack);
    controls::NumberEdit* added = panel.AddChild(std::move(box), x, y);
    // Boxes start hidden, and only Load shows them, following their switch.
    added->Show(false);
    return added;
}

} // namespace

void DeskRulePanel::Build() {
    SetDraggable(true);
    close_ = controls::AddPanelButton(*this, "关闭按钮", "Common.ButtonClose", Width() - 40, 3);
    find_ = controls::AddPanelButton(*this, "查找按钮", "Common.ButtonOK", 0, 300);
    find_->CenterHorizontally(this, 0);
    lock_ = AddSwitch(*this, 199, true);
    const int switchY[kLimits] = {112, 141, 170, 141, 170};
    const char* names[kLimits] = {"短线率", "最小分", "最大分", "最小财富", "最大财富"};
    const int boxX[kLimits] = {140, 140, 140, 212, 212};
    const int boxY[kLimits] = {115, 144, 173, 264, 264};
    for (int i = 0; i < kLimits; ++i) {
        // The wealth switches (index 3 and 4) start hidden.
        switches_[static_cast<std::size_t>(i)] = AddSwitch(*this, switchY[i], i < kMinWealth);
        boxes_[static_cast<std::size_t>(i)] =
            AddBox(*this, names[i], boxX[i], boxY[i], 46,
                   i == kRate ? kDisconnectRateLongest : kLimitBoxLongest);
    }
    // The rate box takes 3 characters and 0 to 100; the other limit boxes take up to 20
    // characters.
    boxes_[kRate]->SetLimits(0, kDisconnectRateMost);
    password_ = AddBox(*this, "锁桌密码", 212, 264, 94, kLimitBoxLongest);
    // Unlike the limit boxes, the password box accepts any character and is visible from the
    // start.
    password_->SetAnyCharacter(true);
    password_->SetPasswordChar('*'); // the table's password is not for onlookers
    password_->Show(true);
}

DeskRuleForm DeskRulePanel::Form() const {
    DeskRuleForm form;
    form.locked = lock_->IsOn();
    form.disconnect_rate = switches_[kRate]->IsOn();
    form.min_score = switches_[kMinScore]->IsOn();
    form.max_score = switches_[kMaxScore]->IsOn();
    form.min_wealth = switches_[kMinWealth]->IsOn();
    form.max_wealth = switches_[kMaxWealth]->IsOn();
    form.disconnect_rate_text = boxes_[kRate]->GetText();
    form.min_score_text = boxes_[kMinScore]->GetText();
    form.max_score_text = boxes_[kMaxScore]->GetText();
    form.min_wealth_text = boxes_[kMinWealth]->GetText();
    form.max_wealth_text = boxes_[kMaxWealth]->GetText();
    form.password = password_->GetText();
    return form;
}

DeskRuleRecord DeskRulePanel::Fill() const {
    // Form reads the wealth ticks and texts, but FillDeskRule does not write them, so they come
    // out 0.
    return FillDeskRule(Form());
}

void DeskRulePanel::Load(std::span<const std::uint8_t, 64> record) {
    const DeskRuleForm form = LoadDeskRule(record);
    lock_->SetOn(form.locked);
    const bool on[kLimits] = {form.disconnect_rate, form.min_score, form.max_score, form.min_wealth,
                              form.max_wealth};
    const std::string* texts[kLimits] = {&form.disconnect_rate_text, &form.min_score_text,
                                         &form.max_score_text, &form.min_wealth_text,
                                         &form.max_wealth_text};
    for (int i = 0; i < kLimits; ++i) {
        switches_[static_cast<std::size_t>(i)]->SetOn(on[i]);
        // Rate and score switches stay visible. Wealth switches appear only for a record that sets
        // their flag.
        if (i >= kMinWealth) {
            switches_[static_cast<std::size_t>(i)]->Show(on[i]);
        }
        controls::NumberEdit* box = boxes_[static_cast<std::size_t>(i)];
        box->Show(on[i]);
        box->SetText(*texts[i]);
    }
    password_->SetText(form.password);
    // Load also opens the panel: the password box gets focus and the panel comes to the front.
    password_->SetHolder(engine::Holder::Focus);
    Show(true);
    BringToFront();
}

std::intptr_t DeskRulePanel::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                      std::intptr_t lparam) {
    if (code == engine::kNotifyButtonClicked) {
        // Both buttons hide the panel. Only find then raises kNotifyDeskRule, with both parameters
        // 0.
        if (sender == close_ || sender == find_) {
            Show(false);
        }
        if (sender == find_) {
            Notify(kNotifyDeskRule, 0, 0);
        }
        return 1;
    }
    if (code == controls::kNotifyPushButton) {
        // The sender is matched only against the five limit switches. A lock-switch press changes
        // no box but is still reported as handled.
        for (int i = 0; i < kLimits; ++i) {
            if (sender == switches_[static_cast<std::size_t>(i)]) {
                boxes_[static_cast<std::size_t>(i)]->SetNumber(wparam != 0, 0);
            }
        }
        return 1;
    }
    return Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::dialogs
