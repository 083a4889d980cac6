/*
 * Draws and drives the room's player list. OnCreate loads the columns, the cell pictures and the
 * nine frames of each of the three header skins, then adds two scroll bars as children. scroll_x_
 * and scroll_y_ hold the content offset as zero or negative numbers, while the bars hold the same
 * offset as positive positions; ScrollTo clamps the offset to the bars' ranges and keeps both in
 * step. Every row count, lookup and paint reads the model through data_.Read, so the list keeps no
 * copy of the players. Mouse input goes through ColumnAt and RowAt to header sorts and to
 * notifications.
 */
#include "room/elements/player_list.h"

#include "engine/graphics/painter.h"
#include "engine/ui/element_root.h"
#include "engine/ui/ui_scroll_bar.h"
#include "room/elements/skin_art.h"

#include <algorithm>

namespace room::elements {

namespace {

// Pixels per wheel notch and per horizontal bar step; the vertical bar steps by one row instead.
constexpr int kWheelStep = 10;
constexpr int kTextOffsetX = 8;
constexpr int kTextOffsetY = 4;
constexpr std::uint32_t kSelectionColour = 0xFFFFE891;
constexpr std::uint32_t kHeaderTextColour = 0xFF010101;
constexpr std::uint32_t kGridColour = 0xFFEEF1F5;
constexpr const char* kHeaderSkins[3] = {"Common.ListHeaderL", "Common.ListHeaderM",
                                         "Common.ListHeaderR"};

} // namespace

PlayerList::PlayerList(RoomData& data, std::string programFolder)
    : data_(data), program_folder_(std::move(programFolder)) {}

bool PlayerList::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!Element::OnCreate(width, height, record)) {
        return false;
    }
    columns_ = window::LoadColumns(program_folder_);
    // One state per column, all zero (unsorted) at first, so any index ColumnAt returns can index
    // sort_state_.
    sort_state_.assign(columns_.columns.size(), 0);
    using namespace window;
    pictures_[kPictureIdle] = TexturePart("Zarnet.IdleBack", 0, 0, 25, 18);
    pictures_[kPictureWait] = TexturePart("Zarnet.WaitBack", 0, 0, 25, 18);
    pictures_[kPictureReady] = TexturePart("Zarnet.ReadyBack", 0, 0, 25, 18);
    pictures_[kPictureLook] = TexturePart("Zarnet.LookBack", 0, 0, 25, 18);
    pictures_[kPictureNoMark] = TexturePart("Zarnet.Friend", 0, 0, 23, 18);
    pictures_[kPictureFriend] = TexturePart("Zarnet.Friend", 23, 0, 23, 18);
    pictures_[kPictureBlackList] = TexturePart("Zarnet.BlackList", 0, 0, 23, 18);
    // Ten 15-by-15 item pictures sit side by side in one texture, so item i starts at x = i*15
    // (item 3 at 45).
    for (int i = 0; i < 10; ++i) {
        pictures_[kPictureFirstItem + i] = TexturePart("Zarnet.Items", i * 15, 0, 15, 15);
    }
    // Each piece (first, middle and last column) has three frames per sort state: left edge,
    // middle, right edge. DrawHeaders reads frames 3*state to 3*state+2.
    for (int piece = 0; piece < 3; ++piece) {
        for (int frame = 0; frame < 9; ++frame) {
            header_pieces_[piece][frame] = AnimationFrame(kHeaderSkins[piece], frame);
        }
    }
    auto horizontal = std::make_unique<engine::ScrollBar>();
    // Both bars have a 16-pixel floor. The horizontal bar stops 20 pixels short of the right edge
    // to leave the vertical bar's corner.
    horizontal->CreateScrollBar("横向滚动", {0, "Common.ScrollBarH"}, std::max(width - 20, 16),
                                this);
    horizontal_ = AddChild(std::move(horizontal), 2, height - 18);
    auto vertical = std::make_unique<engine::ScrollBar>();
    vertical->CreateScrollBar("纵向滚动", {1, "Common.ScrollBarV"}, std::max(height - 4, 16), this);
    vertical_ = AddChild(std::move(vertical), width - 18, 2);
    return true;
}

// Width left for rows after the vertical bar and a 2-pixel margin; left clicks at or past it are
// ignored.
int PlayerList::ListWidth() const {
    return Width() - (vertical_ ? vertical_->Width() : 0) - 2;
}

int PlayerList::ListHeight() const {
    return Height() - (horizontal_ ? horizontal_->Height() : 0) - 2;
}

int PlayerList::ContentWidth() const {
    int width = 0;
    for (const window::ColumnInfo& column : columns_.columns) {
        width += column.width;
    }
    return width;
}

