/*
 * Reads INI-style text into an ordered list of sections, each a map from key to value, and answers
 * lookups on it. Load reads the whole file in binary mode and hands the text to Parse. Get and
 * GetNumber both go through Find, which returns the first section with the given name. GetNumber
 * passes the stored text to ParseNumber.
 */
#include "local_platform/data_file.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace local_platform {
namespace {

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return {};
    }
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

} // namespace

// Strips whitespace and an optional leading '-', then an optional "0x"/"0X" when at least one
// character follows it. from_chars must then consume every remaining character. For example,
// "-0x1F" parses "1F" in base 16 to 31 and returns -31. "0x" alone stays base 10 and fails at the
// 'x', and "12abc" fails because stop is not end.
std::optional<long long> ParseNumber(const std::string& text) {
    std::string trimmed = Trim(text);
    int base = 10;
    size_t skip = 0;
    bool negative = !trimmed.empty() && trimmed[0] == '-';
    if (negative) {
        skip = 1;
    }
    if (trimmed.size() > skip + 2 && trimmed[skip] == '0' &&
        (trimmed[skip + 1] == 'x' || trimmed[skip + 1] == 'X')) {
        base = 16;
        skip += 2;
    }
    long long value = 0;
    const char* begin = trimmed.data() + skip;
    const char* end = trimmed.data() + trimmed.size();
    auto [stop, error] = std::from_chars(begin, end, value, base);
    // begin == end rejects both the empty string and a lone "-".
    if (begin == end || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<DataFile> DataFile::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    return Parse(text.str());
}

DataFile DataFile::Parse(const std::string& text) {
    DataFile data;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') {
            continue;
        }
        // Every "[name]" line starts a new section, even if an earlier section had the same name.
        // Find only returns the first of those.
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            data.sections_.push_back({Trim(trimmed.substr(1, trimmed.size() - 2)), {}});
            continue;
        }
        size_t equals = trimmed.find('=');
        // Lines without '=' and key lines that come before any section header are dropped. Only
        // the first '=' splits the line, so a value may contain '='. A key repeated within one
        // section keeps its last value.
        if (equals == std::string::npos || data.sections_.empty()) {
            continue;
        }
        data.sections_.back().values[Trim(trimmed.substr(0, equals))] =
            Trim(trimmed.substr(equals + 1));
    }
    return data;
}

const DataFile::Section* DataFile::Find(const std::string& section) const {
    for (const Section& s : sections_) {
        if (s.name == section) {
            return &s;
        }
    }
    return nullptr;
}

std::string DataFile::Get(const std::string& section, const std::string& key,
                          const std::string& fallback) const {
    const Section* s = Find(section);
    if (!s) {
        return fallback;
    }
    auto it = s->values.find(key);
    return it == s->values.end() ? fallback : it->second;
}

long long DataFile::GetNumber(const std::string& section, const std::string& key,
                              long long fallback) const {
    // A missing key yields the empty string, which ParseNumber rejects. So `fallback` covers
    // missing keys and non-numeric values alike.
    auto number = ParseNumber(Get(section, key));
    return number ? *number : fallback;
}

} // namespace local_platform
