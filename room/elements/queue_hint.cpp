/*
 * Connects the queue hint panel to actions::QueueHintFlow. Messages and the own player's standing
 * go to the flow, and Apply carries out whatever show the flow returns. Build must run first:
 * until it creates the panel, Apply and Forget leave the screen untouched.
 */
#include "room/elements/queue_hint.h"

#include "platform/text/gbk_text.h"
#include "room/core/room_log.h"
#include "room/dialogs/queue_hint_panel.h"

namespace room::elements {

bool QueueHint::Build(engine::Element& parent, engine::Element* listener,
                      const engine::Element* anchor, RoomLog* log) {
    anchor_ = anchor;
    log_ = log;
    auto panel = std::make_unique<dialogs::QueueHintPanel>();
    if (!panel->CreateFromAnimation("TeamHint", "Common.Peltic", 0, 9, kWidth, kHeight, listener)) {
        return false;
    }
    panel_ = parent.AddChild(std::move(panel), 0, 0);
    panel_->Build();
    return true;
}

void QueueHint::OnMessage(const TeamHint& hint, bool mayQueue) {
    Apply(flow_.OnMessage(hint, mayQueue));
}

void QueueHint::OnOwnStanding() {
    Apply(flow_.OnOwnStanding());
}

void QueueHint::Forget() {
    flow_.Forget();
    if (panel_) {
        panel_->Show(false);
    }
}

bool QueueHint::Raised(const engine::Element* sender) const {
    return panel_ && sender == panel_;
}

void QueueHint::Apply(const std::optional<actions::QueueHintShow>& show) {
    // When the flow returns nothing, the panel stays as it is.
    if (!show || !panel_) {
        return;
    }
    // The panel is centred only when it is to be shown, so a hide does not move it.
    if (show->visible && anchor_) {
        panel_->CenterHorizontally(anchor_, 0);
        panel_->CenterVertically(anchor_, 0);
    }
    panel_->ShowRecord(show->record, show->button);
    if (!log_ || !log_->Enabled()) {
        return;
    }
    // What the panel says and where its button is (window coordinates), for tools.
    if (!panel_->IsVisible()) {
        log_->Line("QUEUE-HINT: hidden");
        return;
    }
    // The button's centre is logged in window coordinates. Example: a 60-wide button at x 200
    // reports 230.
    const engine::Element* ok = panel_->OkButton();
    log_->Line("QUEUE-HINT: shown text=" + show->record.first_text.ToUtf8() +
               (show->button ? " button=" + std::to_string(ok->AbsoluteX() + ok->Width() / 2) +
                                   "," + std::to_string(ok->AbsoluteY() + ok->Height() / 2)
                             : std::string(" no-button")));
}

} // namespace room::elements
