#pragma once

// The buttons of the room's panels: skinned from the room's skin, or plain buttons of the
// engine when the skin lacks the item, so a panel still works without the room's skin.

#include "engine/ui/ui_button.h" // kNotifyButtonClicked, which every panel handles

namespace room::controls {

// Adds the button to `panel` at (x, y), with the panel as its listener.
engine::Element* AddPanelButton(engine::Element& panel, const char* name, const char* skin, int x,
                                int y);

} // namespace room::controls
