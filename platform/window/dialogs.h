#pragma once

#include "platform/window/window.h"

#include <string>
#include <vector>

// Message boxes and pop-up menus. Both are modal: messages keep being dispatched while
// they are open. Texts are GBK.
namespace platform {

enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageBoxIcon { None, Information, Warning, Error, Question };

// The answers, numbered as the callers compare them.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

struct MessageBoxRequest {
    WindowHandle owner = nullptr;
    std::string text;
    std::string caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
};

// Shows the box and returns the button chosen (closing the box answers Cancel, or Ok when
// Ok is the only button).
int MessageBox(const MessageBoxRequest& request);
int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
               MessageBoxButtons buttons = MessageBoxButtons::Ok,
               MessageBoxIcon icon = MessageBoxIcon::None);

struct MenuItem {
    std::string text;     // GBK; empty for a separator
    unsigned command = 0; // 0 for separators and submenus
    bool enabled = true;
    bool checked = false;
    std::vector<MenuItem> submenu;
};

struct PopupMenu {
    std::vector<MenuItem> items;
};

// Shows the menu at a screen point and returns the command chosen, 0 when the menu was
// dismissed. The command is returned, not posted.
int TrackPopupMenu(const PopupMenu& menu, WindowHandle owner, Point screen);

} // namespace platform
