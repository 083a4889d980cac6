#pragma once

// The player information panel: nickname, number, membership, score, wealth and record of
// one player, beside the avatar picture the room gives it.

#include "room/core/room_messages.h"

#include "engine/ui/ui_label.h"

namespace room::dialogs {

class PlayerInfoPanel : public engine::Element {
  public:
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 180;

    void Build();
    // `avatar`: the avatar's texture name by the room's avatar rule (empty: "NullFace").
    void ShowPlayer(const PlayerRecord& player, std::string_view avatar);

    engine::Label* First() const { return first_; }
    engine::Label* Second() const { return second_; }
    engine::Element* Avatar() const { return avatar_; }

    bool Draw(int x, int y, int width, int height) override;

  private:
    engine::Label* first_ = nullptr;
    engine::Label* second_ = nullptr;
    engine::Element* avatar_ = nullptr;
};

} // namespace room::dialogs
