#pragma once

// Checks a resource description against the pack that is meant to carry its files: every
// entry names a file that is in the pack, names are legal and unique per kind, and every
// texture (and animation) decodes.

#include "engine/tools/restool/pack_archive.h"

#include <functional>
#include <string>
#include <vector>

namespace restool {

struct DescriptionCheck {
    // Error text for a texture file that does not decode, empty when it does.
    std::function<std::string(const std::string& bytes)> decode_texture;
    // The same for an animation file (script or packed); may be empty.
    std::function<std::string(const std::string& name, const std::string& bytes)> decode_animation;
};

// Every problem found, one line each (UTF-8); empty when the description is sound.
std::vector<std::string> CheckDescription(const std::string& description_xml,
                                          const std::vector<PackFile>& pack,
                                          const DescriptionCheck& check);

} // namespace restool
