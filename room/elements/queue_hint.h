#pragma once

// The room's queue hint panel ("TeamHint") and what it shows: messages 11354 of kind 1 and
// the kept hint again when the own player stands in an auto-seat room. Its button asks to
// be queued (kNotifyPanel with 1 to the listener, the room window).

#include "room/actions/queue_hint_flow.h"

namespace engine {
class Element;
}
namespace room {
class RoomLog;
}
namespace room::dialogs {
class QueueHintPanel;
}

namespace room::elements {

class QueueHint {
  public:
    static constexpr int kWidth = 396;
    static constexpr int kHeight = 170;

    // `anchor` is what the panel is centred on; `log` gets the lines tools read (or null).
    bool Build(engine::Element& parent, engine::Element* listener, const engine::Element* anchor,
               RoomLog* log);
    // `mayQueue`: the own player stands in an auto-seat room.
    void OnMessage(const TeamHint& hint, bool mayQueue);
    void OnOwnStanding();
    // A new room: the panel hides and nothing is kept.
    void Forget();
    bool Raised(const engine::Element* sender) const;

  private:
    void Apply(const std::optional<actions::QueueHintShow>& show);

    dialogs::QueueHintPanel* panel_ = nullptr;
    const engine::Element* anchor_ = nullptr;
    RoomLog* log_ = nullptr;
    actions::QueueHintFlow flow_;
};

} // namespace room::elements
