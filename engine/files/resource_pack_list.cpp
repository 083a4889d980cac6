/*
 * Keeps the attached packs newest first under lock_ and hands out shared pointers to them. Attach
 * opens and indexes a pack without the lock, then checks again for a duplicate path before
 * inserting it. Packs returns copies of the pointers, so callers read packs without the list lock
 * and a detached pack lives until its last reader drops it.
 */
#include "engine/files/resource_pack_list.h"

#include "engine/text/gbk_text.h"

#include <algorithm>

namespace engine {

bool ResourcePackList::Attach(const std::string& path, const std::string& native_path,
                              const std::string& password, bool keep_open) {
    {
        std::lock_guard guard(lock_);
        for (const auto& pack : packs_) {
            if (GbkEqualsNoCase(pack->path(), path)) {
                return false;
            }
        }
    }
    // Indexing reads the whole central directory: done without holding the list.
    std::shared_ptr<ResourcePack> pack = ResourcePack::Open(path, native_path, password, keep_open);
    if (!pack) {
        return false;
    }
    std::lock_guard guard(lock_);
    for (const auto& attached : packs_) {
        if (GbkEqualsNoCase(attached->path(), path)) {
            return false; // attached by another thread meanwhile
        }
    }
    // Inserted at the front, so Packs lists it first and it is searched before older packs.
    packs_.insert(packs_.begin(), std::move(pack));
    return true;
}

bool ResourcePackList::Detach(std::string_view path) {
    std::lock_guard guard(lock_);
    auto found = std::find_if(packs_.begin(), packs_.end(), [&](const auto& pack) {
        return GbkEqualsNoCase(pack->path(), path);
    });
    if (found == packs_.end()) {
        return false;
    }
    packs_.erase(found);
    return true;
}

void ResourcePackList::DetachAll() {
    std::lock_guard guard(lock_);
    packs_.clear();
}

std::vector<std::shared_ptr<ResourcePack>> ResourcePackList::Packs(std::string_view path) const {
    std::lock_guard guard(lock_);
    if (path.empty()) {
        return packs_;
    }
    std::vector<std::shared_ptr<ResourcePack>> named;
    for (const auto& pack : packs_) {
        if (GbkEqualsNoCase(pack->path(), path)) {
            named.push_back(pack);
        }
    }
    return named;
}

std::size_t ResourcePackList::size() const {
    std::lock_guard guard(lock_);
    return packs_.size();
}

} // namespace engine
