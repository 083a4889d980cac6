#pragma once

#include "engine/ui/element.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_sliced_panel.h"
#include "lobby/core/lobby_command.h"
#include "lobby/core/lobby_settings.h"

#include <optional>
#include <string>
#include <vector>

namespace lobby {

// A command a tool button asks the lobby for.
struct ToolCommand {
    LobbyCommand command;
    int value = 0;
    std::string text;
};

// The tool bar right of the banner ("uiToolBar", "Default.ToolBarBack"): the first four
// buttons of lobby.zip, then "更 多" opening the overflow bar ("扩展按钮",
// "Default.ToolBarExBack") with the rest under it.
class ToolBar {
  public:
    static constexpr int kButtonsOnBar = 4;

    bool Build(engine::Element& frame, int overflow_top, engine::Element* listener);
    // Makes the buttons anew; the first is the login button.
    void Fill(const std::vector<ToolButton>& buttons);
    // The bar at `x`; the overflow bar under "更 多", kept 10 pixels clear of the window's
    // right edge.
    void LayOut(int x, int window_width, int overflow_top);
    // A click on `sender`: the command its button asks for, if any. "更 多" opens or closes
    // the overflow bar; any other button of the bar closes it.
    std::optional<ToolCommand> OnClick(const engine::Element* sender);

  private:
    struct Entry {
        engine::Button* button = nullptr;
        std::string target;
    };

    void Clear();
    engine::Button* AddButton(engine::Element& bar, const platform::GbkText& caption, int x,
                              const char* skin);

    engine::Element* listener_ = nullptr;
    engine::SlicedPanel* bar_ = nullptr;
    engine::SlicedPanel* overflow_ = nullptr;
    std::vector<Entry> buttons_;
    engine::Button* more_ = nullptr;
};

} // namespace lobby
