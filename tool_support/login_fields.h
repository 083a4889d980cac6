#pragma once

// The login record a tool hands to the room without a real login: the account and the
// password of the command line, then the "--field NAME=VALUE" settings.

#include "panel/login_result_record.h"
#include "platform/text/gbk_text.h"
#include "tool_support/command_line.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool_support {

// Copies a GBK text into a fixed field, cut on a whole character, NUL-terminated.
void SetFieldBytes(char* field, std::size_t size, const platform::GbkText& text);
template <std::size_t N> void SetField(char (&field)[N], const platform::GbkText& text) {
    SetFieldBytes(field, N, text);
}

// VersionNumber, the account (T1) and the password, then each field in order (N1, N5..N8, T1..T4)
// (a later one wins). Nothing when a field's name is not one above or a number is not a 32-bit one.
std::optional<panel::LoginResultRecord> LoginRecordFromFields(int32_t version_number,
                                                              std::string_view accountUtf8,
                                                              std::string_view passwordUtf8,
                                                              const std::vector<Field>& fields);

// The value of a password option: "-" reads one line from standard input.
std::string PasswordFromOption(const std::string& option);

} // namespace tool_support
