/*
 * Runs a single-player tile-matching game: a TileBoard dealt from a seed is drawn as a grid of
 * glyph tiles inside a one-cell empty ring, with a side panel showing score, time left, tiles left
 * and three buttons. Clicks go through OnLeftButton to Pick, which selects one tile and, on a
 * second tile, asks the board for a Match. A path that is found is kept in path_ and drawn for a
 * short while. OnTick runs the countdown, clears that path when its time runs out, repaints when
 * the shown second changes and enables the buttons only while a game is on. Build must run before
 * the first tick, because OnTick uses the button pointers it sets.
 */
#include "games/lianliankan/client/tile_view.h"

#include "engine/graphics/glyph_font.h"
#include "platform/text/code_page.h"

#include <algorithm>

namespace lianliankan {
namespace {

constexpr int kMargin = 16;
constexpr int kPitchX = 46;
constexpr int kPitchY = 52;
// The board area spans kColumns + 2 and kRows + 2 pitches so that the outside ring, where paths
// may run, is drawn too: 14 * 46 = 644 pixels wide and 10 * 52 = 520 high.
constexpr int kBoardWidth = (TileView::kColumns + 2) * kPitchX;
constexpr int kBoardHeight = (TileView::kRows + 2) * kPitchY;
// The side panel starts at 2 * 16 + 644 = 676, which leaves 896 - 676 - 16 = 204 pixels for its
// width.
constexpr int kSideX = kMargin * 2 + kBoardWidth;
constexpr int kSideWidth = TileView::kWidth - kSideX - kMargin;

// The faces of the sixteen kinds: a character and its colour.
struct Face {
    const char* glyph;
    std::uint32_t colour;
};
// Indexed by kind - 1, wrapped by kKinds in DrawTile; the glyphs are written in UTF-8 and
// converted when drawn.
constexpr Face kFaces[TileView::kKinds] = {
    {"春", 0xFF2E9E5B}, {"夏", 0xFFD1453B}, {"秋", 0xFFCB7A1F}, {"冬", 0xFF2F6FD6},
    {"梅", 0xFFC2387A}, {"兰", 0xFF6A4FC9}, {"竹", 0xFF3C8C3C}, {"菊", 0xFFB8860B},
    {"琴", 0xFF8B5A2B}, {"棋", 0xFF1F2328}, {"书", 0xFF1F6E8C}, {"画", 0xFFB03A2E},
    {"风", 0xFF4F94F7}, {"花", 0xFFE0529C}, {"雪", 0xFF5B8DB8}, {"月", 0xFFD4A017},
};

// Every label in this file is written in UTF-8 and passes through here before reaching the
// painter.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

} // namespace

// The board dealt here with seed 1 is replaced by NewGame as soon as Build runs.
TileView::TileView(Options options)
    : options_(std::move(options)), board_(TileBoard::Generate(kRows, kColumns, kKinds, 1)) {}

engine::Rect TileView::CellRect(Cell c) {
    // Row and column are shifted by one so that ring cells at -1 land inside the board area: cell
    // {0, 0} is at (16 + 46, 16 + 52) = (62, 68), and ring cell {-1, -1} is at (16, 16).
    return {kMargin + (c.column + 1) * kPitchX, kMargin + (c.row + 1) * kPitchY, kPitchX, kPitchY};
}

bool TileView::Build() {
    if (!Create("lianliankan", kWidth, kHeight, nullptr)) {
        return false;
    }
    // No face carries a bitmap strike this large: ask for the outline face by name.
    tile_font_ = engine::Font::Create("WenQuanYi Zen Hei", 26, 400);
    title_font_ = engine::Font::Create("\xCB\xCE\xCC\xE5", 16, 700);
    // Buttons stack upward from the panel's bottom. Row 0's top is at 556 - 16 - 16 - 30 = 494,
    // and each further row sits 38 pixels higher (30 for the button plus an 8 pixel gap).
    auto add = [this](const char* label, int row, std::function<void()> click) {
        auto button = std::make_unique<games::FlatButton>(Gbk(label), std::move(click));
        button->Create(label, kSideWidth - 32, 30, nullptr);
        return AddChild(std::move(button), kSideX + 16, kHeight - kMargin - 16 - 30 - row * 38);
    };
    // Only the hint and shuffle buttons are kept, since OnTick enables and disables them; the
    // restart button always stays enabled.
    hint_button_ = add("提示", 2, [this] { Hint(); });
    shuffle_button_ = add("重排", 1, [this] { ShuffleBoard(); });
    add("重新开始", 0, [this] { NewGame(); });
    // Replaces the constructor's board with one built from the options' seed and resets every
    // counter.
    NewGame();
    return true;
}

void TileView::NewGame() {
    // Each new game advances games_, so restarts give different deals: with seed 1 the first game
    // uses 1, the second 7920 and the third 15839.
    board_ = TileBoard::Generate(kRows, kColumns, kKinds, options_.seed + 7919 * games_++);
    selected_.reset();
    hint_.reset();
    path_.clear();
    time_left_ = kSeconds;
    score_ = 0;
    shuffles_left_ = kShuffles;
    Invalidate(nullptr, true);
}

bool TileView::OnTick(float seconds) {
    // Time stops running once the board is cleared or the clock reaches zero, and the hint and
    // shuffle buttons go dark at the same moment.
    bool playing = !board_.Cleared() && time_left_ > 0;
    if (playing) {
        time_left_ = std::max(0.0f, time_left_ - seconds);
    }
    // path_left_ counts down the 0.35 seconds set in Pick; the joining line is removed only when
    // it runs out.
    if (path_left_ > 0) {
        path_left_ -= seconds;
        if (path_left_ <= 0) {
            path_.clear();
            Invalidate(nullptr, false);
        }
    }
    // Rounds up, so 12.2 seconds shows as 13. shown_seconds_ starts at -1, so the first tick
    // always repaints.
    int shown = static_cast<int>(time_left_ + 0.999f);
    if (shown != shown_seconds_) {
        shown_seconds_ = shown;
        Invalidate(nullptr, false);
    }
    hint_button_->SetEnabled(playing);
    shuffle_button_->SetEnabled(playing && shuffles_left_ > 0);
    shown_for_ += seconds;
    // The screenshot is taken once, after more than a second on screen; clearing the path stops it
    // from repeating, and the close callback then runs if one is set.
    if (!options_.screenshot.empty() && shown_for_ > 1.0f) {
        GetRoot()->GetPainter()->SaveScreenshot(options_.screenshot, 20, "");
        options_.screenshot.clear();
        if (options_.on_close) {
            options_.on_close();
        }
    }
    return true;
}

void TileView::OnLeftButton(int x, int y, engine::MouseAction action) {
    // Clicks left of or above the margin are dropped before dividing, because integer division
    // would round small negatives toward zero and place them in a real row or column.
    if (action != engine::MouseAction::Click || x < kMargin || y < kMargin) {
        return;
    }
    // Subtracting one undoes CellRect's shift: x = 62 gives column (62 - 16) / 46 - 1 = 0, while a
    // click in the ring gives -1 or kColumns and is ignored below.
    Cell c{(y - kMargin) / kPitchY - 1, (x - kMargin) / kPitchX - 1};
    if (c.row >= 0 && c.row < kRows && c.column >= 0 && c.column < kColumns) {
        Pick(c);
    }
}

void TileView::Pick(Cell c) {
    // Clicks after the game has ended, or on an empty cell, change nothing and do not repaint.
    if (board_.Cleared() || time_left_ <= 0 || board_.At(c) == 0) {
        return;
    }
    // With nothing selected the cell becomes selected; clicking the selected cell again deselects
    // it.
    if (!selected_ || *selected_ == c) {
        selected_ = selected_ ? std::nullopt : std::optional<Cell>(c);
    } else if (auto path = board_.Match(*selected_, c)) {
        path_ = *path;
        path_left_ = 0.35f;
        selected_.reset();
        hint_.reset();
        score_ += 10;
        // A board with tiles but no move left is dealt again for free.
        for (std::uint32_t tries = 0; !board_.Cleared() && !board_.FindMove() && tries < 3;
             ++tries) {
            // The seed mixes in score_ and the try count so successive redeals differ; after three
            // tries the board is left as it is.
            board_.Shuffle(options_.seed + static_cast<std::uint32_t>(score_) + tries);
        }
    } else {
        selected_ = c;
    }
    Invalidate(nullptr, false);
}

void TileView::Hint() {
    // Costs 5 points only when a move is found, never taking the score below zero; the pair stays
    // outlined until the next match or shuffle clears hint_.
    hint_ = board_.FindMove();
    if (hint_) {
        score_ = std::max(0, score_ - 5);
    }
    Invalidate(nullptr, false);
}

void TileView::ShuffleBoard() {
    if (shuffles_left_ <= 0) {
        return;
    }
    --shuffles_left_;
    // The seed depends on the shuffles left and the score, so repeated shuffles at the same score
    // still differ: with seed 1, score 20 and two shuffles left, it is 1 + 31 * 22 = 683.
    board_.Shuffle(options_.seed + 31 * static_cast<std::uint32_t>(shuffles_left_ + score_));
    selected_.reset();
    hint_.reset();
    Invalidate(nullptr, false);
}

void TileView::DrawTile(engine::Painter& painter, Cell c, int kind, bool selected, bool hinted) {
    engine::Rect cell = CellRect(c);
    // The tile is inset 2 pixels on every side of its 46 by 52 cell, which leaves gaps between
    // neighbours.
    engine::Rect tile{cell.x + 2, cell.y + 2, cell.width - 4, cell.height - 4};
    // A shadow below, then the face.
    games::FillRoundRect(painter, {tile.x + 1, tile.y + 3, tile.width, tile.height}, 6, 0xFFB9C2CC);
    std::uint32_t border = selected ? games::colours::kAccent
                           : hinted ? 0xFF2E9E5B
                                    : games::colours::kBorder;
    games::FillRoundRect(painter, tile, 6, selected ? games::colours::kAccentSoft : 0xFFFFFBF2,
                         border);
    // A second rectangle one pixel inside the first doubles the border's thickness for selected
    // and hinted tiles.
    if (selected || hinted) {
        engine::Rect inner{tile.x + 1, tile.y + 1, tile.width - 2, tile.height - 2};
        painter.DrawRect(nullptr, inner, border);
    }
    // Kinds start at 1, and kinds above kKinds reuse faces: kind 17 looks like kind 1.
    const Face& face = kFaces[(kind - 1) % kKinds];
    std::string glyph = Gbk(face.glyph);
    const engine::Font* previous = painter.SetFont(tile_font_.get());
    // Without a font the size is zero, and the glyph is placed at the tile's centre point.
    engine::TextSize size =
        painter.GetFont() ? painter.GetFont()->Measure(glyph) : engine::TextSize{};
    painter.DrawText(nullptr, tile.x + (tile.width - size.width) / 2,
                     tile.y + (tile.height - size.height) / 2, face.colour, glyph);
    // The previous font is restored so that later text in this paint is unaffected.
    painter.SetFont(previous);
}

bool TileView::Draw(int x, int y, int width, int height) {
    engine::Painter& painter = *GetRoot()->GetPainter();
    painter.FillRect(nullptr, {x, y, width, height}, games::colours::kWindow);
    games::FillRoundRect(painter, {x + kMargin, y + kMargin, kBoardWidth, kBoardHeight},
                         games::kCornerRadius, 0xFFE4EAF1, games::colours::kBorder);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            Cell c{row, column};
            int kind = board_.At(c);
            if (kind == 0) {
                continue;
            }
            bool hinted = hint_ && (hint_->first == c || hint_->second == c);
            DrawTile(painter, c, kind, selected_ && *selected_ == c, hinted);
        }
    }
    // Each segment of the path is drawn as a 3-pixel-thick bar between cell centres; ring cells
    // land in the board area's frame.
    for (std::size_t i = 1; i < path_.size(); ++i) {
        engine::Rect a = CellRect(path_[i - 1]), b = CellRect(path_[i]);
        int ax = a.x + a.width / 2, ay = a.y + a.height / 2;
        int bx = b.x + b.width / 2, by = b.y + b.height / 2;
        // A segment from centre x 85 to 177 on one row becomes a bar starting at x 84, 95 pixels
        // wide and 3 high.
        engine::Rect line{std::min(ax, bx) - 1, std::min(ay, by) - 1, std::abs(bx - ax) + 3,
                          std::abs(by - ay) + 3};
        painter.FillRect(nullptr, line, games::colours::kDanger);
    }
    DrawSide(painter, x + kSideX, y + kMargin);
    return true;
}

