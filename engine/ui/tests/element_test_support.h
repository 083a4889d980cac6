/*
 * Supplies test doubles for the element tree: an EventLog of text lines, a TestRoot whose window
 * services write into public fields, a PaintedRoot that draws into a real painter, a FrameStore
 * that owns textures behind picture frames, a Recorder element that logs events, and a GBK typing
 * helper. Recorders append "<name> <event> <args>" lines to a shared log. Some of their handlers
 * then call the Element handler, so its default behaviour still runs. Tests drive a root, then
 * compare the log or the root's fields. A Recorder only points at its log, so the log must outlive
 * it.
 */
#pragma once

// A window-less root and an element that records every event it receives, for tests of
// the element tree and of the controls.

#include "engine/graphics/painter.h"
#include "engine/resources/texture.h"
#include "engine/ui/element_picture.h"
#include "engine/ui/element_root.h"
#include "platform/text/code_page.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

class EventLog {
  public:
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Clear() { lines_.clear(); }
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

class TestRoot : public ElementRoot {
  public:
    // Create comes before SetSize, so the root has its name and size before any child is attached.
    TestRoot(int width = 200, int height = 100) {
        Create("root", width, height, nullptr);
        SetSize(width, height);
    }
    // Time comes from the public `now` field, which starts at 1000, so tests can set the clock
    // directly.
    std::uint32_t ClockMilliseconds() const override { return now; }
    void InvalidateScreen(const ElementRect& rect) override {
        // Empty areas are dropped, so tests see only areas that actually need redrawing.
        if (!rect.Empty()) {
            invalidated.push_back(rect);
        }
    }
    void SetWindowCapture(bool on) override { window_capture = on; }

    void Mouse(MouseEvent event, int x, int y, int wheel = 0) {
        RouteMouse(MouseInput{event, x, y, 0, wheel});
    }
    // Press and release land at the same point, which the tests treat as a click.
    void Click(int x, int y) {
        Mouse(MouseEvent::LeftDown, x, y);
        Mouse(MouseEvent::LeftUp, x, y);
    }

    std::uint32_t now = 1000;
    bool window_capture = false;
    std::vector<ElementRect> invalidated;
};

// A root with a real painter (default font, back buffer of the root's size).
class PaintedRoot : public TestRoot {
  public:
    PaintedRoot(int width = 200, int height = 100) : TestRoot(width, height) {
        // painter_ok keeps the result of Init; pixel checks mean nothing if it is false.
        painter_ok = painter.Init(width, height);
    }
    Painter* GetPainter() override { return &painter; }
    void InvalidateScreen(const ElementRect& rect) override {
        // The painter takes x, y, width and height, so edges 5,5,25,15 become 5,5,20,10.
        painter.Invalidate({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    }
    void PlaceComposition(int x, int y, const Font* font) override {
        // The position and font are only stored, for tests to compare; a root that is never asked
        // keeps -1,-1 and a null font.
        composition = {x, y};
        composition_font = font;
    }
    // One frame: clear (when asked), draw the tree, render.
    void Frame(std::uint32_t clear = 0) {
        painter.BeginScene();
        // A clear colour of 0 skips the clear, so the frame draws over what the back buffer
        // already holds.
        if (clear) {
            painter.Clear(clear);
        }
        DrawTree();
        painter.EndScene(false);
    }
    std::uint32_t Pixel(int x, int y) const {
        // Masking off the top byte makes comparisons ignore alpha: 0xFF123456 reads as 0x123456.
        return painter.BackBuffer()->Pixels().At(x, y) & 0xFFFFFFu;
    }

    Painter painter;
    bool painter_ok = false;
    ElementPoint composition{-1, -1};
    const Font* composition_font = nullptr;
};

// Textures made in the test and frames that show them.
class FrameStore {
  public:
    // A frame of one solid colour.
    PictureFrame Solid(int width, int height, std::uint32_t argb) {
        auto t = Texture::Create(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                t->Row(y)[x] = argb;
            }
        }
        // The texture is handed to Keep so that it lives as long as the store.
        return Keep(std::move(t));
    }
    PictureFrame Keep(std::unique_ptr<Texture> t) {
        PictureFrame f;
        // The frame covers the whole texture at alpha 255 and holds only a raw pointer to it. The
        // store must therefore outlive every frame it returned.
        f.source = {t.get(), 0, 0, t->Width(), t->Height(), 255};
        textures_.push_back(std::move(t));
        return f;
    }

  private:
    std::vector<std::unique_ptr<Texture>> textures_;
};

// Records the events of interest as short lines: "<name> <event> <args>".
class Recorder : public Element {
  public:
    explicit Recorder(EventLog* log) : log_(log) {}

