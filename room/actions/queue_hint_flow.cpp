/*
 * Turns each 11354 message into what the panel should show. It also keeps the last sub-kind 2
 * record, so that OnOwnStanding can show that record again with its button. The kept record lasts
 * until Forget.
 */
#include "room/actions/queue_hint_flow.h"

namespace room::actions {

std::optional<QueueHintShow> QueueHintFlow::OnMessage(const TeamHint& hint, bool mayQueue) {
    if (hint.kind != kTeamHintKind || hint.data.size() < 2) {
        return std::nullopt;
    }
    // The sub-kind is little-endian: bytes 02 00 give 2.
    const auto subKind = static_cast<std::uint16_t>(hint.data[0] | hint.data[1] << 8);
    const QueueHintStep step = QueueHintStepOf(hint.kind, subKind);
    if (step == QueueHintStep::kIgnore) {
        return std::nullopt;
    }
    if (step == QueueHintStep::kHide) {
        // A default QueueHintShow has visible false, which hides the panel.
        return QueueHintShow{};
    }
    auto record = ReadQueueHintRecord(std::span(hint.data).subspan(2));
    if (!record) {
        return std::nullopt;
    }
    const bool kept = step == QueueHintStep::kStoreAndShow;
    if (kept) {
        kept_ = *record;
    }
    // The button appears only on a record that was just kept, and only when the player may queue.
    return QueueHintShow{true, std::move(*record), kept && mayQueue};
}

std::optional<QueueHintShow> QueueHintFlow::OnOwnStanding() const {
    if (!kept_) {
        return std::nullopt;
    }
    return QueueHintShow{true, *kept_, true};
}

} // namespace room::actions
