#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Paths written the Windows way ("Panels\\Ostrel.dll", "..\\AutoUpdate.exe",
// "FACE\\%d\\%d.PNG") become native paths here, in one place, so that every module finds
// the same file for the same text.
namespace platform {

// Turns every '\\' separator of a GBK path into '/', leaving the 0x5C trail byte of a
// double-byte character alone.
std::string NormaliseSeparators(std::string_view gbkPath);

// Position of the last '/' or '\\' that is a separator (not a GBK trail byte), or npos.
std::size_t FindLastSeparator(std::string_view gbkPath);

// Maps the suffix of the last path component: ".dll" becomes ".so", ".exe" is dropped
// (any case). Other paths come back unchanged.
std::string MapSuffix(std::string_view path);

// Resolves "." and ".." components and collapses repeated '/' without touching the
// disk; ".." never climbs above the root of an absolute path. Expects '/' separators.
std::string ResolveDots(std::string_view path);

// Walks a native path component by component; a component that does not exist as written
// is replaced by the entry of its folder that matches it ignoring ASCII case (the first in
// byte order when several do). From the first component that matches nothing, the rest
// is kept as written, so the result also names files still to be created.
std::string ResolveCase(std::string_view nativePath);

// The whole mapping: GBK-aware separators, conversion to UTF-8 (file names on disk are
// UTF-8), suffix mapping, joining a relative path to `baseFolder` (a native folder, with
// or without a trailing '/'), "." and ".." resolution and case-insensitive look-up.
// An absolute path ignores `baseFolder`.
std::string MapPath(std::string_view windowsStylePath, const std::string& baseFolder);

} // namespace platform
