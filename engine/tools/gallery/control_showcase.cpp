/*
 * Builds the gallery's showcase panel. CreateShowcase stores the reporter and makes the frame from
 * the window skin. OnCreate first runs the SlicedPanel base, then fills the frame with titled
 * sections. Each section helper gets its framed panel from AddSection, adds labels through
 * AddLabel, and records named controls in targets_ with AddTarget, for Targets() to hand out.
 * Controls are created with the showcase as their last argument. OnNotify turns their click,
 * scroll and slide notifications into report lines and a status text through Say.
 */
#include "engine/tools/gallery/control_showcase.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_edit_box.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_scroll_bar.h"
#include "engine/ui/ui_slider.h"
#include "platform/text/code_page.h"

#include <cstdio>
#include <memory>

namespace gallery {

namespace {

constexpr std::uint32_t kText = 0xFF1F2328;
constexpr std::uint32_t kMuted = 0xFF57606A;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kAccent = 0xFF2F6FD6;
constexpr std::uint32_t kGreen = 0xFF1A7F37;
constexpr std::uint32_t kRed = 0xFFCF222E;

constexpr const char* kButtonSkin = "Common.Button";
constexpr const char* kPanelSkin = "Common.Panel";
constexpr const char* kWindowSkin = "Common.Window";
constexpr const char* kEditSkin = "Common.EditBack";
constexpr int kTitleBand = 30; // height of the window skin's title band

// Source literals are UTF-8, while AddLabel and the controls are given GBK text, so every shown
// literal passes through here.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

// The four states a four-state part can be shown in, with their names.
struct StateShown {
    int state;
    const char* name; // shown
    const char* id;   // in element names and reports
};
// Order matters: AddSliders indexes this table by slider number, so slider i shows
// kStates[i].state.
constexpr StateShown kStates[] = {{engine::kButtonNormal, "正常", "normal"},
                                  {engine::kButtonHover, "悬停", "hover"},
                                  {engine::kButtonPressed, "按下", "pressed"},
                                  {engine::kButtonDisabled, "禁用", "disabled"}};

void ShowState(engine::Button& button, int state) {
    // Disabled is shown by disabling the button. The other three states are forced with
    // SetState(state, true).
    if (state == engine::kButtonDisabled) {
        button.Enable(false);
    } else {
        button.SetState(state, true);
    }
}

template <class T, class... Args> std::unique_ptr<T> Made(Args&&... args) {
    return std::make_unique<T>(std::forward<Args>(args)...);
}

} // namespace

bool ControlShowcase::CreateShowcase(int width, int height, Reporter reporter) {
    reporter_ = std::move(reporter);
    // The frame is created with no parent (nullptr) and spans the whole size it is given.
    return CreateFromAnimation("showcase", kWindowSkin, 0, 9, width, height, nullptr);
}

bool ControlShowcase::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!SlicedPanel::OnCreate(width, height, record)) {
        return false;
    }
    AddLabel(*this, Gbk("控件一览：每种控件的每种状态（可点击、拖动、输入）"), 14, 9, kWhite);
    // The first row starts 10 pixels below the title band, at y 40; the second starts at y 200.
    // Each section begins 12 pixels after the previous one's width (12 + 372 + 12 = 396, 396 + 320
    // + 12 = 728, 728 + 300 + 12 = 1040). The scroll-bar section is 330 tall, so it spans both
    // rows. The returned widths are not used.
    const int top = kTitleBand + 10;
    const int row2 = top + 160;
    AddButtons(12, top);
    AddEditBoxes(396, top);
    AddSliders(728, top);
    AddScrollBars(1040, top);
    AddLabels(12, row2);
    AddPanels(396, row2);
    return true;
}

engine::SlicedPanel* ControlShowcase::AddSection(int x, int y, int width, int height,
                                                 const char* title) {
    auto section = Made<engine::SlicedPanel>();
    // Returns nullptr when the panel cannot be made, and each caller then adds nothing to its
    // section.
    if (!section->CreateFromAnimation("section", kPanelSkin, 0, 9, width, height, this)) {
        return nullptr;
    }
    engine::SlicedPanel* added = AddChild(std::move(section), x, y);
    if (added) {
        engine::Label* label = AddLabel(*added, Gbk(title), 12, 9, kText);
        // The title becomes a target only while no target exists yet. In OnCreate's order that is
        // the buttons section's title.
        if (label && targets_.empty()) {
            AddTarget("first_section_title", *label); // where tests look for drawn text
        }
    }
    return added;
}

