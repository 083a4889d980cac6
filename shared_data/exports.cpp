// Shared.so: the named blocks of game-client launch data over POSIX shared memory.
#include "shared_data/block_table.h"
#include "shared_data/shared_data_interface.h"

#include <string_view>

namespace shared_data {
namespace {

std::string_view NameOf(const char* name) {
    return name == nullptr ? std::string_view() : std::string_view(name);
}

class SharedData final : public SharedDataInterface {
  public:
    std::int32_t Create(const char* name, std::int32_t size, std::int32_t reserved) override {
        return reserved == 0 ? table_.Create(NameOf(name), size) : kNoBlock;
    }
    std::int32_t Open(const char* name) override { return table_.Open(NameOf(name)); }
    std::int32_t Size(std::int32_t handle) override { return table_.Size(handle); }
    void* Data(std::int32_t handle) override { return table_.Data(handle); }
    std::int32_t Close(std::int32_t handle) override { return table_.Close(handle) ? 1 : 0; }

  private:
    BlockTable table_;
};

// One interface per loading; the blocks it created lose their names when the library is
// unloaded, so no block outlives the room that made it.
SharedData& Instance() {
    static SharedData instance;
    return instance;
}

} // namespace
} // namespace shared_data

extern "C" __attribute__((visibility("default"))) shared_data::SharedDataInterface* TZMInterface() {
    return &shared_data::Instance();
}