int PlayerList::RowCount() const {
    return static_cast<int>(
        data_.Read([](const RoomModel& model) { return model.Order().size(); }));
}

void PlayerList::OnSize(int width, int height) {
    Element::OnSize(width, height);
    if (horizontal_ && vertical_) {
        horizontal_->MoveTo(2, height - horizontal_->Height() - 2);
        horizontal_->SetSize(std::max(width - vertical_->Width() - 4, 16), horizontal_->Height());
        vertical_->MoveTo(width - vertical_->Width() - 2, 2);
        vertical_->SetSize(vertical_->Width(), std::max(height - 4, 16));
    }
    UpdateScrollBars();
}

void PlayerList::UpdateScrollBars() {
    if (!horizontal_ || !vertical_) {
        return;
    }
    // A range is how far the content exceeds the view, and never below zero. Example: 30 rows need
    // 30*18+18 = 558 pixels, so a 300-pixel list area gives a vertical range of 258.
    const int rangeX = std::max(ContentWidth() - ListWidth(), 0);
    const int rangeY = std::max(RowCount() * kRowHeight + kHeaderHeight - ListHeight(), 0);
    horizontal_->SetScrollRange(rangeX, std::max(ListWidth() - 20, 10), kWheelStep);
    vertical_->SetScrollRange(rangeY, std::max(ListHeight() - kHeaderHeight - kRowHeight, 10),
                              kRowHeight);
    // Re-applying the current offset clamps it into the new ranges, so a list that shrank does not
    // stay scrolled past its end.
    ScrollTo(-scroll_x_, -scroll_y_);
}

// x and y are positive scroll positions, clamped to 0..range and stored negated. Example: y = 500
// with range 258 stores scroll_y_ = -258.
void PlayerList::ScrollTo(int x, int y) {
    const int rangeX = horizontal_ ? horizontal_->Range() : 0;
    const int rangeY = vertical_ ? vertical_->Range() : 0;
    scroll_x_ = -std::clamp(x, 0, rangeX);
    scroll_y_ = -std::clamp(y, 0, rangeY);
    // A bar is set only when its position differs, so a call made from the bar's own notification
    // does not set it again.
    if (horizontal_ && horizontal_->GetScrollPos() != -scroll_x_) {
        horizontal_->SetScrollPos(-scroll_x_);
    }
    if (vertical_ && vertical_->GetScrollPos() != -scroll_y_) {
        vertical_->SetScrollPos(-scroll_y_);
    }
    Invalidate(nullptr, false);
}

void PlayerList::ModelChanged() {
    UpdateScrollBars();
}

void PlayerList::Select(PlayerKey key) {
    selected_ = key;
    Invalidate(nullptr, false);
}

void PlayerList::ShowPlayer(PlayerKey key) {
    // The player's index in model order, or -1 when the key is not in the order; then nothing
    // scrolls.
    const int row = data_.Read([&](const RoomModel& model) {
        const auto& order = model.Order();
        auto found = std::find(order.begin(), order.end(), key);
        return found == order.end() ? -1 : static_cast<int>(found - order.begin());
    });
    if (row < 0) {
        return;
    }
    // Only whole rows count here, with at least one. A row above the view becomes the top row; a
    // row below it becomes the bottom row. Example: 10 visible rows, first 0, row 14 scrolls to
    // (14-10+1)*18 = 90, showing rows 5 to 14.
    const int visibleRows = std::max((ListHeight() - kHeaderHeight) / kRowHeight, 1);
    const int first = FirstVisibleRow();
    if (row < first) {
        ScrollTo(-scroll_x_, row * kRowHeight);
    } else if (row >= first + visibleRows) {
        ScrollTo(-scroll_x_, (row - visibleRows + 1) * kRowHeight);
    }
}

std::optional<engine::ElementPoint> PlayerList::HeaderCentre(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.columns.size())) {
        return std::nullopt;
    }
    // Columns run left to right from the horizontal offset, so the centre moves with scrolling and
    // can fall outside the element.
    int left = scroll_x_;
    for (int i = 0; i < column; ++i) {
        left += columns_.columns[i].width;
    }
    return engine::ElementPoint{AbsoluteX() + left + columns_.columns[column].width / 2,
                                AbsoluteY() + kHeaderHeight / 2};
}

int PlayerList::ColumnAt(int x) const {
    int left = scroll_x_;
    for (std::size_t i = 0; i < columns_.columns.size(); ++i) {
        const int width = columns_.columns[i].width;
        if (x >= left && x < left + width) {
            return static_cast<int>(i);
        }
        left += width;
    }
    return -1;
}