    static std::unique_ptr<Recorder> Make(EventLog* log, const std::string& name, int w, int h) {
        auto r = std::make_unique<Recorder>(log);
        // The recorder is created with a name and size but not yet attached, so it has no root
        // until some AddChild takes it.
        r->Create(name, w, h, nullptr);
        return r;
    }

    void OnMouseEnter() override {
        Log("enter");
        Element::OnMouseEnter();
    }
    void OnMouseLeave() override {
        Log("leave");
        Element::OnMouseLeave();
    }
    void OnLeftButton(int x, int y, MouseAction action) override {
        Log("left " + std::to_string(static_cast<int>(action)));
        // on_left runs after the log line but before the Element handler, so a callback that
        // detaches the element does so before that handler runs.
        if (on_left) {
            on_left(action);
        }
        Element::OnLeftButton(x, y, action);
    }
    void OnRightButton(int x, int y, MouseAction action) override {
        Log("right " + std::to_string(static_cast<int>(action)));
        Element::OnRightButton(x, y, action);
    }
    // The wheel, drag-moved, holder, key, char, IME, pointed, notify and draw overrides only log,
    // or call a callback, and never call into Element.
    void OnMouseWheel(int x, int y, bool up) override {
        Log(std::string("wheel ") + (up ? "up" : "down"));
    }
    void OnDragEnd() override {
        Log("dragend");
        Element::OnDragEnd();
    }
    void OnDragMoved() override { Log("dragmoved"); }
    void OnHolderChange(Holder holder, bool gained) override {
        Log("holder " + std::to_string(static_cast<int>(holder)) + (gained ? " +" : " -"));
    }
    void OnKey(unsigned key, std::uint32_t, bool down) override {
        Log("key " + std::to_string(key) + (down ? " down" : " up"));
    }
    void OnChar(unsigned code, std::uint32_t) override { Log("char " + std::to_string(code)); }
    std::intptr_t OnImeMessage(std::uint32_t message, std::uintptr_t, std::intptr_t) override {
        Log("ime " + std::to_string(message));
        return 1;
    }
    void OnPointedElement(Element* element) override {
        Log("pointed " + (element ? element->Name() : std::string("none")));
    }
    std::intptr_t OnNotify(Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override {
        // Only the sender's name, the code and wparam are printed; lparam is ignored.
        Log("notify " + sender->Name() + " " + std::to_string(code) + " " + std::to_string(wparam));
        if (on_notify) {
            on_notify(sender, code);
        }
        return 0;
    }
    bool OnTick(float seconds) override {
        // ticks counts every call. on_tick runs before the base OnTick, whose result is returned.
        ++ticks;
        if (on_tick) {
            on_tick();
        }
        return Element::OnTick(seconds);
    }
    bool Draw(int x, int y, int w, int h) override {
        Log("draw");
        return true;
    }

    std::function<void(MouseAction)> on_left;
    std::function<void(Element*, int)> on_notify;
    std::function<void()> on_tick;
    int ticks = 0;

  private:
    // Each line starts with the element's current name, so a renamed element logs under its new
    // name.
    void Log(const std::string& what) { log_->Add(Name() + " " + what); }
    EventLog* log_;
};

// Types GBK text as the keyboard would: one character event per character, a two-byte
// character as its lead byte times 256 plus its trail byte.
inline void TypeGbk(Element& target, std::string_view gbk) {
    // at moves on by the length GbkCharLength reports, so a two-byte character is sent as one
    // event. For example, bytes 0xB0 0xA1 become 0xB0 * 256 + 0xA1 = 45217.
    for (std::size_t at = 0; at < gbk.size();) {
        const std::size_t n = platform::GbkCharLength(gbk, at);
        unsigned code = static_cast<unsigned char>(gbk[at]);
        if (n == 2) {
            code = code * 256 + static_cast<unsigned char>(gbk[at + 1]);
        }
        target.OnChar(code, 0);
        at += n;
    }
}

} // namespace engine::testing
