#pragma once

#include "platform/window/window.h"

#include <cstdint>

namespace panel {

// The object behind every panel window (message, login and game list panels, and one per
// room window). The lobby makes it with the module's PanelInterfaceCreate and drives it
// through these operations, in this order of calls: create window, move, the kind's own
// set-up, show, further calls, destroy.
//
// The objects cross module boundaries, so each table of operations is fixed: the
// operations 0 to 8 below are common to every kind; a kind appends its own (9 onwards)
// in its class. Never reorder, never insert; the destructor is not part of the table
// (Destroy is operation 0).
//
// Every panel keeps its window handle (null while it has no window) and a 256-byte name.
class PanelObject {
  public:
    static constexpr int kNameSize = 256;

    // 0: destroys the window if there is one, then the object itself.
    virtual void Destroy() = 0;
    // 1: creates the panel's window as a child of (or owned by) `parent`. The lobby passes
    // its main window and its program folder (with a trailing '/'). Null on failure, and
    // when the object already has a window (the first one stays).
    virtual platform::WindowHandle CreatePanelWindow(const char* caption,
                                                     platform::WindowHandle parent,
                                                     std::intptr_t reserved,
                                                     const char* resource_folder) = 0;
    // 2: the panel's window (the tree control for the game list panel).
    virtual platform::WindowHandle Window() = 0;
    // 3: 1 when there was a window to destroy, else 0.
    virtual std::int32_t DestroyPanelWindow() = 0;
    // 4: in pixels, relative to the parent's client area.
    virtual std::int32_t Move(std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height) = 0;
    // 5: non-zero shows, 0 hides.
    virtual std::int32_t Show(std::int32_t flag) = 0;
    // 6: copies a non-empty text (at most 255 bytes) into the name; an empty or null text
    // returns 0 and keeps the old name.
    virtual std::int32_t SetName(const char* name) = 0;
    // 7: the name (the login and room panels answer null while it is empty).
    virtual const char* Name() = 0;
    // 8: reserved, returns 0.
    virtual std::int32_t Reserved8() = 0;

  protected:
    ~PanelObject() = default;
};

} // namespace panel
