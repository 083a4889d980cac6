/*
 * Keeps a map from room id to player count and formats the reply for the online-count address.
 * Load merges counts from the [ROOMS] section of a settings file into the map. Answer looks up
 * each id of a comma-separated list through Get, which gives 0 for an unknown room.
 */
#include "local_platform/online_counts.h"

#include "local_platform/data_file.h"

#include <sstream>

namespace local_platform {

void OnlineCounts::Load(const std::string& path) {
    auto file = DataFile::Load(path);
    if (!file) {
        return;
    }
    const DataFile::Section* rooms = file->Find("ROOMS");
    if (!rooms) {
        return;
    }
    for (const auto& [key, value] : rooms->values) {
        auto id = ParseNumber(key);
        auto count = ParseNumber(value);
        // Keys or values that ParseNumber rejects, and negative counts, are skipped. Load keeps
        // the entries already present and overwrites only the ids it reads.
        if (id && count && *count >= 0) {
            counts_[static_cast<int>(*id)] = static_cast<int>(*count);
        }
    }
}

int OnlineCounts::Get(int roomId) const {
    auto it = counts_.find(roomId);
    return it == counts_.end() ? 0 : it->second;
}

std::string OnlineCounts::Answer(const std::string& roomIdList) const {
    std::string answer = std::string(kOnlineTag) + ":";
    std::stringstream list(roomIdList);
    std::string item;
    int asked = 0;
    // At most 1000 valid ids are answered. Items that do not parse are skipped without leaving a
    // slot, so "1,x,2" yields exactly two counts.
    while (std::getline(list, item, ',') && asked < 1000) {
        auto id = ParseNumber(item);
        if (!id) {
            continue;
        }
        answer += std::to_string(Get(static_cast<int>(*id))) + ",";
        ++asked;
    }
    return answer;
}

} // namespace local_platform
