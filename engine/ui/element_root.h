#pragma once

// The root of a window's element tree: it keeps the window's input state (state holders,
// hover element, one captured element per mouse button, the last mouse message) and
// routes mouse, keyboard and input-method input to the right element, ticks the tree and
// walks it for drawing. The engine's root window derives from it and supplies the window
// operations through the virtual hooks below; tests derive a window-less root.
//
// Thread rule: every operation here runs under the owner lock of the tree (the root
// window's lock); the caller takes it.

#include "engine/ui/element.h"

#include <array>
#include <cstdint>

namespace engine {

class Painter;

enum class MouseEvent : int {
    Move,
    LeftDown,
    LeftUp,
    LeftDoubleClick,
    RightDown,
    RightUp,
    RightDoubleClick,
    MiddleDown,
    MiddleUp,
    MiddleDoubleClick,
    Wheel,
};

struct MouseInput {
    MouseEvent event = MouseEvent::Move;
    int x = 0; // client coordinates (the wheel's screen position already converted)
    int y = 0;
    unsigned keys = 0;   // modifier and button state as the window reports it
    int wheel_delta = 0; // positive: away from the user
};

enum class KeyEvent : int { KeyDown, KeyUp, Char, SysKeyDown, SysKeyUp };

enum class MouseButton : int { Left = 0, Right = 1, Middle = 2 };

class ElementRoot : public Element {
  public:
    ElementRoot();
    ~ElementRoot() override;
    const ElementClassInfo& ClassInfo() const override;

    // ---- input routing ----
    void RouteMouse(const MouseInput& input);
    void RouteKey(KeyEvent event, unsigned key, std::uint32_t data);
    std::intptr_t RouteImeMessage(std::uint32_t message, std::uintptr_t wparam,
                                  std::intptr_t lparam);
    // The cursor left the client area or another window covers it (checked every frame).
    void MouseLeftWindow();
    // Focus loss or a press on the frame: every captured button is cancelled.
    void CancelAllCaptures();
    void HideDropDown();

    // ---- frame work ----
    void TickTree(float seconds);
    // Draws the tree into the painter the root supplies (nothing without one).
    void DrawTree();

    // ---- input state ----
    Element* Holding(Holder holder) const { return holders_[static_cast<int>(holder)]; }
    Element* Hover() const { return hover_; }
    Element* Captured(MouseButton button) const { return captured_[static_cast<int>(button)]; }
    Element* Pointed() const { return pointed_; }
    ElementPoint LastMousePosition() const { return last_mouse_; }
    const MouseInput& LastMouseInput() const { return last_input_; }
    std::uint32_t LastMouseTime() const { return last_mouse_time_; }
    bool MouseOutside() const { return mouse_outside_; }
    // Hit test of the tree below `element` at a window point; null when nothing is hit.
    Element* HitTest(Element* element, int x, int y);

    // ---- hooks supplied by the window ----
    virtual Painter* GetPainter() { return nullptr; }
    // Marks a window rectangle for redrawing.
    virtual void InvalidateScreen(const ElementRect& rect) {}
    virtual bool PointInWindow(int x, int y) const;
    virtual void SetWindowCapture(bool on) {}
    virtual void TakeKeyboardFocus() {}
    virtual void ApplyCursor(CursorHandle cursor) {}
    virtual CursorHandle DefaultCursor() const { return nullptr; }
    // Places the input method's composition window at a window point with a font.
    virtual void PlaceComposition(int x, int y, const Font* font) {}
    virtual bool MutesFrameSounds() const { return false; }
    virtual std::uint32_t ClockMilliseconds() const { return SteadyMilliseconds(); }
    // A millisecond clock that never goes back.
    static std::uint32_t SteadyMilliseconds();
    virtual void WindowClose() {}
    virtual void WindowStartDrag() {}
    virtual void WindowShow(bool on) {}
    virtual void WindowMinimize() {}
    virtual void WindowMove(int x, int y, int width, int height, bool client) {}
    virtual ElementPoint WindowSize() const { return {Width(), Height()}; }
    // The root window's own message handling, reached by Element::WindowMessage.
    virtual std::intptr_t HandleOwnMessage(std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t lparam) {
        return 0;
    }

  private:
    friend class Element;

    // Drops every reference into the subtree of `element`, telling the hover and the
    // captured elements (the element is being removed from the tree).
    void DropSubtree(Element* element);
    // The same without calling any element (the element is being destroyed).
    void ForgetSubtree(const Element* element);
    bool InSubtree(const Element* candidate, const Element* top) const {
        return candidate && (candidate == top || top->IsAncestorOf(candidate));
    }
    void CallButton(Element* element, MouseButton button, int x, int y, MouseAction action);
    Element* SetHolderTo(Element* element, Holder holder);
    void ClearHolderSlot(Holder holder);
    void CancelCapture(MouseButton button);
    void TickElement(Element* element, float seconds);
    void DrawElement(Element* element);
    Element* ChooseTarget(int x, int y, bool press);
    void Dispatch(Element* target, const MouseInput& input);
    void DispatchMove(Element* target, const MouseInput& input, int lx, int ly);
    void DispatchButton(Element* target, MouseButton button, MouseAction action, int lx, int ly);
    void DispatchRelease(Element* target, MouseButton button, int lx, int ly);
    void SetPointed(Element* element);
    bool HolderShown(Holder holder) const;

    std::array<Element*, kHolderCount> holders_{};
    Element* hover_ = nullptr;
    std::array<Element*, 3> captured_{};
    Element* pointed_ = nullptr;
    Element* pointed_candidate_ = nullptr;
    MouseInput last_input_;
    ElementPoint last_mouse_;
    std::uint32_t last_mouse_time_ = 0;
    bool mouse_outside_ = true;
};

} // namespace engine
