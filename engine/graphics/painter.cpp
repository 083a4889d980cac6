/*
 * Records drawing commands into a target surface and renders them at EndScene. The target is the
 * back buffer unless BeginScene was given another surface. Init must run first: every call that
 * needs a surface checks Ready, meaning a back buffer exists. Only the back buffer is presented,
 * by handing its dirty rectangles to the present sink. Text goes through the font override when
 * one is set and the default font otherwise, and TextPrintf formats into a bounded buffer before
 * measuring and drawing.
 */
#include "engine/graphics/painter.h"

#include <cstdio>

#include "engine/graphics/screenshot.h"
#include "engine/log/engine_log.h"
#include "engine/text/gbk_text.h"

namespace engine {

bool Painter::Init(int width, int height) {
    // An existing back buffer means Init already ran, so a second call is refused.
    if (width <= 0 || height <= 0 || back_buffer_) {
        return false;
    }
    default_font_ = Font::Create(kDefaultFaceName, kDefaultFontHeight, 400);
    if (!default_font_) {
        return false;
    }
    font_override_ = nullptr;
    return Resize(width, height);
}

void Painter::Release() {
    back_buffer_.reset();
    // The font override is a borrowed pointer and is only forgotten, never freed.
    target_ = nullptr;
    in_scene_ = false;
    default_font_.reset();
    font_override_ = nullptr;
}

void Painter::Clear(std::uint32_t colour) {
    if (Ready()) {
        Target().SetClearColour(colour);
    }
}

bool Painter::BeginScene(Surface* target) {
    if (!Ready()) {
        return false;
    }
    if (in_scene_) {
        LogPrintf(1, "Can't begin scene!");
        return false;
    }
    // A null target makes Target() fall back to the back buffer.
    target_ = target;
    // Commands left from an earlier scene are dropped so they are not replayed.
    Target().ClearCommands();
    in_scene_ = true;
    return true;
}

bool Painter::EndScene(bool present) {
    if (!in_scene_) {
        return false;
    }
    Surface& surface = Target();
    surface.Render();
    // Only the back buffer is presented. A scene on another surface is rendered but keeps its
    // dirty region.
    if (present && &surface == back_buffer_.get()) {
        if (!surface.Dirty().Empty() && present_sink_) {
            present_sink_(surface, surface.Dirty().Rects());
        }
        // The dirty region is cleared even without a sink, so the next frame starts empty.
        surface.ClearDirty();
        // A requested suspension takes effect only after one last frame has been presented.
        if (surface.Activity() == SurfaceActivity::SuspendRequested) {
            surface.SetActivity(SurfaceActivity::Suspended);
        }
    }
    in_scene_ = false;
    target_ = nullptr;
    return true;
}

bool Painter::Resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (!back_buffer_) {
        back_buffer_ = Surface::Create(width, height);
        // The first call creates the buffer. Later calls resize the existing one.
        return back_buffer_ != nullptr;
    }
    return back_buffer_->Resize(width, height);
}

void Painter::InvalidateAll() {
    if (Ready()) {
        Target().InvalidateAll();
    }
}

void Painter::Invalidate(const Rect& rect) {
    if (Ready()) {
        Target().Invalidate(rect);
    }
}

Rect Painter::GetDirtyRect() const {
    return Ready() ? Target().Dirty().Bounds() : Rect{};
}

void Painter::SetClip(int x, int y, int width, int height) {
    if (Ready()) {
        // A zero width or height becomes an empty Rect. Other sizes are passed as given.
        Target().SetClip(width == 0 || height == 0 ? Rect{} : Rect{x, y, width, height});
    }
}

Rect Painter::GetClip() const {
    return Ready() ? Target().Clip() : Rect{};
}

void Painter::SetActive(bool on) {
    if (!Ready()) {
        return;
    }
    Surface& surface = Target();
    if (on) {
        surface.SetActivity(SurfaceActivity::Active);
        // Everything is marked dirty so the first frame after reactivation repaints the whole
        // surface.
        surface.InvalidateAll();
    } else if (surface.Activity() == SurfaceActivity::Active) {
        surface.SetActivity(SurfaceActivity::SuspendRequested);
    }
}

int Painter::SetBlendMode(int mode) {
    if (!Ready()) {
        return 0;
    }
    const int previous = GetBlendMode();
    Target().SetBlendMode(mode == 1 || mode == 2 ? blend::Mode(mode) : blend::Mode::Normal);
    return previous;
}