engine::Label* ControlShowcase::AddLabel(engine::Element& parent, const std::string& gbk, int x,
                                         int y, std::uint32_t colour) {
    auto label = Made<engine::Label>();
    // Every label starts at 1 by 1. Callers that need a fixed box turn auto-size off and call
    // SetSize afterwards.
    label->Create("label", 1, 1, this);
    engine::Label* added = parent.AddChild(std::move(label), x, y);
    if (added) {
        added->SetTextColor(colour);
        added->SetText(std::string_view(gbk));
        added->SetTakesInput(false);
    }
    return added;
}

void ControlShowcase::AddTarget(const std::string& name, const engine::Element& element) {
    // Stores the centre, which is the absolute position plus half the size. For example, an 80 by
    // 24 element at (26, 74) gives (66, 86). main converts these to screen points against the main
    // window.
    targets_.push_back({name, element.AbsoluteX() + element.Width() / 2,
                        element.AbsoluteY() + element.Height() / 2, element.Width(),
                        element.Height()});
}

int ControlShowcase::AddButtons(int x, int y) {
    engine::SlicedPanel* section = AddSection(x, y, 372, 150, "按钮");
    if (!section) {
        return 0;
    }
    // The four state buttons sit 88 pixels apart (x 14, 102, 190, 278), each named "button_" plus
    // the state id. Its state name is placed 28 pixels in, below it.
    int bx = 14;
    for (const StateShown& s : kStates) {
        auto button = Made<engine::Button>();
        button->CreateSkinned(std::string("button_") + s.id, kButtonSkin, this);
        engine::Button* added = section->AddChild(std::move(button), bx, 34);
        if (added) {
            engine::Label* caption = AddLabel(*added, Gbk("确定"), 0, 0, kWhite);
            caption->SetAutoSize(false);
            caption->SetSize(added->Width(), added->Height());
            caption->SetAlignment(0, 0);
            ShowState(*added, s.state);
            if (s.state == engine::kButtonDisabled) {
                // ShowState only disables the button, so the caption of the disabled one is greyed
                // here.
                caption->SetTextColor(0xFF8C959F);
            }
            AddTarget(added->Name(), *added);
        }
        AddLabel(*section, Gbk(s.name), bx + 28, 68, kMuted);
        bx += 88;
    }
    // Two live buttons: one plain, one that repeats while held.
    const char* live[] = {"开始游戏", "连续加注"};
    for (int i = 0; i < 2; ++i) {
        auto button = Made<engine::Button>();
        button->CreateSkinned(i == 0 ? "start" : "raise", kButtonSkin, this);
        // Only the second live button repeats while held.
        button->repeat = i == 1;
        engine::Button* added = section->AddChild(std::move(button), 14 + i * 88, 102);
        if (added) {
            engine::Label* caption = AddLabel(*added, Gbk(live[i]), 0, 0, kWhite);
            caption->SetAutoSize(false);
            caption->SetSize(added->Width(), added->Height());
            caption->SetAlignment(0, 0);
            AddTarget(added->Name(), *added);
        }
    }
    // Placed at x 190, right of the two live buttons at x 14 and 102.
    AddLabel(*section, Gbk("右边的按钮按住会连续点击"), 190, 109, kMuted);
    return 372;
}

int ControlShowcase::AddEditBoxes(int x, int y) {
    engine::SlicedPanel* section = AddSection(x, y, 320, 150, "文本框");
    if (!section) {
        return 0;
    }
    struct Row {
        const char* caption;
        const char* id;
        const char* text;
        char password;
        bool focused;
    };
    // A password char of 0 shows the text as typed, and '*' masks it. Only the chat row is given
    // the keyboard holder.
    const Row rows[] = {{"帐号", "account", "棋牌高手2024", 0, false},
                        {"密码", "password", "secret88", '*', false},
                        {"聊天", "chat", "欢迎来到游戏大厅！", 0, true}};
    int ry = 34;
    for (const Row& r : rows) {
        AddLabel(*section, Gbk(r.caption), 14, ry + 6, kText);
        auto back = Made<engine::SlicedPanel>();
        back->CreateFromAnimation("edit_back", kEditSkin, 0, 9, 240, 24, this);
        // The 240 by 24 frame sits at x 60, and the 230 by 22 edit box at (66, ry + 1), so the box
        // lies 6 pixels inside the frame's left edge.
        engine::SlicedPanel* frame = section->AddChild(std::move(back), 60, ry);
        if (!frame) {
            // A failed frame or edit box skips the row without advancing ry, so the next row takes
            // its place.
            continue;
        }
        frame->SetTakesInput(false);
        auto edit = Made<engine::EditBox>();
        edit->Create(std::string("edit_") + r.id, 230, 22, this);
        engine::EditBox* added = section->AddChild(std::move(edit), 66, ry + 1);
        if (!added) {
            continue;
        }
        added->SetTextColor(kText);
        added->SetCaretColor(kAccent);
        added->SetMaxLength(32);
        added->SetPasswordChar(r.password);
        added->SetText(Gbk(r.text));
        if (r.focused) {
            added->SetHolder(engine::Holder::Keyboard);
        }
        AddTarget(added->Name(), *added);
        ry += 36;
    }
    return 320;
}

