#pragma once

#include "engine/text/gbk_text.h"

#include <cstddef>
#include <cstring>
#include <string_view>

namespace lobby {

// Copies a GBK text into a fixed field: cut on a character boundary so that it fits with
// its NUL, the rest of the field zeroed. Outside texts (catalogue, INI files) never overrun.
template <std::size_t N> void CopyToField(char (&field)[N], std::string_view text) {
    static_assert(N > 0);
    const std::size_t length = engine::GbkCutLength(text, N - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, N - length);
}

// The text of a fixed field, up to its NUL or its end.
template <std::size_t N> std::string_view FieldText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

} // namespace lobby
