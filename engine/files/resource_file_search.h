#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The files (not folders) of one folder whose names match a pattern with '*' and '?',
// ignoring case, like a classic find-first/find-next walk. Names come back as GBK texts
// in byte order of their names on disk.
class ResourceFileSearch {
  public:
    // `pattern`: an engine path (GBK, '/' or '\\') whose last component is the pattern;
    // "*.*" matches every name, also names without a dot.
    explicit ResourceFileSearch(std::string_view pattern);
    std::optional<std::string> Next();

  private:
    std::vector<std::string> names_;
    std::size_t next_ = 0;
};

// The module's own search over the resource folder: with a pattern a new search starts
// (relative patterns resolve against the resource folder) and gives its first match; with
// null the open search goes on. No value when no match remains.
std::optional<std::string> FindResourceFiles(const char* pattern);

} // namespace engine
