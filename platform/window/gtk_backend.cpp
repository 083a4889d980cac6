/*
 * The GTK backend of the window system. Every WindowRecord gets a GtkNative that holds its
 * widgets. A plain window gets a GtkFixed client with its own GdkWindow, wrapped in a GtkWindow
 * shell when it is top-level; a native control gets a GtkEntry, or a tree view inside a scrolled
 * window. Signal handlers on these widgets pass GDK events on by handle: to the WindowSystem's
 * input router, to window procedures through Call, or to the Control* functions for controls, and
 * they look the window up again each time. SyncControl writes models into the widgets while
 * `syncing` silences the widgets' own change signals. A custom GSource in GLib's main loop drains
 * the system's queued work and sets the poll timeout from its next deadline.
 */
#include "platform/text/code_page.h"
#include "platform/window/control_model.h"
#include "platform/window/gtk_native.h"
#include "platform/window/icon.h"
#include "platform/window/window_system.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <unordered_map>

namespace platform::window_internal {

// The Control* calls carry the user's change in a native control on by handle: the edit text
// already converted to GBK, the selected list line (-1 for none), the selected tree item (0 for
// none) and a tree item's new expansion state.
void ControlEditChanged(WindowHandle edit, const std::string& text);
void ControlEditEnter(WindowHandle edit);
void ControlListBoxSelected(WindowHandle box, int line);
void ControlTreeSelected(WindowHandle tree, TreeItem item);
void ControlTreeExpanded(WindowHandle tree, TreeItem item, bool expanded);
std::uint32_t VirtualKeyOfKeyval(guint keyval);
bool X11DisplayInUse();
bool X11HasWindowManager();
int GtkShowMessageBox(const MessageBoxRequest& request);
int GtkTrackPopupMenu(const PopupMenu& menu, WindowHandle owner, Point screen);

namespace {

// The widgets behind one window.
struct GtkNative {
    // The window this belongs to; the same handle is also the user data given to every signal
    // connected for the window.
    WindowHandle handle = nullptr;
    // Destroying the shell in the destructor also destroys the client inside it, so the client is
    // not destroyed separately.
    GtkWidget* shell = nullptr;   // GtkWindow of top-level and pop-up windows
    // Null for native controls; child windows are put into their parent's client, so only windows
    // that have one can take children.
    GtkWidget* client = nullptr;  // GtkFixed with its own GdkWindow: drawing, input, children
    // For top-level windows this is the client itself; ApplyVisibility and ApplyGeometry size and
    // show this widget.
    GtkWidget* outer = nullptr;   // what sits in the parent's client (child windows)
    // The widget that takes focus, sensitivity and the cursor when the window has no client;
    // TreeHitTest and the Sync* methods cast it to an entry or tree view.
    GtkWidget* control = nullptr; // GtkEntry / GtkTreeView of native controls
    // Only plain windows get an input-method context; its reference is owned here and released in
    // the destructor.
    GtkIMContext* im = nullptr;
    // Each store is created with one reference owned here; the view holds its own, so releasing
    // this one first in the destructor leaves the view working until it is destroyed.
    GtkTreeStore* tree_store = nullptr;
    GtkListStore* list_store = nullptr;
    // A tree store's iterators stay valid while their row exists (GTK_TREE_MODEL_ITERS_PERSIST),
    // so rows are kept by iterator: a row reference per row would be updated on every
    // insertion, which makes filling a large tree quadratic.
    std::unordered_map<TreeItem, GtkTreeIter> rows;
    // The pixbufs of the tree's pictures, made once per image of its image list.
    std::shared_ptr<const ImageList> pictures_of; // held, so its address is not reused
    // Entry i is image i of pictures_of, one owned reference each; rows of the store hold their
    // own references to the same pixbufs.
    std::vector<GdkPixbuf*> pictures;
    // True while SyncControl writes a model into the widgets, so the change, selection and
    // expansion signals those writes raise are not reported back as the user's doing.
    bool syncing = false;

    // References go first; then the shell, or for child windows and controls the outer widget, is
    // destroyed, which takes every inner widget with it.
    ~GtkNative() {
        for (GdkPixbuf* picture : pictures) {
            g_object_unref(picture);
        }
        if (im) {
            g_object_unref(im);
        }
        if (tree_store) {
            g_object_unref(tree_store);
        }
        if (list_store) {
            g_object_unref(list_store);
        }
        if (shell) {
            gtk_widget_destroy(shell);
        } else if (outer) {
            gtk_widget_destroy(outer);
        }
    }
};

// Can be null, for example when signals arrive while no system instance exists, so every handler
// checks it before use.
WindowSystem* System() {
    return WindowSystem::Instance();
}

// The record's native pointer is only ever set by CreateNative to a GtkNative, which is what makes
// this cast hold.
GtkNative* NativeOf(const WindowRecord& window) {
    return static_cast<GtkNative*>(window.native.get());
}

// Null for an unknown handle or a window whose native part does not exist yet or was already
// dropped.
GtkNative* NativeOf(WindowHandle handle) {
    WindowRecord* record = System() ? System()->Find(handle) : nullptr;
    return record && record->native ? NativeOf(*record) : nullptr;
}

// Signal user data is the window handle itself, not a pointer to any record, so a handler for a
// destroyed window simply finds nothing.
WindowHandle HandleOf(gpointer data) {
    return static_cast<WindowHandle>(data);
}

// Only Shift and Control become mouse flags; Alt is read separately by OnKey.
std::uintptr_t Modifiers(guint state) {
    std::uintptr_t flags = 0;
    if (state & GDK_SHIFT_MASK) {
        flags |= kMouseShift;
    }
    if (state & GDK_CONTROL_MASK) {
        flags |= kMouseControl;
    }
    return flags;
}

// Each pixel is read as 0xAARRGGBB and written as non-premultiplied R, G, B, A bytes, e.g.
// 0x80FF0000 gives bytes FF 00 00 80. Rows are addressed by the pixbuf's stride, which may exceed
// width * 4. The vector must hold width * height pixels; the returned pixbuf carries one reference
// for the caller.
GdkPixbuf* PixbufOf(const std::vector<std::uint32_t>& bgra, int width, int height) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = bgra[static_cast<std::size_t>(y) * width + x];
            guchar* out = rows + static_cast<std::size_t>(y) * stride + x * 4;
            out[0] = (p >> 16) & 0xFF;
            out[1] = (p >> 8) & 0xFF;
            out[2] = p & 0xFF;
            out[3] = (p >> 24) & 0xFF;
        }
    }
    return pixbuf;
}

// PaintContext over the cairo context of one draw signal; it is only valid for the duration of
// that signal's kMessagePaint call.
class CairoPaint : public PaintContext {
  public:
    explicit CairoPaint(cairo_t* cr) : cr_(cr) {
        // The area is the clip extents widened to whole pixels: the top-left is truncated and the
        // bottom-right rounded up, so a clip from 10.0 to 20.5 becomes 10 to 21.
        double x1, y1, x2, y2;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        area_ = Rect{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 + 0.999),
                     static_cast<int>(y2 + 0.999)};
    }
    Rect Area() const override { return area_; }
    void DrawPixels(int x, int y, const std::uint32_t* pixels, int width, int height,
                    int stride_pixels) override {
        // Nothing is drawn for an empty rectangle, which also keeps an invalid surface from being
        // created.
        if (width <= 0 || height <= 0) {
            return;
        }
        // BGRA in memory is cairo's native-endian xRGB; RGB24 ignores alpha, so the
        // painter's straight alpha needs no premultiplication.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels)),
            CAIRO_FORMAT_RGB24, width, height, stride_pixels * 4);
        // The caller's buffer is wrapped without a copy, with stride_pixels * 4 bytes per row. The
        // SOURCE operator replaces the destination pixels instead of blending, and the surface is
        // released at once, so the buffer only has to live for this call.
        cairo_save(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr_, surface, x, y);
        cairo_rectangle(cr_, x, y, width, height);
        cairo_fill(cr_);
        cairo_restore(cr_);
        cairo_surface_destroy(surface);
    }
    // The alpha byte of argb is ignored: 0x80336699 fills with opaque 33 66 99.
    void FillRect(const Rect& rect, std::uint32_t argb) override {
        cairo_save(cr_);
        cairo_set_source_rgb(cr_, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                             (argb & 0xFF) / 255.0);
        cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_fill(cr_);
        cairo_restore(cr_);
    }

  private:
    cairo_t* cr_;
    Rect area_;
};

