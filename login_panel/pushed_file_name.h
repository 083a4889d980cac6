#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace login_panel {

// A file name the server pushes during login, checked before anything is written: it
// must stay inside the folder the panel resolves its files against and must not name a
// program, a library or a module. Returns the relative path with '/' separators (GBK),
// or nothing when the name is refused; `why` then says why, for the log.
std::optional<std::string> ConfinedPushedName(std::string_view name_gbk, std::string* why);

// Whether an existing file looks like a program or a library (executable bits or an ELF
// header), which a pushed file must never replace.
bool LooksExecutable(const std::string& pathOnDisk);

} // namespace login_panel
