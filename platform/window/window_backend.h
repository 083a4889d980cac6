#pragma once

#include "platform/window/control_model.h"
#include "platform/window/dialogs.h"
#include "platform/window/window_record.h"

#include <cstdint>

// What a backend does for the window system. Internal to platform/window; every call but
// Wake comes from the main thread.
namespace platform::window_internal {

class WindowBackend {
  public:
    virtual ~WindowBackend() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;

    virtual bool CreateNative(WindowRecord& window) = 0;
    virtual void DestroyNative(WindowRecord& window) = 0;
    virtual void ApplyVisibility(WindowRecord& window) = 0;
    virtual void ApplyGeometry(WindowRecord& window) = 0;
    virtual void ApplyTitle(WindowRecord& window) = 0;
    virtual void ApplyIcons(WindowRecord& window) = 0;
    virtual void ApplyCursor(WindowRecord& window) = 0;
    virtual void ApplyEnabled(WindowRecord& window) = 0;
    virtual void ApplyFocus(WindowRecord& window) = 0;
    virtual void Raise(WindowRecord& window) = 0;
    virtual void SetImeArea(WindowRecord& window, const Rect& area) = 0;
    virtual void Invalidate(WindowRecord& window, const Rect& rect) = 0;
    virtual void Update(WindowRecord& window) = 0;
    // The control's model changed; the backend brings its widget up to date.
    virtual void SyncControl(WindowRecord& window, ControlChange change, TreeItem item) = 0;
    virtual TreeHit TreeHitTest(WindowRecord& window, Point client) = 0;

    virtual Rect Screen() = 0;
    virtual Point Cursor() = 0;
    // The screen position of a window's client origin.
    virtual Point ClientOrigin(const WindowRecord& window) = 0;

    // Processes native events and the window system's queue. With `block`, waits until
    // there is something to do or `deadline_ms` (TickCountMs time, -1: none) has come.
    virtual void Iterate(bool block, std::int64_t deadline_ms) = 0;
    // Any thread: ends a blocking Iterate early.
    virtual void Wake() = 0;
    virtual std::int64_t NowMs() = 0;

    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
    virtual int TrackPopupMenu(const PopupMenu& menu, WindowHandle owner, Point screen) = 0;
};

} // namespace platform::window_internal
