#pragma once

#include "login_panel/proxy/proxy_settings.h"
#include "network_link/link_interface.h"
#include "platform/text/gbk_text.h"
#include "platform/tick.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace login_panel {

// Tries the proxy settings by connecting through the proxy to the lobby server, on a
// socket of its own. The result is one text (GBK) for the user, given once per test.
class ProxyTest : public network_link::LinkSocketSink {
  public:
    using ResultHandler = std::function<void(const platform::GbkText& text, bool succeeded)>;

    ProxyTest(network_link::LinkSocket& socket, const platform::Clock& clock,
              ResultHandler onResult);

    // Starts a test; false with `refusal` set when the settings cannot be tried:
    // no proxy chosen, or host or port missing.
    bool Start(const ProxyRecord& proxy, uint16_t serverPort, const std::string& serverHost,
               platform::GbkText* refusal);
    bool running() const;
    // From the panel's frame update: a test older than 20 whole seconds ends.
    void Tick();

    void OnSocketReceive(network_link::LinkSocket*, int32_t) override {}
    void OnSocketSend(network_link::LinkSocket*, int32_t) override {}
    void OnAccept(network_link::LinkSocket*, int32_t) override {}
    void OnConnect(network_link::LinkSocket* socket, int32_t code) override;
    void OnClose(network_link::LinkSocket* socket, int32_t code) override;

  private:
    void Finish(const platform::GbkText& text, bool succeeded);

    network_link::LinkSocket& socket_;
    const platform::Clock& clock_;
    ResultHandler on_result_;
    mutable std::recursive_mutex lock_;
    bool running_ = false;
    uint32_t start_tick_ = 0;
};

} // namespace login_panel
