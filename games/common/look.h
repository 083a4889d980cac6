#pragma once

// The project's look for the game clients' windows, drawn with the engine's painter:
// flat light surfaces, grey borders, one blue accent, rounded corners.

#include "engine/graphics/painter.h"
#include "engine/resources/texture.h"
#include "engine/ui/element.h"
#include "engine/ui/element_root.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace games {

namespace colours {
inline constexpr std::uint32_t kWindow = 0xFFEEF1F5;
inline constexpr std::uint32_t kSurface = 0xFFFFFFFF;
inline constexpr std::uint32_t kBorder = 0xFFD0D7DE;
inline constexpr std::uint32_t kText = 0xFF1F2328;
inline constexpr std::uint32_t kMutedText = 0xFF656D76;
inline constexpr std::uint32_t kAccent = 0xFF2F6FD6;
inline constexpr std::uint32_t kAccentHover = 0xFF4F94F7;
inline constexpr std::uint32_t kAccentSoft = 0xFFDCE8FB;
inline constexpr std::uint32_t kDisabled = 0xFFC4CCD6;
inline constexpr std::uint32_t kDanger = 0xFFD1453B;
} // namespace colours

inline constexpr int kCornerRadius = 6;

// A rectangle with rounded corners, filled (and outlined when `border` is not 0).
void FillRoundRect(engine::Painter& painter, const engine::Rect& rect, int radius,
                   std::uint32_t fill, std::uint32_t border = 0);

// A smooth disc of `diameter` pixels: `centre` colour shading to `edge`, with an
// anti-aliased rim; for stones and tiles' ornaments.
std::unique_ptr<engine::Texture> MakeDisc(int diameter, std::uint32_t centre, std::uint32_t edge,
                                          std::uint32_t rim);

// "mm:ss" of a number of seconds (never negative).
std::string ClockText(int seconds);

// A flat button of the project's look: the accent colour, a lighter one under the mouse,
// grey while disabled. Its label is GBK.
class FlatButton : public engine::Element {
  public:
    FlatButton(std::string label, std::function<void()> on_click)
        : label_(std::move(label)), on_click_(std::move(on_click)) {}

    void SetEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    void SetLabel(std::string label);

    bool Draw(int x, int y, int width, int height) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLeftButton(int x, int y, engine::MouseAction action) override;

  private:
    std::string label_;
    std::function<void()> on_click_;
    bool enabled_ = true;
    bool hover_ = false;
};

} // namespace games
