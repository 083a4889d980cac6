/*
 * Wraps one SimpleIni document, kept behind the Document pointer and set up for repeated keys,
 * multi-line values and non-UTF-8 bytes, with a GBK-aware comparator for section and key names.
 * Loading reads the whole file at the mapped path and parses it. Saving serialises to a string and
 * writes that over the target with the old permission bits, or 0644 for a new file. Reads go
 * through FindValue, which takes the earliest value of a key; SetIniValue rewrites that value and
 * adds the later ones back. path_ and native_path_ change only together, through a successful
 * LoadIniFile or through SetIniPath.
 */
#include "engine/readers/ini_file.h"

#include "engine/text/gbk_text.h"
#include "engine/text/number_text.h"
#include "platform/file_io.h"
#include "platform/path_mapping.h"
#include "platform/program_folder.h"

#include <sys/stat.h>

#include <vector>

// The parser is used header-only, without its wide-character converters: documents stay
// in their own bytes.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace engine {
namespace {

// The parser's own case folding would also fold GBK trail bytes that look like letters,
// making two different Chinese names equal.
struct GbkNoCaseLess {
    // Two names are equal when GbkCompareNoCase gives 0. Its sign gives the strict ordering the
    // parser's maps need.
    bool operator()(const char* left, const char* right) const {
        return GbkCompareNoCase(left, right) < 0;
    }
};

using IniDocument = CSimpleIniTempl<char, GbkNoCaseLess, SI_ConvertA<char>>;

// Resolves the caller's path against the program folder. The tests show a backslash path with
// different letter case still finding the file.
std::string NativePath(const std::string& path) {
    return platform::MapPath(path, platform::ProgramFolder());
}

} // namespace

struct IniFile::Document {
    // Repeated keys keep all their values, "<<<TAG" values may span lines, and bytes are not read
    // as UTF-8 unless ParseIni says so.
    IniDocument ini{/*utf8=*/false, /*multi_key=*/true, /*multi_line=*/true};
};

IniFile::IniFile() : document_(std::make_unique<Document>()) {}
IniFile::~IniFile() = default;

std::unique_ptr<IniFile> CreateIniFile() {
    return std::make_unique<IniFile>();
}

// The remembered path is kept, so SaveIni() still targets the same file.
void IniFile::ResetIni() {
    document_->ini.Reset();
}

bool IniFile::IsEmpty() const {
    IniDocument::TNamesDepend sections;
    document_->ini.GetAllSections(sections);
    return sections.empty();
}

// The path is remembered only after the parse succeeds. A failed load leaves the previous path in
// place.
bool IniFile::LoadIniFile(const std::string& path, int flag) {
    if (path.empty()) {
        return false;
    }
    std::string native = NativePath(path);
    auto content = platform::ReadWholeFile(native);
    if (!content || !ParseIni(content->data(), content->size(), flag)) {
        return false;
    }
    path_ = path;
    native_path_ = native;
    return true;
}

bool IniFile::ParseIni(const char* text, std::size_t length, int flag) {
    if (text == nullptr && length != 0) {
        return false;
    }
    // The encoding mode is set only before any data is loaded. Later calls add to the document,
    // which is not reset first.
    if (IsEmpty()) {
        document_->ini.SetUnicode(flag == 1);
    }
    // A null text with length 0 parses as empty. A negative result from LoadData is an error.
    return document_->ini.LoadData(text ? text : "", length) >= 0;
}

bool IniFile::SetIniPath(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    path_ = path;
    native_path_ = NativePath(path);
    return true;
}

