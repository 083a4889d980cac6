#pragma once

#include "panel/local_friend_store.h"
#include "panel/login_result_record.h"
#include "panel/panel_object.h"
#include "panel/room_entry_record.h"

namespace panel {

// A room window of a room module ("Zarnet", also loaded as "ZarnetOne"): one object per
// room window. It reports to the lobby with the RoomEventKind events.
class RoomPanelObject : public PanelObject {
  public:
    // 9: copies the whole login result.
    virtual std::int32_t SetLoginRecord(const LoginResultRecord* record) = 0;
    // 10: copies the room and, when the window exists, enters it (1); without a window 0,
    // and the record is kept for a later Connect.
    virtual std::int32_t SetRoomInfo(const RoomEntryRecord* record) = 0;
    // 11: enters the stored room again; non-zero forces a new connection.
    virtual std::int32_t Connect(std::int32_t flag) = 0;
    // 12: asks the room window to close (posted, never done inside the call).
    virtual std::int32_t Close() = 0;
    // 13: 0 (after showing `text` in the room) while a game client of the room is running
    // and the player is in the game; otherwise 1.
    virtual std::int32_t MayClose(const char* text) = 0;
    // 14: part 0 = the page under the table area, 1 = the right-hand page; returns 1.
    virtual std::int32_t SetContent(std::int32_t part, const char* address) = 0;
    // 15: the lobby's friends store, valid while the room window exists.
    virtual std::int32_t SetFriendStore(LocalFriendStore* store) = 0;
    // 16, 17: reserved, return 0.
    virtual std::int32_t Reserved16() = 0;
    virtual std::int32_t Reserved17() = 0;

  protected:
    ~RoomPanelObject() = default;
};

} // namespace panel