int ControlShowcase::AddSliders(int x, int y) {
    engine::SlicedPanel* section = AddSection(x, y, 300, 150, "滑块");
    if (!section) {
        return 0;
    }
    // Four horizontal sliders sit 27 pixels apart, one per kStates entry. It is the thumb, not the
    // slider, that is put into the state. Only the first slider becomes the "hslider" target.
    const float values[] = {0, 35, 70, 100};
    int sy = 36;
    for (int i = 0; i < 4; ++i) {
        auto slider = Made<engine::Slider>();
        slider->CreateSlider(std::string("hslider_") + kStates[i].id, {0, "Common.HSlider"}, 190,
                             this);
        engine::Slider* added = section->AddChild(std::move(slider), 14, sy);
        if (added) {
            added->SetValue(values[i]);
            ShowState(*added->Thumb(), kStates[i].state);
            AddLabel(*section, Gbk(kStates[i].name), 212, sy + 2, kMuted);
            if (i == 0) {
                AddTarget("hslider", *added);
            }
        }
        sy += 27;
    }
    // Two vertical sliders, 104 long, sit at x 250 and 274, right of the horizontal ones, which
    // end at 14 + 190 = 204, and their state labels at 212.
    const float vertical_values[] = {25, 80};
    for (int i = 0; i < 2; ++i) {
        auto slider = Made<engine::Slider>();
        slider->CreateSlider(i == 0 ? "vslider_a" : "vslider_b", {1, "Common.VSlider"}, 104, this);
        engine::Slider* added = section->AddChild(std::move(slider), 250 + i * 24, 34);
        if (added) {
            added->SetValue(vertical_values[i]);
        }
    }
    return 300;
}

int ControlShowcase::AddScrollBars(int x, int y) {
    engine::SlicedPanel* section = AddSection(x, y, 208, 330, "滚动条");
    if (!section) {
        return 0;
    }
    struct Bar {
        const char* name;
        int range;
        int position;
        int pressed_part; // 0 none, 1 previous, 2 thumb hovered, 3 next
    };
    // vbar_disabled differs from vbar_top only in its range of 0.
    const Bar bars[] = {{"vbar_top", 100, 0, 0},
                        {"vbar_middle", 100, 50, 2},
                        {"vbar_end", 100, 100, 3},
                        {"vbar_disabled", 0, 0, 0}};
    const char* captions[] = {"顶部", "中间", "底部", "禁用"};
    for (int i = 0; i < 4; ++i) {
        auto bar = Made<engine::ScrollBar>();
        bar->CreateScrollBar(bars[i].name, {1, "Common.VScrollBar"}, 160, this);
        engine::ScrollBar* added = section->AddChild(std::move(bar), 20 + i * 48, 34);
        if (!added) {
            continue;
        }
        added->SetScrollRange(bars[i].range, 10, 1);
        added->SetScrollPos(bars[i].position);
        if (bars[i].pressed_part == 2) {
            added->Thumb()->SetState(engine::kButtonHover, true);
        } else if (bars[i].pressed_part == 3) {
            added->Next()->SetState(engine::kButtonPressed, true);
        }
        // The captions are 48 apart, 6 pixels left of their bars at 20 + i * 48.
        AddLabel(*section, Gbk(captions[i]), 14 + i * 48, 200, kMuted);
        if (i == 0) {
            // Only the first bar's next button and thumb become targets, named with a dot after
            // the bar's name.
            AddTarget("vbar_top.next", *added->Next());
            AddTarget("vbar_top.thumb", *added->Thumb());
        }
    }
    const char* horizontal[] = {"hbar", "hbar_disabled"};
    for (int i = 0; i < 2; ++i) {
        auto bar = Made<engine::ScrollBar>();
        bar->CreateScrollBar(horizontal[i], {0, "Common.HScrollBar"}, 180, this);
        engine::ScrollBar* added = section->AddChild(std::move(bar), 14, 232 + i * 40);
        if (!added) {
            continue;
        }
        // The pair differ only in their range (200 against 0) and in the first showing its
        // previous button pressed. Both are set to position 60.
        added->SetScrollRange(i == 0 ? 200 : 0, 20, 5);
        added->SetScrollPos(60);
        if (i == 0) {
            added->Previous()->SetState(engine::kButtonPressed, true);
        }
        AddLabel(*section, Gbk(i == 0 ? "水平" : "水平（禁用）"), 14, 252 + i * 40, kMuted);
    }
    return 208;
}

