#pragma once

// A panel whose skin is cut into pieces, one frame each: corners keep their size and the
// edges and the centre repeat, so one small picture skins a panel of any size. The frame
// count picks the layout (2, 3, 4, 8 or 9 pieces); any other count draws the current
// frame like a plain element.

#include "engine/ui/element.h"

namespace engine {

class SlicedPanel : public Element {
  public:
    // For the two- and three-piece layouts; returns the previous value.
    bool SetVertical(bool on);
    bool IsVertical() const { return vertical_; }

    const ElementClassInfo& ClassInfo() const override;
    bool Draw(int x, int y, int width, int height) override;

  private:
    bool vertical_ = false;
};

} // namespace engine
