#pragma once

#include <cstddef>

namespace panel {

// What the lobby hands the login panel instead of letting it log in: one status message
// for the panel's status line. Zero-filled; the text is NUL-terminated GBK.
struct LoginStatusRecord {
    char message[130];
};

static_assert(sizeof(LoginStatusRecord) == 130);
static_assert(offsetof(LoginStatusRecord, message) == 0);

} // namespace panel