bool IniFile::SaveIni(const std::string& path) {
    std::string native = path.empty() ? native_path_ : NativePath(path);
    if (native.empty()) {
        return false;
    }
    std::string text;
    if (document_->ini.Save(text) < 0) {
        return false;
    }
    struct stat existing {};
    // The mask keeps every permission bit of the existing file. A file that does not exist yet
    // gets 0644.
    mode_t mode = stat(native.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    return platform::WriteFileAtomic(native, text, mode);
}

bool IniFile::DeleteIniKey(const char* section, const char* key, bool remove_empty) {
    if (section == nullptr) {
        return false;
    }
    return document_->ini.Delete(section, key, remove_empty);
}

bool IniFile::SetIniInt(const char* section, const char* key, long value) {
    // Written as plain decimal text. For example, -2147483648 is stored exactly so.
    return SetIniValue(section, key, FormatLong(value).c_str());
}

long IniFile::GetIniInt(const char* section, const char* key, long fallback) const {
    const char* value = FindValue(section, key);
    return value ? ParseLeadingLong(value, fallback) : fallback;
}

bool IniFile::SetIniFloat(const char* section, const char* key, double value) {
    // Six decimals, so 0.5 becomes "0.500000".
    return SetIniValue(section, key, FormatFixed6(value).c_str());
}

double IniFile::GetIniFloat(const char* section, const char* key, double fallback) const {
    const char* value = FindValue(section, key);
    return value ? ParseLeadingDouble(value, fallback) : fallback;
}

bool IniFile::SetIniValue(const char* section, const char* key, const char* text) {
    if (section == nullptr || key == nullptr) {
        return false;
    }
    // Keep the values after the first: the parser can only replace all of them at once
    // (keeping the first one's place and comment), so the rest are added back in order.
    IniDocument::TNamesDepend values;
    document_->ini.GetAllValues(section, key, values);
    values.sort(IniDocument::Entry::LoadOrder());
    std::vector<std::string> later;
    // Starting at 0 when the list is empty keeps std::next from moving past end. For example, Host
    // = a, b, c gives later = {b, c}.
    for (auto it = std::next(values.begin(), values.empty() ? 0 : 1); it != values.end(); ++it) {
        later.emplace_back(it->pItem);
    }

    // The key keeps the spelling it has in the document.
    std::string stored_key = key;
    if (const IniDocument::TKeyVal* entries = document_->ini.GetSection(section)) {
        // The lookup uses the GBK no-case comparator, so "HOST" finds the stored "Host". A missing
        // section or key keeps the caller's spelling.
        auto found = entries->find(IniDocument::Entry(key));
        if (found != entries->end()) {
            stored_key = found->first.pItem;
        }
    }
    const char* name = stored_key.c_str();
    // Replacing collapses all the values into one, here holding the new text; a null text is
    // stored as empty. The loop below then appends b and c again, giving x, b, c.
    if (document_->ini.SetValue(section, name, text ? text : "", nullptr, true) < 0) {
        return false;
    }
    for (const std::string& value : later) {
        if (document_->ini.SetValue(section, name, value.c_str(), nullptr, false) < 0) {
            return false;
        }
    }
    return true;
}

std::string IniFile::GetIniValue(const char* section, const char* key, const char* fallback) const {
    const char* value = FindValue(section, key);
    if (value) {
        return value;
    }
    return fallback ? fallback : "";
}

const char* IniFile::FindValue(const char* section, const char* key) const {
    if (section == nullptr || key == nullptr) {
        return nullptr;
    }
    IniDocument::TNamesDepend values;
    if (!document_->ini.GetAllValues(section, key, values) || values.empty()) {
        return nullptr;
    }
    // Load order makes the result the value loaded or added earliest, not the one the parser lists
    // first.
    values.sort(IniDocument::Entry::LoadOrder());
    return values.front().pItem;
}

int IniFile::CountSections() const {
    IniDocument::TNamesDepend sections;
    document_->ini.GetAllSections(sections);
    return static_cast<int>(sections.size());
}

int IniFile::CountKeys(const char* section) const {
    int size = document_->ini.GetSectionSize(section);
    // A missing section gives a negative size, reported as 0.
    return size < 0 ? 0 : size;
}

int IniFile::CountValues(const char* section, const char* key) const {
    if (section == nullptr || key == nullptr) {
        return 0;
    }
    IniDocument::TNamesDepend values;
    document_->ini.GetAllValues(section, key, values);
    return static_cast<int>(values.size());
}

} // namespace engine
