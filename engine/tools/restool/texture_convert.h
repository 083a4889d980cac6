#pragma once

// Conversions between PNG and the engine's raw texture format. Decoding goes through the
// engine's own texture loader, so what the tool accepts is what the engine will show.

#include <string>

namespace restool {

// Empty when the bytes decode as a texture the engine can load, else the reason.
std::string TextureDecodeError(const std::string& bytes);

// Any texture file the engine reads (raw, PNG, JPEG, BMP, TGA) to a 32-bit PNG that keeps
// the alpha channel. Returns an empty string or the error.
std::string ConvertToPng(const std::string& input, const std::string& output);

// Any texture file the engine reads to the raw format, zlib-compressed.
std::string ConvertToRaw(const std::string& input, const std::string& output);

} // namespace restool
