/*
 * Fills LobbySettings in three layers: ResetSettings zeroes the record, ReadLobbyIni copies
 * Lobby.ini keys into fixed fields, and ApplyLobbyZip overlays the ad targets of lobby.zip's XML.
 * An empty target never replaces an earlier value. ApplyDomain sends each child section of a
 * domain, chosen by its case-insensitive name, to a section reader. When several ads or domains
 * set the same field, the last non-empty target wins. ReadToolButtons reads the same document on
 * its own to build the tool bar list.
 */
#include "lobby/core/lobby_settings.h"

#include "engine/readers/xml_reader.h"
#include "engine/text/gbk_text.h"
#include "lobby/core/fixed_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lobby {

namespace {

template <std::size_t N>
void ReadText(const platform::ProfileFile& ini, const char* section, const char* key,
              char (&field)[N]) {
    // A key absent from the file gets the empty default; GetString is given the field size N as
    // its limit.
    ini.GetString(section, key, "", field, N);
}

// An absent key reads as 0.
int ReadNumber(const platform::ProfileFile& ini, const char* section, const char* key) {
    return ini.GetInt(section, key, 0);
}

// A value of lobby.zip is taken only when its target is not empty.
template <std::size_t N> void TakeTarget(char (&field)[N], const char* target) {
    // Skipping empty targets means an ad without a target cannot erase a value from Lobby.ini or
    // from an earlier ad; CopyToField cuts a long target to N - 1 bytes on a GBK character
    // boundary.
    if (target != nullptr && target[0] != '\0') {
        CopyToField(field, target);
    }
}

// "640,480": each number scanned as a decimal field that ends at a comma.
void ReadClosePageSize(const char* size, LobbySettings& settings) {
    // A null or empty size leaves both values as they were, which is 100 by 100 after
    // ResetSettings.
    if (size == nullptr || size[0] == '\0') {
        return;
    }
    std::string_view text(size);
    const std::size_t comma = text.find(',');
    settings.close_page_width = platform::ParseProfileInt(text.substr(0, comma), 0);
    // Without a comma only the width is read, so "800" gives 800 by 0, while "640,480" gives 640
    // by 480.
    settings.close_page_height =
        comma == std::string_view::npos ? 0 : platform::ParseProfileInt(text.substr(comma + 1), 0);
}

void ApplyLobbySection(const engine::XmlReader& xml, engine::XmlElement section,
                       LobbySettings& settings) {
    engine::XmlElement ad = xml.FirstChildElement(section, nullptr);
    if (ad == nullptr || !engine::GbkEqualsNoCase(xml.NodeValue(ad, ""), "ad")) {
        return; // only the first child is looked at, and only when it is an "ad"
    }
    const char* caption = xml.GetAttribute(ad, "caption", "");
    const char* target = xml.GetAttribute(ad, "target", "");
    // Captions in this section are compared case-sensitively with strcmp, unlike in the other
    // sections, so "Top" matches neither branch.
    if (std::strcmp(caption, "top") == 0) {
        TakeTarget(settings.main_top_banner, target);
    } else if (std::strcmp(caption, "download") == 0) {
        TakeTarget(settings.download_page, target);
    }
}

void ApplyLoginSection(const engine::XmlReader& xml, engine::XmlElement section,
                       LobbySettings& settings) {
    // Every ad is looked at in order, so when two ads share a caption the later non-empty target
    // wins.
    for (auto ad = xml.FirstChildElement(section, "ad"); ad;
         ad = xml.NextSiblingElement(ad, "ad")) {
        const char* caption = xml.GetAttribute(ad, "caption", "");
        const char* target = xml.GetAttribute(ad, "target", "");
        if (engine::GbkEqualsNoCase(caption, "msg")) {
            TakeTarget(settings.login_message_page, target);
        } else if (engine::GbkEqualsNoCase(caption, "top")) {
            TakeTarget(settings.login_top_page, target);
        } else if (engine::GbkEqualsNoCase(caption, "bottom")) {
            TakeTarget(settings.login_bottom_page, target);
        }
    }
}

void ApplyRoomSection(const engine::XmlReader& xml, engine::XmlElement section,
                      LobbySettings& settings) {
    for (auto ad = xml.FirstChildElement(section, "ad"); ad;
         ad = xml.NextSiblingElement(ad, "ad")) {
        const char* caption = xml.GetAttribute(ad, "caption", "");
        const char* target = xml.GetAttribute(ad, "target", "");
        if (engine::GbkEqualsNoCase(caption, "bottom")) {
            TakeTarget(settings.room_bottom_page, target);
        } else if (engine::GbkEqualsNoCase(caption, "right")) {
            TakeTarget(settings.room_right_page, target);
        }
    }
}

template <std::size_t N>
void ApplyEveryTarget(const engine::XmlReader& xml, engine::XmlElement section, char (&field)[N]) {
    // The caption is ignored: each ad's non-empty target overwrites the field, and the last one
    // stays.
    for (auto ad = xml.FirstChildElement(section, "ad"); ad;
         ad = xml.NextSiblingElement(ad, "ad")) {
        TakeTarget(field, xml.GetAttribute(ad, "target", ""));
    }
}

void ApplyDomain(const engine::XmlReader& xml, engine::XmlElement domain, LobbySettings& settings) {
    // A nullptr name visits every child element; its NodeValue is compared case-insensitively with
    // the known section names, and any other section is skipped.
    for (auto section = xml.FirstChildElement(domain, nullptr); section;
         section = xml.NextSiblingElement(section, nullptr)) {
        const char* name = xml.NodeValue(section, "");
        if (engine::GbkEqualsNoCase(name, "lobby")) {
            ApplyLobbySection(xml, section, settings);
        } else if (engine::GbkEqualsNoCase(name, "logindlg")) {
            ApplyLoginSection(xml, section, settings);
        } else if (engine::GbkEqualsNoCase(name, "room")) {
            ApplyRoomSection(xml, section, settings);
        } else if (engine::GbkEqualsNoCase(name, "closedlg")) {
            ReadClosePageSize(xml.GetAttribute(section, "size", ""), settings);
            ApplyEveryTarget(xml, section, settings.close_page);
        } else if (engine::GbkEqualsNoCase(name, "prop")) {
            ApplyEveryTarget(xml, section, settings.props_page);
        }
    }
}

} // namespace

