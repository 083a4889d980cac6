/*
 * Paints a table through the painter: the desk, the play and lock pictures when the table asks for
 * them, and the number. Then each seat follows with its status picture, avatar and shortened
 * nickname, all offset from the table's top-left by the chair layout. Also derives avatar sources
 * and hit-tests seats by the seat picture's size.
 */
#include "room/window/table_drawing.h"

#include "engine/graphics/painter.h"
#include "platform/text/code_page.h"
#include "room/core/room_messages.h"

#include <cstdio>

namespace room::window {

namespace {

void DrawArt(engine::Painter& painter, const engine::Rect* clip, int x, int y,
             const engine::FrameSource& frame) {
    // A frame without a texture is skipped, which is how absent art or a missing avatar draws
    // nothing.
    if (frame.texture) {
        painter.DrawFrame(clip, x, y, 0, 0, 0, frame);
    }
}

void DrawSeat(engine::Painter& painter, const engine::Rect* clip, int x, int y,
              const SeatLayout& place, const TableArt& art, const SeatShown& seat) {
    DrawArt(painter, clip, x + place.seat.x, y + place.seat.y, art.seat);
    if (!seat.occupied) {
        return;
    }
    // Ready and started players get the wait picture, gaming ones the ready picture; other states
    // get neither.
    if (seat.state == US_READY || seat.state == US_START) {
        DrawArt(painter, clip, x + place.wait.x, y + place.wait.y, art.wait);
    } else if (seat.state == US_GAMING) {
        DrawArt(painter, clip, x + place.ready.x, y + place.ready.y, art.ready);
    }
    DrawArt(painter, clip, x + place.head.x, y + place.head.y, seat.avatar);
    const platform::GbkText name = SeatNickname(seat.nickname);
    if (!name.Empty()) {
        // A font given in the art is swapped in just for this text and the previous one restored,
        // so the painter's font is unchanged afterwards.
        const engine::Font* previous = art.font ? painter.SetFont(art.font) : nullptr;
        painter.DrawText(clip, x + place.name.x, y + place.name.y, seat.name_colour, name.Bytes());
        if (art.font) {
            painter.SetFont(previous);
        }
    }
}

} // namespace

void DrawTable(engine::Painter& painter, const engine::Rect* clip, int x, int y,
               const ChairLayout& layout, const TableArt& art, const TableShown& table) {
    DrawArt(painter, clip, x + layout.desk.x, y + layout.desk.y, art.desk);
    if (table.state == DS_GAME) {
        DrawArt(painter, clip, x + layout.play.x, y + layout.play.y, art.play);
    }
    if (table.locked) {
        DrawArt(painter, clip, x + layout.lock.x, y + layout.lock.y, art.lock);
    }
    char number[24];
    std::snprintf(number, sizeof number, "- %d -", table.number);
    const engine::Font* previous = art.font ? painter.SetFont(art.font) : nullptr;
    painter.DrawText(clip, x + layout.number.x, y + layout.number.y, kTableNumberColour, number);
    if (art.font) {
        painter.SetFont(previous);
    }
    // Only seats both the table and the layout know are drawn, so a layout with fewer seats than
    // the table hides the extra ones.
    const int seats = std::min(table.seats, layout.seat_count);
    for (int i = 0; i < seats; ++i) {
        DrawSeat(painter, clip, x, y, layout.seats[i], art, table.seat[i]);
    }
}

platform::GbkText SeatNickname(const platform::GbkText& nickname) {
    const std::string_view gbk = nickname.Bytes();
    if (gbk.size() < 11) {
        return nickname;
    }
    std::size_t end = 0;
    // Whole characters are taken until more than 7 bytes are in. Twelve single-byte characters
    // keep 8 bytes, while a double-byte character starting at byte 7 keeps 9. A lead byte without
    // a valid trail counts as one byte.
    while (end < gbk.size() && end <= 7) {
        const auto lead = static_cast<unsigned char>(gbk[end]);
        const bool pair = platform::IsGbkLeadByte(lead) && end + 1 < gbk.size() &&
                          platform::IsGbkTrailByte(static_cast<unsigned char>(gbk[end + 1]));
        end += pair ? 2 : 1;
    }
    return platform::GbkText::FromBytes(std::string(gbk.substr(0, end)) + "...");
}

AvatarSource AvatarFor(std::int32_t face, std::uint8_t sex) {
    char name[64];
    char file[64];
    if (face != 0) {
        // Face 0x0203 gives set 2 and face 3: resource HANDFACE.2-3 and file FACE\2\3.PNG.
        const int set = (face >> 8) & 0xFF;
        const int number = face & 0xFF;
        std::snprintf(name, sizeof name, "HANDFACE.%d-%d", set, number);
        std::snprintf(file, sizeof file, "FACE\\%d\\%d.PNG", set, number);
        return {name, file};
    }
    if (sex == '0') {
        return {"HANDFACE.FEMALE", "FACE\\Female.PNG"};
    }
    if (sex == '1') {
        return {"HANDFACE.MALE", "FACE\\Male.PNG"};
    }
    return {"HANDFACE.DEFAULT", "FACE\\default.PNG"};
}

int SeatAt(const ChairLayout& layout, const TableArt& art, int seats, int x, int y) {
    const int count = std::min(seats, layout.seat_count);
    for (int i = 0; i < count; ++i) {
        const engine::Point& at = layout.seats[i].seat;
        // The point is relative to the table's top-left; the first seat box containing it wins.
        if (x >= at.x && y >= at.y && x < at.x + art.seat.width && y < at.y + art.seat.height) {
            return i;
        }
    }
    return -1;
}

} // namespace room::window