std::optional<PlayerKey> PlayerList::RowAt(int y) const {
    if (y < kHeaderHeight || y >= ListHeight()) {
        return std::nullopt;
    }
    // Example: y = 60 with scroll_y_ = -36 gives (60-18+36)/18 = 4, the fifth player in order.
    const int row = (y - kHeaderHeight - scroll_y_) / kRowHeight;
    return data_.Read([&](const RoomModel& model) -> std::optional<PlayerKey> {
        const auto& order = model.Order();
        // The bounds are checked against the order seen in this same read, since the count may
        // have changed since the row was computed.
        if (row < 0 || row >= static_cast<int>(order.size())) {
            return std::nullopt;
        }
        return order[row];
    });
}

void PlayerList::HeaderClick(int column) {
    int& state = sort_state_[column];
    // Clicking the sorted column toggles between ascending (1) and descending (2); any other
    // column starts ascending. All other columns go back to 0, so only one header shows a sort
    // state.
    state = state == 1 ? 2 : 1;
    for (std::size_t i = 0; i < sort_state_.size(); ++i) {
        if (static_cast<int>(i) != column) {
            sort_state_[i] = 0;
        }
    }
    const std::size_t players =
        data_.Read([](const RoomModel& model) { return model.PlayerCount(); });
    // HeaderSort can give no sort key for a column. The header state and the notification still
    // change, but the data is not sorted.
    if (auto sortBy = window::HeaderSort(columns_.columns[column].id, players)) {
        data_.Sort(*sortBy, state == 1 ? SortDirection::kAscending : SortDirection::kDescending);
    }
    Invalidate(nullptr, false);
    // The column goes above bit 16 and the state below it. Example: column 3 descending sends
    // 3*65536+2 = 196610.
    Notify(kEventPlayerList, kListSorted, (column << 16) | state);
}

void PlayerList::OnLeftButton(int x, int y, engine::MouseAction action) {
    if (x >= ListWidth()) {
        return;
    }
    if (y < kHeaderHeight) {
        const int column = ColumnAt(x);
        if (action == engine::MouseAction::Click && column >= 0) {
            HeaderClick(column);
        }
        return;
    }
    // A press below the header selects the row; a press on empty space clears the selection to key
    // 0 without notifying. A double click reports only an existing selection.
    if (action == engine::MouseAction::Down) {
        const std::optional<PlayerKey> row = RowAt(y);
        Select(row.value_or(0));
        if (row) {
            Notify(kEventPlayerList, kClickLeft, static_cast<std::intptr_t>(*row));
        }
    } else if (action == engine::MouseAction::DoubleClick && selected_ != 0) {
        Notify(kEventPlayerList, kClickDouble, static_cast<std::intptr_t>(selected_));
    }
}

void PlayerList::OnRightButton(int x, int y, engine::MouseAction action) {
    // The right button reacts only to presses on the row area, and it moves the selection just as
    // the left button does.
    if (action != engine::MouseAction::Down || x >= ListWidth() || y < kHeaderHeight) {
        return;
    }
    const std::optional<PlayerKey> row = RowAt(y);
    Select(row.value_or(0));
    if (row) {
        Notify(kEventPlayerList, kClickRight, static_cast<std::intptr_t>(*row));
    }
}

void PlayerList::OnMouseWheel(int, int, bool up) {
    ScrollTo(-scroll_x_, -scroll_y_ + (up ? -kWheelStep : kWheelStep));
}

std::intptr_t PlayerList::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                   std::intptr_t lparam) {
    // The bar's wparam is its new positive position, which ScrollTo stores negated.
    if (sender == vertical_ && code == engine::kNotifyScrollVertical) {
        ScrollTo(-scroll_x_, static_cast<int>(wparam));
        return 0;
    }
    if (sender == horizontal_ && code == engine::kNotifyScrollHorizontal) {
        ScrollTo(static_cast<int>(wparam), -scroll_y_);
        return 0;
    }
    return Element::OnNotify(sender, code, wparam, lparam);
}

bool PlayerList::Draw(int x, int y, int, int) {
    engine::Painter* painter = GetRoot() ? GetRoot()->GetPainter() : nullptr;
    if (!painter) {
        return false;
    }
    const engine::Rect clip{x, y, ListWidth(), ListHeight()};
    painter->FillRect(&clip, clip, 0xFFFFFFFF);
    // Rows are painted before the headers, so a row scrolled partly under the header is covered by
    // it.
    DrawRows(*painter, clip, x, y);
    DrawHeaders(*painter, clip, x, y);
    return true;
}

