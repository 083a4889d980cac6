#pragma once

namespace login_probe {

// The "saved-accounts" sub-commands, for operators and tests:
//
//   list FILE [--hardware-code TEXT]
//       one line per entry, in file order: "account=<utf-8> flag=<n> password-length=<n>"
//       (never the password). Exit 0; 1 with a message on standard error when the file
//       cannot be read or a record does not decode (the good entries are still listed).
//   add FILE --account A --password P|- [--flag N] [--hardware-code TEXT]
//       adds or replaces the entry the way the login dialog saves it after a login: the
//       account moves last, the password is kept only when the flag (default 1) is not 0.
//       A password of "-" is read from standard input. Exit 0; 1 when nothing was written.
//
// Without --hardware-code both use this machine's identification text.
inline constexpr const char* kSavedAccountsUsage =
    "       login-probe saved-accounts list FILE [--hardware-code TEXT]\n"
    "       login-probe saved-accounts add FILE --account A --password P|- [--flag N]\n"
    "                   [--hardware-code TEXT]\n";

// `argv` holds what follows "saved-accounts"; returns the exit status.
int RunSavedAccounts(int argc, char** argv);

} // namespace login_probe
