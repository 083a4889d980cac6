/*
 * Builds the files handed to clients at login from the [file] sections of pushed.ini. Each source
 * is read whole, gets the live room ports if it is the catalogue, is optionally converted to GBK,
 * then is compressed once and stored under a 1-based id. For and ById then look files up by
 * account and by id.
 */
#include "local_platform/pushed_files.h"

#include "local_platform/room_catalogue.h"
#include "platform/text/code_page.h"

#include <zlib.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace local_platform {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool ReadWhole(const std::string& path, std::string& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    out = text.str();
    return true;
}

std::string Compress(const std::string& data) {
    // compressBound gives the worst-case size, so a single compress2 call suffices; the buffer is
    // then cut to the real length.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        // On failure the file is kept with empty compressed data.
        return {};
    }
    out.resize(size);
    return out;
}

// Splits on commas, trims spaces (not tabs) and lower-cases: " Ann, bob ,," gives {"ann", "bob"}.
// Blank entries are dropped and duplicates collapse.
std::set<std::string> AccountList(const std::string& text) {
    std::set<std::string> names;
    std::stringstream list(text);
    std::string name;
    while (std::getline(list, name, ',')) {
        size_t begin = name.find_first_not_of(' ');
        size_t end = name.find_last_not_of(' ');
        if (begin != std::string::npos) {
            names.insert(Lower(name.substr(begin, end - begin + 1)));
        }
    }
    return names;
}

} // namespace

PushedFiles PushedFiles::Load(const std::string& data_folder, const DataFile& list,
                              std::string* problems,
                              const std::map<int32_t, uint16_t>& room_ports) {
    PushedFiles files;
    for (const auto& section : list.sections()) {
        // Only sections named exactly "file" count.
        if (section.name != "file") {
            continue;
        }
        auto value = [&](const char* key) {
            auto it = section.values.find(key);
            return it == section.values.end() ? std::string() : it->second;
        };
        std::string content;
        // A missing or unreadable source is reported in problems and skipped, so it takes no id.
        if (!ReadWhole(data_folder + "/" + value("source"), content)) {
            if (problems) {
                *problems += "pushed file source missing: " + value("source") + "\n";
            }
            continue;
        }
        // Ports are substituted only in the catalogue, and before any GBK conversion, while the
        // text is still UTF-8.
        if (value("source") == kCatalogueSource && !room_ports.empty()) {
            content = WithRoomPorts(content, room_ports);
        }
        if (value("convert") == "gbk") {
            content = platform::Utf8ToGbk(content);
        }
        PushedFile file;
        // Ids count the files actually loaded, from 1: with three sections whose second source is
        // missing, the files get ids 1 and 2.
        file.id = static_cast<uint16_t>(files.files_.size() + 1);
        file.tag = platform::Utf8ToGbk(value("tag"));
        file.name_gbk = platform::Utf8ToGbk(value("name"));
        file.compressed = Compress(content);
        // Records the length after port rewriting and conversion, which is what the client gets
        // back on decompressing.
        file.size = static_cast<uint32_t>(content.size());
        file.accounts = AccountList(value("accounts"));
        files.files_.push_back(std::move(file));
    }
    return files;
}

std::vector<const PushedFile*> PushedFiles::For(const std::string& account) const {
    std::vector<const PushedFile*> out;
    for (const PushedFile& file : files_) {
        // A file with no account list goes to everyone. Otherwise the account is lower-cased to
        // match the lower-cased names from AccountList.
        if (file.accounts.empty() || file.accounts.count(Lower(account))) {
            out.push_back(&file);
        }
    }
    return out;
}

const PushedFile* PushedFiles::ById(uint16_t id) const {
    // Linear search; an unknown id, including 0, gives null.
    for (const PushedFile& file : files_) {
        if (file.id == id) {
            return &file;
        }
    }
    return nullptr;
}

} // namespace local_platform
