#pragma once

#include "platform/profile_ini.h"

#include "platform/text/gbk_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lobby {

// The lobby's settings from "Lobby.ini", overlaid by "lobby.zip". GBK texts in fixed
// 256-byte fields, as the other lobby parts read them.
struct LobbySettings {
    char home_page[256];
    char online_address[256];
    char title[256];
    char subtitle[256];
    char version[256];
    std::int32_t logo;
    std::int32_t area_id;
    char register_page[256];
    char protocol_page[256];
    char lost_password_page[256];
    char faq_page[256];
    char lobby_host[256];
    std::uint16_t lobby_port;
    char main_top_banner[256];
    char login_message_page[256];
    char login_top_page[256];
    char login_bottom_page[256];
    char room_bottom_page[256];
    char room_right_page[256];
    std::int32_t close_page_width;
    std::int32_t close_page_height;
    char close_page[256];
    char props_page[256];
    char download_page[256];
};

inline constexpr std::int32_t kDefaultClosePageSize = 100;
// What the single-instance message path falls back to when Lobby.ini has no title.
inline constexpr char kDefaultTitle[] = "\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC"; // 游戏大厅

// Zeroes the record and sets the close page size to its default.
void ResetSettings(LobbySettings& settings);
// Fills the Lobby.ini fields.
void ReadLobbyIni(const platform::ProfileFile& ini, LobbySettings& settings);
// Applies "lobby.zip" (an XML document despite its name) over the settings. False when
// the document is missing or not XML; the settings then keep their values.
bool ApplyLobbyZip(const std::string& native_path, LobbySettings& settings);
// The whole reading: reset, Lobby.ini, then lobby.zip, both in `program_folder`.
void ReadSettings(const std::string& program_folder, LobbySettings& settings);

// A tool button of "lobby.zip" (domain/lobby/toolbuttons/button).
struct ToolButton {
    platform::GbkText caption;
    std::string target; // at most 259 bytes
};
// The tool bar's buttons: the fixed first button "登 录" without a target, then every
// button of lobby.zip with a caption and a target attribute. A "主页" button gets
// "?version=" and `version` appended to its target.
std::vector<ToolButton> ReadToolButtons(const std::string& native_path, const std::string& version);

} // namespace lobby
