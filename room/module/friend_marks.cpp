/*
 * Looks each room player up once in the lobby's friend store and gives the link a mark: -1 if
 * blocked, 1 if a friend, 0 otherwise.
 */
#include "room/module/friend_marks.h"

#include <vector>

namespace room::module {

bool FriendMarks::Refresh(RoomLink& link, panel::LocalFriendStore& store, bool again) {
    if (again) {
        marked_.clear();
    }
    // The keys are taken under the room's lock; the lobby's store is asked outside it.
    std::vector<PlayerKey> unknown = link.WithModel([&](const RoomModel& model) {
        std::vector<PlayerKey> keys;
        for (PlayerKey key : model.Order()) {
            if (!marked_.count(key)) {
                keys.push_back(key);
            }
        }
        return keys;
    });
    bool changed = false;
    for (PlayerKey key : unknown) {
        marked_.insert(key);
        const auto id = static_cast<std::int64_t>(key);
        const std::int8_t mark = store.IsBlocked(id) ? -1 : store.IsFriend(id) ? 1 : 0;
        // A zero mark is written only on a full refresh, where it clears an earlier mark. Writing
        // only zeros leaves changed false.
        if (mark != 0 || again) {
            link.SetFriendMark(key, mark);
            changed = changed || mark != 0;
        }
    }
    return changed;
}

} // namespace room::module
