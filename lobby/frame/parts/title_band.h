#pragma once

#include "engine/ui/element.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_sliced_panel.h"
#include "lobby/frame/outlined_text.h"
#include "platform/text/gbk_text.h"
#include "platform/window/window.h"

#include <functional>
#include <string>

namespace lobby {

// The title band across the top of the frame ("标题栏背景", "Default.TitleBarBack"): the
// logo, the title text and the minimise, maximise, restore and close buttons. It keeps
// whether the window is to be maximised, and the window's icon.
class TitleBand {
  public:
    static constexpr int kHeight = 40;

    TitleBand() = default;
    TitleBand(const TitleBand&) = delete;
    TitleBand& operator=(const TitleBand&) = delete;
    ~TitleBand();

    bool Build(engine::Element& frame, int width, const platform::GbkText& title,
               engine::Element* listener);
    // The logo "ICO\Title\<logo>.png" on the band and "<logo>.ico" as the window's icon;
    // either may be missing.
    void BuildLogo(const std::string& program_folder, int logo, platform::WindowHandle window,
                   engine::Element* listener);
    void LayOut(int width);
    // A click on one of the band's buttons: the window follows it; close asks `close`.
    void OnButton(const engine::Element* sender, platform::WindowHandle window,
                  const std::function<void()>& close);
    // Frees the window's icon (the window keeps no use of it once the frame ends).
    void ReleaseIcon();

    bool HoldsButton(const engine::Element* sender) const { return sender->GetParent() == bar_; }
    bool IsLogo(const engine::Element* sender) const { return logo_ && sender == logo_; }
    bool maximised() const { return maximised_; }
    // The width of the band's hidden background element; the banner starts there.
    int SubWidth() const { return sub_->Width(); }

  private:
    bool BuildButtons(engine::Element* listener);
    void Restore(platform::WindowHandle window);

    engine::SlicedPanel* bar_ = nullptr;
    engine::Element* sub_ = nullptr;
    OutlinedText* text_ = nullptr;
    engine::Button* minimise_ = nullptr;
    engine::Button* maximise_ = nullptr;
    engine::Button* restore_ = nullptr;
    engine::Button* close_ = nullptr;
    engine::Element* logo_ = nullptr;
    platform::IconHandle window_icon_ = nullptr;
    bool maximised_ = true;
};

} // namespace lobby
