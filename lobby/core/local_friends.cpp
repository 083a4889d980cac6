/*
 * Keeps two maps from id to name, one for friends and one for blocked users. They are loaded once
 * from an XML file of Friend elements and written back as a whole document. Load fills only an
 * untouched object. A file that cannot be read or parsed sets keep_damaged_, and the next Save
 * renames that file to a .bak copy before writing. Save writes Document(), which lists friends and
 * then blocked entries in ascending id order, through an atomic write. The query and change
 * methods answer 1 or 0.
 */
#include "lobby/core/local_friends.h"

#include "engine/readers/xml_reader.h"
#include "platform/file_io.h"
#include "platform/profile_ini.h"
#include "platform/text/markup_escape.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace lobby {

namespace {

// from_chars takes only an optional '-' and digits, and the whole text must be used: "42" gives
// 42, while "", " 42", "+42" and "42x" give nothing.
std::optional<std::int64_t> ParseId(std::string_view text) {
    std::int64_t id = 0;
    const char* end = text.data() + text.size();
    auto [rest, error] = std::from_chars(text.data(), end, id);
    if (error != std::errc() || rest != end || text.empty()) {
        return std::nullopt;
    }
    return id;
}

// emplace keeps an existing entry, so a repeated id keeps its first name and answers 0; a null
// name is stored as empty.
std::int32_t Insert(std::map<std::int64_t, std::string>& map, std::int64_t id, const char* name) {
    return map.emplace(id, name != nullptr ? name : "").second ? 1 : 0;
}

void AppendFriend(std::string& out, std::int64_t id, const std::string& name, bool blocked) {
    out += "    <Friend Id=\"" + std::to_string(id) + "\" Name=\"" + platform::EscapeMarkup(name) +
           "\"";
    out += blocked ? " Block=\"1\" />\n" : " />\n";
}

} // namespace

std::int32_t LocalFriends::IsFriend(std::int64_t id) {
    return friends_.count(id) ? 1 : 0;
}
std::int32_t LocalFriends::AddFriend(std::int64_t id, const char* name) {
    return Insert(friends_, id, name);
}
std::int32_t LocalFriends::RemoveFriend(std::int64_t id) {
    return friends_.erase(id) ? 1 : 0;
}
std::int32_t LocalFriends::IsBlocked(std::int64_t id) {
    return blocked_.count(id) ? 1 : 0;
}
std::int32_t LocalFriends::AddBlocked(std::int64_t id, const char* name) {
    return Insert(blocked_, id, name);
}
std::int32_t LocalFriends::RemoveBlocked(std::int64_t id) {
    return blocked_.erase(id) ? 1 : 0;
}

LocalFriends::LoadResult LocalFriends::Load(const std::string& native_path) {
    // After a successful load or any addition, Load answers AlreadyLoaded; the Missing and Damaged
    // results leave loaded_ false.
    if (loaded_ || !friends_.empty()) {
        return LoadResult::AlreadyLoaded;
    }
    std::error_code error;
    // With the error_code form, a failed check counts as a missing file instead of throwing.
    if (!std::filesystem::exists(native_path, error)) {
        return LoadResult::Missing;
    }
    auto content = platform::ReadWholeFile(native_path);
    engine::XmlReader xml;
    engine::XmlElement root = content ? xml.ParseXml(content->data(), content->size(),
                                                     engine::XmlReader::kEncodingUnknown)
                                      : nullptr;
    if (root == nullptr) {
        keep_damaged_ = true;
        return LoadResult::Damaged;
    }
    for (auto node = xml.FirstChildElement(root, "Friend"); node;
         node = xml.NextSiblingElement(node, "Friend")) {
        const char* id_text = xml.GetAttributeExact(node, "Id", nullptr);
        const char* name = xml.GetAttributeExact(node, "Name", nullptr);
        std::optional<std::int64_t> id = id_text ? ParseId(id_text) : std::nullopt;
        // Entries without a whole-number Id or without a Name are skipped, and the load goes on.
        if (!id || name == nullptr) {
            continue;
        }
        const char* block = xml.GetAttributeExact(node, "Block", nullptr);
        // Any non-zero Block value puts the entry in the blocked map; Block="0" or no Block at all
        // makes it a friend.
        if (block != nullptr && platform::ParseProfileInt(block, 0) != 0) {
            AddBlocked(*id, name);
        } else {
            AddFriend(*id, name);
        }
    }
    loaded_ = true;
    return LoadResult::Loaded;
}

std::string LocalFriends::Document() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n";
    if (friends_.empty() && blocked_.empty()) {
        return out + "<Friends Version=\"1.0\" />\n";
    }
    out += "<Friends Version=\"1.0\">\n";
    for (const auto& [id, name] : friends_) {
        AppendFriend(out, id, name, false);
    }
    for (const auto& [id, name] : blocked_) {
        AppendFriend(out, id, name, true);
    }
    return out + "</Friends>\n";
}

bool LocalFriends::Save(const std::string& native_path) {
    if (keep_damaged_) {
        std::error_code error;
        std::filesystem::rename(native_path, native_path + ".bak", error);
        // A failed rename is accepted only when no file is left at the path; keep_damaged_ is
        // cleared afterwards, so only the first save moves the file aside.
        if (error && std::filesystem::exists(native_path)) {
            std::fprintf(stderr, "lobby: cannot keep the damaged %s aside: %s\n",
                         native_path.c_str(), error.message().c_str());
            return false; // never overwrite what could not be read and not be kept
        }
        keep_damaged_ = false;
    }
    return platform::WriteFileAtomic(native_path, Document());
}

} // namespace lobby
