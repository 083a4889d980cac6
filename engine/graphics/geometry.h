#pragma once

#include <algorithm>

namespace engine {

// A point in pixels.
struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// A size in pixels; width or height <= 0 is empty.
struct Size {
    int width = 0;
    int height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Size&) const = default;
};

// A rectangle of pixels: (x, y) is the top-left corner; width or height <= 0 is empty.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
    long long Area() const { return Empty() ? 0 : (long long)width * height; }
    bool Contains(int px, int py) const {
        return px >= x && py >= y && px < Right() && py < Bottom();
    }
    bool Contains(Point p) const { return Contains(p.x, p.y); }
    Point Origin() const { return {x, y}; }
    engine::Size Size() const { return {width, height}; }
    static Rect At(Point origin, engine::Size size) {
        return {origin.x, origin.y, size.width, size.height};
    }
    bool operator==(const Rect&) const = default;
};

inline Rect Intersect(const Rect& a, const Rect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.Right(), b.Right()), bottom = std::min(a.Bottom(), b.Bottom());
    if (right <= left || bottom <= top) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

inline bool Overlaps(const Rect& a, const Rect& b) {
    return !Intersect(a, b).Empty();
}

// The smallest rectangle holding both; an empty rectangle adds nothing.
inline Rect Union(const Rect& a, const Rect& b) {
    if (a.Empty()) {
        return b;
    }
    if (b.Empty()) {
        return a;
    }
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.Right(), b.Right()), bottom = std::max(a.Bottom(), b.Bottom());
    return {left, top, right - left, bottom - top};
}

} // namespace engine
