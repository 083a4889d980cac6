#pragma once

#include "platform/text/gbk_text.h"

#include <functional>
#include <string>
#include <vector>

namespace lobby::update {

// One update server of AutoServer.ini: its section name ("SERVERROOT", "SERVER1", ...),
// title and base address (always ending with '/'), as the file gives them.
struct UpdateServer {
    std::string name;
    platform::GbkText title;
    std::string site;
};

// The update's log lines are GBK: they quote the file's texts as they are.
using LogLine = std::function<void(const platform::GbkText&)>;

// Reads the update servers of AutoServer.ini in file order: the main server, then
// SERVER1 to SERVER<TOTAL>. A missing file or an empty main SITE gives no servers; a
// further server without SITE is left out. Each problem is written to `log`.
std::vector<UpdateServer> ReadUpdateServers(const std::string& iniPath, const LogLine& log = {});

// The servers a check asks, in order: all of them, or only the one whose name equals the
// chosen site (ignoring ASCII case) when a site is chosen.
std::vector<UpdateServer> ServersToAsk(const std::vector<UpdateServer>& servers,
                                       const std::string& chosen_site);

} // namespace lobby::update
