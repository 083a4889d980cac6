#pragma once

// The base of every UI object of the engine: a node of a window's element tree with a
// position, a size, an optional picture and a listener that receives its events.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class ElementPicture;
class ElementRoot;
class Painter;
struct PictureFrame;
class Font;

// Rectangle in window coordinates, right and bottom exclusive.
struct ElementRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const ElementRect&) const = default;
};

struct ElementPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ElementPoint&) const = default;
};

// Opaque cursor handle of the window system; null means the window's default cursor.
using CursorHandle = void*;

enum class MouseAction : int {
    Up = 0,          // released over the element
    Down = 1,        // pressed
    Click = 2,       // released over the element that got the press
    DoubleClick = 3, // second press of a double click
    Cancel = 4,      // released elsewhere, focus lost, or the pressed element removed
};

// State holders of a root window.
enum class Holder : int {
    Focus = 0,
    Interface = 1, // sees the window's messages first
    Modal = 2,     // while visible, mouse and keys go only inside it
    Popup = 3,     // while visible, mouse input goes inside it; a press outside hides it
    DropDown = 4,  // while visible, a press outside hides it; input inside goes to it
    Tooltip = 5,   // told which element the cursor points at
    Keyboard = 6,  // receives keys and input-method messages
};
inline constexpr int kHolderCount = 7;

enum class PictureKind : int { None = 0, Texture = 1, Animation = 2 };

// Notification codes every element sends to its listener.
inline constexpr int kNotifyMouseEnter = 257;
inline constexpr int kNotifyMouseLeave = 258;
inline constexpr int kNotifyLeftButton = 259;   // wParam action, lParam y*65536+x (local)
inline constexpr int kNotifyRightButton = 260;  // same
inline constexpr int kNotifyMiddleButton = 261; // same
inline constexpr int kNotifyAnimationEnd = 273;
inline constexpr int kNotifyMotionEnd = 274;

// Element flags (first byte).
inline constexpr std::uint8_t kFlagCreated = 0x01;
inline constexpr std::uint8_t kFlagInitialised = 0x02;
inline constexpr std::uint8_t kFlagVisible = 0x04;
inline constexpr std::uint8_t kFlagTicked = 0x08;
inline constexpr std::uint8_t kFlagTakesInput = 0x10;
inline constexpr std::uint8_t kFlagGeometryDirty = 0x20;
inline constexpr std::uint8_t kFlagCustomHitTest = 0x40;
inline constexpr std::uint8_t kFlagTiled = 0x80;
// Second flag byte.
inline constexpr std::uint8_t kFlag2ReportsPointed = 0x01;
inline constexpr std::uint8_t kFlag2Draggable = 0x02;
inline constexpr std::uint8_t kFlag2MovedByDrag = 0x04;

inline constexpr std::size_t kElementTextCapacity = 260; // bytes including the terminator

// What OnCreate is given on the first attach.
struct CreationRecord {
    const void* parameter = nullptr;
    PictureKind picture_kind = PictureKind::None;
    std::string_view picture_name;
};

struct ElementClassInfo {
    const char* name;
    const ElementClassInfo* base;
};

inline std::intptr_t PackLocalPoint(int x, int y) {
    return static_cast<std::intptr_t>(static_cast<std::uint32_t>(y) << 16 |
                                      static_cast<std::uint16_t>(x));
}

class Element {
  public:
    Element();
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // ---- creation (each fails when the element was created already) ----
    bool Create(std::string_view name, int width, int height, Element* listener,
                const void* parameter = nullptr);
    bool CreateFromAnimation(std::string_view name, std::string_view animation, int first_frame,
                             int frame_count, int width, int height, Element* listener,
                             const void* parameter = nullptr);
    bool CreateFromTexture(std::string_view name, std::string_view texture, int source_x,
                           int source_y, int source_width, int source_height, Element* listener,
                           const void* parameter = nullptr);
    // Frames 0 to 3 of the animation at the animation's size (four-state controls).
    bool CreateSkinned(std::string_view name, std::string_view animation, Element* listener);

    // ---- tree ----
    // Takes ownership only when the child is accepted; on refusal the caller keeps it.
    template <class T> T* AddChild(std::unique_ptr<T>&& child, int x, int y) {
        if (!child || !AttachChild(child.get(), x, y)) {
            return nullptr;
        }
        T* raw = child.get();
        AdoptChild(std::unique_ptr<Element>(child.release()));
        return raw;
    }
    // With destroy the child is deleted at this element's next tick or draw (so a child
    // may remove itself from its own handler) and null is returned; without, ownership
    // goes back to the caller.
    [[nodiscard]] std::unique_ptr<Element> RemoveChild(Element* child, bool destroy);
    void RemoveAllChildren(bool destroy);
    [[nodiscard]] std::unique_ptr<Element> Detach(bool destroy);
    void BringToFront();
    void SendToBack();
    bool IsAncestorOf(const Element* element) const;
    Element* GetNextChild(const Element* element) const;
    bool Contains(const Element* element, bool deep) const;
    Element* GetParent() const { return parent_; }
    ElementRoot* GetRoot() const { return root_; }
    bool SetListener(Element* listener);
    Element* GetListener() const { return listener_; }
    const std::vector<std::unique_ptr<Element>>& Children() const { return children_; }