// ---- signal handlers of our client widgets ----

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    // The paint message's lParam is the address of the local CairoPaint, so procedures must not
    // keep it past the call.
    WindowHandle handle = HandleOf(data);
    if (!System() || !System()->Find(handle)) {
        return FALSE;
    }
    CairoPaint paint(cr);
    System()->Call(handle, kMessagePaint, 0, reinterpret_cast<std::intptr_t>(&paint));
    // Returning FALSE lets the GtkFixed go on to draw its child widgets over what the procedure
    // painted.
    return FALSE; // children draw on top
}

// Events from a child's GdkWindow also propagate to its ancestors' handlers; comparing with the
// widget's own GdkWindow keeps each event to the window it happened in.
bool OwnEvent(GtkWidget* widget, GdkWindow* window) {
    return window == gtk_widget_get_window(widget);
}

gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    // Events that are not this window's own are left to propagate as GTK would.
    if (!OwnEvent(widget, event->window) || !System()) {
        return FALSE;
    }
    // Double clicks are recognised by the router from the presses themselves.
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) {
        return TRUE;
    }
    // Buttons beyond the third, such as side buttons, are consumed without a message.
    if (event->button < 1 || event->button > 3) {
        return TRUE;
    }
    WindowHandle handle = HandleOf(data);
    // Buttons 1 to 3 keep their numbers; the event time goes along so the router can measure the
    // gap between clicks.
    int button = event->button == 1 ? 1 : event->button == 2 ? 2 : 3;
    System()->input().Button(handle, button, event->type == GDK_BUTTON_PRESS,
                             Point{static_cast<int>(event->x), static_cast<int>(event->y)},
                             Modifiers(event->state), event->time);
    return TRUE;
}

gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
    if (!OwnEvent(widget, event->window) || !System()) {
        return FALSE;
    }
    System()->input().Motion(HandleOf(data),
                             Point{static_cast<int>(event->x), static_cast<int>(event->y)},
                             Modifiers(event->state));
    return TRUE;
}

gboolean OnScroll(GtkWidget* widget, GdkEventScroll* event, gpointer data) {
    // Scrolling is not filtered by OwnEvent: a scroll that reaches this handler is reported for
    // this window.
    if (!System()) {
        return FALSE;
    }
    int delta = 0;
    // Up gives +kWheelDelta and down -kWheelDelta. Smooth scrolling scales the inverted delta_y,
    // so delta_y -0.5 gives half of kWheelDelta upward; horizontal and other directions are
    // consumed without a message.
    switch (event->direction) {
    case GDK_SCROLL_UP:
        delta = kWheelDelta;
        break;
    case GDK_SCROLL_DOWN:
        delta = -kWheelDelta;
        break;
    case GDK_SCROLL_SMOOTH:
        delta = static_cast<int>(-event->delta_y * kWheelDelta);
        break;
    default:
        return TRUE;
    }
    // A smooth step too small to reach one unit of the scaled value truncates to 0 and is dropped.
    if (delta != 0) {
        System()->input().Wheel(HandleOf(data), delta,
                                Point{static_cast<int>(event->x), static_cast<int>(event->y)},
                                Modifiers(event->state));
    }
    (void)widget;
    return TRUE;
}

gboolean OnLeave(GtkWidget* widget, GdkEventCrossing* event, gpointer data) {
    // Moving onto a child window is leaving too: the child is on top there, and what the
    // parent showed under the pointer is no longer pointed at.
    if (OwnEvent(widget, event->window) && System()) {
        System()->input().Leave(HandleOf(data));
    }
    // Returning FALSE leaves the crossing event to GTK as well.
    return FALSE;
}

// Turns a key press into the GBK text it types: Backspace, Tab (also Shift+Tab), Enter and Escape
// become their ASCII control characters. Keys with no character map to 0 and, like other control
// characters and DEL, give nothing; Ctrl with an ASCII character gives nothing, so shortcuts do
// not type letters.
std::string TypedText(const GdkEventKey* event) {
    switch (event->keyval) {
    case GDK_KEY_BackSpace:
        return "\b";
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        return "\t";
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return "\r";
    case GDK_KEY_Escape:
        return "\x1b";
    default:
        break;
    }
    gunichar character = gdk_keyval_to_unicode(event->keyval);
    if (character < 0x20 || character == 0x7F) {
        return {};
    }
    if ((event->state & GDK_CONTROL_MASK) && character < 0x80) {
        return {};
    }
    // A UTF-8 encoding takes at most six bytes, so the zeroed eight-byte buffer always stays
    // terminated.
    char utf8[8] = {};
    g_unichar_to_utf8(character, utf8);
    return Utf8ToGbk(utf8);
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    WindowHandle handle = HandleOf(data);
    GtkNative* native = NativeOf(handle);
    if (!native || !System()) {
        return FALSE;
    }
    // The virtual key goes to the router for presses and releases alike, before the input method
    // sees the event, so key messages arrive even for keys the IM then consumes.
    bool pressed = event->type == GDK_KEY_PRESS;
    bool alt = (event->state & GDK_MOD1_MASK) != 0;
    std::uint32_t key = VirtualKeyOfKeyval(event->keyval);
    if (key != 0) {
        System()->input().Key(handle, key, pressed, alt, "");
    }
    // The key message may have destroyed the window, so the native part is looked up again before
    // it is used.
    native = NativeOf(handle);
    if (!native) {
        return TRUE;
    }
    // Alt combinations bypass the input method so they reach the window as characters with the Alt
    // flag; when the IM consumes a key, its text arrives later through OnCommit instead.
    if (!alt && native->im && gtk_im_context_filter_keypress(native->im, event)) {
        return TRUE;
    }
    if (pressed) {
        std::string text = TypedText(event);
        if (!text.empty()) {
            System()->input().Characters(handle, text, alt);
        }
    }
    // Always TRUE for a live window, so GTK's own key handling, such as moving the focus with Tab
    // or arrows, never runs on client widgets.
    return TRUE;
}

// Connected both to client widgets and to native controls, so each reports focus as its own
// window.
gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    WindowHandle handle = HandleOf(data);
    if (GtkNative* native = NativeOf(handle); native && native->im) {
        gtk_im_context_focus_in(native->im);
    }
    if (System()) {
        System()->ChangeFocus(handle);
    }
    // FALSE lets GTK finish its own focus handling, such as the entry's cursor.
    return FALSE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    WindowHandle handle = HandleOf(data);
    if (GtkNative* native = NativeOf(handle); native && native->im) {
        gtk_im_context_focus_out(native->im);
    }
    // The focus is only cleared while the system still has it on this window, so a focus already
    // given to another window is not undone by a late focus-out.
    if (System() && System()->focus() == handle) {
        System()->ChangeFocus(nullptr);
    }
    return FALSE;
}

