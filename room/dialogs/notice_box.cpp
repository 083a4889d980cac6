/*
 * Builds and drives two pop-ups on a nine-piece sliced panel: the notice box (kind -1) and the
 * invitation pop-up (kind 0 or 1). Build creates the children once and keeps plain pointers to
 * them, which the panel then owns. ShowMessage stores the value, places the box and starts the
 * Countdown from the root's clock. OnTick advances that countdown each frame and closes the box
 * when it runs out. Clicks return through OnNotify, which either closes the box with a value or,
 * for the locate button, raises kNotifyPanel and leaves the box open. Close and Dismiss both stop
 * the countdown and hide the box, but only Close raises an event.
 */
#include "room/dialogs/notice_box.h"

#include "room/controls/panel_button.h"

#include "engine/ui/element_root.h"
#include "platform/text/code_page.h"

namespace room::dialogs {

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;

// Centred labels get a fixed size and alignment (0, 0). The others size themselves to their text,
// which the countdown label needs because OnTick places it by its measured width. The parent takes
// the unique_ptr, and the raw pointer that AddChild returns is kept.
engine::Label* AddLabel(engine::Element& parent, int x, int y, int w, int h, bool centred) {
    auto label = std::make_unique<engine::Label>();
    label->Create("提示", w, h, &parent);
    label->SetAutoSize(!centred);
    if (centred) {
        label->SetSize(w, h);
        label->SetAlignment(0, 0);
    }
    label->SetTextColor(kBlack);
    label->SetTakesInput(false);
    return parent.AddChild(std::move(label), x, y);
}

} // namespace

bool NoticeBox::Build(int kind) {
    // The kind is checked before any state changes, so a rejected kind leaves kind_ and the panel
    // untouched.
    if (kind < -1 || kind > 1) {
        return false;
    }
    kind_ = kind;
    // The skin set's panels are cut in nine pieces; without the pop-up's own item the
    // picture it was made with stays.
    SetAnimation(kind < 0 ? "Common.Peltic" : "Common.QueryPanel", 0, 9, false);
    SetDraggable(kind < 0);
    SetTicked(true);
    // The notice box gets a wide text label and a centred OK button, with no icon and no
    // invitation buttons.
    if (kind < 0) {
        text_ = AddLabel(*this, 8, 31, 380, 88, true);
        countdown_text_ = AddLabel(*this, 30, 0, 80, 14, false);
        ok_ = controls::AddPanelButton(*this, "确定按钮", "Common.ButtonOK", 0, 135);
        ok_->CenterHorizontally(this, 0);
    } else {
        auto icon = std::make_unique<engine::Element>();
        // The icon is added only if its animation loads. ShowFrame(kind) picks frame 0 or 1, so
        // the two invitation kinds show different pictures.
        if (icon->CreateFromAnimation("图标", "Common.QueryIcon", 0, 2, 0, 0, nullptr)) {
            icon->SetTakesInput(false);
            icon->ShowFrame(kind, true);
            AddChild(std::move(icon), 15, 55);
        }
        text_ = AddLabel(*this, 88, 31, 280, 88, true);
        countdown_text_ = AddLabel(*this, 30, 2, 80, 14, false);
        // Only kind 1 creates locate, sit-down and decline. For kinds -1 and 0 those pointers stay
        // null, and Button returns null for them.
        if (kind == 1) {
            locate_ = controls::AddPanelButton(*this, "定位按钮", "Common.ButtonLocate", 40, 135);
            sit_down_ =
                controls::AddPanelButton(*this, "坐下按钮", "Common.ButtonSitdown", 160, 135);
            decline_ =
                controls::AddPanelButton(*this, "拒绝按钮", "Common.ButtonDecline", 275, 135);
        }
    }
    // Placed from Width() at build time, 40 pixels in from the right edge.
    close_ = controls::AddPanelButton(*this, "关闭按钮", "Common.ButtonClose", Width() - 40, 3);
    // The countdown label stays hidden until ShowMessage finds the countdown running.
    countdown_text_->Show(false);
    Show(false);
    return true;
}

