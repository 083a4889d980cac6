#pragma once

#include "platform/text/gbk_text.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace login_panel {

// One line of "LineServer.Ini": an entry point of the authentication service.
struct LineServer {
    platform::GbkText title; // at most 255 bytes
    std::string host;        // at most 63 bytes
    uint16_t port = 0;
    std::string update_server; // AUTOSERVER, at most 255 bytes
};

struct ServerAddress {
    uint16_t port = 0;
    std::string host;
};

// The lines the user can choose from, the remembered choice in "LineServer.Cfg", and the
// order in which a login attempt tries them.
class LineServers {
  public:
    // The label text of the automatic choice.
    static platform::GbkText AutomaticTitle();

    // Reads the list; false when it has no usable entry. Then selects the choice file's
    // title, or the automatic choice.
    bool Load(const std::string& listPath, const std::string& choicePath,
              const std::string& defaultHost, uint16_t defaultPort);

    // Selects the label with that title (ignoring case) and writes it to the choice file;
    // false when no label has it. An empty title selects the first label.
    bool Select(const platform::GbkText& title);
    // Selects the first label when `title` matches none.
    void SelectOrAutomatic(const platform::GbkText& title);

    // The labels in order: the automatic choice, then one per entry.
    std::vector<platform::GbkText> Labels() const;
    platform::GbkText SelectedTitle() const;
    const LineServer* SelectedServer() const;
    const std::vector<LineServer>& entries() const { return entries_; }

    void StartAttempt() { tried_.clear(); }
    // The selected entry's address (its host recorded as tried); nothing for automatic.
    std::optional<ServerAddress> ServerForAttempt();
    // The first entry in file order whose host was not tried yet (then recorded).
    std::optional<ServerAddress> NextServer();
    std::optional<std::string> UpdateServer() const;

  private:
    std::vector<LineServer> entries_;
    int selected_ = 0; // 0: automatic, n: entries_[n - 1]
    std::string choice_path_;
    std::set<std::string> tried_;
};

} // namespace login_panel
