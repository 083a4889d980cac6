/*
 * Draws a Gomoku game and turns the player's clicks and buttons into actions. The Match is held by
 * reference and holds the game state; each paint and tick reads a MatchView from it, and any
 * payload a Match call returns goes out through send_action_ by way of Act. OnTick repaints when
 * the view's version or clock total changes and keeps the buttons in step. When autoplay is on,
 * OnTick also lets bot_ move every 0.2 seconds on the player's turn. Build must run before the
 * first tick, because UpdateButtons uses the button pointers it creates.
 */
#include "games/wuziqi/client/gomoku_view.h"

#include "engine/graphics/glyph_font.h"
#include "platform/text/code_page.h"

#include <algorithm>

namespace wuziqi {
namespace {

constexpr int kMargin = 16;
constexpr int kCell = 34;
constexpr int kBoardInset = 24; // from the board's edge to the first line
// The lines span kBoardSize - 1 cells, plus the inset on both sides.
constexpr int kBoardPixels = 2 * kBoardInset + (kBoardSize - 1) * kCell;
constexpr int kStone = 30;
constexpr int kSideX = kMargin * 2 + kBoardPixels;
constexpr int kSideWidth = GomokuView::kWidth - kSideX - kMargin;

constexpr std::uint32_t kWood = 0xFFE6C88F;
constexpr std::uint32_t kWoodEdge = 0xFFC9A466;
constexpr std::uint32_t kLine = 0xFF6B4F2A;

std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

// The sum changes whenever either clock ticks, so one number tells OnTick when to repaint.
int TotalSeconds(const MatchView& view) {
    return view.seconds_left[0] + view.seconds_left[1];
}

} // namespace

GomokuView::GomokuView(Match& match, Sender send_action, Options options)
    : match_(match), send_action_(std::move(send_action)), options_(std::move(options)),
      bot_(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this))) {}

engine::Rect GomokuView::PointRect(Point p) {
    // The rect is centred on the line crossing: point {0, 0} crosses at (40, 40), so its rect is
    // (23, 23, 34, 34).
    int cx = kMargin + kBoardInset + p.x * kCell;
    int cy = kMargin + kBoardInset + p.y * kCell;
    return {cx - kCell / 2, cy - kCell / 2, kCell, kCell};
}

bool GomokuView::Build() {
    if (!Create("gomoku", kWidth, kHeight, nullptr)) {
        return false;
    }
    black_stone_ = games::MakeDisc(kStone, 0xFF5A5F66, 0xFF101214, 0xFF000000);
    white_stone_ = games::MakeDisc(kStone, 0xFFFFFFFF, 0xFFD5D9DE, 0xFF9AA1A9);
    title_font_ = engine::Font::Create("\xCB\xCE\xCC\xE5", 16, 700);
    clock_font_ = engine::Font::Create("\xCB\xCE\xCC\xE5", 16, 400);

    auto add = [this](const char* label, int row, int column, int columns,
                      std::function<void()> click) {
        int gap = 8;
        // Buttons in one row share the panel's inner width: with 2 columns each button is
        // (kSideWidth - 32 - 8) / 2 wide, with an 8 pixel gap between them.
        int width = (kSideWidth - 32 - gap * (columns - 1)) / columns;
        auto button = std::make_unique<games::FlatButton>(Gbk(label), std::move(click));
        button->Create(label, width, 30, nullptr);
        return AddChild(std::move(button), kSideX + 16 + column * (width + gap),
                        kHeight - kMargin - 16 - 30 - row * 38);
    };
    // Resign and offer-draw share row 1, accept and decline share row 2, and leave fills row 0 at
    // the bottom.
    resign_ = add("认输", 1, 0, 2, [this] { Act(match_.Resign()); });
    draw_ = add("求和", 1, 1, 2, [this] { Act(match_.OfferDraw()); });
    accept_ = add("同意和棋", 2, 0, 2, [this] { Act(match_.AnswerDraw(true)); });
    decline_ = add("拒绝", 2, 1, 2, [this] { Act(match_.AnswerDraw(false)); });
    leave_ = add("离开", 0, 0, 1, [this] {
        if (options_.on_leave) {
            options_.on_leave();
        }
    });
    UpdateButtons(match_.View());
    return true;
}

// When the Match call yields no payload nothing is sent, but the view still repaints.
void GomokuView::Act(std::optional<std::vector<std::uint8_t>> payload) {
    if (payload && send_action_) {
        send_action_(*payload);
    }
    Invalidate(nullptr, true);
}

