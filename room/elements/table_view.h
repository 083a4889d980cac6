#pragma once

// The table area: every table of the room with its seats and seated players, drawn from
// the room's data. Only the tables in the visible band are laid out and drawn, so a room
// of a thousand tables scrolls as a room of ten does. Clicks on tables and seats become
// events for the room window (1044 to 1047, value table * 65536 + seat).

#include "engine/ui/element.h"
#include "room/elements/room_data.h"
#include "room/window/chair_layout.h"
#include "room/window/table_drawing.h"
#include "room/window/table_grid.h"

#include <map>
#include <optional>
#include <string>

namespace engine {
class ScrollBar;
class SlicedPanel;
} // namespace engine

namespace room::elements {

inline constexpr int kEventTableLeft = 1044;
inline constexpr int kEventTableRight = 1045;
inline constexpr int kEventSeatLeft = 1046;
inline constexpr int kEventSeatRight = 1047;
// The start button on the own table was clicked (value: table * 65536).
inline constexpr int kEventStart = 1050;

class CaptionButton;

class TableView : public engine::Element {
  public:
    TableView(const RoomData& data, std::string programFolder);

    // The room was entered anew: tables are rebuilt, the view goes back to the top.
    void RoomChanged();
    // Players or tables changed: the visible tables are drawn again.
    void ModelChanged();
    // Brings the table into view and runs the seat locator on the seat.
    void Locate(std::uint16_t table, std::uint8_t seat);
    // Puts the start button on `table` (kNoTable hides it).
    void PlaceStartButton(std::uint16_t table);
    std::uint16_t StartButtonTable() const { return start_table_; }
    // Window position of the start button's centre while it is shown, for tools and tests.
    std::optional<engine::ElementPoint> StartButtonCentre() const;
    // Scrolls by `pixels` (negative: up).
    void ScrollBy(int pixels);
    int ScrollPosition() const { return scroll_; }

    // Window position of a seat's centre, for tools and tests.
    std::optional<engine::ElementPoint> SeatCentre(std::uint16_t table, std::uint8_t seat) const;

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    void OnSize(int width, int height) override;
    bool Draw(int x, int y, int width, int height) override;
    bool OnTick(float seconds) override;
    void OnLeftButton(int x, int y, engine::MouseAction action) override;
    void OnRightButton(int x, int y, engine::MouseAction action) override;
    void OnMouseWheel(int x, int y, bool up) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

    // The avatar's texture name by the avatar rule (loaded from its file when needed, face 0
    // tried when the face has none), or empty when there is no picture.
    std::string AvatarName(std::int32_t face, std::uint8_t sex);

  private:
    struct Hit {
        int table = -1; // index, -1 none
        int seat = -1;
    };
    const window::ChairLayout& LayoutFor(int seats) const;
    void Relayout();
    void SetScroll(int position);
    void PlaceMarks();
    Hit HitAt(int x, int y) const;
    void RaiseClick(int code, const Hit& hit);
    engine::FrameSource Avatar(std::int32_t face, std::uint8_t sex);
    const engine::Texture* LoadAvatar(const window::AvatarSource& source);

    const RoomData& data_;
    std::string program_folder_;
    window::ChairLayouts layouts_{};
    window::TableArt art_;
    engine::FrameSource background_;
    window::GridPlan plan_;
    int table_count_ = 0;
    int seats_per_table_ = 0;
    int scroll_ = 0;
    engine::ScrollBar* scroll_bar_ = nullptr;
    engine::SlicedPanel* own_frame_ = nullptr;
    engine::SlicedPanel* locator_ = nullptr;
    CaptionButton* start_button_ = nullptr;
    std::uint16_t start_table_ = kNoTable;
    std::uint16_t own_table_ = kNoTable;
    int locator_size_ = 0;
    std::uint16_t locator_table_ = kNoTable;
    std::uint8_t locator_seat_ = kNoSeat;
    // Avatars by face and sex mark: loaded once, reloaded only when they change.
    std::map<std::int64_t, engine::FrameSource> avatars_;
};

} // namespace room::elements
