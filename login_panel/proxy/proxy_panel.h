#pragma once

#include "login_panel/proxy/proxy_settings.h"
#include "login_panel/proxy/proxy_test.h"

#include <cstdint>
#include <string>

namespace login_panel {

// What the proxy sub-panel's three-way switch and four edit boxes hold (texts GBK).
struct ProxyBoxes {
    uint16_t type = kProxyNone;
    std::string host;
    std::string port;
    std::string user;
    std::string password;
    friend bool operator==(const ProxyBoxes&, const ProxyBoxes&) = default;
};

// What the panel asks of the window that shows it.
class ProxyPanelView {
  public:
    // A modal message box (texts GBK). Main thread.
    virtual void ShowMessage(const platform::GbkText& text, const platform::GbkText& caption) = 0;
    // The panel saved or was left: the dialog hides it. Main thread.
    virtual void PanelClosed() = 0;
    // A test began: the dialog starts its busy animation and disables the panel's buttons
    // and boxes. Main thread.
    virtual void TestStarted() = 0;
    // A test ended with this result (GBK). May come on the network library's thread: the
    // dialog carries it to its own thread, then calls ProxyPanel::ShowTestResult.
    virtual void TestFinished(const platform::GbkText& text, bool succeeded) = 0;

  protected:
    ~ProxyPanelView() = default;
};

// The proxy sub-panel without its window: the record of "lobby.pxy", reading and checking
// the boxes, saving, and the test through the proxy to the lobby server.
class ProxyPanel {
  public:
    // Reads the file once; `testSocket` is the panel's own socket, whose events the panel
    // receives (it is the socket's sink). Release the socket (no event arrives after that)
    // before the panel goes; the panel does not touch it on its way.
    ProxyPanel(std::string pxyPath, network_link::LinkSocket& testSocket,
               const platform::Clock& clock, ProxyPanelView& view);
    ~ProxyPanel();
    ProxyPanel(const ProxyPanel&) = delete;
    ProxyPanel& operator=(const ProxyPanel&) = delete;

    // What the panel shows when it opens: a type other than SOCKS5 or HTTP shows as none.
    ProxyBoxes Open() const;

    // "保存代理按钮": a complete setting is written (atomically, owner only) and the panel
    // closes; an incomplete one is refused with its message box and nothing is written.
    bool Save(const ProxyBoxes& boxes);
    // "退出代理按钮": closes without saving.
    void Exit();
    // "测试代理按钮": tries the boxes' setting through the proxy to the lobby server.
    // False when no test started (a message box told why).
    bool Test(const ProxyBoxes& boxes, uint16_t lobbyPort, const std::string& lobbyHost);
    // From the frame update: a test older than 20 whole seconds ends.
    void Tick();
    bool testing() const { return test_.running(); }
    // On the dialog's thread, for a result that TestFinished carried there.
    void ShowTestResult(const platform::GbkText& text);

    // The setting logins use.
    const ProxyRecord& record() const { return record_; }
    // Why a login may not start with this setting (GBK), or empty when it may: a proxy type
    // that is chosen needs a host and a port from 1 to 65535.
    platform::GbkText LoginRefusal() const;

    // The record the boxes describe (each text cut to 63 bytes); `complete` tells whether
    // it can be used.
    static ProxyRecord RecordOf(const ProxyBoxes& boxes, bool* complete);

  private:
    std::string path_;
    network_link::LinkSocket& socket_;
    ProxyPanelView& view_;
    ProxyRecord record_;
    ProxyTest test_;
};

} // namespace login_panel
