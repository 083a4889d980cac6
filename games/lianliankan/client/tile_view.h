#pragma once

#include "engine/ui/element.h"
#include "games/common/look.h"
#include "games/lianliankan/rules/tile_board.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lianliankan {

// The tile-matching window: the board with one free ring around it (paths may run
// there), and beside it the player, the score, the time left and the buttons.
class TileView : public engine::Element {
  public:
    static constexpr int kRows = 8;
    static constexpr int kColumns = 12;
    static constexpr int kKinds = 16;
    static constexpr int kSeconds = 300;
    static constexpr int kShuffles = 3;
    static constexpr int kWidth = 896;
    static constexpr int kHeight = 556;

    struct Options {
        std::string player; // GBK account name shown beside the board
        std::uint32_t seed = 1;
        std::string screenshot; // saved after about a second, then the window closes
        std::function<void()> on_close;
    };

    explicit TileView(Options options);
    bool Build();

    bool Draw(int x, int y, int width, int height) override;
    bool OnTick(float seconds) override;
    void OnLeftButton(int x, int y, engine::MouseAction action) override;

    // Where a cell is drawn (the outside ring is row or column -1 and kRows or kColumns).
    static engine::Rect CellRect(Cell c);

  private:
    void NewGame();
    void Pick(Cell c);
    void Hint();
    void ShuffleBoard();
    void DrawTile(engine::Painter& painter, Cell c, int kind, bool selected, bool hinted);
    void DrawSide(engine::Painter& painter, int x, int y);
    std::string StatusText() const;

    Options options_;
    TileBoard board_;
    std::optional<Cell> selected_;
    std::optional<std::pair<Cell, Cell>> hint_;
    std::vector<Cell> path_;
    float path_left_ = 0;
    float time_left_ = kSeconds;
    int score_ = 0;
    int shuffles_left_ = kShuffles;
    int shown_seconds_ = -1;
    float shown_for_ = 0;
    std::uint32_t games_ = 0;
    std::unique_ptr<engine::Font> tile_font_;
    std::unique_ptr<engine::Font> title_font_;
    games::FlatButton* hint_button_ = nullptr;
    games::FlatButton* shuffle_button_ = nullptr;
};

} // namespace lianliankan
