#include "lobby/update/update_servers.h"

#include "engine/readers/ini_file.h"
#include "platform/text/code_page.h"

#include <strings.h>

namespace lobby::update {
namespace {

std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

std::string WithSlash(std::string site) {
    if (site.back() != '/') {
        site += '/';
    }
    return site;
}

void Log(const LogLine& log, const std::string& line) {
    if (log) {
        log(line);
    }
}

} // namespace

std::vector<UpdateServer> ReadUpdateServers(const std::string& iniPath, const LogLine& log) {
    std::vector<UpdateServer> servers;
    engine::IniFile ini;
    if (!ini.LoadIniFile(iniPath, 0)) {
        Log(log, Gbk("加载自动更新配置文件失败! [") + platform::Utf8ToGbk(iniPath) + "]");
        return servers;
    }
    UpdateServer root{"SERVERROOT",
                      ini.GetIniValue("SERVERROOT", "TITLE", Gbk("服务器主站").c_str()),
                      ini.GetIniValue("SERVERROOT", "SITE", "")};
    if (root.site.empty()) {
        Log(log, Gbk("获取自动更新配置主服务器地址失败! [") + platform::Utf8ToGbk(iniPath) + "]");
        return servers;
    }
    root.site = WithSlash(root.site);
    servers.push_back(root);

    long total = ini.GetIniInt("SERVERLIST", "TOTAL", 0);
    for (long i = 1; i <= total; ++i) {
        std::string section = "SERVER" + std::to_string(i);
        std::string fallbackTitle = Gbk("更新服务器") + std::to_string(i);
        UpdateServer server{section,
                            ini.GetIniValue(section.c_str(), "TITLE", fallbackTitle.c_str()),
                            ini.GetIniValue(section.c_str(), "SITE", "")};
        if (server.site.empty()) {
            Log(log, Gbk("获取自动更新配置服务器") + server.title + Gbk("的地址失败! [") +
                         platform::Utf8ToGbk(iniPath) + "]");
            continue;
        }
        server.site = WithSlash(server.site);
        servers.push_back(server);
    }
    return servers;
}

std::vector<UpdateServer> ServersToAsk(const std::vector<UpdateServer>& servers,
                                       const std::string& chosenSite) {
    if (chosenSite.empty()) {
        return servers;
    }
    std::vector<UpdateServer> chosen;
    for (const UpdateServer& server : servers) {
        if (::strcasecmp(server.name.c_str(), chosenSite.c_str()) == 0) {
            chosen.push_back(server);
        }
    }
    return chosen;
}

} // namespace lobby::update
