/*
 * Keeps one table of embedded byte spans, keyed by upper-cased type name and number. Registration
 * and look-up share a mutex, and registering a key again replaces its span.
 */
#include "engine/resources/module_resources.h"

#include <map>
#include <mutex>
#include <string>

#include "engine/text/gbk_text.h"

namespace engine {

namespace {

struct ModuleResourceTable {
    std::mutex lock;
    std::map<std::pair<std::string, int>, std::span<const std::uint8_t>> entries;
};

// The function-local static is built on first use, so registrations that run before main find it
// ready.
ModuleResourceTable& Table() {
    static ModuleResourceTable table;
    return table;
}

} // namespace

void RegisterModuleResource(std::string_view type, int id, const std::uint8_t* data,
                            std::size_t size) {
    std::lock_guard guard(Table().lock);
    Table().entries[{GbkUpperAscii(type), id}] = std::span<const std::uint8_t>(data, size);
}

std::span<const std::uint8_t> FindModuleResource(std::string_view type, int id) {
    std::lock_guard guard(Table().lock);
    const auto it = Table().entries.find({GbkUpperAscii(type), id});
    return it == Table().entries.end() ? std::span<const std::uint8_t>{} : it->second;
}

} // namespace engine
