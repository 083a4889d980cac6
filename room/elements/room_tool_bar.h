#pragma once

// The room's tool bar: the room title and the ten buttons with their tips. A click is
// passed to the listener as kNotifyToolCommand with the button's command number.

#include "engine/ui/ui_sliced_panel.h"
#include "platform/text/gbk_text.h"

#include <array>
#include <string>

namespace engine {
class Label;
}

namespace room::elements {

class CaptionButton;

inline constexpr int kNotifyToolCommand = 0x7A02;

enum ToolCommand : int {
    kToolClear = 0,
    kToolShop,
    kToolRelink,
    kToolJoin,
    kToolFind,
    kToolOwnTable,
    kToolSetup,
    kToolHelp,
    kToolExit,
    kToolBank,
    kToolCount,
};

class RoomToolBar : public engine::SlicedPanel {
  public:
    void SetTitle(const platform::GbkText& title);
    void ShowBankButton(bool shown);
    // Window position of a button's centre, for tools and tests.
    engine::ElementPoint ButtonCentre(ToolCommand command) const;

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    void OnSize(int width, int height) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    void Layout();
    void ShowTip(CaptionButton* button, bool shown);

    std::array<CaptionButton*, kToolCount> buttons_{};
    engine::Label* title_ = nullptr;
    engine::SlicedPanel* tip_ = nullptr;
    engine::Label* tip_text_ = nullptr;
};

} // namespace room::elements