bool GomokuView::OnTick(float seconds) {
    MatchView view = match_.View();
    // Repaints only when the match's version or the clock total differs from what was last drawn.
    if (view.version != drawn_version_ || TotalSeconds(view) != drawn_seconds_) {
        drawn_version_ = view.version;
        drawn_seconds_ = TotalSeconds(view);
        UpdateButtons(view);
        Invalidate(nullptr, true);
    }
    shown_for_ += seconds;
    // Taken once, after more than a second on screen; clearing the path stops it from repeating.
    if (!options_.screenshot.empty() && shown_for_ > 1.0f) {
        // The frame drawn last is in the back buffer.
        GetRoot()->GetPainter()->SaveScreenshot(options_.screenshot, 20, "");
        options_.screenshot.clear();
        if (options_.on_leave) {
            options_.on_leave();
        }
    }
    if (options_.autoplay && match_.MyTurn()) {
        autoplay_wait_ += seconds;
        if (autoplay_wait_ >= 0.2f) {
            autoplay_wait_ = 0;
            // The bot's stone follows from whether the player's own seat is the black seat.
            Stone own = view.own_seat == view.black_seat ? Stone::kBlack : Stone::kWhite;
            // After resign_after moves the bot resigns exactly once: autoplay_moves_ is pushed one
            // past the limit, so neither this branch's action nor a move fires again.
            if (options_.resign_after > 0 && autoplay_moves_ >= options_.resign_after) {
                if (autoplay_moves_ == options_.resign_after) {
                    ++autoplay_moves_; // once
                    Act(match_.Resign());
                }
            } else if (auto move = bot_.ChooseMove(view.board, own)) {
                ++autoplay_moves_;
                Act(match_.Move(*move));
            }
        }
    }
    return true;
}

void GomokuView::UpdateButtons(const MatchView& view) {
    // Resign only while playing; a draw offer only when none is open in either direction; leave
    // only when not playing; accept and decline are shown only while an offer to this player
    // stands.
    bool playing = view.phase == Phase::kPlaying;
    resign_->SetEnabled(playing);
    draw_->SetEnabled(playing && !view.my_draw_offer_open && !view.draw_offered_to_me);
    accept_->Show(view.draw_offered_to_me);
    decline_->Show(view.draw_offered_to_me);
    leave_->SetEnabled(!playing);
}

void GomokuView::OnLeftButton(int x, int y, engine::MouseAction action) {
    if (action != engine::MouseAction::Click) {
        return;
    }
    // Adding half a cell rounds to the nearest crossing: with the first line at x = 40, a click at
    // x = 50 gives (50 - 40 + 17) / 34 = 0, and one at x = 58 gives 1.
    int column = (x - kMargin - kBoardInset + kCell / 2) / kCell;
    int row = (y - kMargin - kBoardInset + kCell / 2) / kCell;
    // Clicks in the top or left margin, or off the board, are dropped; whether anything is sent
    // depends on what Match returns for the move.
    if (x < kMargin || y < kMargin || !OnBoard(Point{column, row})) {
        return;
    }
    Act(match_.Move(Point{column, row}));
}

bool GomokuView::Draw(int x, int y, int width, int height) {
    engine::Painter& painter = *GetRoot()->GetPainter();
    MatchView view = match_.View();
    painter.FillRect(nullptr, {x, y, width, height}, games::colours::kWindow);
    DrawBoard(painter, view, x + kMargin, y + kMargin);
    DrawSide(painter, view, x + kSideX, y + kMargin);
    return true;
}

void GomokuView::DrawBoard(engine::Painter& painter, const MatchView& view, int x, int y) {
    games::FillRoundRect(painter, {x, y, kBoardPixels, kBoardPixels}, games::kCornerRadius, kWood,
                         kWoodEdge);
    // Grid lines are 1 pixel thick and run from the first line to the last inclusive, hence the +
    // 1.
    int first = kBoardInset;
    int last = kBoardInset + (kBoardSize - 1) * kCell;
    for (int i = 0; i < kBoardSize; ++i) {
        int at = kBoardInset + i * kCell;
        painter.FillRect(nullptr, {x + first, y + at, last - first + 1, 1}, kLine);
        painter.FillRect(nullptr, {x + at, y + first, 1, last - first + 1}, kLine);
    }
    // The star points.
    for (Point star : {Point{3, 3}, Point{11, 3}, Point{7, 7}, Point{3, 11}, Point{11, 11}}) {
        int cx = x + kBoardInset + star.x * kCell, cy = y + kBoardInset + star.y * kCell;
        // Each star point is a 5 by 5 square centred on its crossing.
        painter.FillRect(nullptr, {cx - 2, cy - 2, 5, 5}, kLine);
    }
    for (int row = 0; row < kBoardSize; ++row) {
        for (int column = 0; column < kBoardSize; ++column) {
            Stone stone = view.board.At(Point{column, row});
            if (stone == Stone::kNone) {
                continue;
            }
            const engine::Texture* texture =
                stone == Stone::kBlack ? black_stone_.get() : white_stone_.get();
            int cx = x + kBoardInset + column * kCell, cy = y + kBoardInset + row * kCell;
            // Stones are kStone pixels square, centred on the crossing.
            painter.DrawTexture(nullptr, cx - kStone / 2, cy - kStone / 2, kStone, kStone, 0, 255,
                                texture);
        }
    }
    auto mark = [&](Point p, std::uint32_t colour, int size) {
        int cx = x + kBoardInset + p.x * kCell, cy = y + kBoardInset + p.y * kCell;
        painter.FillRect(nullptr, {cx - size / 2, cy - size / 2, size, size}, colour);
    };
    // The winning line gets larger marks; the last move is marked only when there is no winning
    // line, so the two kinds of mark never appear together.
    for (Point p : view.winning_line) {
        mark(p, games::colours::kDanger, 8);
    }
    if (view.last_move && view.winning_line.empty()) {
        mark(*view.last_move, games::colours::kDanger, 6);
    }
}

