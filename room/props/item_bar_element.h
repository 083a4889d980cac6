#pragma once

// The item bar of the control bar ("ItemView"): five item cases with the own player's prop
// icons and counts, the gold and charm line, the paging buttons and the refresh button,
// which raises kNotifyPropsRefresh with kPropsRefreshValue to the listener. A click on a
// case that holds a prop raises kNotifyPropChosen with the prop's id.

#include "room/props/item_bar.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"

#include <array>

namespace room::props {

inline constexpr int kNotifyPropsRefresh = 18;
inline constexpr int kPropsRefreshValue = 100;
inline constexpr int kNotifyPropChosen = 0x7A20;

// A case tells the bar it was clicked; the bar knows which prop it shows.
class ItemCaseElement : public engine::Element {
  public:
    void OnLeftButton(int x, int y, engine::MouseAction action) override;
};

class ItemBarElement : public engine::Element {
  public:
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 80;
    static constexpr int kCaseSize = 32;

    void Build();
    // Shows the own player's record (null: nothing yet).
    void Refresh(const PropsRecord* own);

    engine::Element* Case(std::size_t i) const { return cases_[i]; }
    engine::Element* Icon(std::size_t i) const { return icons_[i]; }
    engine::Label* Count(std::size_t i) const { return counts_[i]; }
    engine::Label* Info() const { return info_; }
    engine::Element* Previous() const { return previous_; }
    engine::Element* Next() const { return next_; }
    engine::Element* RefreshButton() const { return refresh_; }
    // The prop shown in case `i` (0: none).
    std::int32_t PropIn(std::size_t i) const { return shown_.cases[i].prop; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    bool ShowIcon(std::size_t i, const ItemCase& item);
    void Show(const ItemBarView& view);

    ItemBar bar_;
    ItemBarView shown_;
    const PropsRecord* own_ = nullptr;
    std::array<engine::Element*, kItemCases> cases_{};
    std::array<engine::Element*, kItemCases> icons_{};
    std::array<engine::Label*, kItemCases> counts_{};
    engine::Label* info_ = nullptr;
    engine::Element* previous_ = nullptr;
    engine::Element* next_ = nullptr;
    engine::Element* refresh_ = nullptr;
};

} // namespace room::props
