#pragma once

// The player list: a header of the columns of "config\\column.xml" over one row per player
// in the room's player order (the own player first). Rows are drawn straight from the
// room's data, and only those in view, so a batch of thousands of players costs one
// redraw. A header click sorts; row clicks go to the room window as event 576 with the
// click kind (1 left, 2 right, 3 double click) and the player's key.

#include "engine/graphics/surface.h"
#include "engine/ui/element.h"
#include "room/elements/room_data.h"
#include "room/window/column_config.h"
#include "room/window/player_cells.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Painter;
class ScrollBar;
} // namespace engine

namespace room::elements {

inline constexpr int kEventPlayerList = 576;
enum PlayerListClick : int {
    kClickLeft = 1,
    kClickRight = 2,
    kClickDouble = 3,
    kListSorted = 6, // lParam: column * 65536 + sort state (1 ascending, 2 descending)
};

class PlayerList : public engine::Element {
  public:
    static constexpr int kHeaderHeight = 18;
    static constexpr int kRowHeight = 18;

    PlayerList(RoomData& data, std::string programFolder);

    void ModelChanged();
    PlayerKey Selected() const { return selected_; }
    void Select(PlayerKey key);
    // Scrolls so that the player's row is in view.
    void ShowPlayer(PlayerKey key);
    int FirstVisibleRow() const { return -scroll_y_ / kRowHeight; }
    const window::ColumnSet& Columns() const { return columns_; }
    // Window position of a header's centre, for tools and tests.
    std::optional<engine::ElementPoint> HeaderCentre(int column) const;

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    void OnSize(int width, int height) override;
    bool Draw(int x, int y, int width, int height) override;
    void OnLeftButton(int x, int y, engine::MouseAction action) override;
    void OnRightButton(int x, int y, engine::MouseAction action) override;
    void OnMouseWheel(int x, int y, bool up) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    int ListWidth() const;
    int ListHeight() const;
    int ContentWidth() const;
    int RowCount() const;
    void UpdateScrollBars();
    void ScrollTo(int x, int y);
    int ColumnAt(int x) const;
    void HeaderClick(int column);
    std::optional<PlayerKey> RowAt(int y) const;
    void DrawHeaders(engine::Painter& painter, const engine::Rect& clip, int x, int y);
    void DrawRows(engine::Painter& painter, const engine::Rect& clip, int x, int y);

    RoomData& data_;
    std::string program_folder_;
    window::ColumnSet columns_;
    std::array<engine::FrameSource, window::kListPictureCount> pictures_{};
    std::array<engine::FrameSource, 9> header_pieces_[3]{};
    std::vector<int> sort_state_; // per column: 0 none, 1 ascending, 2 descending
    PlayerKey selected_ = 0;
    int scroll_x_ = 0; // 0 or negative
    int scroll_y_ = 0;
    engine::ScrollBar* horizontal_ = nullptr;
    engine::ScrollBar* vertical_ = nullptr;
};

} // namespace room::elements
