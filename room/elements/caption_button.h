#pragma once

// A skinned button with a caption label across its face, and an optional tip that the
// room window shows while the pointer rests on it.

#include "engine/ui/ui_button.h"
#include "platform/text/gbk_text.h"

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
    // Creates the button from a four-frame skin item with its caption; null on failure.
    static std::unique_ptr<CaptionButton> Make(std::string_view name, std::string_view skin,
                                               const platform::GbkText& caption,
                                               engine::Element* listener,
                                               std::uint32_t colour = 0xFFFFFFFF);
    void SetTip(platform::GbkText tip) { tip_ = std::move(tip); }
    const platform::GbkText& Tip() const { return tip_; }
    void SetCaption(const platform::GbkText& caption);
    const platform::GbkText& Caption() const { return caption_; }

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

  private:
    platform::GbkText caption_;
    std::uint32_t colour_ = 0xFFFFFFFF;
    engine::Label* label_ = nullptr;
    platform::GbkText tip_;
};

} // namespace room::elements
