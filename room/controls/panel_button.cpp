/*
 * Adds a button to a panel: skinned when the skin has the item, otherwise a plain 72×24 button.
 */
#include "room/controls/panel_button.h"

namespace room::controls {

namespace {

constexpr int kPlainWidth = 72;
constexpr int kPlainHeight = 24;

} // namespace

engine::Element* AddPanelButton(engine::Element& panel, const char* name, const char* skin, int x,
                                int y) {
    auto button = std::make_unique<engine::Button>();
    // A failed skinned create is discarded in favour of a fresh button.
    if (!button->CreateSkinned(name, skin, &panel)) {
        button = std::make_unique<engine::Button>();
        button->Create(name, kPlainWidth, kPlainHeight, &panel);
    }
    return panel.AddChild(std::move(button), x, y);
}

} // namespace room::controls