void GomokuView::DrawPlayer(engine::Painter& painter, const MatchView& view, int seat, int x,
                            int y) {
    // The highlight follows the seat to move, and only during play.
    bool to_move = view.phase == Phase::kPlaying && view.turn_seat == seat;
    const int width = kSideWidth - 32;
    games::FillRoundRect(painter, {x, y, width, 76}, games::kCornerRadius,
                         to_move ? games::colours::kAccentSoft : games::colours::kSurface,
                         to_move ? games::colours::kAccent : games::colours::kBorder);
    bool black = seat == view.black_seat;
    painter.DrawTexture(nullptr, x + 12, y + 12, 24, 24, 0, 255,
                        black ? black_stone_.get() : white_stone_.get());
    // An empty name shows the empty-seat label; the own-seat marker is added only after the
    // connecting and waiting phases.
    std::string name = view.names[seat].empty() ? Gbk("（空座）") : view.names[seat];
    if (seat == view.own_seat && view.phase != Phase::kConnecting &&
        view.phase != Phase::kWaiting) {
        name += Gbk("（我）");
    }
    painter.DrawText(nullptr, x + 46, y + 14, games::colours::kText, name);
    painter.DrawText(nullptr, x + 46, y + 32, games::colours::kMutedText,
                     Gbk(black ? "执黑 · 先行" : "执白"));
    const engine::Font* previous = painter.SetFont(clock_font_.get());
    // The clock is placed 64 pixels in from the box's right edge, in the accent colour for the
    // player to move.
    painter.DrawText(nullptr, x + width - 64, y + 50,
                     to_move ? games::colours::kAccent : games::colours::kText,
                     games::ClockText(view.seconds_left[seat]));
    painter.SetFont(previous);
}

void GomokuView::DrawSide(engine::Painter& painter, const MatchView& view, int x, int y) {
    int height = kHeight - 2 * kMargin;
    games::FillRoundRect(painter, {x, y, kSideWidth, height}, games::kCornerRadius,
                         games::colours::kSurface, games::colours::kBorder);
    const engine::Font* previous = painter.SetFont(title_font_.get());
    painter.DrawText(nullptr, x + 16, y + 16, games::colours::kText, Gbk("五子棋"));
    painter.SetFont(previous);
    painter.DrawText(nullptr, x + 16, y + 40, games::colours::kMutedText, options_.room_name);

    // The opponent above, the player below, as they sit at the board.
    int own = view.own_seat <= 1 ? view.own_seat : 0;
    DrawPlayer(painter, view, 1 - own, x + 16, y + 68);
    DrawPlayer(painter, view, own, x + 16, y + 152);

    games::FillRoundRect(painter, {x + 16, y + 244, kSideWidth - 32, 64}, games::kCornerRadius,
                         games::colours::kWindow);
    painter.DrawText(nullptr, x + 28, y + 256, games::colours::kMutedText,
                     Gbk(view.phase == Phase::kOver ? "对局结果" : "对局状态"));
    painter.DrawText(nullptr, x + 28, y + 278,
                     view.phase == Phase::kOver ? games::colours::kAccent : games::colours::kText,
                     view.status);
    if (view.phase == Phase::kPlaying) {
        // The move number is the stone count plus one, which is the number of the move about to be
        // played.
        painter.DrawText(nullptr, x + 16, y + 322, games::colours::kMutedText,
                         Gbk("第") + std::to_string(view.board.StoneCount() + 1) + Gbk("手"));
    }
}

} // namespace wuziqi
