#pragma once

// The find-seat panel ("uiFindSeat"): four grouped choices (1, 2 or 3 free seats, or an
// empty table), a find button raising kNotifyFindNext and a join button raising
// kNotifyFindSit with the choice, and a tip label below the panel for a miss.

#include "room/dialogs/find_panel.h"

#include "room/controls/push_button.h"

#include <array>

namespace room::dialogs {

inline constexpr int kNotifyFindNext = 1039;
inline constexpr int kNotifyFindSit = 1040;

class FindSeatPanel : public FindPanel {
  public:
    void Build();
    int Choice();

    controls::PushButton* Option(int i) const { return options_[static_cast<std::size_t>(i)]; }
    engine::Element* FindButton() const { return find_; }
    engine::Element* JoinButton() const { return join_; }

  private:
    void OnButton(engine::Element* button) override;

    std::array<controls::PushButton*, 4> options_{};
    engine::Element* find_ = nullptr;
    engine::Element* join_ = nullptr;
};

} // namespace room::dialogs