    // ---- geometry and visibility ----
    bool MoveTo(int x, int y);
    bool MoveToAbsolute(int x, int y);
    void CenterHorizontally(const Element* reference, int offset);
    void CenterVertically(const Element* reference, int offset);
    bool SetSize(int width, int height);
    bool Show(bool visible);
    void SetTiled(bool on);
    void SetDraggable(bool on);
    void SetTakesInput(bool on);
    void SetReportsPointed(bool on);
    void SetCustomHitTest(bool on);
    void SetTicked(bool on);
    void Invalidate(const ElementRect* rect, bool recursive);
    ElementRect GetRect() const;

    int X() const { return x_; }
    int Y() const { return y_; }
    int AbsoluteX() const { return abs_x_; }
    int AbsoluteY() const { return abs_y_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsVisible() const { return flags_ & kFlagVisible; }
    bool TakesInput() const { return flags_ & kFlagTakesInput; }
    bool IsDraggable() const { return flags2_ & kFlag2Draggable; }
    bool WasMovedByDrag() const { return flags2_ & kFlag2MovedByDrag; }
    bool IsCreated() const { return flags_ & kFlagCreated; }
    bool IsTiled() const { return flags_ & kFlagTiled; }
    std::uint8_t Flags() const { return flags_; }
    std::uint8_t Flags2() const { return flags2_; }
    // Visible, and so are all its parents.
    bool IsShownInTree() const;

    // ---- names and application data ----
    const std::string& Name() const { return name_; }
    const std::string& SecondText() const { return second_text_; }
    void SetSecondText(std::string_view text);
    CursorHandle SetElementCursor(CursorHandle cursor);
    CursorHandle GetElementCursor() const { return cursor_; }
    void SetAttached(void* object) { attached_ = object; }
    void* GetAttached() const { return attached_; }
    const void* CreationParameter() const { return parameter_; }

    // ---- picture and motion ----
    bool SetAnimation(std::string_view animation, int first_frame, int frame_count, bool resize);
    bool SetTexture(std::string_view texture, int x, int y, int width, int height, int offset_x,
                    int offset_y, int alpha, bool resize);
    void ClearPicture();
    int FrameCount() const;
    void SetPlayMode(int repeat, int speed, bool silent);
    // Gives the element a picture made of the frames directly (the resource look-ups of
    // SetAnimation and SetTexture end here). With resize the element takes (width, height).
    void SetPictureFrames(std::vector<PictureFrame> frames, int width, int height, bool clip,
                          PictureKind kind, std::string_view name, bool resize);
    // Makes a frame of the picture current; the index wraps. Nothing without a picture.
    void ShowFrame(int index, bool suppress_sound);
    // The current frame, -1 without a picture.
    int CurrentFrame() const;
    PictureKind GetPictureKind() const { return picture_kind_; }
    const std::string& PictureName() const { return picture_name_; }
    ElementPicture* Picture() const { return picture_.get(); }
    void MoveSmoothly(int x, int y, int steps, bool append);
    const std::vector<ElementPoint>& MotionQueue() const { return motion_; }

    // ---- window operations, acting on the root window ----
    void CloseWindow();
    void StartWindowDrag();
    void ShowWindow(bool on);
    void MinimizeWindow();
    void MoveWindow(int x, int y, int width, int height, bool client);
    ElementPoint GetWindowSize() const;

    // ---- state holders of the root window ----
    Element* SetHolder(Holder holder);
    void ClearHolder(Holder holder);
    Element* GetHolder(Holder holder) const;
    bool IsHolder(Holder holder) const { return GetHolder(holder) == this; }

    // Sends a notification to the listener, or to the parent when none is set.
    std::intptr_t Notify(int code, std::uintptr_t wparam, std::intptr_t lparam);

    // ---- virtual operations ----
    virtual const ElementClassInfo& ClassInfo() const;
    virtual Element* HitTestCustom(int x, int y);
    virtual bool OnCreate(int width, int height, const CreationRecord& record);
    virtual bool OnCreateSize(int width, int height);
    virtual bool OnAddChild(Element* child, int x, int y);
    virtual bool OnTick(float seconds);
    virtual bool Draw(int x, int y, int width, int height);
    virtual bool OnMoving(int& x, int& y);
    virtual bool OnSizing(int& width, int& height);
    virtual void OnMove(int x, int y);
    virtual void OnSize(int width, int height);
    virtual void OnMotionEnd();
    virtual void OnAnimationEnd();
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnMouseMove(unsigned keys, int x, int y);
    virtual void OnLeftButton(int x, int y, MouseAction action);
    virtual void OnRightButton(int x, int y, MouseAction action);
    virtual void OnMiddleButton(int x, int y, MouseAction action);
    virtual void OnMouseWheel(int x, int y, bool up);
    virtual void OnDrag(ElementPoint& position);
    virtual void OnDragMoved();
    virtual void OnDragEnd();
    virtual void OnShow(bool visible);
    virtual void OnDetach(bool deleting);
    virtual void OnHolderChange(Holder holder, bool gained);
    virtual void OnSysKey(unsigned key, std::uint32_t data, bool down);
    virtual void OnKey(unsigned key, std::uint32_t data, bool down);
    virtual void OnChar(unsigned code, std::uint32_t data);
    virtual void OnParentSize(int width, int height);
    virtual void OnChildDrag(Element* child, ElementPoint& position);
    virtual void OnChildDragMoved(Element* child);
    virtual void OnChildDragEnd(Element* child);
    virtual void OnPointedElement(Element* element);
    virtual std::intptr_t OnNotify(Element* sender, int code, std::uintptr_t wparam,
                                   std::intptr_t lparam);
    virtual std::intptr_t OnImeMessage(std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam);
    virtual std::intptr_t WindowMessage(std::uint32_t message, std::uintptr_t wparam,
                                        std::intptr_t lparam);
    virtual std::intptr_t OnWindowDestroy();

    // Deleting an element while an engine call into it or into one of its descendants is
    // still running is put off until that call returns: a handler may delete its own
    // element or an ancestor and still finish on a whole object. Elements removed with
    // the delete flag go through the same path when their parent drops them.
    static void operator delete(Element* element, std::destroying_delete_t);
    static void operator delete(void* storage) { ::operator delete(storage); }

    // Marks an element as inside an engine call for the scope's lifetime; when the last
    // scope of a deleted subtree ends, the subtree is deleted.
    class CallScope {
      public:
        explicit CallScope(Element* element);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

      private:
        Element* element_;
    };

    // A handle that notices when the element is destroyed, for code that keeps a pointer
    // across a call that may run application handlers.
    class Watch {
      public:
        Watch() = default;
        explicit Watch(const Element* element)
            : cell_(element ? element->life_ : std::shared_ptr<Element*>()) {}
        Element* Get() const { return cell_ ? *cell_ : nullptr; }

      private:
        std::shared_ptr<Element*> cell_;
    };

  protected:
    // Marks the element's current area for redrawing (no-op while detached).
    void InvalidateArea();
    // The painter of the window, null while detached or without one.
    Painter* GetPainter() const;
    // The window's sound setting for frame changes: true when the root mutes them.
    bool SoundsMuted() const;
    std::uint32_t NowMilliseconds() const;
    // Notifies the mouse event of a button with the local position.
    void NotifyButton(int code, int x, int y, MouseAction action);
    // The element that receives this element's events.
    Element* EffectiveListener() const { return listener_ ? listener_ : parent_; }
    void SetPictureName(PictureKind kind, std::string_view name);
    // Used by the tree walk of the root window.
    friend class ElementRoot;

  private:
    bool AttachChild(Element* child, int x, int y);
    void AdoptChild(std::unique_ptr<Element> child);
    void SetRootOfSubtree(ElementRoot* root);
    void UpdateAbsolutePositions();
    void PrepareChildren();
    void AdvanceMotion();
    bool InitialiseOnFirstAttach();
    // Whether an engine call into this element or a child (not a queued one) is running.
    bool SubtreeInCall() const;
    // Deletes the detached subtree holding the element once no call into it is running.
    static void DeleteWhenIdle(Element* element);

    std::shared_ptr<Element*> life_;
    int calls_in_progress_ = 0;
    bool delete_when_idle_ = false;
    std::vector<std::unique_ptr<Element>> children_;
    ElementRoot* root_ = nullptr;
    std::uint8_t flags_ = kFlagVisible | kFlagTicked | kFlagTakesInput;
    std::uint8_t flags2_ = 0;
    int x_ = 0, y_ = 0;
    int abs_x_ = 0, abs_y_ = 0;
    ElementPoint drag_offset_;
    int width_ = 1, height_ = 1;
    ElementRect covered_;
    std::string name_;
    std::string second_text_;
    CursorHandle cursor_ = nullptr;
    void* attached_ = nullptr;
    const void* parameter_ = nullptr;
    PictureKind picture_kind_ = PictureKind::None;
    std::string picture_name_;
    int change_counter_ = 0;
    std::vector<std::unique_ptr<Element>> pending_delete_;
    std::vector<Element*> drawing_list_;
    Element* parent_ = nullptr;
    Element* listener_ = nullptr;
    std::vector<ElementPoint> motion_;
    std::unique_ptr<ElementPicture> picture_;
};

} // namespace engine
