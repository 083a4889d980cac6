#pragma once

// The room's notice box ("Peltic"): one text with a button, hidden again after a number of
// seconds. A closing notice's button closes the room (kNotifyNoticeClose to the listener).

#include "engine/ui/ui_sliced_panel.h"

#include <string>

namespace engine {
class Label;
}

namespace room::module {

class CaptionButton;

inline constexpr int kNotifyNoticeClose = 0x7A03;

class NoticeBox : public engine::SlicedPanel {
  public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 130;

    // An empty text hides the box.
    void ShowNotice(const std::string& gbkText, int seconds, bool closing);
    bool Closing() const { return closing_; }
    const std::string& Text() const;

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    bool OnTick(float seconds) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    engine::Label* text_ = nullptr;
    CaptionButton* button_ = nullptr;
    float remaining_ = 0;
    bool closing_ = false;
};

} // namespace room::module
