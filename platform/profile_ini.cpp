/*
 * Reads and writes INI profiles whose names match ignoring ASCII case while GBK characters are
 * compared whole. Reading parses the whole text once into sections and key/value entries in file
 * order. Find scans these linearly, which yields the first matching section and key. The one-shot
 * Profile* functions load and parse the file on every call. Writing does not use the parsed form:
 * ProfileWriteString splits the raw text into lines with byte offsets and edits the text in place,
 * so untouched bytes stay as they were, then replaces the file atomically.
 */
#include "platform/profile_ini.h"

#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Strips one pair of matching quotes around the whole trimmed value: 'abc' gives abc, while a
// value with mismatched quotes or a lone quote is kept as is.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One line of the file without its line break; `line_end` is where the break starts and
// `next` where the following line starts.
struct Line {
    std::string_view text;
    size_t start;
    size_t line_end;
    size_t next;
};

// The offsets let the writer replace or insert at exact byte positions; a final line without '\n'
// still counts, and empty content gives no lines.
std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t newline = content.find('\n', start);
        size_t next = newline == std::string_view::npos ? content.size() : newline + 1;
        size_t end = newline == std::string_view::npos ? content.size() : newline;
        // A '\r' is cut only when it sits right before '\n' or at the end of the content; line_end
        // then points at the '\r', so a replacement keeps "\r\n".
        if (end > start && content[end - 1] == '\r') {
            --end;
        }
        lines.push_back({content.substr(start, end - start), start, end, next});
        start = next;
    }
    return lines;
}

// The section name of a "[name]" line; false for other lines.
bool ParseSectionHeader(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return false;
    }
    // A header without ']' takes the rest of the line as its name, and text after ']' is ignored:
    // "[Main] x" names Main.
    size_t close = line.find(']');
    name = Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
    return true;
}

// Key and raw value of a "key=value" line; false for comments and lines without '='.
bool ParseKeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view trimmed = Trim(line);
    // Only ';' marks a comment; a line with an empty key such as "=x" is still accepted as a key
    // line.
    if (trimmed.empty() || trimmed.front() == ';') {
        return false;
    }
    // The first '=' splits, so the value may itself hold '=': "a=b=c" gives key a and value b=c.
    size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    key = Trim(trimmed.substr(0, equals));
    value = Trim(trimmed.substr(equals + 1));
    return true;
}

std::size_t CopyCut(std::string_view text, char* buffer, std::size_t size) {
    if (size == 0 || buffer == nullptr) {
        return 0;
    }
    // The text is cut to size-1 bytes to leave room for the NUL: with size 5 and "abcdef" the
    // buffer holds "abcd" and 4 is returned.
    std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

bool HasLineBreak(std::string_view text) {
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

} // namespace

bool ProfileNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size();) {
        size_t length = GbkCharLength(a, i);
        // A double-byte GBK character of a is compared byte for byte and never folded; equal sizes
        // guarantee that b has bytes at the same positions.
        if (length == 2) {
            if (a.substr(i, 2) != b.substr(i, 2)) {
                return false;
            }
        } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
        i += length;
    }
    return true;
}

ProfileFile::ProfileFile(std::string_view content) {
    // Lines before the first header have no section and are ignored; a repeated section becomes a
    // separate entry, so only its first copy is ever found.
    Section* current = nullptr;
    for (const Line& line : SplitLines(content)) {
        std::string_view name, key, value;
        if (ParseSectionHeader(line.text, name)) {
            sections_.push_back({std::string(name), {}});
            current = &sections_.back();
        } else if (current != nullptr && ParseKeyLine(line.text, key, value)) {
            current->entries.push_back({std::string(key), std::string(Unquote(value))});
        }
    }
}

ProfileFile ProfileFile::Load(const std::string& nativePath) {
    return ProfileFile(ReadWholeFile(nativePath).value_or(std::string()));
}

const std::string* ProfileFile::Find(std::string_view section, std::string_view key) const {
    auto sectionIt = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) {
        return ProfileNamesEqual(s.name, section);
    });
    if (sectionIt == sections_.end()) {
        return nullptr;
    }
    for (const Entry& entry : sectionIt->entries) {
        if (ProfileNamesEqual(entry.key, key)) {
            return &entry.value;
        }
    }
    return nullptr;
}

