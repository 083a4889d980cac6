/*
 * Keeps the dirty area as rectangles that never overlap. Add absorbs every rectangle a new one
 * overlaps. Past kMaxRects, MergeCheapestPair joins the pair whose bounding box adds the least
 * area and feeds the result back through Add. Bounds and Area only read the list.
 */
#include "engine/graphics/dirty_region.h"

namespace engine {

void DirtyRegion::Add(const Rect& rect) {
    if (rect.Empty()) {
        return;
    }
    Rect merged = rect;
    // Swallow every rectangle the new one touches; the grown rectangle may touch others.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            if (Overlaps(rects_[i], merged)) {
                merged = Union(merged, rects_[i]);
                rects_.erase(rects_.begin() + long(i));
                grew = true;
                // Erasing shifted the indices, so the scan restarts from the front.
                break;
            }
        }
    }
    rects_.push_back(merged);
    while (rects_.size() > kMaxRects) {
        MergeCheapestPair();
    }
}

void DirtyRegion::MergeCheapestPair() {
    std::size_t bestA = 0, bestB = 1;
    long long bestCost = -1;
    for (std::size_t a = 0; a < rects_.size(); ++a) {
        for (std::size_t b = a + 1; b < rects_.size(); ++b) {
            // The cost is the area the merge adds beyond both rectangles. For example, 10x10 at
            // (0,0) and 10x10 at (10,0) give 200 - 100 - 100 = 0. Disjoint rectangles never cost
            // less than 0, so -1 means no pair has been seen yet.
            const long long cost =
                Union(rects_[a], rects_[b]).Area() - rects_[a].Area() - rects_[b].Area();
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestA = a;
                bestB = b;
            }
        }
    }
    const Rect merged = Union(rects_[bestA], rects_[bestB]);
    // bestB is always above bestA, so erasing it first keeps bestA's index valid.
    rects_.erase(rects_.begin() + long(bestB));
    rects_.erase(rects_.begin() + long(bestA));
    // Going through Add absorbs any rectangle the grown box now overlaps.
    Add(merged);
}

Rect DirtyRegion::Bounds() const {
    Rect bounds;
    for (const Rect& r : rects_) {
        bounds = Union(bounds, r);
    }
    return bounds;
}

long long DirtyRegion::Area() const {
    long long area = 0;
    for (const Rect& r : rects_) {
        area += r.Area();
    }
    return area;
}

} // namespace engine
