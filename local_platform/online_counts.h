#pragma once

#include <map>
#include <string>

namespace local_platform {

// Players online per room, from "online.ini" ([ROOMS] room id = count) in the data
// folder; room servers will add to it later.
class OnlineCounts {
  public:
    void Load(const std::string& path);
    void Set(int roomId, int count) { counts_[roomId] = count; }
    int Get(int roomId) const;

    // The answer to "?roomid=1,2,": a seven-character tag, ':', then "count," per room
    // in the order asked (0 for a room the table does not know).
    std::string Answer(const std::string& roomIdList) const;

  private:
    std::map<int, int> counts_;
};

inline constexpr char kOnlineTag[] = "ONLINE0";
static_assert(sizeof kOnlineTag == 8);

} // namespace local_platform
