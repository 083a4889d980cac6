#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace local_platform {

// The platform's own settings files in its data folder: UTF-8, "[section]" lines,
// "key = value" lines, '#' or ';' comments. Sections keep file order; keys are compared
// as written.
class DataFile {
  public:
    struct Section {
        std::string name;
        std::map<std::string, std::string> values;
    };

    static std::optional<DataFile> Load(const std::string& path);
    static DataFile Parse(const std::string& text);

    const std::vector<Section>& sections() const { return sections_; }
    const Section* Find(const std::string& section) const;
    std::string Get(const std::string& section, const std::string& key,
                    const std::string& fallback = {}) const;
    long long GetNumber(const std::string& section, const std::string& key,
                        long long fallback = 0) const;

  private:
    std::vector<Section> sections_;
};

// A number written in decimal or with a 0x prefix; nothing for anything else.
std::optional<long long> ParseNumber(const std::string& text);

} // namespace local_platform
