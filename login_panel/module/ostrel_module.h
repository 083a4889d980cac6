#pragma once

#include "login_panel/module/ostrel_app.h"
#include "network_link/link_library.h"

#include <memory>

namespace ostrel {

// What the module holds from PanelModelInit to PanelModelExit: the network link library
// and its engine application.
class OstrelModule {
  public:
    // Null before PanelModelInit succeeded and after PanelModelExit.
    static OstrelModule* Instance();
    static bool Start();
    static void Stop();

    network_link::LinkLibrary& links() { return *links_; }
    OstrelApp& app() { return app_; }

  private:
    std::unique_ptr<network_link::LinkLibrary> links_;
    OstrelApp app_;
};

} // namespace ostrel
