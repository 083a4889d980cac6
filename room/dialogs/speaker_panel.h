#pragma once

// The speaker panel ("SpeakPanel"): how many speakers are left, the limit line, an edit box
// and a send button; sending (the button or Enter) raises kNotifySpeakerSend with the text,
// closing raises kNotifyPanel with 0.

#include "engine/ui/ui_edit_box.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sliced_panel.h"
#include "platform/text/gbk_text.h"

namespace room::dialogs {

inline constexpr int kNotifySpeakerSend = 1038;

class SpeakerPanel : public engine::SlicedPanel {
  public:
    void Build();
    // An empty text hides the panel.
    void ShowText(const platform::GbkText& text, const engine::Element* anchor);
    // The text of the last send, for the room (the event carries its length and address).
    const platform::GbkText& SentText() const { return sent_; }

    engine::EditBox* Box() const { return box_; }
    engine::Element* SendButton() const { return send_; }
    engine::Label* CountLine() const { return count_; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    void Send();

    engine::Label* count_ = nullptr;
    engine::Label* limit_ = nullptr;
    engine::EditBox* box_ = nullptr;
    engine::Element* send_ = nullptr;
    engine::Element* close_ = nullptr;
    platform::GbkText sent_;
};

} // namespace room::dialogs
