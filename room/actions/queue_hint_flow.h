#pragma once

// What the queue hint panel ("TeamHint") shows as messages 11354 of kind 1 come and the own
// player stands up in an auto-seat room. The message's data opens with a u16 sub-kind
// (0 hide, 1 show the record that follows, 2 keep that record and show it); the record is
// the 396-byte `QueueHintRecord`. The kept record is shown again whenever the own player
// stands in an auto-seat room, and it is the one that carries the panel's button, which
// asks to be queued: a player who stands in an auto-seat room has nothing else to press.

#include "room/actions/queue_hint_record.h"
#include "room/core/room_messages.h"

#include <optional>

namespace room::actions {

inline constexpr std::uint16_t kTeamHintKind = 1;
inline constexpr std::uint16_t kAutoSeatRoomKind = 3;

struct QueueHintShow {
    bool visible = false;
    QueueHintRecord record;
    bool button = false;
};

class QueueHintFlow {
  public:
    // A message 11354; `mayQueue`: the own player stands in an auto-seat room. Nothing when
    // the panel stays as it is (another kind, an unknown sub-kind, a record cut short).
    std::optional<QueueHintShow> OnMessage(const TeamHint& hint, bool mayQueue);
    // The own player stood up in an auto-seat room: the kept record, if there is one.
    std::optional<QueueHintShow> OnOwnStanding() const;
    // A new room keeps nothing of the last one.
    void Forget() { kept_.reset(); }
    bool HasKept() const { return kept_.has_value(); }

  private:
    std::optional<QueueHintRecord> kept_;
};

} // namespace room::actions
