#pragma once

#include "engine/window_host/web_view.h"
#include "panel/message_panel_object.h"

#include <memory>
#include <string>

namespace message_panel {

// The message panel: a small pop-up owned by the lobby's main window that shows one message
// at a time in a web view, with an OK button. OK and the window's close button hide it and
// tell the lobby (kind 0).
class MessageBoxPanel final : public panel::MessagePanelObject {
  public:
    static constexpr const char* kWindowClass = "LobbyMessagePanel";

    ~MessageBoxPanel();

    void Destroy() override;
    platform::WindowHandle CreatePanelWindow(const char* caption, platform::WindowHandle parent,
                                             std::intptr_t reserved,
                                             const char* resource_folder) override;
    platform::WindowHandle Window() override { return window_; }
    std::int32_t DestroyPanelWindow() override;
    std::int32_t Move(std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) override;
    std::int32_t Show(std::int32_t flag) override;
    std::int32_t SetName(const char* name) override;
    const char* Name() override { return name_; }
    std::int32_t Reserved8() override { return 0; }
    std::int32_t ShowMessage(const char* text, std::int32_t, std::int32_t) override;
    std::int32_t ShowPageMessage(const char* html, std::int32_t, std::int32_t) override;

    // The page shown last (GBK).
    const std::string& page() const { return page_; }

  private:
    static platform::MessageResult Procedure(platform::WindowHandle window, std::uint32_t message,
                                             std::uintptr_t wparam, std::intptr_t lparam);
    void ShowPage(std::string page);
    void CloseByUser();

    platform::WindowHandle window_ = nullptr;
    platform::WindowHandle owner_ = nullptr;
    std::unique_ptr<engine::WebView> view_;
    char name_[kNameSize] = {};
    std::string page_;
};

} // namespace message_panel
