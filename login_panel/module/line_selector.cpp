/*
 * Builds a horizontal row made of a caption and one text label per line, and reports presses on
 * the line labels to its listener. SetLines fills labels_, which MarkSelected and SelectedText
 * work on. MarkSelected stores the chosen index in selected_ and recolours the row, and
 * SelectedText reads the label at that index.
 */
#include "login_panel/module/line_selector.h"

#include "engine/text/gbk_text.h"
#include "engine/ui/ui_label.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <memory>

namespace ostrel {
namespace {

constexpr int kGap = 5;

} // namespace

engine::Label* LineSelector::AddText(const std::string& gbk, const char* name, int x) {
    auto label = std::make_unique<engine::Label>();
    if (!label->Create(name, 1, 1, this)) {
        return nullptr;
    }
    engine::Label* added = AddChild(std::move(label), x, 0);
    if (added) {
        added->SetTextColor(kNormalColour);
        added->SetText(std::string_view(gbk));
    }
    return added;
}

bool LineSelector::CreateSelector(engine::Element* listener) {
    return Create("选择线路", 1, 1, listener);
}

bool LineSelector::SetLines(const std::vector<platform::GbkText>& labels) {
    engine::Label* caption = AddText(platform::Utf8ToGbk("线路选择："), "提示", 0);
    if (!caption) {
        return false;
    }
    caption->SetTakesInput(false);
    // Labels go left to right with kGap between them. With a 60-wide caption and labels 30 and 40
    // wide, x runs 60, 95, 140, and the selector becomes 135 wide once the trailing gap is
    // removed.
    int x = caption->Width();
    for (const platform::GbkText& text : labels) {
        engine::Label* label = AddText(text.Bytes(), "线路", x);
        if (!label) {
            // A label that cannot be made is skipped, so labels_ may hold fewer entries than the
            // input; the caption is never in labels_.
            continue;
        }
        labels_.push_back(label);
        x += label->Width() + kGap;
    }
    SetSize(std::max(x - kGap, caption->Width()), caption->Height());
    return !labels_.empty();
}

void LineSelector::MarkSelected(const platform::GbkText& title) {
    selected_ = -1;
    for (size_t i = 0; i < labels_.size(); ++i) {
        // Only the first matching label becomes selected, and a later duplicate stays in the
        // normal colour; with no match, selected_ stays -1 and SelectedText returns an empty
        // string.
        bool chosen =
            selected_ < 0 && engine::GbkEqualsNoCase(labels_[i]->GetText(), title.Bytes());
        if (chosen) {
            selected_ = static_cast<int>(i);
        }
        labels_[i]->SetTextColor(chosen ? kSelectedColour : kNormalColour);
        // Each label is invalidated so its new colour is repainted.
        labels_[i]->Invalidate(nullptr, false);
    }
}

std::string LineSelector::SelectedText() const {
    return selected_ >= 0 ? labels_[static_cast<size_t>(selected_)]->GetText() : std::string();
}

std::intptr_t LineSelector::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                     std::intptr_t lparam) {
    if (code == engine::kNotifyLeftButton &&
        static_cast<engine::MouseAction>(wparam) == engine::MouseAction::Down) {
        for (engine::Label* label : labels_) {
            if (label == sender) {
                std::string text = label->GetText();
                // The text is copied into a local string so the pointer given to the listener
                // stays valid for the whole call.
                Notify(kNotifyLineChosen, 0, reinterpret_cast<std::intptr_t>(&text));
                return 0;
            }
        }
    }
    return engine::Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace ostrel
