#pragma once

#include "platform/window/window.h"

#include <cstdint>
#include <string>

// Turns the backends' raw input into the window messages: capture, double clicks for the
// classes that ask for them, parent notification, keyboard focus, Alt as system keys and
// the input method's composition. Internal to platform/window; main thread.
namespace platform::window_internal {

class WindowSystem;

class InputRouter {
  public:
    explicit InputRouter(WindowSystem& system) : system_(system) {}

    // button: 1 left, 2 middle, 3 right. Coordinates are in the client area of `window`.
    void Button(WindowHandle window, int button, bool pressed, Point client,
                std::uintptr_t modifiers, std::int64_t time_ms);
    void Motion(WindowHandle window, Point client, std::uintptr_t modifiers);
    // The pointer left the window's client area (not into one of its child windows).
    void Leave(WindowHandle window);
    // delta: 120 per notch, positive away from the user.
    void Wheel(WindowHandle window, int delta, Point client, std::uintptr_t modifiers);
    // `text` is what the key types (GBK), empty when it types nothing or the input method
    // took it.
    void Key(WindowHandle window, std::uint32_t virtual_key, bool pressed, bool alt,
             const std::string& text);
    // Characters typed by a key that the input method did not take (after its key message).
    void Characters(WindowHandle window, const std::string& text, bool alt);
    void Composition(WindowHandle window, const std::string& text);
    void Commit(WindowHandle window, const std::string& text);

    const std::string& composition() const { return composition_; }
    const std::string& result() const { return result_; }
    void SetDoubleClickLimits(int milliseconds, int distance) {
        double_click_ms_ = milliseconds;
        double_click_distance_ = distance;
    }

  private:
    bool Target(WindowHandle window, Point client, WindowHandle* target, Point* point);
    bool Accepts(WindowHandle window);
    WindowHandle KeyTarget(WindowHandle window);
    void SendCharacters(WindowHandle target, const std::string& text, std::uint32_t message,
                        std::intptr_t lparam);

    WindowSystem& system_;
    std::uintptr_t buttons_ = 0;
    struct LastClick {
        WindowHandle window = nullptr;
        int button = 0;
        std::int64_t time_ms = 0;
        Point point;
        bool valid = false;
    } last_click_;
    int double_click_ms_ = 400;
    int double_click_distance_ = 5;
    bool composing_ = false;
    std::string composition_;
    std::string result_;
};

} // namespace platform::window_internal
