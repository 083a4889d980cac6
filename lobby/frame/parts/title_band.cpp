/*
 * Builds the title band: the background bar, a hidden sub-background whose width sizes the title
 * text, the outlined title, the four window buttons, and optionally a logo and window icon from
 * the program folder. OnButton drives the window's show state and keeps maximised_ and the
 * maximise/restore pair in step, so only one of the pair shows. The icon handle is owned here:
 * ReleaseIcon frees it and the destructor calls ReleaseIcon.
 */
#include "lobby/frame/parts/title_band.h"

#include "engine/resources/resource_manager.h"
#include "lobby/frame/element_name.h"
#include "lobby/frame/frame_colours.h"
#include "platform/file_io.h"
#include "platform/path_mapping.h"

#include <algorithm>

namespace lobby {

TitleBand::~TitleBand() {
    ReleaseIcon();
}

bool TitleBand::Build(engine::Element& frame, int width, const platform::GbkText& title,
                      engine::Element* listener) {
    auto bar = std::make_unique<engine::SlicedPanel>();
    if (!bar->CreateFromAnimation(ElementName("标题栏背景"), "Default.TitleBarBack", 0, 3, width,
                                  kHeight, listener)) {
        return false;
    }
    bar_ = frame.AddChild(std::move(bar), 0, 0);
    auto sub = std::make_unique<engine::Element>();
    if (!sub->CreateFromTexture(ElementName("标题栏背景"), "Default.TitleSubBack", 0, 0, 0, 0,
                                listener)) {
        return false;
    }
    sub_ = bar_->AddChild(std::move(sub), 0, 0);
    // Never shown; it only supplies a width, for the title text and for SubWidth.
    sub_->Show(false);
    auto text = std::make_unique<OutlinedText>();
    if (!text->Create(ElementName("标题栏内容"), 200, 30, listener)) {
        return false;
    }
    text_ = bar_->AddChild(std::move(text), 0, 5);
    // The 50-pixel indent leaves room for the logo, which sits at x 12.
    text_->SetIndent(50);
    text_->SetTakesInput(false);
    text_->SetColours(kWhite, kDarkOutline);
    text_->SetText(title);
    return BuildButtons(listener);
}

bool TitleBand::BuildButtons(engine::Element* listener) {
    struct TitleButton {
        engine::Button** slot;
        const char* caption;
        const char* skin;
    } buttons[] = {{&minimise_, "最小化", "Default.TitleBtnMinimize"},
                   {&maximise_, "最大化", "Default.TitleBtnMaximize"},
                   {&restore_, "恢复", "Default.TitleBtnRestore"},
                   {&close_, "关闭", "Default.TitleBtnClose"}};
    for (const TitleButton& b : buttons) {
        auto button = std::make_unique<engine::Button>();
        if (!button->CreateSkinned(ElementName(b.caption), b.skin, listener)) {
            return false;
        }
        *b.slot = bar_->AddChild(std::move(button), 0, 5);
    }
    maximise_->Show(false); // the frame starts maximised
    return true;
}

void TitleBand::BuildLogo(const std::string& program_folder, int logo,
                          platform::WindowHandle window, engine::Element* listener) {
    const std::string png =
        platform::MapPath("ICO\\Title\\" + std::to_string(logo) + ".png", program_folder);
    if (auto data = platform::ReadWholeFile(png)) {
        // The texture is registered under the fixed name "TITLEICO". The logo element is made only
        // when a texture by that name is found, so otherwise logo_ stays null and IsLogo is false.
        engine::AddResource(engine::ResourceKind::Texture, "TITLEICO", data->data(), data->size());
    }
    auto element = std::make_unique<engine::Element>();
    if (engine::GetTexture("TITLEICO") &&
        element->CreateFromTexture("LOGO", "TITLEICO", 0, 0, 0, 0, listener)) {
        logo_ = bar_->AddChild(std::move(element), 12, 4);
        logo_->SetElementCursor(platform::StandardCursor(platform::CursorShape::Hand));
    }
    const std::string ico =
        platform::MapPath("ICO\\Title\\" + std::to_string(logo) + ".ico", program_folder);
    // The same handle is set as both of the window's icons; a failed load leaves window_icon_ null
    // and the icons untouched.
    window_icon_ = platform::LoadIconFromFile(ico);
    if (window_icon_) {
        platform::SetWindowIcons(window, window_icon_, window_icon_);
    }
}

void TitleBand::LayOut(int width) {
    bar_->SetSize(width, kHeight);
    // The title text is exactly as wide as the hidden sub-background.
    text_->SetSize(sub_->Width(), 30);
    // Placed right to left from a 5-pixel margin: close, then maximise and restore in one shared
    // slot, then minimise. Example: width 1024 with 30-pixel buttons gives close 989,
    // maximise/restore 959 and minimise 929.
    int x = width - 5 - close_->Width();
    close_->MoveTo(x, 9);
    x -= maximise_->Width();
    maximise_->MoveTo(x, 9);
    restore_->MoveTo(x, 9);
    x -= minimise_->Width();
    minimise_->MoveTo(x, 9);
}

void TitleBand::OnButton(const engine::Element* sender, platform::WindowHandle window,
                         const std::function<void()>& close) {
    if (sender == minimise_) {
        platform::ShowWindow(window, platform::ShowMode::Minimise);
    } else if (sender == close_) {
        // Closing is left to the caller; the band changes nothing.
        close();
    } else if (sender == maximise_) {
        platform::ShowWindow(window, platform::ShowMode::Maximise);
        maximised_ = true;
        maximise_->Show(false);
        restore_->Show(true);
    } else if (sender == restore_) {
        Restore(window);
    }
}

// Restores to at most 1024 by 768, centred on the screen. Example: a 1280 by 800 screen gives 1024
// by 768 at (128, 16).
void TitleBand::Restore(platform::WindowHandle window) {
    const platform::Rect screen = platform::ScreenRect();
    const int width = std::min(screen.Width(), 1024);
    const int height = std::min(screen.Height(), 768);
    platform::ShowWindow(window, platform::ShowMode::Restore);
    const int x = (screen.Width() - width) / 2;
    const int y = (screen.Height() - height) / 2;
    platform::MoveWindow(window, {x, y, x + width, y + height});
    maximised_ = false;
    restore_->Show(false);
    maximise_->Show(true);
}

void TitleBand::ReleaseIcon() {
    // The null check and reset let ReleaseIcon run again, for example from the destructor, without
    // destroying the icon twice.
    if (window_icon_) {
        platform::DestroyIcon(window_icon_);
        window_icon_ = nullptr;
    }
}

} // namespace lobby