int ControlShowcase::AddLabels(int x, int y) {
    engine::SlicedPanel* section = AddSection(x, y, 372, 168, "标签");
    if (!section) {
        return 0;
    }
    struct Aligned {
        const char* text;
        int horizontal;
    };
    // Horizontal alignment is -1, 0 or 1, and the vertical alignment passed is 0 for all three.
    const Aligned aligned[] = {{"左对齐", -1}, {"居中对齐", 0}, {"右对齐", 1}};
    int ly = 32;
    for (const Aligned& a : aligned) {
        auto back = Made<engine::SlicedPanel>();
        back->CreateFromAnimation("label_back", kEditSkin, 0, 9, 344, 22, this);
        engine::SlicedPanel* frame = section->AddChild(std::move(back), 14, ly);
        if (frame) {
            frame->SetTakesInput(false);
            engine::Label* label = AddLabel(*frame, Gbk(a.text), 0, 0, kText);
            label->SetAutoSize(false);
            label->SetSize(336, 22);
            // The label is 336 wide, moved to x 4 inside the 344-wide frame, which leaves 4 pixels
            // on each side.
            label->MoveTo(4, 0);
            label->SetAlignment(a.horizontal, 0);
        }
        ly += 26;
    }
    AddLabel(*section, Gbk("在线 1024 人"), 14, 116, kGreen);
    AddLabel(*section, Gbk("余额不足"), 120, 116, kRed);
    AddLabel(*section, Gbk("蓝色强调"), 200, 116, kAccent);
    // Say rewrites this label. While it is null, Say only reports.
    status_ = AddLabel(*section, Gbk("最近操作：无"), 14, 142, kText);
    return 372;
}

int ControlShowcase::AddPanels(int x, int y) {
    engine::SlicedPanel* section = AddSection(x, y, 632, 168, "面板（九宫格拉伸）");
    if (!section) {
        return 0;
    }
    struct Sized {
        const char* skin;
        int width;
        int height;
        const char* caption;
    };
    const Sized panels[] = {{kPanelSkin, 96, 56, "小面板"},
                            {kPanelSkin, 180, 110, "大面板"},
                            {kEditSkin, 110, 28, "输入框"},
                            {kWindowSkin, 200, 120, "房间窗口"}};
    int px = 14;
    for (const Sized& p : panels) {
        auto panel = Made<engine::SlicedPanel>();
        panel->CreateFromAnimation("sample_panel", p.skin, 0, 9, p.width, p.height, this);
        engine::SlicedPanel* added = section->AddChild(std::move(panel), px, 34);
        if (added) {
            // The pointer comparison holds because p.skin is copied from kWindowSkin itself. A
            // window-skinned panel gets a white caption at y 9.
            const bool window = p.skin == kWindowSkin;
            AddLabel(*added, Gbk(p.caption), 10, window ? 9 : 8, window ? kWhite : kText);
        }
        // The panels start at x 14, 124, 318 and 442: each one's width plus 14 after the previous.
        px += p.width + 14;
    }
    return 632;
}

void ControlShowcase::Say(const std::string& line, const std::string& gbk_status) {
    // The reporter gets the ASCII line. The status label shows the GBK prefix followed by
    // gbk_status.
    if (reporter_) {
        reporter_(line);
    }
    if (status_) {
        status_->SetText(std::string_view(Gbk("最近操作：") + gbk_status));
    }
}

std::intptr_t ControlShowcase::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                        std::intptr_t lparam) {
    char text[64];
    switch (code) {
    case engine::kNotifyButtonClicked:
        // The sender's name is appended unchanged to the GBK prefix, for both the line and the
        // status.
        Say("click " + sender->Name(), Gbk("点击 ") + sender->Name());
        break;
    case engine::kNotifyScrollHorizontal:
    case engine::kNotifyScrollVertical:
        // A scroll position prints unsigned. text holds at most 63 characters, and snprintf cuts
        // off anything longer.
        std::snprintf(text, sizeof text, "%s %u", sender->Name().c_str(),
                      static_cast<unsigned>(wparam));
        Say(std::string("scroll ") + text, Gbk("滚动 ") + text);
        break;
    case engine::kNotifySliderHorizontal:
    case engine::kNotifySliderVertical:
        // A slider value goes through intptr_t to int, so a negative value prints with its sign,
        // for example "slide hslider_normal 35". Every code returns 0.
        std::snprintf(text, sizeof text, "%s %d", sender->Name().c_str(),
                      static_cast<int>(static_cast<std::intptr_t>(wparam)));
        Say(std::string("slide ") + text, Gbk("滑动 ") + text);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace gallery