engine::Element* NoticeBox::Button(InvitationButton which) const {
    switch (which) {
    case InvitationButton::kClose:
        return close_;
    case InvitationButton::kLocate:
        return locate_;
    case InvitationButton::kSitDown:
        return sit_down_;
    case InvitationButton::kDecline:
        return decline_;
    }
    return nullptr;
}

// Whole seconds from the root's millisecond clock, for example 12345 ms gives 12. A box with no
// root reads 0.
std::int64_t NoticeBox::NowSeconds() const {
    return GetRoot() ? GetRoot()->ClockMilliseconds() / 1000 : 0;
}

void NoticeBox::ShowMessage(const platform::GbkText& text, std::int32_t value,
                            const engine::Element* anchor, std::array<std::int32_t, 6> values) {
    // The value and values are stored before the empty-text check, so even a box that hides here
    // keeps the latest ones for the room.
    value_ = value;
    values_ = values;
    text_->Show(true);
    if (text.Empty()) {
        Show(false);
        return;
    }
    text_->SetText(text.Bytes());
    if (anchor) {
        CenterHorizontally(anchor, 0);
        CenterVertically(anchor, 0);
    }
    BringToFront();
    // With a time-out of 0 or less Start sets no deadline, so the countdown label stays hidden and
    // only a button closes the box.
    countdown_.Start(NowSeconds());
    countdown_text_->Show(countdown_.Running());
    Show(true);
}

void NoticeBox::Dismiss() {
    countdown_.Stop();
    countdown_text_->Show(false);
    Show(false);
}

// The box is hidden before the event is raised. lparam carries the box itself, so the receiver can
// tell which box closed and read TimedOut.
void NoticeBox::Close(std::int32_t value, bool timedOut) {
    timed_out_ = timedOut;
    countdown_.Stop();
    countdown_text_->Show(false);
    Show(false);
    Notify(kNotifyPanel, static_cast<std::uintptr_t>(value), reinterpret_cast<std::intptr_t>(this));
}

bool NoticeBox::OnTick(float seconds) {
    if (countdown_.Running()) {
        std::string text;
        if (countdown_.Tick(NowSeconds(), &text)) {
            // When time runs out, the notice box closes with its stored value and the invitation
            // pop-up closes with the close button's value 1. Both are marked as timed out.
            Close(kind_ < 0 ? value_ : InvitationEventValue(InvitationButton::kClose), true);
        } else {
            countdown_text_->SetText(platform::Utf8ToGbk(text));
            // The label is re-placed on every tick because its width follows the text. This keeps
            // it 10 pixels from the right edge and 40 pixels above the bottom.
            countdown_text_->MoveTo(Width() - countdown_text_->Width() - 10,
                                    Height() - countdown_text_->Height() - 40);
        }
    }
    // The base tick runs every frame, whether or not a countdown is active.
    return SlicedPanel::OnTick(seconds);
}

std::intptr_t NoticeBox::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    if (code != engine::kNotifyButtonClicked) {
        return SlicedPanel::OnNotify(sender, code, wparam, lparam);
    }
    // The notice box reacts only to its close and OK buttons. Every other click is still consumed
    // with 1.
    if (kind_ < 0) {
        if (sender == close_ || sender == ok_) {
            Close(value_);
        }
        return 1;
    }
    // Locate raises its value and leaves the pop-up open. Close, sit-down and decline close it
    // with values 1, 3 and 4.
    for (InvitationButton which : {InvitationButton::kClose, InvitationButton::kLocate,
                                   InvitationButton::kSitDown, InvitationButton::kDecline}) {
        if (sender == Button(which)) {
            if (InvitationStaysOpen(which)) {
                Notify(kNotifyPanel, static_cast<std::uintptr_t>(InvitationEventValue(which)),
                       reinterpret_cast<std::intptr_t>(this));
            } else {
                Close(InvitationEventValue(which));
            }
        }
    }
    return 1;
}

} // namespace room::dialogs