int Painter::GetBlendMode() const {
    return Ready() ? int(Target().BlendMode()) : 0;
}

bool Painter::DrawFrame(const Rect* clip, int x, int y, int width, int height, std::uint32_t tint,
                        const FrameSource& frame) {
    return Ready() && Target().RecordFrame(clip, x, y, width, height, tint, frame);
}

bool Painter::DrawTexture(const Rect* clip, int x, int y, int width, int height, std::uint32_t tint,
                          std::uint8_t alpha, const Texture* texture) {
    if (!texture) {
        return false;
    }
    // The frame source is the whole texture, from (0,0) to its full width and height.
    return DrawFrame(clip, x, y, width, height, tint,
                     {texture, 0, 0, texture->Width(), texture->Height(), alpha});
}

bool Painter::DrawSurface(const Surface& surface, int x, int y, std::uint8_t alpha) {
    // The surface is passed with zero width, height and tint. How RecordFrame handles those is its
    // own rule.
    return DrawTexture(nullptr, x, y, 0, 0, 0, alpha, &surface.Pixels());
}

bool Painter::DrawText(const Rect* clip, int x, int y, std::uint32_t colour,
                       std::string_view text) {
    return Ready() && Target().RecordText(clip, x, y, colour, GetFont(), text);
}

bool Painter::FillRect(const Rect* clip, const Rect& rect, std::uint32_t colour) {
    return Ready() && Target().RecordFill(clip, rect, colour);
}

bool Painter::DrawRect(const Rect* clip, const Rect& rect, std::uint32_t colour) {
    return Ready() && Target().RecordOutline(clip, rect, colour);
}

bool Painter::DrawLine(const Rect* clip, int x1, int y1, int x2, int y2, std::uint32_t colour) {
    return Ready() && Target().RecordLine(clip, x1, y1, x2, y2, colour);
}

bool Painter::DrawCustom(const Rect* clip, int x, int y, CustomDrawing* drawing) {
    return Ready() && Target().RecordCustom(clip, x, y, drawing);
}

bool Painter::TextPrintf(const Rect* clip, int x, int y, bool invalidate, std::uint32_t colour,
                         const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool result = TextPrintfV(clip, x, y, invalidate, colour, format, arguments);
    va_end(arguments);
    return result;
}

std::string Painter::FormatBounded(const char* format, va_list arguments) {
    char buffer[kMaxFormattedText];
    // vsnprintf returns the full length the text would need, which may exceed the buffer.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (written < 0) {
        return {};
    }
    // The buffer holds at most sizeof buffer - 1 characters before the terminator. For example, a
    // written length of 12000 gives 10239 bytes.
    std::string_view text(buffer, std::min<std::size_t>(std::size_t(written), sizeof buffer - 1));
    if (std::size_t(written) >= sizeof buffer) {
        // Only after a cut, GbkCompleteLength shortens the text so it does not end in a lead byte
        // without its trail byte.
        text = text.substr(0, GbkCompleteLength(text));
    }
    return std::string(text);
}

bool Painter::TextPrintfV(const Rect* clip, int x, int y, bool invalidate, std::uint32_t colour,
                          const char* format, va_list arguments) {
    if (!format || !GetFont()) {
        return false;
    }
    // The va_list is read once, here, and not again.
    const std::string text = FormatBounded(format, arguments);
    if (invalidate) {
        const TextSize size = GetFont()->Measure(text);
        // The dirty rectangle comes from measuring the formatted text at (x, y), before it is
        // drawn.
        Invalidate({x, y, size.width, size.height});
    }
    return DrawText(clip, x, y, colour, text);
}

const Font* Painter::SetFont(const Font* font) {
    const Font* previous = font_override_;
    font_override_ = font;
    return previous;
}

std::string Painter::SaveScreenshot(const std::string& name, int format,
                                    const std::string& directory) {
    if (!Ready()) {
        return {};
    }
    // With an empty name, a format outside BMP-TGA falls back to raw.
    if (name.empty() && (format < kScreenshotBmp || format > kScreenshotTga)) {
        format = kScreenshotRaw;
    }
    // The back buffer is always saved, never a scene's other target.
    return WriteScreenshot(back_buffer_->Pixels(), name, format, directory);
}

} // namespace engine
