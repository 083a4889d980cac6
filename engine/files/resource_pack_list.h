#pragma once

#include "engine/files/resource_pack.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The attached packs, the most recently attached first. Packs are named by their engine
// path, compared ignoring ASCII case. Frame threads read while the UI thread attaches, so
// the list is locked; a pack being read stays alive while it is detached.
class ResourcePackList {
  public:
    // False when a pack of that path is attached already or the archive does not open.
    bool Attach(const std::string& path, const std::string& native_path,
                const std::string& password, bool keep_open);
    // Whether a pack was detached.
    bool Detach(std::string_view path);
    void DetachAll();

    // The packs to search: all of them, or (path not empty) the one of that path.
    std::vector<std::shared_ptr<ResourcePack>> Packs(std::string_view path = {}) const;
    std::size_t size() const;

  private:
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<ResourcePack>> packs_;
};

} // namespace engine
