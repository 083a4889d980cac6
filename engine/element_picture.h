#pragma once

// The picture of an element: the frames of a texture or animation resource and their
// player. Kept apart from Element so the element tree does not depend on the resource
// and painter headers.

namespace engine {

class Element;

class ElementPicture {
  public:
    // One tick of playing; true when the animation has just stopped.
    bool Advance(bool muted) { return false; }
    void Draw(Element& element, int x, int y, int width, int height) {}
};

} // namespace engine
