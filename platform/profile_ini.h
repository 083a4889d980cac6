#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Private-profile INI files ("Lobby.ini", "inside.ini", "AutoServer.ini", ...), read with
// the rules of the classic profile reader the configuration was written for:
// - section and key names match ignoring ASCII case (GBK characters compare byte for
//   byte, so a trail byte that looks like a letter is never folded);
// - the first matching section and, inside it, the first matching key win;
// - names and values are trimmed of blanks, a value wrapped in matching quotes loses them;
// - lines starting with ';' are comments; "\r\n" and "\n" both end lines;
// - texts are copied into a buffer of a given size, cut to fit and NUL-terminated;
// - numbers are decimal text read like atoi ("12abc" is 12, "abc" is 0); a missing or
//   empty value gives the default. Nothing depends on the locale.
namespace platform {

class ProfileFile {
  public:
    // Parses `content`; any bytes are accepted.
    explicit ProfileFile(std::string_view content);
    // Reads and parses a file; a missing or unreadable file reads as empty.
    static ProfileFile Load(const std::string& nativePath);

    // The value, or nullptr when the section or key is absent.
    const std::string* Find(std::string_view section, std::string_view key) const;

    // Copies the value (or `defaultValue`, trailing blanks removed) into `buffer`, at most
    // size-1 bytes plus NUL. Returns the bytes copied without the NUL; 0 when size is 0.
    std::size_t GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, char* buffer, std::size_t size) const;
    // The same text as the buffer form would hold for a buffer of `bufferSize` bytes.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue = {}, std::size_t bufferSize = 256) const;
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

  private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections_;
};

// One-shot forms that read the file each time, like the classic reader.
std::size_t ProfileGetString(const std::string& nativePath, std::string_view section,
                             std::string_view key, std::string_view defaultValue, char* buffer,
                             std::size_t size);
std::string ProfileGetString(const std::string& nativePath, std::string_view section,
                             std::string_view key, std::string_view defaultValue = {},
                             std::size_t bufferSize = 256);
int ProfileGetInt(const std::string& nativePath, std::string_view section, std::string_view key,
                  int defaultValue);

// Reads an integer from decimal text the way atoi does, saturating at the int range.
// Blank text gives `defaultValue`.
int ParseProfileInt(std::string_view text, int defaultValue);

// Sets one key, keeping every other line of the file as it was (comments, order, line
// endings). A missing key is added at the end of its section, a missing section at the end
// of the file, a missing file is created. The file is replaced atomically and keeps its
// permission bits. Fails, changing nothing, on a name or value that would break the file's
// structure (line breaks, an empty or '='-holding key, a section name holding ']').
bool ProfileWriteString(const std::string& nativePath, std::string_view section,
                        std::string_view key, std::string_view value);

// Name comparison of the profile rules, exposed for other INI readers of the program.
bool ProfileNamesEqual(std::string_view a, std::string_view b);

} // namespace platform
