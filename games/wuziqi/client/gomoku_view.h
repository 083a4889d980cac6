#pragma once

#include "engine/resources/texture.h"
#include "engine/ui/element.h"
#include "games/common/look.h"
#include "games/wuziqi/client/match.h"
#include "games/wuziqi/rules/bot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace wuziqi {

// The whole Gomoku window: the board on the left, the players, their clocks, the state of
// the game and the buttons on the right. It reads the match at every frame and redraws
// when the match changed or a clock ticked.
class GomokuView : public engine::Element {
  public:
    using Sender = std::function<void(std::span<const std::uint8_t>)>;

    static constexpr int kWidth = 780;
    static constexpr int kHeight = 560;

    struct Options {
        std::string room_name; // GBK, from the launch block
        bool autoplay = false; // the bot plays the player's moves (demonstrations, tests)
        int resign_after = 0;  // with autoplay: resign after this many own moves (0: never)
        std::function<void()> on_leave; // the player leaves after the game
        // Saves the window's picture as PNG after about a second, then leaves (pictures
        // for the documentation).
        std::string screenshot;
    };

    GomokuView(Match& match, Sender send_action, Options options);

    bool Build(); // creates the element and its buttons
    bool Draw(int x, int y, int width, int height) override;
    bool OnTick(float seconds) override;
    void OnLeftButton(int x, int y, engine::MouseAction action) override;

    // The centre of a board point in the view, for tests that click it.
    static engine::Rect PointRect(Point p);

  private:
    void DrawBoard(engine::Painter& painter, const MatchView& view, int x, int y);
    void DrawSide(engine::Painter& painter, const MatchView& view, int x, int y);
    void DrawPlayer(engine::Painter& painter, const MatchView& view, int seat, int x, int y);
    void UpdateButtons(const MatchView& view);
    void Act(std::optional<std::vector<std::uint8_t>> payload);

    Match& match_;
    Sender send_action_;
    Options options_;
    std::unique_ptr<engine::Texture> black_stone_;
    std::unique_ptr<engine::Texture> white_stone_;
    std::unique_ptr<engine::Font> title_font_;
    std::unique_ptr<engine::Font> clock_font_;
    games::FlatButton* resign_ = nullptr;
    games::FlatButton* draw_ = nullptr;
    games::FlatButton* accept_ = nullptr;
    games::FlatButton* decline_ = nullptr;
    games::FlatButton* leave_ = nullptr;
    std::uint64_t drawn_version_ = 0;
    int drawn_seconds_ = -1;
    float autoplay_wait_ = 0;
    int autoplay_moves_ = 0;
    float shown_for_ = 0;
    Bot bot_;
};

} // namespace wuziqi
