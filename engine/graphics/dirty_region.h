#pragma once

#include <span>
#include <vector>

#include "engine/graphics/geometry.h"

namespace engine {

// The part of a surface that must be redrawn and presented: a few disjoint rectangles, so
// two small changes in opposite corners do not repaint everything between them. The
// rectangles never overlap, because each one is rendered by replaying the scene over it
// and an overlap would be blended twice.
class DirtyRegion {
  public:
    static constexpr std::size_t kMaxRects = 8;

    void Add(const Rect& rect);
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    std::span<const Rect> Rects() const { return rects_; }
    // The union of all rectangles (empty when nothing is dirty).
    Rect Bounds() const;
    long long Area() const;

  private:
    void MergeCheapestPair();

    std::vector<Rect> rects_;
};

} // namespace engine
