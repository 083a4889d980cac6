/*
 * Draws the room's grid of tables with their seated players and turns mouse input on that grid
 * into table and seat notifications. RoomChanged reads the table and seat counts from RoomData and
 * calls Relayout, which builds a GridPlan that every placement, draw and hit test reads together
 * with scroll_. ModelChanged, PlaceStartButton, Locate, OnTick and scrolling all end in
 * PlaceMarks, which positions the own-table frame, the start button and the shrinking seat locator
 * as child elements. Draw copies what the visible tables show under the room's lock and paints
 * after releasing it, loading avatar textures on first use into a cache.
 */
#include "room/elements/table_view.h"

#include "engine/graphics/painter.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/element_root.h"
#include "engine/ui/ui_scroll_bar.h"
#include "engine/ui/ui_sliced_panel.h"
#include "platform/path_mapping.h"
#include "platform/text/gbk_text.h"
#include "room/elements/caption_button.h"
#include "room/elements/skin_art.h"

#include <algorithm>

namespace room::elements {

namespace {

// Pixels per wheel notch. It is also the scroll bar's line step and the smallest page step.
constexpr int kWheelStep = 30;
// After Locate the locator is shown at 200, 190 and so on down to 40, one step per tick, and is
// hidden on the tick that would bring it to 30, which is at or below kLocatorEnd.
constexpr int kLocatorStart = 200;
constexpr int kLocatorStep = 10;
constexpr int kLocatorEnd = 32;
constexpr std::uint32_t kNameColour = 0xFF1F2328;

} // namespace

TableView::TableView(const RoomData& data, std::string programFolder)
    : data_(data), program_folder_(std::move(programFolder)) {}

bool TableView::OnCreate(int width, int height, const engine::CreationRecord& record) {
    if (!Element::OnCreate(width, height, record)) {
        return false;
    }
    // LayoutFor indexes these layouts by seat count.
    layouts_ = window::LoadChairLayouts(program_folder_);
    art_.desk = TextureArt("Zarnet.DeskBack");
    art_.play = TextureArt("Zarnet.PlayBack");
    art_.lock = TextureArt("Zarnet.LockBack");
    art_.seat = TextureArt("Zarnet.SeatBack");
    art_.wait = TextureArt("Zarnet.WaitBack");
    art_.ready = TextureArt("Zarnet.ReadyBack");
    background_ = TextureArt("Zarnet.RoomBack");

    auto bar = std::make_unique<engine::ScrollBar>();
    // The height is the view height less 12, at least 16. Relayout later resizes and moves the bar
    // from the current size.
    bar->CreateScrollBar("EditScroll", {1, "Common.ScrollBarV"}, std::max(height - 12, 16), this);
    scroll_bar_ = AddChild(std::move(bar), width - 22, 6);
    auto own = std::make_unique<engine::SlicedPanel>();
    // Without this skin item own_frame_ stays null and PlaceMarks skips it. The locator below
    // works the same way.
    if (own->CreateFromAnimation("uiDeskCase", "Zarnet.DeskCase", 0, 9, 32, 32, this)) {
        own_frame_ = AddChild(std::move(own), 0, 0);
    }
    auto locator = std::make_unique<engine::SlicedPanel>();
    if (locator->CreateFromAnimation("uiDeskCase", "Zarnet.SeatCase", 0, 9, 32, 32, this)) {
        locator_ = AddChild(std::move(locator), 0, 0);
    }
    // Skins without the picture leave the own table without a start button; the
    // player can still get ready from the game client.
    if (auto start = CaptionButton::Make("开始按钮", "Zarnet.StartButton",
                                         platform::GbkText::FromUtf8("开始"), this)) {
        start_button_ = AddChild(std::move(start), 0, 0);
        if (start_button_) {
            start_button_->Show(false);
        }
    }
    // Both marks start hidden, and they never take input, so they do not catch clicks meant for
    // the tables under them.
    for (engine::Element* mark :
         {static_cast<engine::Element*>(own_frame_), static_cast<engine::Element*>(locator_)}) {
        if (mark) {
            mark->Show(false);
            mark->SetTakesInput(false);
        }
    }
    return true;
}

const window::ChairLayout& TableView::LayoutFor(int seats) const {
    // Seat counts outside the loaded range are clamped: a negative count uses layout 0, and a
    // count at or above kLayoutFileCount uses the last layout.
    return layouts_[std::clamp(seats, 0, window::kLayoutFileCount - 1)];
}

void TableView::RoomChanged() {
    // Returning 0 only gives Read a result type, because the values are written through the
    // captures.
    data_.Read([&](const RoomModel& model) {
        table_count_ = model.TableCount();
        seats_per_table_ = model.SeatsPerTable();
        return 0;
    });
    // A new room starts at the top with no locator showing.
    scroll_ = 0;
    locator_size_ = 0;
    Relayout();
}

void TableView::ModelChanged() {
    // The marks move only when the own table changes. Any other model change just repaints.
    const std::uint16_t own =
        data_.Read([](const RoomModel& model) { return model.ownTableMark(); });
    if (own != own_table_) {
        own_table_ = own;
        PlaceMarks();
    }
    Invalidate(nullptr, false);
}

void TableView::OnSize(int width, int height) {
    Element::OnSize(width, height);
    Relayout();
}

void TableView::Relayout() {
    if (!scroll_bar_) {
        return;
    }
    const window::ChairLayout& layout = LayoutFor(seats_per_table_);
    // The bar's width counts only while the bar is needed.
    window::GridPlan plan =
        window::PlanGrid(Width(), Height(), 0, layout.size.width, layout.size.height, table_count_);
    if (plan.scroll_range > 0) {
        plan = window::PlanGrid(Width(), Height(), scroll_bar_->Width(), layout.size.width,
                                layout.size.height, table_count_);
    }
    plan_ = plan;
    scroll_bar_->SetSize(scroll_bar_->Width(), std::max(Height() - 12, 16));
    scroll_bar_->MoveTo(Width() - scroll_bar_->Width() - 6, 6);
    scroll_bar_->Show(plan_.scroll_range > 0);
    // The page step is the height less 30, never below one wheel step.
    scroll_bar_->SetScrollRange(plan_.scroll_range, std::max(Height() - 30, kWheelStep),
                                kWheelStep);
    // Re-applies the old offset so it is clamped to the new range: a scroll of 900 falls to 400
    // when the range shrinks to 400.
    SetScroll(scroll_);
}

void TableView::SetScroll(int position) {
    scroll_ = std::clamp(position, 0, plan_.scroll_range);
    // The position is written only when it differs, so a position that came from the bar is not
    // written back to it.
    if (scroll_bar_ && scroll_bar_->GetScrollPos() != scroll_) {
        scroll_bar_->SetScrollPos(scroll_);
    }
    PlaceMarks();
    Invalidate(nullptr, false);
}

void TableView::ScrollBy(int pixels) {
    SetScroll(scroll_ + pixels);
}

void TableView::PlaceMarks() {
    if (own_frame_) {
        const window::ChairLayout& layout = LayoutFor(seats_per_table_);
        // Table numbers are 1-based. kNoTable, 0, a number past the count or a layout with no case
        // size all hide the frame.
        const bool shown = own_table_ != kNoTable && own_table_ >= 1 &&
                           own_table_ <= table_count_ && layout.case_size.width > 0 &&
                           layout.case_size.height > 0;
        if (shown) {
            const engine::Point at = window::TablePosition(plan_, own_table_ - 1);
            own_frame_->SetSize(layout.case_size.width, layout.case_size.height);
            // Child positions are in view coordinates, so the scroll offset is taken off the
            // grid's y.
            own_frame_->MoveTo(at.x + layout.case_pos.x, at.y + layout.case_pos.y - scroll_);
        }
        own_frame_->Show(shown);
    }
    if (start_button_) {
        const window::ChairLayout& layout = LayoutFor(seats_per_table_);
        const bool shown = start_table_ >= 1 && start_table_ <= table_count_;
        if (shown) {
            const engine::Point at = window::TablePosition(plan_, start_table_ - 1);
            start_button_->MoveTo(at.x + layout.start_button.x,
                                  at.y + layout.start_button.y - scroll_);
        }
        start_button_->Show(shown);
    }
    // If the located table or seat no longer exists, the locator is stopped by zeroing its size,
    // and the check below hides it.
    if (locator_ && locator_size_ > 0) {
        if (auto centre = SeatCentre(locator_table_, locator_seat_)) {
            locator_->SetSize(locator_size_, locator_size_);
            // SeatCentre answers in window coordinates, so the view's absolute position is taken
            // off to place the child.
            locator_->MoveTo(centre->x - AbsoluteX() - locator_size_ / 2,
                             centre->y - AbsoluteY() - locator_size_ / 2);
            locator_->Show(true);
        } else {
            locator_size_ = 0;
        }
    }
    if (locator_ && locator_size_ <= 0) {
        locator_->Show(false);
    }
}

void TableView::PlaceStartButton(std::uint16_t table) {
    // Nothing is done for the same table, so repeated calls do not repaint.
    if (table == start_table_) {
        return;
    }
    start_table_ = table;
    PlaceMarks();
    Invalidate(nullptr, false);
}

// Gives window coordinates, or nothing while the button is hidden, for example right after a click
// has sent kEventStart.
std::optional<engine::ElementPoint> TableView::StartButtonCentre() const {
    if (!start_button_ || !start_button_->IsVisible()) {
        return std::nullopt;
    }
    return engine::ElementPoint{start_button_->AbsoluteX() + start_button_->Width() / 2,
                                start_button_->AbsoluteY() + start_button_->Height() / 2};
}

void TableView::Locate(std::uint16_t table, std::uint8_t seat) {
    if (table < 1 || table > table_count_) {
        return;
    }
    const engine::Point at = window::TablePosition(plan_, table - 1);
    const int top = at.y - scroll_;
    // The view scrolls only when the table is not fully in view, and then it puts the table's top
    // at the view's top, with SetScroll clamping that offset.
    if (top < 0 || top + plan_.table_height > Height()) {
        SetScroll(at.y);
    }
    locator_table_ = table;
    locator_seat_ = seat;
    // Each call restarts the locator at full size, and OnTick shrinks it.
    locator_size_ = kLocatorStart;
    PlaceMarks();
}

bool TableView::OnTick(float seconds) {
    if (locator_size_ > 0) {
        locator_size_ -= kLocatorStep;
        if (locator_size_ <= kLocatorEnd) {
            locator_size_ = 0;
        }
        PlaceMarks();
    }
    return Element::OnTick(seconds);
}

std::optional<engine::ElementPoint> TableView::SeatCentre(std::uint16_t table,
                                                          std::uint8_t seat) const {
    const window::ChairLayout& layout = LayoutFor(seats_per_table_);
    // The table is 1-based and the seat 0-based. The seat is checked against the layout for the
    // room's seats per table, not the table's own count.
    if (table < 1 || table > table_count_ || seat >= layout.seat_count) {
        return std::nullopt;
    }
    const engine::Point at = window::TablePosition(plan_, table - 1);
    const engine::Point& place = layout.seats[seat].seat;
    // The centre of the seat picture is the table origin plus the seat's layout offset plus half
    // the seat art's size, in window coordinates.
    return engine::ElementPoint{AbsoluteX() + at.x + place.x + art_.seat.width / 2,
                                AbsoluteY() + at.y - scroll_ + place.y + art_.seat.height / 2};
}

const engine::Texture* TableView::LoadAvatar(const window::AvatarSource& source) {
    // A texture already registered under this name is reused without reading the file.
    if (const engine::Texture* known = engine::GetTexture(source.resource_name)) {
        return known;
    }
    const std::string file = platform::MapPath(source.file, program_folder_);
    if (!engine::AddResource(engine::ResourceKind::Texture, source.resource_name, file.c_str(),
                             0)) {
        // When the file cannot be added, nothing is registered, so a later call tries the file
        // again.
        return nullptr;
    }
    return engine::GetTexture(source.resource_name);
}

std::string TableView::AvatarName(std::int32_t face, std::uint8_t sex) {
    window::AvatarSource source = window::AvatarFor(face, sex);
    if (LoadAvatar(source)) {
        return source.resource_name;
    }
    source = window::AvatarFor(0, sex);
    // Falls back to face 0 for the same sex. When face is already 0 there is no second try, and
    // the result is an empty name.
    return face != 0 && LoadAvatar(source) ? source.resource_name : std::string();
}

engine::FrameSource TableView::Avatar(std::int32_t face, std::uint8_t sex) {
    // The key holds the face above the low 8 bits, which hold the sex: face 3 with sex 1 gives
    // 0x301. Failed lookups are cached as empty frames, so a missing file is tried only once per
    // key.
    const std::int64_t key = (static_cast<std::int64_t>(face) << 8) | sex;
    auto found = avatars_.find(key);
    if (found != avatars_.end()) {
        return found->second;
    }
    const engine::Texture* texture = LoadAvatar(window::AvatarFor(face, sex));
    if (!texture && face != 0) {
        texture = LoadAvatar(window::AvatarFor(0, sex));
    }
    engine::FrameSource art;
    if (texture) {
        art = {texture, 0, 0, texture->Width(), texture->Height(), 255};
    }
    avatars_.emplace(key, art);
    return art;
}

bool TableView::Draw(int x, int y, int width, int height) {
    engine::Painter* painter = GetRoot() ? GetRoot()->GetPainter() : nullptr;
    if (!painter) {
        return false;
    }
    const engine::Rect clip{x, y, width, height};
    if (background_.texture) {
        painter->DrawFrame(&clip, x, y, width, height, 0, background_);
    } else {
        // Without a room background in the skin the view is filled with a flat colour.
        painter->FillRect(&clip, clip, 0xFFE4EAF1);
    }
    // Only tables with indexes in [first, last) are read and drawn.
    const auto [first, last] = window::VisibleTables(plan_, table_count_, scroll_, height);
    // What the visible tables show is copied out under the room's lock and drawn after.
    std::vector<window::TableShown> shown;
    struct SeatFace {
        std::int32_t face = 0;
        std::uint8_t sex = 0;
    };
    // Faces are kept beside the table data so that avatars, which may load files, are fetched only
    // after the lock is released.
    std::vector<std::array<SeatFace, kMostSeats>> faces;
    data_.Read([&](const RoomModel& model) {
        for (int index = first; index < last; ++index) {
            // A table the model does not know is still drawn, with its number and default state.
            const TableEntry* entry = model.FindTable(static_cast<std::uint16_t>(index + 1));
            window::TableShown table;
            std::array<SeatFace, kMostSeats> face{};
            table.number = static_cast<std::uint16_t>(index + 1);
            if (entry) {
                table.state = entry->state;
                // A non-zero password marks the table locked.
                table.locked = entry->password != 0;
                table.seats = entry->seats;
                for (std::uint8_t seat = 0; seat < entry->seats && seat < kMostSeats; ++seat) {
                    const PlayerEntry* player = model.FindPlayer(entry->occupants[seat]);
                    // Seats whose occupant the model cannot find stay unoccupied.
                    if (!player) {
                        continue;
                    }
                    window::SeatShown& s = table.seat[seat];
                    s.occupied = true;
                    s.nickname = platform::GbkText::FromBytes(player->record.nickname);
                    s.state = player->record.state;
                    s.name_colour = kNameColour;
                    face[seat] = {player->record.face, player->record.sex};
                }
            }
            shown.push_back(std::move(table));
            faces.push_back(face);
        }
        return 0;
    });
    for (std::size_t i = 0; i < shown.size(); ++i) {
        window::TableShown& table = shown[i];
        for (int seat = 0; seat < table.seats && seat < kMostSeats; ++seat) {
            if (table.seat[seat].occupied) {
                table.seat[seat].avatar = Avatar(faces[i][seat].face, faces[i][seat].sex);
            }
        }
        const engine::Point at = window::TablePosition(plan_, first + static_cast<int>(i));
        // Each table is drawn with the layout for its own seat count, while its grid position
        // comes from plan_, which was built from the room's seats per table.
        window::DrawTable(*painter, &clip, x + at.x, y + at.y - scroll_, LayoutFor(table.seats),
                          art_, table);
    }
    return true;
}

TableView::Hit TableView::HitAt(int x, int y) const {
    Hit hit;
    // TableAt works in content coordinates, so the scroll offset is added to y. hit.table is
    // 0-based, and negative means no table.
    hit.table = window::TableAt(plan_, table_count_, x, y + scroll_);
    if (hit.table < 0) {
        return hit;
    }
    const engine::Point at = window::TablePosition(plan_, hit.table);
    const int seats = data_.Read([&](const RoomModel& model) {
        const TableEntry* entry = model.FindTable(static_cast<std::uint16_t>(hit.table + 1));
        // An unknown table counts as having no seats.
        return entry ? static_cast<int>(entry->seats) : 0;
    });
    hit.seat = window::SeatAt(LayoutFor(seats), art_, seats, x - at.x, y + scroll_ - at.y);
    return hit;
}

void TableView::RaiseClick(int code, const Hit& hit) {
    const std::uint32_t table =
        hit.table < 0 ? kNoTable : static_cast<std::uint32_t>(hit.table + 1);
    const std::uint32_t seat = hit.seat < 0 ? 0 : static_cast<std::uint32_t>(hit.seat);
    // The table number goes in the upper 16 bits and the seat below: table index 2 with seat 2
    // gives 3 * 65536 + 2 = 196610. A miss puts kNoTable in the table part and 0 in the seat.
    Notify(code, 0, static_cast<std::intptr_t>(table * 65536u + seat));
}

void TableView::OnLeftButton(int x, int y, engine::MouseAction action) {
    if (action != engine::MouseAction::Down && action != engine::MouseAction::DoubleClick) {
        return;
    }
    const Hit hit = HitAt(x, y);
    // Seat clicks are raised on both a press and a double click, but table clicks only on a press.
    if (hit.seat >= 0) {
        RaiseClick(kEventSeatLeft, hit);
    } else if (hit.table >= 0 && action == engine::MouseAction::Down) {
        RaiseClick(kEventTableLeft, hit);
    }
}

void TableView::OnRightButton(int x, int y, engine::MouseAction action) {
    if (action != engine::MouseAction::Down) {
        return;
    }
    const Hit hit = HitAt(x, y);
    // A right press always notifies, even off every table, and then sends kEventTableRight with
    // kNoTable.
    RaiseClick(hit.seat >= 0 ? kEventSeatRight : kEventTableRight, hit);
}

void TableView::OnMouseWheel(int, int, bool up) {
    ScrollBy(up ? -kWheelStep : kWheelStep);
}

std::intptr_t TableView::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    if (sender == start_button_ && start_button_ && code == engine::kNotifyButtonClicked) {
        // Hidden at once, so a second click cannot send the command twice.
        const std::uint16_t table = start_table_;
        PlaceStartButton(kNoTable);
        // The table was copied before PlaceStartButton cleared start_table_. The event carries it
        // in the upper 16 bits with seat 0.
        Notify(kEventStart, 0, static_cast<std::intptr_t>(std::uint32_t{table} * 65536u));
        return 0;
    }
    if (sender == scroll_bar_ && code == engine::kNotifyScrollVertical) {
        // The bar's position arrives in wparam and is clamped by SetScroll.
        SetScroll(static_cast<int>(wparam));
        return 0;
    }
    return Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::elements
