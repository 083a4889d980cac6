#pragma once

#include <string>
#include <string_view>

namespace local_platform {

// Salted, slow password hashes for the accounts file: "pbkdf2-sha256$ROUNDS$SALT$HASH"
// with hexadecimal salt and hash. The login request carries the password itself (inside
// the enciphered payload), so the platform never needs it stored in the clear.
std::string HashPassword(std::string_view password, int rounds = 20000);
bool PasswordMatches(std::string_view password, const std::string& stored);

} // namespace local_platform
