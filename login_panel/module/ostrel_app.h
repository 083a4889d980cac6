#pragma once

#include "engine/window_host/base_app.h"
#include "network_link/link_library.h"
#include "platform/window/window.h"

#include <string>

namespace ostrel {

class LoginDialog;

// The module's engine application: it loads the dialog's skin on the first window and
// builds the dialog on each root window it is asked for.
class OstrelApp : public engine::BaseApp {
  public:
    // What the next root window is built with; CreateInterface reports the dialog back.
    struct Request {
        platform::WindowHandle lobby = nullptr;
        std::string folder;
        network_link::LinkLibrary* links = nullptr;
        LoginDialog** made = nullptr;
    };
    void SetRequest(Request request) { request_ = std::move(request); }

    int CreateInterface(engine::RootWindow* root) override;
    // The dialog is shown by the lobby (operation 5), not when its window is made.
    int ShowOnStart(engine::RootWindow*) override { return 0; }
    // Closing the window (Alt+F4) is the close button: the lobby decides what happens.
    int CanClose(engine::RootWindow* root) override;

  private:
    bool LoadDialogResources();

    Request request_;
    bool resources_loaded_ = false;
};

} // namespace ostrel
