/*
 * Loads the selectable line servers from a profile file, tracks which label is selected and
 * remembers that choice in a second profile file. It also hands out server addresses for one login
 * attempt. Labels put the automatic choice at index 0, so selected_ is a label index and
 * entries_[selected_ - 1] is the chosen entry. ServerForAttempt and NextServer share the tried_
 * host set, which StartAttempt clears.
 */
#include "login_panel/line_servers.h"

#include "login_panel/login_texts.h"
#include "platform/profile_ini.h"

namespace login_panel {

platform::GbkText LineServers::AutomaticTitle() {
    // Built once on the first call, then returned by value.
    static const platform::GbkText title = platform::GbkText::FromUtf8("自动");
    return title;
}

bool LineServers::Load(const std::string& listPath, const std::string& choicePath,
                       const std::string& defaultHost, uint16_t defaultPort) {
    entries_.clear();
    tried_.clear();
    selected_ = 0;
    choice_path_ = choicePath;
    platform::ProfileFile list = platform::ProfileFile::Load(listPath);
    int total = list.GetInt("SERVERLIST", "TOTAL", 0);
    // At most 1000 sections are read; a missing or non-positive TOTAL reads none.
    for (int n = 1; n <= total && n <= 1000; ++n) {
        std::string section = "SERVER" + std::to_string(n);
        LineServer entry;
        entry.title = platform::GbkText::FromBytes(list.GetString(section, "TITLE", "", 256));
        // Entries without a title are skipped here, and entries without AUTOSERVER below, so
        // section numbers and entry indexes can differ.
        if (entry.title.Empty()) {
            continue;
        }
        entry.host = list.GetString(section, "HOST", "", 64);
        if (entry.host.empty()) {
            entry.host = defaultHost;
        }
        int port = list.GetInt(section, "PORT", 0);
        // A port outside 16 bits would wrap to some other port; it counts as missing.
        entry.port = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : defaultPort;
        entry.update_server = list.GetString(section, "AUTOSERVER", "", 256);
        if (!entry.update_server.empty()) {
            entries_.push_back(std::move(entry));
        }
    }
    if (entries_.empty()) {
        return false;
    }
    // Selecting also writes the resulting title back to the choice file, so an unknown remembered
    // title is replaced by the automatic one.
    SelectOrAutomatic(platform::GbkText::FromBytes(
        platform::ProfileGetString(choice_path_, "SERVER", "TITLE", "", 256)));
    return true;
}

std::vector<platform::GbkText> LineServers::Labels() const {
    std::vector<platform::GbkText> labels{AutomaticTitle()};
    for (const LineServer& entry : entries_) {
        labels.push_back(entry.title);
    }
    return labels;
}

bool LineServers::Select(const platform::GbkText& title) {
    std::vector<platform::GbkText> labels = Labels();
    // An empty title takes index 0 directly. Otherwise the first label that ProfileNamesEqual
    // matches wins, so a duplicate title selects its earliest label.
    int found = title.Empty() ? 0 : -1;
    for (size_t i = 0; i < labels.size() && found < 0; ++i) {
        if (platform::ProfileNamesEqual(labels[i].Bytes(), title.Bytes())) {
            found = static_cast<int>(i);
        }
    }
    if (found < 0) {
        return false;
    }
    selected_ = found;
    if (!choice_path_.empty()) {
        platform::ProfileWriteString(choice_path_, "SERVER", "TITLE",
                                     labels[static_cast<size_t>(found)].Bytes());
    }
    return true;
}

void LineServers::SelectOrAutomatic(const platform::GbkText& title) {
    if (!Select(title)) {
        Select(platform::GbkText());
    }
}

platform::GbkText LineServers::SelectedTitle() const {
    return Labels()[static_cast<size_t>(selected_)];
}

const LineServer* LineServers::SelectedServer() const {
    // Label n maps to entries_[n - 1] because label 0 is the automatic choice.
    return selected_ == 0 ? nullptr : &entries_[static_cast<size_t>(selected_ - 1)];
}

std::optional<ServerAddress> LineServers::ServerForAttempt() {
    const LineServer* server = SelectedServer();
    if (!server) {
        return std::nullopt;
    }
    // Recording the host makes NextServer skip every entry with this host, even one with a
    // different port.
    tried_.insert(server->host);
    return ServerAddress{server->port, server->host};
}

std::optional<ServerAddress> LineServers::NextServer() {
    for (const LineServer& entry : entries_) {
        // Hosts are deduplicated, not entries: of several entries sharing a host, only the first
        // is ever returned during an attempt.
        if (tried_.count(entry.host)) {
            continue;
        }
        tried_.insert(entry.host);
        return ServerAddress{entry.port, entry.host};
    }
    return std::nullopt;
}

std::optional<std::string> LineServers::UpdateServer() const {
    const LineServer* server = SelectedServer();
    if (!server) {
        return std::nullopt;
    }
    return server->update_server;
}

} // namespace login_panel