void OnCommit(GtkIMContext*, const gchar* text, gpointer data) {
    if (System()) {
        // The committed text arrives in UTF-8 and is passed on in GBK.
        System()->input().Commit(HandleOf(data), Utf8ToGbk(text));
    }
}

// The composition string is empty once composing ends; the string returned by GTK is freed here.
void OnPreeditChanged(GtkIMContext* im, gpointer data) {
    gchar* text = nullptr;
    gtk_im_context_get_preedit_string(im, &text, nullptr, nullptr);
    if (System()) {
        System()->input().Composition(HandleOf(data), Utf8ToGbk(text ? text : ""));
    }
    g_free(text);
}

// The input method needs the client's GdkWindow and ApplyCursor does nothing before realization,
// so both are applied once the widget gets its GdkWindow.
void OnRealize(GtkWidget* widget, gpointer data) {
    GtkNative* native = NativeOf(HandleOf(data));
    if (native && native->im) {
        gtk_im_context_set_client_window(native->im, gtk_widget_get_window(widget));
    }
    if (WindowRecord* record = System() ? System()->Find(HandleOf(data)) : nullptr) {
        System()->backend().ApplyCursor(*record);
    }
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    if (System()) {
        System()->Call(HandleOf(data), kMessageClose, 0, 0);
    }
    // Returning TRUE stops GTK from destroying the shell; the window closes only if its procedure
    // destroys it.
    return TRUE; // the window procedure decides
}

// Only iconify changes are reported; maximising is not. The record is updated before kMessageSize,
// with kSizeMinimised or kSizeRestored and the current width and height. When ApplyVisibility
// already set the same state, minimised already matches and no message is sent.
gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    WindowHandle handle = HandleOf(data);
    WindowRecord* record = System() ? System()->Find(handle) : nullptr;
    if (!record || !(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) {
        return FALSE;
    }
    bool iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (record->minimised != iconified) {
        record->minimised = iconified;
        System()->Call(handle, kMessageSize, iconified ? kSizeMinimised : kSizeRestored,
                       MakeMouseParam(record->rect.Width(), record->rect.Height()));
    }
    return FALSE;
}

// Tracks moves only: the client's screen origin becomes the rect's new top-left with width and
// height kept, e.g. rect (100,50)-(400,350) moved to origin (120,60) becomes (120,60)-(420,360),
// followed by kMessageMove with 120 and 60. The origin needs a realized client.
gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
    WindowHandle handle = HandleOf(data);
    WindowRecord* record = System() ? System()->Find(handle) : nullptr;
    GtkNative* native = record ? NativeOf(*record) : nullptr;
    if (!native || !gtk_widget_get_realized(native->client)) {
        return FALSE;
    }
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(native->client), &x, &y);
    if (x != record->rect.left || y != record->rect.top) {
        int width = record->rect.Width(), height = record->rect.Height();
        record->rect = Rect{x, y, x + width, y + height};
        System()->Call(handle, kMessageMove, 0, MakeMouseParam(x, y));
    }
    (void)widget;
    return FALSE;
}

GtkWidget* NewClient(WindowHandle handle) {
    // A GtkFixed has no GdkWindow of its own by default; giving it one is what lets it receive
    // input and makes OwnEvent meaningful. App-paintable leaves the painting to the procedure, and
    // can-focus lets keys reach it.
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_has_window(fixed, TRUE);
    gtk_widget_set_app_paintable(fixed, TRUE);
    gtk_widget_set_can_focus(fixed, TRUE);
    // Without these masks the GdkWindow would not be sent the matching events, and their handlers
    // would never run.
    gtk_widget_add_events(fixed,
                          GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                              GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                              GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                              GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_STRUCTURE_MASK);
    gpointer data = handle;
    g_signal_connect(fixed, "draw", G_CALLBACK(OnDraw), data);
    g_signal_connect(fixed, "button-press-event", G_CALLBACK(OnButton), data);
    g_signal_connect(fixed, "button-release-event", G_CALLBACK(OnButton), data);
    g_signal_connect(fixed, "motion-notify-event", G_CALLBACK(OnMotion), data);
    g_signal_connect(fixed, "scroll-event", G_CALLBACK(OnScroll), data);
    g_signal_connect(fixed, "leave-notify-event", G_CALLBACK(OnLeave), data);
    g_signal_connect(fixed, "key-press-event", G_CALLBACK(OnKey), data);
    g_signal_connect(fixed, "key-release-event", G_CALLBACK(OnKey), data);
    g_signal_connect(fixed, "focus-in-event", G_CALLBACK(OnFocusIn), data);
    g_signal_connect(fixed, "focus-out-event", G_CALLBACK(OnFocusOut), data);
    g_signal_connect(fixed, "realize", G_CALLBACK(OnRealize), data);
    return fixed;
}

// ---- native controls ----

void OnEntryChanged(GtkEditable* editable, gpointer data) {
    // Text written by SyncEdit is not reported; only the user's edits reach ControlEditChanged,
    // converted from the entry's UTF-8 to GBK.
    GtkNative* native = NativeOf(HandleOf(data));
    if (native && !native->syncing) {
        ControlEditChanged(HandleOf(data), Utf8ToGbk(gtk_entry_get_text(GTK_ENTRY(editable))));
    }
}

// Enter in the entry; it is reported even while syncing, since SyncEdit never activates the entry.
void OnEntryActivate(GtkEntry*, gpointer data) {
    ControlEditEnter(HandleOf(data));
}

// Column order of the tree store as created in CreateNative: item id (unsigned), text (UTF-8),
// image and selected image (pixbufs). kColumnCount is the number of columns and must stay last.
enum TreeColumn { kColumnItem, kColumnText, kColumnImage, kColumnSelectedImage, kColumnCount };

// SyncList unselects everything and then selects again, which would report -1 and then the line;
// syncing suppresses both. Otherwise the line is the path's only index in the flat list, or -1
// with nothing selected.
void OnListSelection(GtkTreeSelection* selection, gpointer data) {
    GtkNative* native = NativeOf(HandleOf(data));
    if (!native || native->syncing) {
        return;
    }
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    int line = -1;
    if (gtk_tree_selection_get_selected(selection, &model, &iter)) {
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        line = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    ControlListBoxSelected(HandleOf(data), line);
}

// Reports the selected row's item id, or 0 when nothing is selected.
void OnTreeSelection(GtkTreeSelection* selection, gpointer data) {
    GtkNative* native = NativeOf(HandleOf(data));
    if (!native || native->syncing) {
        return;
    }
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    guint item = 0;
    if (gtk_tree_selection_get_selected(selection, &model, &iter)) {
        gtk_tree_model_get(model, &iter, kColumnItem, &item, -1);
    }
    ControlTreeSelected(HandleOf(data), item);
}

// Reads the item id of the row the view expanded or collapsed; SyncTree's own ApplyExpansion calls
// are silenced by syncing.
void OnTreeRowToggled(GtkTreeView*, GtkTreeIter* iter, GtkTreePath*, gpointer data, bool expanded) {
    GtkNative* native = NativeOf(HandleOf(data));
    if (!native || native->syncing) {
        return;
    }
    guint item = 0;
    gtk_tree_model_get(GTK_TREE_MODEL(native->tree_store), iter, kColumnItem, &item, -1);
    ControlTreeExpanded(HandleOf(data), item, expanded);
}

void OnTreeRowExpanded(GtkTreeView* view, GtkTreeIter* iter, GtkTreePath* path, gpointer data) {
    OnTreeRowToggled(view, iter, path, data, true);
}

void OnTreeRowCollapsed(GtkTreeView* view, GtkTreeIter* iter, GtkTreePath* path, gpointer data) {
    OnTreeRowToggled(view, iter, path, data, false);
}

// Clicks on list and tree rows go through the router first, for the notifications; the
// widget then does its own selection and expansion.
// Edit boxes take the height their window asks for: the theme's minimum height and
// padding are meant for dialogs, while skinned windows place boxes of 18 to 24 pixels.
void MakeEntryCompact(GtkWidget* entry) {
    // One provider is built on first use and shared by every entry for the program's life;
    // application priority lets it override the theme's entry style.
    static GtkCssProvider* compact = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            provider, "entry { min-height: 0; padding-top: 0; padding-bottom: 0; }", -1, nullptr);
        return provider;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(entry), GTK_STYLE_PROVIDER(compact),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Tab in an edit box goes to the box's procedure first; the default moves the focus on.
gboolean OnEditKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    // Every other key returns FALSE, so the entry handles it as usual.
    if (event->keyval != GDK_KEY_Tab && event->keyval != GDK_KEY_ISO_Left_Tab) {
        return FALSE;
    }
    // On X, Shift+Tab normally arrives as ISO_Left_Tab, so both that keyval and Tab with Shift
    // held count as backwards.
    bool shift = event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK);
    // The message is sent synchronously to the edit's own procedure; a non-zero answer returns
    // TRUE and stops GTK from moving the focus.
    return SendMessage(HandleOf(data), kMessageKeyDown, kKeyTab, shift ? 1 : 0) != 0;
}