// Cleared takes precedence over the time-out message, since the clock stops when the board is
// cleared.
std::string TileView::StatusText() const {
    if (board_.Cleared()) {
        return Gbk("全部消除，恭喜过关！");
    }
    if (time_left_ <= 0) {
        return Gbk("时间到，游戏结束。");
    }
    return Gbk("点击两张相同的牌消除。");
}

void TileView::DrawSide(engine::Painter& painter, int x, int y) {
    int height = kHeight - 2 * kMargin;
    games::FillRoundRect(painter, {x, y, kSideWidth, height}, games::kCornerRadius,
                         games::colours::kSurface, games::colours::kBorder);
    const engine::Font* previous = painter.SetFont(title_font_.get());
    painter.DrawText(nullptr, x + 16, y + 16, games::colours::kText, Gbk("连连看"));
    painter.SetFont(previous);
    painter.DrawText(nullptr, x + 16, y + 42, games::colours::kMutedText,
                     Gbk("玩家：") + options_.player);

    // Each value box is 48 pixels high at a 58-pixel pitch below y + 76, with a small label and
    // then the value in the title font.
    auto value = [&](int row, const char* label, const std::string& text, std::uint32_t colour) {
        int top = y + 76 + row * 58;
        games::FillRoundRect(painter, {x + 16, top, kSideWidth - 32, 48}, games::kCornerRadius,
                             games::colours::kWindow);
        painter.DrawText(nullptr, x + 28, top + 8, games::colours::kMutedText, Gbk(label));
        const engine::Font* before = painter.SetFont(title_font_.get());
        painter.DrawText(nullptr, x + 28, top + 26, colour, text);
        painter.SetFont(before);
    };
    value(0, "得分", std::to_string(score_), games::colours::kText);
    // The clock uses the rounded-up seconds kept by OnTick and switches to the danger colour below
    // 30 seconds.
    value(1, "剩余时间", games::ClockText(shown_seconds_),
          time_left_ < 30 ? games::colours::kDanger : games::colours::kAccent);
    value(2, "剩余牌数", std::to_string(board_.TilesLeft()), games::colours::kText);
    // The three boxes end at y + 76 + 2 * 58 + 48 = 240, so the shuffle line and status line
    // follow below them.
    painter.DrawText(nullptr, x + 16, y + 258, games::colours::kMutedText,
                     Gbk("可重排次数：") + std::to_string(shuffles_left_));
    painter.DrawText(nullptr, x + 16, y + 282,
                     board_.Cleared() ? games::colours::kAccent : games::colours::kText,
                     StatusText());
}

} // namespace lianliankan
