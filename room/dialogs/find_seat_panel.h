#pragma once

// The find-seat panel ("uiFindSeat"): four grouped choices (1, 2 or 3 free seats, or an
// empty table), a find button raising kNotifyFindNext and a join button raising
// kNotifyFindSit with the choice, and a tip label below the panel for a miss.

#include "room/dialogs/push_button.h"

#include "engine/ui/ui_label.h"

#include <array>

namespace room::dialogs {

inline constexpr int kNotifyFindNext = 1039;
inline constexpr int kNotifyFindSit = 1040;

class FindSeatPanel : public engine::Element {
  public:
    void Build();
    int Choice();
    void ShowTip(std::string_view gbk);

    PushButton* Option(int i) const { return options_[static_cast<std::size_t>(i)]; }
    engine::Element* CloseButton() const { return close_; }
    engine::Element* FindButton() const { return find_; }
    engine::Element* JoinButton() const { return join_; }
    engine::Label* Tip() const { return tip_; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    std::array<PushButton*, 4> options_{};
    engine::Element* close_ = nullptr;
    engine::Element* find_ = nullptr;
    engine::Element* join_ = nullptr;
    engine::Label* tip_ = nullptr;
};

} // namespace room::dialogs