// A drop-down list selects the line under the pointer as the pointer moves.
gboolean OnListHover(GtkWidget* widget, GdkEventMotion* event, gpointer) {
    GtkTreeView* view = GTK_TREE_VIEW(widget);
    // Only motion over the rows area counts; its coordinates are the ones get_path_at_pos expects.
    if (event->window != gtk_tree_view_get_bin_window(view)) {
        return FALSE;
    }
    GtkTreePath* path = nullptr;
    if (gtk_tree_view_get_path_at_pos(view, static_cast<int>(event->x), static_cast<int>(event->y),
                                      &path, nullptr, nullptr, nullptr)) {
        GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
        // The selection is only set when the line under the pointer changes; the selection's
        // changed signal then reports the line through OnListSelection.
        if (!gtk_tree_selection_path_is_selected(selection, path)) {
            gtk_tree_selection_select_path(selection, path);
        }
        gtk_tree_path_free(path);
    }
    // FALSE lets the view go on with its own motion handling.
    return FALSE;
}

gboolean OnControlButton(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    // Only presses and releases over the rows area are passed on, in that area's coordinates.
    if (!System() || event->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget))) {
        return FALSE;
    }
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) {
        return FALSE;
    }
    if (event->button < 1 || event->button > 3) {
        return FALSE;
    }
    int button = event->button == 1 ? 1 : event->button == 2 ? 2 : 3;
    System()->input().Button(HandleOf(data), button, event->type == GDK_BUTTON_PRESS,
                             Point{static_cast<int>(event->x), static_cast<int>(event->y)},
                             Modifiers(event->state), event->time);
    // FALSE so the view still selects and expands rows after the router has seen the click.
    return FALSE;
}

void TreeImageData(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model,
                   GtkTreeIter* iter, gpointer data) {
    // Chooses the row's picture at draw time: the selected image when the row is the model's
    // selection and has one, otherwise the normal image. The model's selection is used, not the
    // view's.
    guint item = 0;
    GdkPixbuf* image = nullptr;
    GdkPixbuf* selected = nullptr;
    gtk_tree_model_get(model, iter, kColumnItem, &item, kColumnImage, &image, kColumnSelectedImage,
                       &selected, -1);
    WindowRecord* record = System() ? System()->Find(HandleOf(data)) : nullptr;
    bool is_selected =
        record && record->model && static_cast<TreeModel*>(record->model.get())->selection == item;
    g_object_set(cell, "pixbuf", is_selected && selected ? selected : image, nullptr);
    // gtk_tree_model_get hands out object columns with a new reference, which is dropped once the
    // cell holds its own.
    if (image) {
        g_object_unref(image);
    }
    if (selected) {
        g_object_unref(selected);
    }
}

// Scrollbars appear only when needed. The inner widget is shown here because CreateNative marks
// the outer widget no-show-all, so showing the scrolled window would not reach it.
GtkWidget* ScrolledAround(GtkWidget* inner) {
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scrolled), inner);
    gtk_widget_show(inner);
    return scrolled;
}

// Focus on a native control is reported as its window's focus through the same handlers as client
// widgets.
void ConnectControlFocus(GtkWidget* widget, WindowHandle handle) {
    g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusIn), handle);
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(OnFocusOut), handle);
}

} // namespace

