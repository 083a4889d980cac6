#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Files compiled into a module (the lobby's "PNG" 135, the room's "PNG" 126, ...), found
// by type name and number. Each module registers its own from generated sources (CMake
// function lobby_embed_resource), so every copy of the engine sees only its module's.
namespace engine {

// Called by the generated sources before main; the bytes must stay valid for the life of
// the module (they are static arrays).
void RegisterModuleResource(std::string_view type, int id, const std::uint8_t* data,
                            std::size_t size);

// The bytes of a module resource; empty when there is none. Type names ignore case.
std::span<const std::uint8_t> FindModuleResource(std::string_view type, int id);

} // namespace engine
