#pragma once

// The room's sound effects, played by name from the skin's resources (the invitation's
// "Zarnet.CallFriend"): once, at full volume, centred, at the effect's own speed.

#include <cstdint>
#include <set>
#include <string>

namespace room {
class RoomLog;
}

namespace room::module {

class RoomSounds {
  public:
    // The channel playing the effect `name`, or 0: an effect the skin lacks, or an engine
    // without sound, plays nothing. `log` (or null) gets a line for each play, and one for
    // each name that could not be played, the first time.
    std::uint32_t Play(const char* name, RoomLog* log);

  private:
    std::set<std::string> reported_unplayed_;
};

} // namespace room::module