void ResetSettings(LobbySettings& settings) {
    // Zeroing the whole record with memset works because it holds only char arrays and integers;
    // this empties the text fields that neither reader fills.
    std::memset(&settings, 0, sizeof(settings));
    settings.close_page_width = kDefaultClosePageSize;
    settings.close_page_height = kDefaultClosePageSize;
}

void ReadLobbyIni(const platform::ProfileFile& ini, LobbySettings& settings) {
    ReadText(ini, "CONFIG", "DOMAIN", settings.home_page);
    ReadText(ini, "CONFIG", "ONLINE", settings.online_address);
    ReadText(ini, "CONFIG", "TITLE", settings.title);
    ReadText(ini, "CONFIG", "SUBTITLE", settings.subtitle);
    ReadText(ini, "CONFIG", "VERSION", settings.version);
    settings.logo = ReadNumber(ini, "CONFIG", "LOGO");
    settings.area_id = ReadNumber(ini, "CONFIG", "AREAID");
    ReadText(ini, "WEB", "REGISTER", settings.register_page);
    ReadText(ini, "WEB", "PROTOCOL", settings.protocol_page);
    ReadText(ini, "WEB", "LOSTPASS", settings.lost_password_page);
    ReadText(ini, "WEB", "LOBBYFAQ", settings.faq_page);
    ReadText(ini, "LOBBY", "HOST", settings.lobby_host);
    // The int is narrowed to 16 bits, so 70000 becomes 4464 and -1 becomes 65535.
    settings.lobby_port = static_cast<std::uint16_t>(ReadNumber(ini, "LOBBY", "PORT"));
    // These pages are defaults that non-empty targets of lobby.zip's lobby and logindlg ads may
    // replace.
    ReadText(ini, "AD", "MainTop", settings.main_top_banner);
    ReadText(ini, "AD", "JoinMsg", settings.login_message_page);
    ReadText(ini, "AD", "JoinTop", settings.login_top_page);
    ReadText(ini, "AD", "JoinBottom", settings.login_bottom_page);
}

bool ApplyLobbyZip(const std::string& native_path, LobbySettings& settings) {
    engine::XmlReader xml;
    if (xml.LoadXmlFile(native_path, engine::XmlReader::kEncodingUnknown) == nullptr) {
        return false;
    }
    // Each top-level domain is applied in order, so later domains override earlier ones wherever
    // their targets are non-empty; a document without any domain still answers true.
    for (auto domain = xml.FirstChildElement(nullptr, "domain"); domain;
         domain = xml.NextSiblingElement(domain, "domain")) {
        ApplyDomain(xml, domain, settings);
    }
    return true;
}

void ReadSettings(const std::string& program_folder, LobbySettings& settings) {
    ResetSettings(settings);
    ReadLobbyIni(platform::ProfileFile::Load(program_folder + "Lobby.ini"), settings);
    // The result is ignored, so a missing lobby.zip leaves the Lobby.ini values in place.
    ApplyLobbyZip(program_folder + "lobby.zip", settings);
}

std::vector<ToolButton> ReadToolButtons(const std::string& native_path,
                                        const std::string& version) {
    std::vector<ToolButton> buttons;
    // This button is added before the file is read, so it is present even when lobby.zip is
    // missing or not XML.
    buttons.push_back({platform::GbkText::FromBytes("\xB5\xC7 \xC2\xBC"), ""}); // 登 录
    engine::XmlReader xml;
    if (xml.LoadXmlFile(native_path, engine::XmlReader::kEncodingUnknown) == nullptr) {
        return buttons;
    }
    constexpr std::size_t kTargetLimit = 259;
    constexpr char kHomeCaption[] = "\xD6\xF7\xD2\xB3"; // 主页
    for (auto domain = xml.FirstChildElement(nullptr, "domain"); domain;
         domain = xml.NextSiblingElement(domain, "domain")) {
        for (auto section = xml.FirstChildElement(domain, "lobby"); section;
             section = xml.NextSiblingElement(section, "lobby")) {
            for (auto bar = xml.FirstChildElement(section, "toolbuttons"); bar;
                 bar = xml.NextSiblingElement(bar, "toolbuttons")) {
                for (auto b = xml.FirstChildElement(bar, "button"); b;
                     b = xml.NextSiblingElement(b, "button")) {
                    const char* caption = xml.GetAttribute(b, "caption", "");
                    // The nullptr default tells a missing target from an empty one: target=""
                    // still makes a button, while a button with no target attribute is skipped.
                    const char* target = xml.GetAttribute(b, "target", nullptr);
                    if (caption[0] == '\0' || target == nullptr) {
                        continue;
                    }
                    std::string full = target;
                    if (std::strcmp(caption, kHomeCaption) == 0) {
                        full += "?version=" + version;
                    }
                    // The cut comes after the version is appended, so a target near 259 bytes
                    // loses part or all of its "?version=" suffix; the cut never splits a GBK
                    // character.
                    full.resize(engine::GbkCutLength(full, kTargetLimit));
                    buttons.push_back({platform::GbkText::FromBytes(caption), full});
                }
            }
        }
    }
    return buttons;
}

} // namespace lobby
