#include "lobby/update/update_servers.h"

#include "engine/readers/ini_file.h"

#include <strings.h>

namespace lobby::update {
namespace {

platform::GbkText Gbk(const char* utf8) {
    return platform::GbkText::FromUtf8(utf8);
}

// "<text> [<file>]", the file's native name as GBK.
platform::GbkText AboutFile(const platform::GbkText& text, const std::string& iniPath) {
    return platform::GbkText::FromBytes(text.Bytes() +
                                        platform::GbkText::FromUtf8(iniPath).Bytes() + "]");
}

platform::GbkText IniText(const engine::IniFile& ini, const char* section, const char* key,
                          const platform::GbkText& fallback) {
    return platform::GbkText::FromBytes(ini.GetIniValue(section, key, fallback.Bytes().c_str()));
}

std::string WithSlash(std::string site) {
    if (site.back() != '/') {
        site += '/';
    }
    return site;
}

void Log(const LogLine& log, const platform::GbkText& line) {
    if (log) {
        log(line);
    }
}

} // namespace

std::vector<UpdateServer> ReadUpdateServers(const std::string& iniPath, const LogLine& log) {
    std::vector<UpdateServer> servers;
    engine::IniFile ini;
    if (!ini.LoadIniFile(iniPath, 0)) {
        Log(log, AboutFile(Gbk("加载自动更新配置文件失败! ["), iniPath));
        return servers;
    }
    UpdateServer root{"SERVERROOT", IniText(ini, "SERVERROOT", "TITLE", Gbk("服务器主站")),
                      ini.GetIniValue("SERVERROOT", "SITE", "")};
    if (root.site.empty()) {
        Log(log, AboutFile(Gbk("获取自动更新配置主服务器地址失败! ["), iniPath));
        return servers;
    }
    root.site = WithSlash(root.site);
    servers.push_back(root);

    long total = ini.GetIniInt("SERVERLIST", "TOTAL", 0);
    for (long i = 1; i <= total; ++i) {
        std::string section = "SERVER" + std::to_string(i);
        const platform::GbkText fallbackTitle =
            platform::GbkText::FromBytes(Gbk("更新服务器").Bytes() + std::to_string(i));
        UpdateServer server{section, IniText(ini, section.c_str(), "TITLE", fallbackTitle),
                            ini.GetIniValue(section.c_str(), "SITE", "")};
        if (server.site.empty()) {
            const platform::GbkText text =
                platform::GbkText::FromBytes(Gbk("获取自动更新配置服务器").Bytes() +
                                             server.title.Bytes() + Gbk("的地址失败! [").Bytes());
            Log(log, AboutFile(text, iniPath));
            continue;
        }
        server.site = WithSlash(server.site);
        servers.push_back(server);
    }
    return servers;
}

std::vector<UpdateServer> ServersToAsk(const std::vector<UpdateServer>& servers,
                                       const std::string& chosen_site) {
    if (chosen_site.empty()) {
        return servers;
    }
    std::vector<UpdateServer> chosen;
    for (const UpdateServer& server : servers) {
        if (::strcasecmp(server.name.c_str(), chosen_site.c_str()) == 0) {
            chosen.push_back(server);
        }
    }
    return chosen;
}

} // namespace lobby::update
