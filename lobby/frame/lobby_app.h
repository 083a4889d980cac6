#pragma once

#include "engine/window_host/base_app.h"
#include "lobby/frame/main_frame.h"

#include <string>

namespace lobby {

// The style of the lobby's main window: 361, which starts it minimised for the login to
// restore; without a login panel in the program folder nobody would, so then it starts
// shown, with the frame and the message at once.
std::uint32_t MainWindowStyle(const std::string& program_folder);

// After the main loop: runs what the ended panels left queued, then unloads them.
void UnloadEndedModules(std::vector<platform::Module>& modules);

// The lobby's application object: its resources, its window class, the main frame and the
// close rule.
class LobbyApp final : public engine::BaseApp {
  public:
    explicit LobbyApp(FrameContext context) : context_(std::move(context)) {}

    int LoadResources() override;
    void FillWindowClass(const std::string& title, engine::WindowClassInfo& info) override;
    int CreateInterface(engine::RootWindow* root) override;
    int CanClose(engine::RootWindow* root) override;

    MainFrame* frame() const { return frame_; }
    // Why LoadResources failed, for the message the user sees.
    const std::string& resource_error() const { return resource_error_; }

  private:
    FrameContext context_;
    MainFrame* frame_ = nullptr;
    std::string resource_error_;
};

} // namespace lobby
