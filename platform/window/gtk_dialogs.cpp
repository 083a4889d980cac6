/*
 * Shows modal message boxes and popup menus through GTK, converting GBK text to UTF-8 before
 * handing it over. GtkShowMessageBox builds a message dialog whose button response ids are the
 * shared kAnswer codes, runs it modally and maps a close without a button to a default answer.
 * GtkTrackPopupMenu builds a nested GtkMenu from the MenuItem tree and pops it up at a screen
 * point or at the pointer. It then spins a private main loop until the menu deactivates; leaf
 * items write their command into one MenuResult, which is returned and stays 0 when nothing is
 * chosen.
 */
#include "platform/text/code_page.h"
#include "platform/window/dialogs.h"
#include "platform/window/gtk_native.h"

#include <gtk/gtk.h>

namespace platform::window_internal {

namespace {

// Yields null when there is no owner or it has no shell, so the dialog opens without a transient
// parent.
GtkWindow* ParentShell(WindowHandle owner) {
    GtkWidget* shell = owner ? GtkShellOf(owner) : nullptr;
    return shell ? GTK_WINDOW(shell) : nullptr;
}

// Each button's response id is the value gtk_dialog_run later returns as the answer.
void AddButtons(GtkDialog* dialog, MessageBoxButtons buttons) {
    switch (buttons) {
    case MessageBoxButtons::Ok:
        gtk_dialog_add_button(dialog, "确定", kAnswerOk);
        break;
    case MessageBoxButtons::OkCancel:
        gtk_dialog_add_button(dialog, "确定", kAnswerOk);
        gtk_dialog_add_button(dialog, "取消", kAnswerCancel);
        break;
    case MessageBoxButtons::YesNo:
        gtk_dialog_add_button(dialog, "是", kAnswerYes);
        gtk_dialog_add_button(dialog, "否", kAnswerNo);
        break;
    case MessageBoxButtons::YesNoCancel:
        gtk_dialog_add_button(dialog, "是", kAnswerYes);
        gtk_dialog_add_button(dialog, "否", kAnswerNo);
        gtk_dialog_add_button(dialog, "取消", kAnswerCancel);
        break;
    }
}

// Any icon not listed maps to GTK_MESSAGE_OTHER.
GtkMessageType TypeOf(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Information:
        return GTK_MESSAGE_INFO;
    case MessageBoxIcon::Warning:
        return GTK_MESSAGE_WARNING;
    case MessageBoxIcon::Error:
        return GTK_MESSAGE_ERROR;
    case MessageBoxIcon::Question:
        return GTK_MESSAGE_QUESTION;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

// One instance is shared by every item of a popup, submenus included.
struct MenuResult {
    int command = 0;
    GMainLoop* loop = nullptr;
};

// Reads back the command that BuildMenu stored on the item.
void OnMenuItem(GtkMenuItem* item, gpointer data) {
    auto* result = static_cast<MenuResult*>(data);
    result->command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "command"));
}

// The idle source carries only the loop pointer, which stays valid because GtkTrackPopupMenu
// unrefs the loop only after g_main_loop_run returns.
void OnMenuDone(GtkMenuShell*, gpointer data) {
    auto* result = static_cast<MenuResult*>(data);
    // "deactivate" comes before "activate" of the chosen item: leave the loop afterwards.
    g_idle_add(
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        result->loop);
}

// Recursion passes the same result down, so a choice made in any submenu reaches the caller.
GtkWidget* BuildMenu(const std::vector<MenuItem>& items, MenuResult* result) {
    GtkWidget* menu = gtk_menu_new();
    for (const MenuItem& item : items) {
        GtkWidget* widget = nullptr;
        if (item.text.empty()) {
            widget = gtk_separator_menu_item_new();
        } else if (item.checked) {
            widget = gtk_check_menu_item_new_with_label(GbkToUtf8(item.text).c_str());
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
        } else {
            widget = gtk_menu_item_new_with_label(GbkToUtf8(item.text).c_str());
        }
        // This applies to separators as well.
        gtk_widget_set_sensitive(widget, item.enabled);
        // An item with a submenu gets no command and no activate handler, so choosing it cannot
        // end the menu with its command.
        if (!item.submenu.empty()) {
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), BuildMenu(item.submenu, result));
        } else if (!item.text.empty()) {
            g_object_set_data(G_OBJECT(widget), "command", GINT_TO_POINTER(item.command));
            g_signal_connect(widget, "activate", G_CALLBACK(OnMenuItem), result);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    gtk_widget_show_all(menu);
    return menu;
}

} // namespace

int GtkShowMessageBox(const MessageBoxRequest& request) {
    GtkWidget* dialog =
        gtk_message_dialog_new(ParentShell(request.owner), GTK_DIALOG_MODAL, TypeOf(request.icon),
                               GTK_BUTTONS_NONE, "%s", GbkToUtf8(request.text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), GbkToUtf8(request.caption).c_str());
    AddButtons(GTK_DIALOG(dialog), request.buttons);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_window_set_wmclass(GTK_WINDOW(dialog), "MessageBox", "MessageBox");
    G_GNUC_END_IGNORE_DEPRECATIONS
    int answer = gtk_dialog_run(GTK_DIALOG(dialog));
    // The answer is read before the widget is destroyed.
    gtk_widget_destroy(dialog);
    // gtk_dialog_run returns a negative GtkResponseType on close; for example, closing a YesNo box
    // gives kAnswerNo.
    if (answer < 0) {
        // Closed without a button: Cancel where there is one, else the only answer.
        answer = request.buttons == MessageBoxButtons::Ok      ? kAnswerOk
                 : request.buttons == MessageBoxButtons::YesNo ? kAnswerNo
                                                               : kAnswerCancel;
    }
    return answer;
}

int GtkTrackPopupMenu(const PopupMenu& menu, WindowHandle owner, Point screen) {
    MenuResult result;
    result.loop = g_main_loop_new(nullptr, FALSE);
    GtkWidget* widget = BuildMenu(menu.items, &result);
    g_signal_connect(widget, "deactivate", G_CALLBACK(OnMenuDone), &result);
    // Without a realized client container, the menu opens at the pointer and the screen point is
    // ignored.
    GtkWidget* anchor = owner ? GtkClientContainer(owner) : nullptr;
    if (anchor && gtk_widget_get_realized(anchor)) {
        GdkWindow* window = gtk_widget_get_window(anchor);
        int ox = 0, oy = 0;
        gdk_window_get_origin(window, &ox, &oy);
        // Converts to window-relative coordinates: screen (500,300) with origin (100,50) gives a
        // 1x1 rect at (400,250).
        GdkRectangle rect{screen.x - ox, screen.y - oy, 1, 1};
        gtk_menu_popup_at_rect(GTK_MENU(widget), window, &rect, GDK_GRAVITY_NORTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, nullptr);
    } else {
        gtk_menu_popup_at_pointer(GTK_MENU(widget), nullptr);
    }
    // If the popup did not appear, no deactivate signal would quit the loop, so running it would
    // block.
    if (gtk_widget_get_visible(widget)) {
        g_main_loop_run(result.loop);
    }
    g_main_loop_unref(result.loop);
    gtk_widget_destroy(widget);
    return result.command;
}

} // namespace platform::window_internal
