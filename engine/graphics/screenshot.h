#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/texture.h"

namespace engine {

// File extension for a screenshot format number (19 BMP, 20 PNG, 21 JPG, 22 TGA, any
// other the raw texture format "QIM").
const char* ScreenshotExtension(int format);

// The file bytes of a screenshot: 24-bit colour for BMP, PNG, JPEG and Targa, all 32 bits
// (zlib-compressed) for the raw format.
std::vector<std::uint8_t> EncodeScreenshot(const Texture& image, int format);

// The number the next automatic shot takes: one above the highest "Shot<digits>.<ext>"
// in `directory` (extension compared without case), 0 when there is none.
int NextScreenshotNumber(const std::string& directory, const std::string& extension);

// Writes a screenshot. With an empty name the file is "Shot%03d.<ext>" in `directory`,
// created exclusively so that an existing file is never overwritten. Returns the path
// written, empty on failure.
std::string WriteScreenshot(const Texture& image, const std::string& name, int format,
                            const std::string& directory);

} // namespace engine
