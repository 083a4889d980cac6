/*
 * Reads the player list's column set from "config\\column.xml": each <column> element becomes a
 * ColumnInfo in document order. column_of maps each known column id to the position of its column
 * in that list, so a caller can find, for example, the score column without searching. An empty or
 * unreadable file gives a set with no columns and every column_of entry at -1.
 */
#include "room/window/column_config.h"

#include "engine/readers/xml_reader.h"
#include "platform/file_io.h"
#include "platform/path_mapping.h"

#include <algorithm>

namespace room::window {

namespace {

// A name's position in this array is its column id, so the order must match the ids.
constexpr std::string_view kIdNames[kColumnIdCount] = {
    "SI_FLAG",  "SI_FRIEND", "SI_STATE", "SI_NICKNAME", "SI_VIP",     "SI_CHARM",   "SI_NUMBERID",
    "SI_SCORE", "SI_MONEY",  "SI_EXP",   "SI_SEX",      "SI_TABLEID", "SI_WINRATE", "SI_WIN",
    "SI_LOST",  "SI_PEACE",  "SI_ROUND", "SI_ESCAPE",   "SI_NETSPEED"};

constexpr int kWidestColumn = 4096;

} // namespace

// A linear search; a name not in the table, including an empty one, gives kUnknownColumn.
int ColumnIdFromName(std::string_view name) {
    for (int id = 0; id < kColumnIdCount; ++id) {
        if (kIdNames[id] == name) {
            return id;
        }
    }
    return kUnknownColumn;
}

ColumnSet ParseColumns(std::string_view xml) {
    ColumnSet set;
    // -1 marks an id that no column carries.
    set.column_of.fill(-1);
    engine::XmlReader reader;
    engine::XmlElement root =
        xml.empty() ? nullptr
                    : reader.ParseXml(xml.data(), xml.size(), engine::XmlReader::kEncodingUnknown);
    if (!root) {
        return set;
    }
    for (engine::XmlElement node = reader.FirstChildElement(root, "column"); node;
         node = reader.NextSiblingElement(node, "column")) {
        ColumnInfo column;
        column.caption =
            platform::GbkText::FromBytes(reader.GetAttributeExact(node, "caption", ""));
        // An empty caption becomes a single space.
        if (column.caption.Empty()) {
            column.caption = platform::GbkText::FromBytes(" ");
        }
        column.id = ColumnIdFromName(reader.GetAttributeExact(node, "flag", ""));
        // A missing width defaults to the minimum, and any width is kept between the minimum and
        // 4096.
        column.width = std::clamp(reader.GetAttributeExactInt(node, "width", kMinimumColumnWidth),
                                  kMinimumColumnWidth, kWidestColumn);
        const int index = static_cast<int>(set.columns.size());
        // When two columns carry the same flag, the first one keeps the index; unknown flags are
        // still listed but not indexed.
        if (column.id != kUnknownColumn && set.column_of[column.id] < 0) {
            set.column_of[column.id] = index;
        }
        set.columns.push_back(std::move(column));
    }
    return set;
}

ColumnSet LoadColumns(const std::string& folder) {
    const std::optional<std::string> text =
        platform::ReadWholeFile(platform::MapPath("config\\column.xml", folder));
    // A missing file reads as empty text, which gives the empty set.
    return ParseColumns(text ? std::string_view(*text) : std::string_view());
}

} // namespace room::window
