#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/graphics/geometry.h"
#include "engine/graphics/glyph_font.h"
#include "engine/graphics/surface.h"

namespace engine {

// Where a painter's finished frames go. The window that owns the painter copies the given
// rectangles of the back buffer to the screen; the painter knows nothing of windows.
using PresentSink = std::function<void(const Surface& backBuffer, std::span<const Rect> changed)>;

// Screenshot formats; any other number writes the engine's raw texture format.
enum ScreenshotFormat : int {
    kScreenshotRaw = 18,
    kScreenshotBmp = 19,
    kScreenshotPng = 20,
    kScreenshotJpeg = 21,
    kScreenshotTga = 22
};

// A window's software renderer: a back buffer, retained drawing between BeginScene and
// EndScene, and presenting of only what changed.
class Painter {
  public:
    static constexpr const char* kDefaultFaceName = "\xCB\xCE\xCC\xE5"; // 宋体 in GBK
    static constexpr int kDefaultFontHeight = 12;
    static constexpr std::size_t kMaxFormattedText = 10240;

    Painter() = default;
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Creates the default font and the back buffer. False with a 0 size, when already
    // initialised, or when the font cannot be made.
    bool Init(int width, int height);
    void Release();
    void SetPresentSink(PresentSink sink) { present_sink_ = std::move(sink); }

    void Clear(std::uint32_t colour);
    // Starts recording into `target` (null: the back buffer). False while a scene is open.
    bool BeginScene(Surface* target = nullptr);
    // Renders the recorded scene over the dirty region; with `present` and the back buffer
    // as target, hands the changed rectangles to the present sink and empties them.
    bool EndScene(bool present);
    bool InScene() const { return in_scene_; }

    bool Resize(int width, int height);
    int GetWidth() const { return back_buffer_ ? back_buffer_->Width() : 0; }
    int GetHeight() const { return back_buffer_ ? back_buffer_->Height() : 0; }
    Surface* BackBuffer() { return back_buffer_.get(); }
    const Surface* BackBuffer() const { return back_buffer_.get(); }

    void InvalidateAll();
    void Invalidate(const Rect& rect);
    Rect GetDirtyRect() const;
    void SetClip(int x, int y, int width, int height);
    Rect GetClip() const;
    void SetActive(bool on);
    // 0 normal, 1 additive, 2 subtractive; anything else is 0. Returns the previous mode.
    int SetBlendMode(int mode);
    int GetBlendMode() const;

    bool DrawFrame(const Rect* clip, int x, int y, int width, int height, std::uint32_t tint,
                   const FrameSource& frame);
    bool DrawTexture(const Rect* clip, int x, int y, int width, int height, std::uint32_t tint,
                     std::uint8_t alpha, const Texture* texture);
    bool DrawSurface(const Surface& surface, int x, int y, std::uint8_t alpha = 255);
    bool DrawText(const Rect* clip, int x, int y, std::uint32_t colour, std::string_view text);
    bool FillRect(const Rect* clip, const Rect& rect, std::uint32_t colour);
    bool DrawRect(const Rect* clip, const Rect& rect, std::uint32_t colour);
    bool DrawLine(const Rect* clip, int x1, int y1, int x2, int y2, std::uint32_t colour);
    bool DrawCustom(const Rect* clip, int x, int y, CustomDrawing* drawing);
    // Formats at most kMaxFormattedText - 1 bytes (cut on a character boundary), measures
    // the text, optionally declares its rectangle dirty, then draws it.
    bool TextPrintf(const Rect* clip, int x, int y, bool invalidate, std::uint32_t colour,
                    const char* format, ...) __attribute__((format(printf, 7, 8)));
    bool TextPrintfV(const Rect* clip, int x, int y, bool invalidate, std::uint32_t colour,
                     const char* format, va_list arguments);

    // The formatting of TextPrintf: at most kMaxFormattedText - 1 bytes, never ending in
    // half a GBK character.
    static std::string FormatBounded(const char* format, va_list arguments);

    const Font* SetFont(const Font* font);
    const Font* GetDefaultFont() const { return default_font_.get(); }
    const Font* GetFont() const { return font_override_ ? font_override_ : default_font_.get(); }

    static std::unique_ptr<Surface> CreateSurface(int width, int height) {
        return Surface::Create(width, height);
    }

    // Saves the back buffer. With an empty name the file is "Shot%03d.<ext>" in
    // `directory`, numbered one above the highest existing shot and never overwriting a
    // file. Returns the path written, empty on failure.
    std::string SaveScreenshot(const std::string& name, int format, const std::string& directory);

  private:
    Surface& Target() { return target_ ? *target_ : *back_buffer_; }
    const Surface& Target() const { return target_ ? *target_ : *back_buffer_; }
    bool Ready() const { return back_buffer_ != nullptr; }

    std::unique_ptr<Font> default_font_;
    const Font* font_override_ = nullptr;
    std::unique_ptr<Surface> back_buffer_;
    Surface* target_ = nullptr;
    bool in_scene_ = false;
    PresentSink present_sink_;
};

} // namespace engine
