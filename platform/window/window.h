#pragma once

#include "platform/window/messages.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Windows, window classes, messages and the message loop. Windows live on the main thread
// (the thread that started the window system); every operation below that is not marked
// "any thread" must be called there. Texts are GBK.
namespace platform {

struct WindowTag;
// An opaque window handle. Handles are never reused while the window system runs, so a
// stale handle is reliably "not a window".
using WindowHandle = WindowTag*;

using MessageResult = std::intptr_t;
using WindowProcedure =
    std::function<MessageResult(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t)>;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Message {
    WindowHandle window = nullptr;
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

enum class Backend { Headless, Gtk };

// Starts the window system on the calling thread, which becomes its main thread. The gtk
// backend needs an X display and fails (false) without one.
bool StartWindowSystem(Backend backend);
// Destroys every window left and stops the window system; senders still waiting get 0.
void StopWindowSystem();
bool WindowSystemRunning();
Backend CurrentBackend();
bool OnMainThread();

// Cursors and icons.
enum class CursorShape { Arrow, Hand, IBeam, Wait, Cross, SizeAll };
struct CursorTag;
using CursorHandle = CursorTag*;
CursorHandle StandardCursor(CursorShape shape);
// Icons from PNG or ICO data (the largest image of an ICO). Null when the data is no icon.
struct IconTag;
using IconHandle = IconTag*;
IconHandle LoadIconFromMemory(const std::uint8_t* data, std::size_t size);
IconHandle LoadIconFromFile(const std::string& utf8_path);
void DestroyIcon(IconHandle icon);
// The icon's pixels as BGRA rows, for image lists and tests.
bool IconPixels(IconHandle icon, int* width, int* height, std::vector<std::uint32_t>* pixels);

struct WindowClass {
    std::string name;           // also the window's X class, so other programs can find it
    WindowProcedure procedure;  // required
    bool double_clicks = false; // the class receives double-click messages
    CursorHandle cursor = nullptr;
    IconHandle large_icon = nullptr;
    IconHandle small_icon = nullptr;
};
// Registers a class; registering a name again replaces it for windows created afterwards.
// A module that registers a class with anything but a plain function as its procedure
// unregisters it before it is unloaded (its windows gone), since the class table would
// otherwise hold code of the unloaded module.
void RegisterWindowClass(const WindowClass& window_class);
void UnregisterWindowClass(const std::string& name);

struct WindowCreation {
    std::string class_name;
    std::string title;             // GBK
    std::uint32_t style = 0;       // kStyle* bits
    Rect rect;                     // client rectangle; relative to the parent for child windows
    WindowHandle parent = nullptr; // child windows: the parent; pop-ups: the owner
    std::intptr_t control_id = 0;
    void* creation_data = nullptr; // lParam of kMessageCreate
};
// Creates a window; kMessageCreate reaches its procedure before this returns. A procedure
// that answers kMessageCreate with -1 makes the creation fail. Null on failure.
WindowHandle CreateWindow(const WindowCreation& creation);
// Destroys owned pop-ups and child windows first, then the window; each gets
// kMessageDestroy. Safe to call from the window's own procedure.
bool DestroyWindow(WindowHandle window);

bool IsWindow(WindowHandle window); // any thread
std::string ClassName(WindowHandle window);
WindowHandle Parent(WindowHandle window);
WindowHandle Owner(WindowHandle window);
std::uint32_t Style(WindowHandle window);
std::intptr_t ControlId(WindowHandle window);
// Replaces the window's procedure (a control's, to add behaviour) and gives the old one.
WindowProcedure SetWindowProcedure(WindowHandle window, WindowProcedure procedure);
// The class's default handling: what a procedure calls for messages it does not handle.
MessageResult DefaultWindowProcedure(WindowHandle window, std::uint32_t message,
                                     std::uintptr_t wparam, std::intptr_t lparam);
void SetWindowUserData(WindowHandle window, void* data);
void* WindowUserData(WindowHandle window);

enum class ShowMode { Hide, Show, ShowNoActivate, Minimise, Restore, Maximise };
bool ShowWindow(WindowHandle window, ShowMode mode);
bool IsVisible(WindowHandle window); // the window and all its parents are shown
bool IsMinimised(WindowHandle window);
bool SetWindowTitle(WindowHandle window, const std::string& title);
std::string WindowTitle(WindowHandle window);
// Moves and sizes the client area (parent-relative for child windows, screen otherwise).
bool MoveWindow(WindowHandle window, const Rect& rect);
Rect ClientRect(WindowHandle window); // (0, 0, width, height)
Rect WindowRect(WindowHandle window); // client area in screen coordinates
Point ClientToScreen(WindowHandle window, Point p);
Point ScreenToClient(WindowHandle window, Point p);
Rect ScreenRect();
bool SetWindowIcons(WindowHandle window, IconHandle large_icon, IconHandle small_icon);
bool SetWindowCursor(WindowHandle window, CursorHandle cursor);
bool EnableWindow(WindowHandle window, bool enable);
bool IsEnabled(WindowHandle window);
bool SetFocus(WindowHandle window);
WindowHandle FocusWindow();
bool SetForegroundWindow(WindowHandle window);
// Mouse capture: every mouse message goes to the capture window until it is released.
WindowHandle SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle CaptureWindow();
// The deepest of our visible windows at a screen point, or null.
WindowHandle WindowFromPoint(Point screen);
Point CursorPosition(); // screen coordinates
std::vector<WindowHandle> ChildWindows(WindowHandle window);
std::vector<WindowHandle> TopLevelWindows();

// Painting. A window is painted when it needs it or was invalidated; its procedure gets
// kMessagePaint with a PaintContext* in lParam and draws its pixels through it.
class PaintContext {
  public:
    virtual ~PaintContext() = default;
    virtual Rect Area() const = 0; // the part that needs painting, client coordinates
    // Copies BGRA pixels (alpha ignored) to (x, y) of the client area.
    virtual void DrawPixels(int x, int y, const std::uint32_t* pixels, int width, int height,
                            int stride_pixels) = 0;
    virtual void FillRect(const Rect& rect, std::uint32_t argb) = 0;
};
// Asks for a repaint of part (or, with null, all) of the window. Any thread.
void InvalidateWindow(WindowHandle window, const Rect* rect = nullptr);
// Paints the invalid area now (main thread).
void UpdateWindow(WindowHandle window);

// Messages. SendMessage calls the window procedure and returns its answer; from another
// thread the call is carried out on the main thread while the caller waits (any thread).
// PostMessage queues the message (any thread); false when the window does not exist.
MessageResult SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wparam = 0,
                          std::intptr_t lparam = 0);
bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wparam = 0,
                 std::intptr_t lparam = 0);
