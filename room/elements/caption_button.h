#pragma once

// A skinned button with a caption label across its face, and an optional tip that the
// room window shows while the pointer rests on it.

#include "engine/ui/ui_button.h"

#include <memory>
#include <string>

namespace engine {
class Label;
}

namespace room::elements {

// Sent to the listener when the pointer enters (wParam 1) or leaves (0) a button with a tip.
inline constexpr int kNotifyTip = 0x7A01;

class CaptionButton : public engine::Button {
  public:
    // Creates the button from a four-frame skin item with a GBK caption; null on failure.
    static std::unique_ptr<CaptionButton> Make(std::string_view name, std::string_view skin,
                                               const std::string& gbkCaption,
                                               engine::Element* listener,
                                               std::uint32_t colour = 0xFFFFFFFF);
    void SetTip(std::string gbkTip) { tip_ = std::move(gbkTip); }
    const std::string& Tip() const { return tip_; }
    void SetCaption(const std::string& gbkCaption);
    const std::string& Caption() const { return caption_; }

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

  private:
    std::string caption_;
    std::uint32_t colour_ = 0xFFFFFFFF;
    engine::Label* label_ = nullptr;
    std::string tip_;
};

} // namespace room::elements