void PlayerList::DrawHeaders(engine::Painter& painter, const engine::Rect& clip, int x, int y) {
    int left = x + scroll_x_;
    const int count = static_cast<int>(columns_.columns.size());
    for (int i = 0; i < count; ++i) {
        const window::ColumnInfo& column = columns_.columns[i];
        // The first column uses the left piece, the last column the right piece, and the rest the
        // middle piece; a lone column uses the left piece.
        const int piece = i == 0 ? 0 : i == count - 1 ? 2 : 1;
        const auto& frames = header_pieces_[piece];
        const int state = sort_state_[i];
        const engine::FrameSource& l = frames[3 * state];
        const engine::FrameSource& m = frames[3 * state + 1];
        const engine::FrameSource& r = frames[3 * state + 2];
        const engine::Rect cell{left, y, column.width, kHeaderHeight};
        // The cell is cut to the clip horizontally only, and the cut is empty for a column
        // scrolled fully out of view.
        const engine::Rect cut{std::max(cell.x, clip.x), cell.y,
                               std::min(cell.Right(), clip.Right()) - std::max(cell.x, clip.x),
                               cell.height};
        // When all three frames are loaded, the header is the left edge, a stretched middle and
        // the right edge; otherwise it is a flat fill.
        if (!cut.Empty() && l.texture && m.texture && r.texture) {
            painter.DrawFrame(&cut, left, y, 0, 0, 0, l);
            painter.DrawFrame(&cut, left + l.width, y, column.width - l.width - r.width,
                              kHeaderHeight, 0, m);
            painter.DrawFrame(&cut, left + column.width - r.width, y, 0, 0, 0, r);
        } else if (!cut.Empty()) {
            painter.FillRect(&cut, cell, 0xFFEEF1F5);
        }
        if (!cut.Empty()) {
            painter.DrawText(&cut, left + kTextOffsetX, y + 3, kHeaderTextColour,
                             column.caption.Bytes());
        }
        left += column.width;
    }
}

void PlayerList::DrawRows(engine::Painter& painter, const engine::Rect& clip, int x, int y) {
    const int top = y + kHeaderHeight;
    // A partly shown row is counted at both ends. Example: a 300-pixel list area gives
    // (282+17)/18+1 = 17 rows.
    const int visibleRows = (ListHeight() - kHeaderHeight + kRowHeight - 1) / kRowHeight + 1;
    const int first = FirstVisibleRow();
    const engine::Rect rows{clip.x, top, clip.width, clip.Bottom() - top};
    data_.Read([&](const RoomModel& model) {
        const auto& order = model.Order();
        const int last = std::min(first + visibleRows, static_cast<int>(order.size()));
        for (int row = first; row < last; ++row) {
            const PlayerEntry* player = model.FindPlayer(order[row]);
            // A key in the order with no player entry is skipped, and its row stays white.
            if (!player) {
                continue;
            }
            const int rowY = top + scroll_y_ + row * kRowHeight;
            const bool own = order[row] == model.own();
            const bool selected = order[row] == selected_;
            const std::uint32_t back =
                selected ? kSelectionColour : window::RowBackground(columns_, *player, own);
            painter.FillRect(&rows, {x, rowY, clip.width, kRowHeight}, back);
            painter.FillRect(&rows, {x, rowY + kRowHeight - 1, clip.width, 1}, kGridColour);
            int left = x + scroll_x_;
            for (const window::ColumnInfo& column : columns_.columns) {
                // Each cell is clipped to its column and to the row area below the header, so text
                // cannot run into the next column or over the header.
                const engine::Rect cellClip{
                    std::max(left, rows.x), std::max(rowY, rows.y),
                    std::min(left + column.width, rows.Right()) - std::max(left, rows.x),
                    std::min(rowY + kRowHeight, rows.Bottom()) - std::max(rowY, rows.y)};
                if (!cellClip.Empty()) {
                    const window::ListCell cell = window::PlayerCell(column.id, *player);
                    // A picture cell whose index is outside the table falls through to the text
                    // branch; valid pictures are centred in the cell.
                    if (cell.is_picture && cell.picture >= 0 &&
                        cell.picture < window::kListPictureCount) {
                        const engine::FrameSource& picture = pictures_[cell.picture];
                        if (picture.texture) {
                            painter.DrawFrame(&cellClip, left + (column.width - picture.width) / 2,
                                              rowY + (kRowHeight - picture.height) / 2, 0, 0, 0,
                                              picture);
                        }
                    } else if (!cell.text.Empty()) {
                        painter.DrawText(&cellClip, left + kTextOffsetX, rowY + kTextOffsetY - 1,
                                         selected ? 0xFF000000 : cell.colour, cell.text.Bytes());
                    }
                }
                left += column.width;
            }
        }
        return 0;
    });
}

} // namespace room::elements
