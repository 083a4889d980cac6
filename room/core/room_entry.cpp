#include "room/core/room_entry.h"

#include <strings.h>

namespace room {

bool NeedsNewConnection(const RoomEntry& current, const RoomEntry& next) {
    return strcasecmp(current.serverAddress.c_str(), next.serverAddress.c_str()) != 0 ||
           strcasecmp(current.portText.c_str(), next.portText.c_str()) != 0 ||
           strcasecmp(current.gameName.c_str(), next.gameName.c_str()) != 0;
}

} // namespace room