// Any thread: runs `task` on the main thread when it next dispatches messages. False when
// the window system is not running (the task is then not run).
bool PostTask(std::function<void()> task);
// Any thread: the main loop ends with this code.
void PostQuitMessage(int exit_code);
// Runs the main loop until a quit message; returns its exit code.
int RunMessageLoop();
// Dispatches every message and event waiting now without blocking. False when a quit
// message was taken (the caller should end its own loop); the quit is consumed and its exit
// code stored in `quit_code` when given.
bool DispatchWaitingMessages(int* quit_code = nullptr);
// Waits up to `timeout` for work to arrive (a message, a due timer, an event).
void WaitForMessages(std::chrono::milliseconds timeout);
// Waits until `done` answers true or the timeout passes. On the main thread, messages that
// other threads send meanwhile are carried out, so a thread that the main thread waits for
// can still send to it. Wake a waiter with WakeWaiters after changing what `done` reads.
bool WaitServingSentMessages(const std::function<bool()>& done, std::chrono::milliseconds timeout);
void WakeWaiters(); // any thread
// Whether the main thread is carrying out (at any depth) a message that `thread` sent and
// is blocked on until the answer. Such a thread touches nothing meanwhile, so what it
// holds may be used on its behalf. False on any other thread.
bool ServingSendFrom(std::thread::id thread); // any thread

// Timers: kMessageTimer with the identifier in wParam, posted no more often than the
// period and only when no other message is waiting. Any thread.
bool SetTimer(WindowHandle window, std::uintptr_t id, unsigned period_ms);
bool KillTimer(WindowHandle window, std::uintptr_t id);

// The main loop's clock (steady, milliseconds).
std::int64_t TickCountMs();

} // namespace platform
