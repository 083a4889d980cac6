#pragma once

#include "platform/window/window.h"

#include <memory>

// What the window system knows about one window. Internal to platform/window.
namespace platform::window_internal {

enum class ControlKind { Plain, Edit, ListBox, Static, TreeView };

class ControlModel;

struct WindowRecord {
    WindowHandle handle = nullptr;
    std::string class_name;
    std::shared_ptr<const WindowProcedure> procedure;
    std::shared_ptr<const WindowProcedure> class_procedure;
    bool double_clicks = false;
    std::string title; // GBK
    std::uint32_t style = 0;
    Rect rect; // client rectangle: parent-relative for child windows, screen otherwise
    WindowHandle parent = nullptr;
    WindowHandle owner = nullptr;
    std::intptr_t control_id = 0;
    bool visible = false;
    bool minimised = false;
    bool maximised = false;
    bool enabled = true;
    bool destroying = false;
    bool create_sent = false;
    void* user_data = nullptr;
    CursorHandle cursor = nullptr;
    IconHandle large_icon = nullptr;
    IconHandle small_icon = nullptr;
    ControlKind control = ControlKind::Plain;
    std::unique_ptr<ControlModel> model;
    // Backend data: the native widgets (gtk) or the pixels painted (headless).
    std::shared_ptr<void> native;
    bool IsChild() const { return (style & kStyleChild) != 0 && parent != nullptr; }
};

} // namespace platform::window_internal
