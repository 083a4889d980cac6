#pragma once

#include "engine/ui/element.h"
#include "platform/text/gbk_text.h"

#include <string>
#include <vector>

namespace engine {
class Label;
}

namespace ostrel {

// Sent to the listener when a line label is pressed; lParam: the label's text (const
// std::string*, GBK), valid during the call.
inline constexpr int kNotifyLineChosen = 0x4C02;

// The row "线路选择：" followed by one clickable label per line ("自动" first); the chosen
// line is green.
class LineSelector : public engine::Element {
  public:
    static constexpr std::uint32_t kNormalColour = 0xFF202020;
    static constexpr std::uint32_t kSelectedColour = 0xFF00BB00;

    bool CreateSelector(engine::Element* listener);
    // Makes the caption and the labels; call it once the selector is in the window, where
    // texts can be measured. False when no label could be made.
    bool SetLines(const std::vector<platform::GbkText>& labels);
    // Colours the label with this text (ignoring ASCII case) as chosen, the others normal.
    void MarkSelected(const platform::GbkText& title);
    std::string SelectedText() const;

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    engine::Label* AddText(const std::string& gbk, const char* name, int x);

    std::vector<engine::Label*> labels_;
    int selected_ = -1;
};

} // namespace ostrel