// WindowBackend on GTK 3 under X11: creates and updates the widgets of each record, runs the GLib
// main loop for the window system, and writes control models into the widgets.
class GtkBackend : public WindowBackend {
  public:
    bool Start() override {
        // Global hot keys and other programs' windows need X11.
        gdk_set_allowed_backends("x11");
        if (!gtk_init_check(nullptr, nullptr)) {
            return false;
        }
        if (!X11DisplayInUse()) {
            return false;
        }
        // The source's callbacks are static and ask System() each time, so the source needs no
        // data beyond a plain GSource.
        static GSourceFuncs funcs = {&Prepare, &Check, &Dispatch, nullptr, nullptr, nullptr};
        source_ = g_source_new(&funcs, sizeof(GSource));
        g_source_set_priority(source_, G_PRIORITY_DEFAULT);
        g_source_attach(source_, nullptr);
        GtkSettings* settings = gtk_settings_get_default();
        // 400 ms and 5 pixels stay in effect if the settings cannot be read; the values are given
        // to the input router on the first CreateNative.
        gint double_click_time = 400, double_click_distance = 5;
        g_object_get(settings, "gtk-double-click-time", &double_click_time,
                     "gtk-double-click-distance", &double_click_distance, nullptr);
        double_click_time_ = double_click_time;
        double_click_distance_ = double_click_distance;
        return true;
    }
    void Stop() override {
        if (source_) {
            g_source_destroy(source_);
            g_source_unref(source_);
            source_ = nullptr;
        }
        // Runs non-blocking iterations until none dispatches anything, so pending idle work and
        // destroys finish before the backend goes.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    bool CreateNative(WindowRecord& window) override {
        // The limits are given to the router once, on the first window created.
        if (!double_click_applied_) {
            System()->input().SetDoubleClickLimits(double_click_time_, double_click_distance_);
            double_click_applied_ = true;
        }
        auto native = std::make_shared<GtkNative>();
        native->handle = window.handle;
        gpointer data = window.handle;
        switch (window.control) {
        case ControlKind::Edit: {
            GtkWidget* entry = gtk_entry_new();
            // An entry sits in its parent directly: it is both the focus widget and the outer
            // widget.
            native->control = native->outer = entry;
            g_signal_connect(entry, "changed", G_CALLBACK(OnEntryChanged), data);
            g_signal_connect(entry, "activate", G_CALLBACK(OnEntryActivate), data);
            g_signal_connect(entry, "key-press-event", G_CALLBACK(OnEditKey), data);
            MakeEntryCompact(entry);
            ConnectControlFocus(entry, window.handle);
            gtk_entry_set_has_frame(GTK_ENTRY(entry), TRUE);
            break;
        }
        case ControlKind::ListBox: {
            // One string column holds each line in UTF-8; the view shows it in a single headerless
            // column.
            native->list_store = gtk_list_store_new(1, G_TYPE_STRING);
            GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(native->list_store));
            gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
            gtk_tree_view_insert_column_with_attributes(
                GTK_TREE_VIEW(view), -1, "", gtk_cell_renderer_text_new(), "text", 0, nullptr);
            g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), "changed",
                             G_CALLBACK(OnListSelection), data);
            g_signal_connect(view, "button-press-event", G_CALLBACK(OnControlButton), data);
            g_signal_connect(view, "button-release-event", G_CALLBACK(OnControlButton), data);
            // Drop-down lists also need motion events so that hovering selects lines.
            if (window.style & kStyleListBoxHoverSelect) {
                gtk_widget_add_events(view, GDK_POINTER_MOTION_MASK);
                g_signal_connect(view, "motion-notify-event", G_CALLBACK(OnListHover), data);
            }
            ConnectControlFocus(view, window.handle);
            native->control = view;
            native->outer = ScrolledAround(view);
            break;
        }
        case ControlKind::TreeView: {
            // Column types must follow TreeColumn order: item id, text, image, selected image.
            native->tree_store = gtk_tree_store_new(kColumnCount, G_TYPE_UINT, G_TYPE_STRING,
                                                    GDK_TYPE_PIXBUF, GDK_TYPE_PIXBUF);
            GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(native->tree_store));
            gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
            gtk_tree_view_set_enable_tree_lines(GTK_TREE_VIEW(view), TRUE);
            GtkTreeViewColumn* column = gtk_tree_view_column_new();
            GtkCellRenderer* image = gtk_cell_renderer_pixbuf_new();
            GtkCellRenderer* text = gtk_cell_renderer_text_new();
            gtk_tree_view_column_pack_start(column, image, FALSE);
            gtk_tree_view_column_pack_start(column, text, TRUE);
            // The image cell takes its picture from TreeImageData instead of a column attribute,
            // so it can switch to the selected image.
            gtk_tree_view_column_set_cell_data_func(column, image, TreeImageData, data, nullptr);
            gtk_tree_view_column_add_attribute(column, text, "text", kColumnText);
            // Each text cell is fixed at 18 pixels high, which sets the row height.
            gtk_cell_renderer_set_fixed_size(text, -1, 18);
            gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
            g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), "changed",
                             G_CALLBACK(OnTreeSelection), data);
            g_signal_connect(view, "row-expanded", G_CALLBACK(OnTreeRowExpanded), data);
            g_signal_connect(view, "row-collapsed", G_CALLBACK(OnTreeRowCollapsed), data);
            g_signal_connect(view, "button-press-event", G_CALLBACK(OnControlButton), data);
            g_signal_connect(view, "button-release-event", G_CALLBACK(OnControlButton), data);
            ConnectControlFocus(view, window.handle);
            native->control = view;
            native->outer = ScrolledAround(view);
            break;
        }
        default:
            // Every other kind is a plain window: a client with an input method whose commits and
            // compositions go to the router.
            native->client = NewClient(window.handle);
            native->outer = native->client;
            native->im = gtk_im_multicontext_new();
            g_signal_connect(native->im, "commit", G_CALLBACK(OnCommit), data);
            g_signal_connect(native->im, "preedit-changed", G_CALLBACK(OnPreeditChanged), data);
            break;
        }
        // Never less than 1 x 1, so an empty rect still gives a valid size request.
        gtk_widget_set_size_request(native->outer, std::max(1, window.rect.Width()),
                                    std::max(1, window.rect.Height()));
        // A child's rect is relative to its parent's client area. When the parent has no client,
        // such as a native control, the widget is destroyed and creation fails; the GtkNative's
        // destructor then releases the rest.
        if (window.IsChild()) {
            GtkNative* parent = NativeOf(window.parent);
            if (!parent || !parent->client) {
                gtk_widget_destroy(native->outer);
                native->outer = nullptr;
                return false;
            }
            gtk_fixed_put(GTK_FIXED(parent->client), native->outer, window.rect.left,
                          window.rect.top);
        } else {
            if (window.control != ControlKind::Plain) {
                // Returning here drops the GtkNative, whose destructor destroys the control's
                // widgets.
                return false; // controls live inside other windows
            }
            native->shell = gtk_window_new(GTK_WINDOW_TOPLEVEL);
            GtkWindow* shell = GTK_WINDOW(native->shell);
            // Both parts of WM_CLASS are set to the window's class name, the X class by which
            // top-level windows are found on the desktop.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gtk_window_set_wmclass(shell, window.class_name.c_str(), window.class_name.c_str());
            G_GNUC_END_IGNORE_DEPRECATIONS
            bool popup = (window.style & kStylePopup) != 0;
            gtk_window_set_decorated(shell, !popup || (window.style & kStyleCaption) != 0);
            gtk_window_set_resizable(shell, (window.style & kStyleMaximiseBox) != 0);
            gtk_window_set_title(shell, GbkToUtf8(window.title).c_str());
            gtk_container_add(GTK_CONTAINER(shell), native->client);
            gtk_window_move(shell, window.rect.left, window.rect.top);
            g_signal_connect(native->shell, "delete-event", G_CALLBACK(OnDelete), data);
            g_signal_connect(native->shell, "window-state-event", G_CALLBACK(OnWindowState), data);
            g_signal_connect(native->shell, "configure-event", G_CALLBACK(OnConfigure), data);
        }
        // A parent's show-all does not show this widget; its visibility changes only through
        // ApplyVisibility.
        if (native->outer) {
            gtk_widget_set_no_show_all(native->outer, TRUE);
        }
        window.native = native;
        // A new window's icons and its control model are applied at once; both do nothing when
        // they do not apply.
        ApplyIcons(window);
        SyncControl(window, ControlChange::All, 0);
        return true;
    }

    // Dropping the shared pointer runs the GtkNative destructor once no other holder is left.
    void DestroyNative(WindowRecord& window) override { window.native.reset(); }

    void ApplyVisibility(WindowRecord& window) override {
        GtkNative* native = NativeOf(window);
        if (!native) {
            return;
        }
        // Child windows and controls are shown or hidden by their outer widget alone.
        if (!native->shell) {
            gtk_widget_set_visible(native->outer, window.visible);
            return;
        }
        // For top-levels the client always stays visible inside the shell; only the shell is shown
        // or hidden.
        gtk_widget_set_visible(native->outer, TRUE);
        if (!window.visible) {
            gtk_widget_hide(native->shell);
            return;
        }
        if (window.minimised) {
            if (HasWindowManager()) {
                // Iconifying before showing makes the shell map already minimised.
                gtk_window_iconify(GTK_WINDOW(native->shell));
                gtk_widget_show(native->shell);
            } else {
                // No window manager to keep an icon: a minimised window is simply unmapped.
                gtk_widget_hide(native->shell);
            }
            return;
        }
        // On restore the shell is deiconified, maximised if flagged, shown and moved to rect
        // again, since the window manager may place a newly mapped window elsewhere; then owned
        // pop-ups are raised over it.
        gtk_window_deiconify(GTK_WINDOW(native->shell));
        if (window.maximised) {
            gtk_window_maximize(GTK_WINDOW(native->shell));
        }
        gtk_widget_show(native->shell);
        gtk_window_move(GTK_WINDOW(native->shell), window.rect.left, window.rect.top);
        RaiseOwned(window);
    }

    void ApplyGeometry(WindowRecord& window) override {
        GtkNative* native = NativeOf(window);
        if (!native) {
            return;
        }
        // A top-level's position and size go to its shell; a child's position is moved within its
        // parent's GtkFixed.
        gtk_widget_set_size_request(native->outer, std::max(1, window.rect.Width()),
                                    std::max(1, window.rect.Height()));
        if (native->shell) {
            gtk_window_move(GTK_WINDOW(native->shell), window.rect.left, window.rect.top);
            gtk_window_resize(GTK_WINDOW(native->shell), std::max(1, window.rect.Width()),
                              std::max(1, window.rect.Height()));
        } else if (GtkNative* parent = NativeOf(window.parent); parent && parent->client) {
            gtk_fixed_move(GTK_FIXED(parent->client), native->outer, window.rect.left,
                           window.rect.top);
        }
    }

    // Only top-levels have a title; it is converted from GBK to UTF-8.
    void ApplyTitle(WindowRecord& window) override {
        GtkNative* native = NativeOf(window);
        if (native && native->shell) {
            gtk_window_set_title(GTK_WINDOW(native->shell), GbkToUtf8(window.title).c_str());
        }
    }

    void ApplyIcons(WindowRecord& window) override {
        GtkNative* native = NativeOf(window);
        if (!native || !native->shell) {
            return;
        }
        // Large then small icon; an icon missing or with zero width is skipped, and an empty list
        // removes the window's icons.
        GList* list = nullptr;
        for (IconHandle icon : {window.large_icon, window.small_icon}) {
            if (icon && icon->width > 0) {
                list = g_list_append(list, PixbufOf(icon->pixels, icon->width, icon->height));
            }
        }
        // The window takes its own references to the pixbufs, so the list and this function's
        // references are released right away.
        gtk_window_set_icon_list(GTK_WINDOW(native->shell), list);
        g_list_free_full(list, g_object_unref);
    }

    void ApplyCursor(WindowRecord& window) override {
        GtkNative* native = NativeOf(window);
        // The cursor is set on the client's GdkWindow, or on the control's; before realization
        // nothing is done, and OnRealize calls this again.
        GtkWidget* widget = native ? (native->client ? native->client : native->control) : nullptr;
        if (!widget || !gtk_widget_get_realized(widget)) {
            return;
        }
        GdkCursorType type = GDK_LEFT_PTR;
        // A cursor handle's value n stands for shape n - 1; a null handle wraps to a value no case
        // matches, giving the arrow, as does any shape without a case.
        switch (static_cast<CursorShape>(reinterpret_cast<std::uintptr_t>(window.cursor) - 1)) {
        case CursorShape::Hand:
            type = GDK_HAND2;
            break;
        case CursorShape::IBeam:
            type = GDK_XTERM;
            break;
        case CursorShape::Wait:
            type = GDK_WATCH;
            break;
        case CursorShape::Cross:
            type = GDK_CROSSHAIR;
            break;
        case CursorShape::SizeAll:
            type = GDK_FLEUR;
            break;
        default:
            break;
        }
        GdkCursor* cursor = gdk_cursor_new_for_display(gtk_widget_get_display(widget), type);
        gdk_window_set_cursor(gtk_widget_get_window(widget), cursor);
        g_object_unref(cursor);
    }

    // Only native controls are made insensitive; a plain window's enabled state is not passed to
    // GTK.
    void ApplyEnabled(WindowRecord& window) override {
        GtkNative* native = NativeOf(window);
        if (native && native->control) {
            gtk_widget_set_sensitive(native->control, window.enabled);
        }
    }

    void ApplyFocus(WindowRecord& window) override {
        GtkNative* native = NativeOf(window);
        if (!native) {
            return;
        }
        GtkWidget* widget = native->client ? native->client : native->control;
        if (GtkWidget* top = gtk_widget_get_toplevel(widget); GTK_IS_WINDOW(top)) {
            // Presenting a window that already has the keyboard makes the X server take the
            // focus away and give it back; the focus-out cancels a press in progress, so a
            // click that moves the focus between two controls of one window would be lost.
            if (gtk_widget_get_realized(top) && gtk_widget_get_visible(top) &&
                !gtk_window_is_active(GTK_WINDOW(top))) {
                gtk_window_present(GTK_WINDOW(top));
            }
        }
        // The keyboard focus goes to the client or the control itself within its top-level.
        gtk_widget_grab_focus(widget);
    }

    // Only a visible shell is presented; owned pop-ups are raised in either case.
    void Raise(WindowRecord& window) override {
        GtkNative* native = NativeOf(window);
        if (native && native->shell && gtk_widget_get_visible(native->shell)) {
            gtk_window_present(GTK_WINDOW(native->shell));
        }
        RaiseOwned(window);
    }

    // Owned pop-ups stay above their owner. They are not made transient for it, so a
    // window manager does not minimise them with the owner.
    static void RaiseOwned(const WindowRecord& owner) {
        // Only windows owned directly by this one are raised, and only when their shells are
        // realized and visible.
        for (WindowHandle handle : System()->Handles()) {
            WindowRecord* record = System()->Find(handle);
            GtkNative* native = record ? NativeOf(*record) : nullptr;
            if (record && record->owner == owner.handle && native && native->shell &&
                gtk_widget_get_realized(native->shell) && gtk_widget_get_visible(native->shell)) {
                gdk_window_raise(gtk_widget_get_window(native->shell));
            }
        }
    }

    // The area is in the window's client coordinates, the same as the GdkWindow the IM was given
    // in OnRealize.
    void SetImeArea(WindowRecord& window, const Rect& area) override {
        GtkNative* native = NativeOf(window);
        if (native && native->im) {
            GdkRectangle rect{area.left, area.top, area.Width(), area.Height()};
            gtk_im_context_set_cursor_location(native->im, &rect);
        }
    }

    // Windows without a client, the native controls, draw themselves and ignore invalidation.
    void Invalidate(WindowRecord& window, const Rect& rect) override {
        GtkNative* native = NativeOf(window);
        if (native && native->client) {
            gtk_widget_queue_draw_area(native->client, rect.left, rect.top, rect.Width(),
                                       rect.Height());
        }
    }

    void Update(WindowRecord& window) override {
        GtkNative* native = NativeOf(window);
        // GTK paints on its frame clock; a queued draw is as soon as the display takes it.
        if (native && native->client) {
            gtk_widget_queue_draw(native->client);
        }
    }

    // Nothing happens without a model. The matching Sync* method runs with syncing set, so the
    // widget signals it raises do not go back to the model.
    void SyncControl(WindowRecord& window, ControlChange change, TreeItem item) override {
        GtkNative* native = NativeOf(window);
        if (!native || !window.model) {
            return;
        }
        native->syncing = true;
        switch (window.control) {
        case ControlKind::Edit:
            SyncEdit(*native, *static_cast<EditModel*>(window.model.get()));
            break;
        case ControlKind::ListBox:
            SyncList(*native, *static_cast<ListBoxModel*>(window.model.get()), change);
            break;
        case ControlKind::TreeView:
            SyncTree(*native, *static_cast<TreeModel*>(window.model.get()), change, item);
            break;
        default:
            break;
        }
        native->syncing = false;
    }

    // The point is in widget coordinates and is converted to the rows area, which takes the scroll
    // offset into account.
    TreeHit TreeHitTest(WindowRecord& window, Point client) override {
        GtkNative* native = NativeOf(window);
        if (!native || !native->control) {
            return {};
        }
        GtkTreeView* view = GTK_TREE_VIEW(native->control);
        GtkTreePath* path = nullptr;
        GtkTreeViewColumn* column = nullptr;
        int bx = 0, by = 0;
        gtk_tree_view_convert_widget_to_bin_window_coords(view, client.x, client.y, &bx, &by);
        if (!gtk_tree_view_get_path_at_pos(view, bx, by, &path, &column, nullptr, nullptr)) {
            return {};
        }
        GtkTreeIter iter;
        guint item = 0;
        // Without a matching store row the item stays 0.
        if (gtk_tree_model_get_iter(GTK_TREE_MODEL(native->tree_store), &iter, path)) {
            gtk_tree_model_get(GTK_TREE_MODEL(native->tree_store), &iter, kColumnItem, &item, -1);
        }
        GdkRectangle cell;
        gtk_tree_view_get_cell_area(view, path, column, &cell);
        gtk_tree_path_free(path);
        // Beside the row's content (the expander and indent to the left) is not on the item.
        return TreeHit{item, bx >= cell.x};
    }

    // The primary monitor, or else the first one, or 1024 x 768 at the origin when no monitor is
    // found; this is the whole monitor, not the work area.
    Rect Screen() override {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (!monitor) {
            monitor = gdk_display_get_monitor(display, 0);
        }
        GdkRectangle area{0, 0, 1024, 768};
        if (monitor) {
            gdk_monitor_get_geometry(monitor, &area);
        }
        return Rect{area.x, area.y, area.x + area.width, area.y + area.height};
    }

    // The pointer position of the default seat, in screen coordinates.
    Point Cursor() override {
        GdkDisplay* display = gdk_display_get_default();
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return Point{x, y};
    }

    Point ClientOrigin(const WindowRecord& window) override {
        GtkNative* native = NativeOf(window);
        // Mapped widgets give the true origin. A widget with its own GdkWindow reads it directly;
        // others, such as a scrolled window, use their parent's GdkWindow origin plus their
        // allocation.
        GtkWidget* widget = native ? (native->client ? native->client : native->outer) : nullptr;
        if (widget && gtk_widget_get_realized(widget) && gtk_widget_get_mapped(widget)) {
            int x = 0, y = 0;
            if (gtk_widget_get_has_window(widget)) {
                gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
            } else {
                GtkAllocation allocation;
                gtk_widget_get_allocation(widget, &allocation);
                gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
                x += allocation.x;
                y += allocation.y;
            }
            return Point{x, y};
        }
        // Before mapping, a top-level's rect already holds its screen position.
        if (!window.IsChild()) {
            return Point{window.rect.left, window.rect.top};
        }
        // Unmapped children add their rect to the parent's origin, worked out the same way: a
        // parent at (100,50) and a child at (10,20) give (110,70).
        WindowRecord* parent = System()->Find(window.parent);
        Point origin = parent ? ClientOrigin(*parent) : Point{};
        return Point{origin.x + window.rect.left, origin.y + window.rect.top};
    }

    void Iterate(bool block, std::int64_t deadline_ms) override {
        if (!block) {
            // At most 200 pending iterations run, so a stream of events cannot keep the caller
            // here indefinitely; the system's queued work is drained afterwards.
            for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
            }
            if (System()) {
                System()->Drain();
            }
            return;
        }
        guint timeout = 0;
        // A negative deadline blocks until some event arrives. Otherwise a one-shot timer wakes
        // the blocking iteration at the deadline, capped at 2^30 ms.
        if (deadline_ms >= 0) {
            std::int64_t wait = std::max<std::int64_t>(0, deadline_ms - NowMs());
            timeout = g_timeout_add(static_cast<guint>(std::min<std::int64_t>(wait, 1 << 30)),
                                    &OneShot, &timeout);
        }
        g_main_context_iteration(nullptr, TRUE);
        // OneShot clears the id when it fires, so only a timer that has not fired is removed here.
        if (timeout) {
            g_source_remove(timeout);
        }
    }

    // Wakes a blocking g_main_context_iteration so that newly queued work gets handled.
    void Wake() override { g_main_context_wakeup(nullptr); }

    // A monotonic clock with an arbitrary epoch: only differences mean anything, such as
    // deadline_ms - NowMs().
    std::int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    int ShowMessageBox(const MessageBoxRequest& request) override {
        return GtkShowMessageBox(request);
    }
    int TrackPopupMenu(const PopupMenu& menu, WindowHandle owner, Point screen) override {
        return GtkTrackPopupMenu(menu, owner, screen);
    }

    static bool HasWindowManager() { return X11HasWindowManager(); }

  private:
    // Runs once and sets the caller's saved timer id to 0, the sign that the source has already
    // removed itself.
    static gboolean OneShot(gpointer data) {
        *static_cast<guint*>(data) = 0;
        return G_SOURCE_REMOVE;
    }
    // Queued work makes the source ready at once. Otherwise the poll waits until the next
    // deadline, clamped to 0 to 2^30 ms: next 1500 at now 1200 gives 300 ms; -1 waits
    // indefinitely.
    static gboolean Prepare(GSource*, gint* timeout) {
        WindowSystem* system = System();
        if (!system) {
            *timeout = -1;
            return FALSE;
        }
        if (system->HasWork()) {
            *timeout = 0;
            return TRUE;
        }
        std::int64_t next = system->NextDeadline();
        if (next < 0) {
            *timeout = -1;
        } else {
            std::int64_t now = system->backend().NowMs();
            *timeout = static_cast<gint>(std::clamp<std::int64_t>(next - now, 0, 1 << 30));
        }
        return FALSE;
    }
    // Called after polling, so work queued while waiting is still dispatched in the same
    // iteration.
    static gboolean Check(GSource*) { return System() && System()->HasWork(); }
    // The source stays attached after every dispatch; only Stop removes it.
    static gboolean Dispatch(GSource*, GSourceFunc, gpointer) {
        if (System()) {
            System()->Drain();
        }
        return G_SOURCE_CONTINUE;
    }

    static void SyncEdit(GtkNative& native, const EditModel& model) {
        GtkEntry* entry = GTK_ENTRY(native.control);
        std::string utf8 = GbkToUtf8(model.text);
        // The text is only replaced when it differs, which leaves the cursor and selection of an
        // unchanged entry alone.
        if (utf8 != gtk_entry_get_text(entry)) {
            gtk_entry_set_text(entry, utf8.c_str());
        }
        // GTK counts the limit in characters and treats 0 as no limit, as EditSetLimit promises; a
        // password entry hides its characters.
        gtk_entry_set_max_length(entry, model.limit);
        gtk_entry_set_visibility(entry, !model.password);
    }

    static void SyncList(GtkNative& native, const ListBoxModel& model, ControlChange change) {
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(native.control));
        // Any change other than the selection rebuilds every line from the model; the selection is
        // then set again from the model.
        if (change != ControlChange::Selection) {
            gtk_list_store_clear(native.list_store);
            for (const std::string& line : model.lines) {
                GtkTreeIter iter;
                gtk_list_store_append(native.list_store, &iter);
                gtk_list_store_set(native.list_store, &iter, 0, GbkToUtf8(line).c_str(), -1);
            }
        }
        gtk_tree_selection_unselect_all(selection);
        GtkTreeIter iter;
        // An index past the last line finds no row and leaves nothing selected.
        if (model.selection >= 0 &&
            gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(native.list_store), &iter, nullptr,
                                          model.selection)) {
            gtk_tree_selection_select_iter(selection, &iter);
        }
    }

    // Copies the saved iterator of an item; false for an item with no row in the store.
    static bool IterOf(GtkNative& native, TreeItem item, GtkTreeIter* iter) {
        auto found = native.rows.find(item);
        if (found == native.rows.end()) {
            return false;
        }
        *iter = found->second;
        return true;
    }

    // Writes all four columns; the store takes its own references to the pictures PictureOf lends
    // it. nodes.at throws for an item the model does not have.
    static void SetRow(GtkNative& native, TreeModel& model, TreeItem item, GtkTreeIter* iter) {
        const TreeNode& node = model.nodes.at(item);
        gtk_tree_store_set(native.tree_store, iter, kColumnItem, item, kColumnText,
                           GbkToUtf8(node.text).c_str(), kColumnImage,
                           PictureOf(native, model, node.image), kColumnSelectedImage,
                           PictureOf(native, model, node.selected_image), -1);
    }

    // Owned by the native control; the store takes its own reference.
    static GdkPixbuf* PictureOf(GtkNative& native, TreeModel& model, int index) {
        // No image list or an index out of range gives no picture, and the column holds null.
        if (!model.images || index < 0 || index >= model.images->Count()) {
            return nullptr;
        }
        // A different image list object drops every cached pixbuf; rows already in the store keep
        // theirs through their own references.
        if (native.pictures_of != model.images) {
            for (GdkPixbuf* picture : native.pictures) {
                g_object_unref(picture);
            }
            native.pictures.clear();
            native.pictures_of = model.images;
        }
        // Image lists only grow: the pixbufs made so far stay right.
        while (static_cast<int>(native.pictures.size()) <= index) {
            const int next = static_cast<int>(native.pictures.size());
            native.pictures.push_back(
                PixbufOf(model.images->Pixels(next), ImageList::kSize, ImageList::kSize));
        }
        return native.pictures[index];
    }

    // Appended as the parent's last child. An item whose parent is the root, or whose parent has
    // no row, becomes a top-level row. The iterator is saved for IterOf.
    static void AddRow(GtkNative& native, TreeModel& model, TreeItem item) {
        const TreeNode& node = model.nodes.at(item);
        GtkTreeIter parent_iter;
        bool has_parent = node.parent != kTreeRoot && IterOf(native, node.parent, &parent_iter);
        GtkTreeIter iter;
        gtk_tree_store_append(native.tree_store, &iter, has_parent ? &parent_iter : nullptr);
        SetRow(native, model, item, &iter);
        native.rows[item] = iter;
    }

    // Removing a store row also removes its descendants, so their entries are dropped too by
    // walking the model's children. That needs the model to still hold the nodes; a node it no
    // longer has ends the walk there.
    static void ForgetRows(GtkNative& native, TreeModel& model, TreeItem item) {
        if (auto found = native.rows.find(item); found != native.rows.end()) {
            native.rows.erase(found);
        }
        if (TreeNode* node = model.Node(item)) {
            for (TreeItem child : node->children) {
                ForgetRows(native, model, child);
            }
        }
    }

    // Expansion is not recursive: only this row opens, and its children keep their own state.
    static void ApplyExpansion(GtkNative& native, TreeModel& model, TreeItem item) {
        GtkTreeIter iter;
        TreeNode* node = model.Node(item);
        if (!node || !IterOf(native, item, &iter)) {
            return;
        }
        GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(native.tree_store), &iter);
        if (node->expanded) {
            gtk_tree_view_expand_row(GTK_TREE_VIEW(native.control), path, FALSE);
        } else {
            gtk_tree_view_collapse_row(GTK_TREE_VIEW(native.control), path);
        }
        gtk_tree_path_free(path);
    }

    // Incremental changes touch only their own row and return. Selection and All fall through to
    // set the view's selection again, and All first rebuilds the whole store.
    static void SyncTree(GtkNative& native, TreeModel& model, ControlChange change, TreeItem item) {
        GtkTreeIter iter;
        switch (change) {
        case ControlChange::ItemAdded:
            AddRow(native, model, item);
            // A collapsed parent keeps its new child hidden by itself; a parent that was
            // expanded before it had children is expanded now that it can be.
            if (TreeNode* node = model.Node(item); node && node->parent != kTreeRoot) {
                if (TreeNode* parent = model.Node(node->parent); parent && parent->expanded) {
                    ApplyExpansion(native, model, node->parent);
                }
            }
            // An expanded parent that had no children could not show as expanded; it is expanded
            // again now that it can be.
            return;
        case ControlChange::ItemChanged:
            if (IterOf(native, item, &iter)) {
                SetRow(native, model, item, &iter);
            }
            return;
        case ControlChange::ItemText:
            if (IterOf(native, item, &iter)) {
                gtk_tree_store_set(native.tree_store, &iter, kColumnText,
                                   GbkToUtf8(model.nodes.at(item).text).c_str(), -1);
            }
            return;
        case ControlChange::ItemRemoved:
            if (IterOf(native, item, &iter)) {
                // The store row and all its descendant rows go together; their saved iterators are
                // removed next.
                gtk_tree_store_remove(native.tree_store, &iter);
            }
            ForgetRows(native, model, item);
            return;
        case ControlChange::Expansion:
            ApplyExpansion(native, model, item);
            return;
        case ControlChange::Selection:
        case ControlChange::All:
            break;
        default:
            break;
        }
        if (change == ControlChange::All) {
            // Saved iterators are cleared along with the store, because they would point at rows
            // that no longer exist.
            native.rows.clear();
            gtk_tree_store_clear(native.tree_store);
            // Rows are added depth-first from the model's top items, parents before their
            // children, so each child finds its parent's iterator.
            std::function<void(const std::vector<TreeItem>&)> add =
                [&](const std::vector<TreeItem>& items) {
                    for (TreeItem child : items) {
                        AddRow(native, model, child);
                        add(model.nodes.at(child).children);
                    }
                };
            add(model.top);
            // Expansion is applied after every row exists, because a row without children cannot
            // be expanded.
            for (auto& [id, node] : model.nodes) {
                if (node.expanded) {
                    ApplyExpansion(native, model, id);
                }
            }
        }
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(native.control));
        gtk_tree_selection_unselect_all(selection);
        // A selection of 0 means none; a selected item without a row is left unselected.
        if (model.selection && IterOf(native, model.selection, &iter)) {
            gtk_tree_selection_select_iter(selection, &iter);
        }
        // A redraw makes TreeImageData pick the selected images again for the new selection.
        gtk_widget_queue_draw(native.control);
    }

    // The main-loop source attached by Start; one reference, released by Stop.
    GSource* source_ = nullptr;
    // Replaced from GTK's settings in Start and given to the input router by the first
    // CreateNative.
    int double_click_time_ = 400;
    int double_click_distance_ = 5;
    bool double_click_applied_ = false;
};

std::unique_ptr<WindowBackend> MakeGtkBackend() {
    return std::make_unique<GtkBackend>();
}

bool GtkHasWindowManager() {
    return GtkBackend::HasWindowManager();
}

} // namespace platform::window_internal

namespace platform {

// The client GtkFixed of a plain window, into which other widgets can be put; null for controls
// and unknown handles.
GtkWidget* GtkClientContainer(WindowHandle window) {
    auto* native = window_internal::NativeOf(window);
    return native ? native->client : nullptr;
}

// The GtkWindow that holds the window, whether it is top-level or a child; null when the widget is
// not inside a GtkWindow, since an unparented widget is its own top-level.
GtkWidget* GtkShellOf(WindowHandle window) {
    auto* native = window_internal::NativeOf(window);
    if (!native) {
        return nullptr;
    }
    GtkWidget* widget = native->shell ? native->shell : native->outer;
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    return top && GTK_IS_WINDOW(top) ? top : nullptr;
}

} // namespace platform