std::size_t ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue, char* buffer,
                                   std::size_t size) const {
    const std::string* value = Find(section, key);
    // The default is trimmed only at its end; a found value was already trimmed and unquoted
    // during parsing.
    return CopyCut(value != nullptr ? std::string_view(*value) : TrimEnd(defaultValue), buffer,
                   size);
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue, std::size_t bufferSize) const {
    const std::string* value = Find(section, key);
    std::string_view text = value != nullptr ? std::string_view(*value) : TrimEnd(defaultValue);
    // A zero size gives an empty string, like a zero-size buffer; otherwise at most bufferSize-1
    // bytes are kept, as the NUL would take the last byte.
    if (bufferSize == 0) {
        return {};
    }
    return std::string(text.substr(0, std::min(text.size(), bufferSize - 1)));
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    const std::string* value = Find(section, key);
    return value == nullptr ? defaultValue : ParseProfileInt(*value, defaultValue);
}

int ParseProfileInt(std::string_view text, int defaultValue) {
    text = Trim(text);
    if (text.empty()) {
        return defaultValue;
    }
    bool negative = false;
    // One sign is accepted and digits stop at the first other character, so "-12abc" gives -12 and
    // "abc" gives 0, not the default.
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // The magnitude stops at INT_MAX+1, so it cannot overflow and "-2147483648" still gives
        // INT_MIN; larger values clamp to the int range.
        magnitude = std::min<long long>(magnitude * 10 + (c - '0'), 1LL + INT_MAX);
    }
    long long value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::size_t ProfileGetString(const std::string& nativePath, std::string_view section,
                             std::string_view key, std::string_view defaultValue, char* buffer,
                             std::size_t size) {
    return ProfileFile::Load(nativePath).GetString(section, key, defaultValue, buffer, size);
}

std::string ProfileGetString(const std::string& nativePath, std::string_view section,
                             std::string_view key, std::string_view defaultValue,
                             std::size_t bufferSize) {
    return ProfileFile::Load(nativePath).GetString(section, key, defaultValue, bufferSize);
}

int ProfileGetInt(const std::string& nativePath, std::string_view section, std::string_view key,
                  int defaultValue) {
    return ProfileFile::Load(nativePath).GetInt(section, key, defaultValue);
}

bool ProfileWriteString(const std::string& nativePath, std::string_view section,
                        std::string_view key, std::string_view value) {
    std::string_view trimmedKey = Trim(key);
    // Names like these would be read back as a comment, a section header or a split line, so
    // nothing is written for them.
    if (trimmedKey.empty() || trimmedKey.front() == ';' || trimmedKey.front() == '[' ||
        key.find('=') != std::string_view::npos || HasLineBreak(key) || HasLineBreak(section) ||
        section.find(']') != std::string_view::npos || HasLineBreak(value)) {
        return false;
    }

    std::optional<std::string> existing = ReadWholeFile(nativePath);
    std::string content = existing.value_or(std::string());
    mode_t mode = 0644;
    struct stat info;
    // An existing file's permission bits are carried over; a new file gets 0644.
    if (existing && stat(nativePath.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
    }

    std::string newline = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string assignment = std::string(trimmedKey) + "=" + std::string(value);
    std::vector<Line> lines = SplitLines(content);

    bool inSection = false;
    bool sectionFound = false;
    size_t insertAt = content.size(); // after the last key-holding line of the section
    for (const Line& line : lines) {
        std::string_view name, lineKey, lineValue;
        if (ParseSectionHeader(line.text, name)) {
            if (inSection) {
                break;
            }
            // Only the first matching section is edited, as the reader would use; a later
            // duplicate is skipped because sectionFound stays set.
            inSection = !sectionFound && ProfileNamesEqual(name, Trim(section));
            if (inSection) {
                sectionFound = true;
                insertAt = line.next;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (ParseKeyLine(line.text, lineKey, lineValue) && ProfileNamesEqual(lineKey, trimmedKey)) {
            // Only the text up to line_end is replaced, so the line's break and the key's spelling
            // in the file stay as they were; the value is written untrimmed.
            content.replace(line.start, line.line_end - line.start,
                            std::string(lineKey) + "=" + std::string(value));
            return WriteFileAtomic(nativePath, content, mode);
        }
        // Only blank lines are passed over, so a new key goes after the section's last non-blank
        // line (comments count) and before blank lines that separate it from the next section.
        if (!Trim(line.text).empty()) {
            insertAt = line.next;
        }
    }

    std::string addition;
    if (sectionFound) {
        // When the section's last line has no line break, as at the end of the file, one is added
        // before the new key.
        if (insertAt > 0 && content[insertAt - 1] != '\n') {
            addition += newline;
        }
        addition += assignment + newline;
        content.insert(insertAt, addition);
    } else {
        if (!content.empty() && content.back() != '\n') {
            addition += newline;
        }
        addition += "[" + std::string(Trim(section)) + "]" + newline + assignment + newline;
        content += addition;
    }
    return WriteFileAtomic(nativePath, content, mode);
}

} // namespace platform
