#pragma once

// The queue hint panel ("TeamHint"): the two texts of a queue hint record, wrapped and in
// their colours, and an OK button (shown on request) raising kNotifyPanel with 1.

#include "room/actions/queue_hint_record.h"

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sliced_panel.h"

namespace room::dialogs {

class QueueHintPanel : public engine::SlicedPanel {
  public:
    void Build();
    void ShowRecord(const actions::QueueHintRecord& record, bool button);

    engine::Label* Hint() const { return hint_; }
    engine::Label* Message() const { return message_; }
    engine::Element* OkButton() const { return ok_; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    engine::Label* hint_ = nullptr;
    engine::Label* message_ = nullptr;
    engine::Element* ok_ = nullptr;
};

} // namespace room::dialogs
