#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/dirty_region.h"
#include "engine/graphics/geometry.h"
#include "engine/graphics/pixel_blend.h"
#include "engine/resources/texture.h"

namespace engine {

class Font;
class Surface;

// An object that draws itself when its recorded command is replayed.
class CustomDrawing {
  public:
    virtual ~CustomDrawing() = default;
    // Draws at (x, y); only pixels inside `area` may change.
    virtual void Draw(Surface& surface, int x, int y, const Rect& area) = 0;
};

enum class SurfaceActivity : std::uint8_t { Active = 0, Suspended = 1, SuspendRequested = 2 };

// A source rectangle of a texture, as an animation frame names it.
struct FrameSource {
    const Texture* texture = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint8_t alpha = 255;
};

// A 32-bit drawing target with retained drawing: draw calls between BeginScene and
// EndScene are recorded, and rendering replays them only over the dirty region.
class Surface {
  public:
    // Null when a size is 0 or too large.
    static std::unique_ptr<Surface> Create(int width, int height);

    int Width() const { return pixels_->Width(); }
    int Height() const { return pixels_->Height(); }
    Rect FullRect() const { return {0, 0, Width(), Height()}; }
    // The pixel store: top-down BGRA rows with the texture row rule.
    const Texture& Pixels() const { return *pixels_; }
    Texture& Pixels() { return *pixels_; }

    // Gives the surface a new size; the content is lost and everything becomes dirty.
    bool Resize(int width, int height);

    const DirtyRegion& Dirty() const { return dirty_; }
    void Invalidate(const Rect& rect) { dirty_.Add(Intersect(rect, FullRect())); }
    void InvalidateAll() { dirty_.Add(FullRect()); }
    void ClearDirty() { dirty_.Clear(); }

    Rect Clip() const { return clip_; }
    void SetClip(const Rect& clip) { clip_ = clip.Empty() ? Rect{} : clip; }
    void SetClearColour(std::uint32_t colour) { clear_colour_ = colour; }
    SurfaceActivity Activity() const { return activity_; }
    void SetActivity(SurfaceActivity activity) { activity_ = activity; }
    blend::Mode BlendMode() const { return blend_mode_; }
    void SetBlendMode(blend::Mode mode) { blend_mode_ = mode; }

    // Recording. Each returns false when the call records nothing because it is invalid;
    // a valid call that falls outside the clip or the surface records nothing and gives true.
    void ClearCommands();
    std::size_t CommandCount() const { return commands_.size(); }
    bool RecordFrame(const Rect* clip, int x, int y, int width, int height, std::uint32_t tint,
                     const FrameSource& frame);
    bool RecordText(const Rect* clip, int x, int y, std::uint32_t colour, const Font* font,
                    std::string_view text);
    bool RecordFill(const Rect* clip, const Rect& rect, std::uint32_t colour);
    bool RecordOutline(const Rect* clip, const Rect& rect, std::uint32_t colour);
    bool RecordLine(const Rect* clip, int x1, int y1, int x2, int y2, std::uint32_t colour);
    bool RecordCustom(const Rect* clip, int x, int y, CustomDrawing* drawing);

    // Renders the recorded scene over the dirty region (a pending clear colour makes it the
    // whole surface). Pixels outside the dirty region keep what earlier frames left.
    void Render();

    // Immediate drawing, used by replay and by custom drawings; everything is cut to `area`.
    void BlendFrame(const Rect& area, int x, int y, int width, int height, const FrameSource& frame,
                    const blend::Params& params);
    void Fill(const Rect& area, const Rect& rect, std::uint32_t colour);
    void Line(const Rect& area, int x1, int y1, int x2, int y2, std::uint32_t colour);
    void Outline(const Rect& area, const Rect& rect, std::uint32_t colour);
    void Text(const Rect& area, int x, int y, std::uint32_t colour, blend::Mode mode,
              const Font& font, std::string_view text);

  private:
    enum class CommandType : std::uint8_t {
        Image = 0,
        Text = 1,
        Fill = 3,
        Custom = 4,
        Outline = 5,
        Line = 6
    };
    struct Command {
        CommandType type;
        blend::Mode mode;
        Rect clip;   // empty: no clip
        Rect bounds; // every pixel the command can change
        std::uint32_t index;
    };
    struct ImageRecord {
        FrameSource frame;
        int x, y, width, height;
        std::uint32_t tint;
    };
    struct TextRecord {
        const Font* font;
        int x, y;
        std::uint32_t colour;
        std::size_t offset, length;
    };
    struct ShapeRecord {
        int x1, y1, x2, y2;
        std::uint32_t colour;
    };
    struct CustomRecord {
        CustomDrawing* drawing;
        int x, y;
    };

    explicit Surface(std::unique_ptr<Texture> pixels) : pixels_(std::move(pixels)) {}
    // The clip a call records with; false when the call's clip misses the surface's clip.
    bool CombinedClip(const Rect* clip, Rect& combined) const;
    void Push(CommandType type, const Rect& clip, const Rect& bounds, std::size_t index);
    bool RecordShape(CommandType type, const Rect* clip, const Rect& rect, std::uint32_t colour);
    void Execute(const Command& command, const Rect& area);

    std::unique_ptr<Texture> pixels_;
    DirtyRegion dirty_;
    Rect clip_;
    std::uint32_t clear_colour_ = 0;
    SurfaceActivity activity_ = SurfaceActivity::Active;
    blend::Mode blend_mode_ = blend::Mode::Normal;

    std::vector<Command> commands_;
    std::vector<ImageRecord> images_;
    std::vector<TextRecord> texts_;
    std::vector<ShapeRecord> shapes_;
    std::vector<CustomRecord> customs_;
    std::string text_store_;
};

} // namespace engine
