#pragma once

// The notice box ("Peltic") and the invitation pop-up ("QueryPanel"): a message, a countdown
// that closes the box by itself, and buttons that close it raising kNotifyPanel with a
// value. The invitation pop-up of kind 1 adds locate, sit-down and decline buttons.

#include "room/dialogs/panel_logic.h"

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sliced_panel.h"
#include "platform/text/gbk_text.h"

#include <array>

namespace room::dialogs {

inline constexpr int kNotifyPanel = 16;

class NoticeBox : public engine::SlicedPanel {
  public:
    static constexpr int kWidth = 396;
    static constexpr int kHeight = 170;

    // Kind -1: the notice box; 0 or 1: an invitation pop-up (false for any other kind).
    bool Build(int kind = -1);
    void SetTimeout(int seconds) { countdown_.SetTimeout(seconds); }
    // An empty text hides the box and raises nothing. `values` are kept for the room.
    void ShowMessage(const platform::GbkText& text, std::int32_t value,
                     const engine::Element* anchor, std::array<std::int32_t, 6> values = {});
    // Hidden by the room (a new room, another pop-up's join): no event, no countdown left.
    void Dismiss();
    std::int32_t value() const { return value_; }
    // Whether the last close came from the countdown rather than a button.
    bool TimedOut() const { return timed_out_; }
    const std::array<std::int32_t, 6>& values() const { return values_; }
    engine::Label* Text() const { return text_; }
    engine::Label* CountdownText() const { return countdown_text_; }
    engine::Element* CloseButton() const { return close_; }
    engine::Element* OkButton() const { return ok_; }
    engine::Element* Button(InvitationButton which) const;

    bool OnTick(float seconds) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    std::int64_t NowSeconds() const;
    void Close(std::int32_t value, bool timedOut = false);

    int kind_ = -1;
    Countdown countdown_;
    std::int32_t value_ = 0;
    bool timed_out_ = false;
    std::array<std::int32_t, 6> values_{};
    engine::Label* text_ = nullptr;
    engine::Label* countdown_text_ = nullptr;
    engine::Element* close_ = nullptr;
    engine::Element* ok_ = nullptr;
    engine::Element* locate_ = nullptr;
    engine::Element* sit_down_ = nullptr;
    engine::Element* decline_ = nullptr;
};

} // namespace room::dialogs
