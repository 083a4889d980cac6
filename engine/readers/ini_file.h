#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

// One INI document (GBK texts, several values per key, "<<<TAG" multi-line values).
// Section and key names match ignoring the case of ASCII letters; GBK characters compare
// as they are. Numbers are read and written the same whatever the locale.
class IniFile {
  public:
    IniFile();
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    void ResetIni();
    // Reads the whole file from disk (a Windows-style or native path; relative paths start
    // at the program folder), parses it and, on success, remembers the path for SaveIni.
    bool LoadIniFile(const std::string& path, int flag);
    // With an empty document, flag 1 marks the text as UTF-8.
    bool ParseIni(const char* text, std::size_t length, int flag);
    // Remembers the path SaveIni writes to by default; an empty path is refused.
    bool SetIniPath(const std::string& path);
    // Writes the document to `path`, or (empty) to the remembered file itself. The file is
    // replaced whole, keeping its permission bits.
    bool SaveIni(const std::string& path = {});

    // Removes every value of `key`, or the whole section when `key` is null; with
    // `remove_empty` a section left without keys goes too. Whether anything was removed.
    bool DeleteIniKey(const char* section, const char* key, bool remove_empty);

    bool SetIniInt(const char* section, const char* key, long value);
    // "12abc" reads 12, "abc" 0; a missing key or a blank value gives `fallback`.
    long GetIniInt(const char* section, const char* key, long fallback) const;
    bool SetIniFloat(const char* section, const char* key, double value);
    double GetIniFloat(const char* section, const char* key, double fallback) const;
    // Replaces the first value of the key (adding the key when it is missing); further
    // values of the key stay.
    bool SetIniValue(const char* section, const char* key, const char* text);
    std::string GetIniValue(const char* section, const char* key, const char* fallback) const;

    int CountSections() const;
    int CountKeys(const char* section) const;
    int CountValues(const char* section, const char* key) const;

  private:
    const char* FindValue(const char* section, const char* key) const;
    bool IsEmpty() const;

    struct Document;
    std::unique_ptr<Document> document_;
    std::string path_;        // as the caller wrote it
    std::string native_path_; // the file it named when it was remembered
};

std::unique_ptr<IniFile> CreateIniFile();

} // namespace engine
