// Sliders and scroll bars built from animations in the resource manager, driven by mouse
// scripts through a window-less root.
#include "engine/resources/resource_manager.h"
#include "engine/resources/texture_codecs.h"
#include "engine/ui/tests/element_test_support.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_scroll_bar.h"
#include "engine/ui/ui_slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

using testing::EventLog;
using testing::Recorder;
using testing::TestRoot;

constexpr int kCell = 10; // every part of the test skins is a 10 x 10 frame

// Registers (once per process) an animation of `frames` cells of kCell x kCell.
std::string SkinWithFrames(int frames) {
    // Names include the frame count, so each count gets its own texture and animation.
    const std::string texture = "CtlTestTex" + std::to_string(frames);
    const std::string animation = "CtlTestAnim" + std::to_string(frames);
    // The resource manager is shared by the whole process, so the skin is only registered when the
    // name is not yet known.
    if (!HasResource(ResourceKind::Animation, animation)) {
        // The texture is a row of frames, kCell pixels each; frame i's bounds start at x = i *
        // kCell.
        auto t = Texture::Create(kCell * frames, kCell);
        const auto bytes = EncodeRawTexture(*t);
        // Registration must report 1 for both the texture and the animation.
        EXPECT_EQ(AddResource(ResourceKind::Texture, texture, bytes.data(), bytes.size()), 1);
        std::string script = "<animation>";
        for (int i = 0; i < frames; ++i) {
            script += "<aniframe texture=\"" + texture + "\" bounds=\"" +
                      std::to_string(i * kCell) + ",0,10,10\"/>";
        }
        script += "</animation>";
        EXPECT_EQ(AddResource(ResourceKind::Animation, animation, script.data(), script.size()), 1);
    }
    return animation;
}

// The value notifications (544 to 547) the listener received, as "notify <sender> <code>
// <wParam>"; the controls' plain mouse notifications are left out.
std::vector<std::string> Notifications(const EventLog& log) {
    std::vector<std::string> out;
    for (const std::string& line : log.Lines()) {
        // Log lines read "<receiver> notify <sender> <code> <wParam>"; text from "notify" onward
        // is what the expected lists hold.
        const auto at = line.find(" notify ");
        if (at == std::string::npos) {
            continue;
        }
        const std::string notification = line.substr(at + 1);
        // The search starts after "notify ", so the first space found ends the sender's name; for
        // "notify bar 545 7" the code read is 545.
        const auto code_at = notification.find(' ', std::string("notify ").size()) + 1;
        const int code = std::stoi(notification.substr(code_at));
        // Only codes between the horizontal scroll code and the vertical slider code are kept.
        if (code >= kNotifyScrollHorizontal && code <= kNotifySliderVertical) {
            out.push_back(notification);
        }
    }
    return out;
}

// One step of a mouse script: a mouse event, or a tick after the clock moved on.
struct Step {
    // Tick steps use advance_ms; the mouse steps use x and y.
    enum Kind { Down, Up, Move, Tick } kind;
    int x = 0;
    int y = 0;
    std::uint32_t advance_ms = 0;
};
Step Down(int x, int y) {
    return {Step::Down, x, y};
}
Step Up(int x, int y) {
    return {Step::Up, x, y};
}
Step MoveTo(int x, int y) {
    return {Step::Move, x, y};
}
Step TickAfter(std::uint32_t ms) {
    return {Step::Tick, 0, 0, ms};
}

void RunScript(TestRoot& root, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.kind) {
        case Step::Down:
            // The cursor moves there before the press so the control under it is hovered when the
            // button goes down.
            root.Mouse(MouseEvent::Move, s.x, s.y);
            root.Mouse(MouseEvent::LeftDown, s.x, s.y);
            break;
        case Step::Up:
            root.Mouse(MouseEvent::LeftUp, s.x, s.y);
            break;
        case Step::Move:
            root.Mouse(MouseEvent::Move, s.x, s.y);
            break;
        case Step::Tick:
            // The clock moves before the tick so delays measured on the root's clock elapse, such
            // as a button's repeat delay.
            root.now += s.advance_ms;
            root.TickTree(0.03f);
            break;
        }
    }
}

// A root 300 x 200 with a listener filling it; controls go into the listener.
struct ControlFixture {
    // The listener covers the whole root from (0, 0), so positions inside it equal root positions.
    ControlFixture() { listener = root.AddChild(Recorder::Make(&log, "owner", 300, 200), 0, 0); }

    Slider* AddSlider(bool vertical, int length, int x, int y, int frames = 5) {
        auto slider = std::make_unique<Slider>();
        // The skin pairs an orientation (1 vertical, 0 horizontal) with the animation name;
        // creation failure yields nullptr and nothing is added.
        if (!slider->CreateSlider("slider", {vertical ? 1 : 0, SkinWithFrames(frames)}, length,
                                  listener)) {
            return nullptr;
        }
        return listener->AddChild(std::move(slider), x, y);
    }
    // Scroll bars default to 13 frames, sliders to 5.
    ScrollBar* AddBar(bool vertical, int length, int x, int y, int frames = 13) {
        auto bar = std::make_unique<ScrollBar>();
        if (!bar->CreateScrollBar("bar", {vertical ? 1 : 0, SkinWithFrames(frames)}, length,
                                  listener)) {
            return nullptr;
        }
        return listener->AddChild(std::move(bar), x, y);
    }

    TestRoot root{300, 200};
    EventLog log;
    Recorder* listener = nullptr;
};

// ---------------------------------------------------------------- slider

TEST(Slider, CreationNeedsTheAnimationAndFourFrames) {
    ControlFixture f;
    Slider missing;
    // An unregistered animation name makes creation fail.
    EXPECT_FALSE(missing.CreateSlider("s", {0, "NoSuchSliderSkin"}, 100, nullptr));

    // Four frames give a thumb but no track background; the slider keeps the requested length and
    // is one cell thick.
    Slider* thumb_only = f.AddSlider(false, 80, 0, 0, 4);
    ASSERT_NE(thumb_only, nullptr);
    EXPECT_NE(thumb_only->Thumb(), nullptr);
    EXPECT_EQ(thumb_only->Back(), nullptr);
    EXPECT_EQ(thumb_only->Width(), 80);
    EXPECT_EQ(thumb_only->Height(), kCell);

    // With five frames a background part is added first among the children, so it draws under the
    // thumb; it is tiled and takes no input.
    Slider* with_back = f.AddSlider(true, 60, 20, 0, 5);
    ASSERT_NE(with_back, nullptr);
    ASSERT_NE(with_back->Back(), nullptr);
    EXPECT_EQ(with_back->Thumb()->Name(), "SBTN_MOVE");
    EXPECT_EQ(with_back->Back()->Name(), "SBACK");
    EXPECT_EQ(with_back->Back()->Height(), 60); // the track runs the slider's length
    EXPECT_TRUE(with_back->Back()->IsTiled());
    EXPECT_FALSE(with_back->Back()->TakesInput());
    EXPECT_EQ(with_back->Children().front().get(), with_back->Back()); // drawn first

    // A requested length below the animation's size takes the animation's.
    Slider* short_one = f.AddSlider(false, 3, 0, 50, 5);
    ASSERT_NE(short_one, nullptr);
    EXPECT_EQ(short_one->Width(), kCell);

    EXPECT_EQ(f.AddSlider(false, 80, 0, 100, 3), nullptr); // too few frames: the attach fails
}

TEST(Slider, RangeAndValueAreClampedAndPlaceTheThumb) {
    // Each case uses a horizontal slider 110 long, so the thumb's x is the value's share of 100: 5
    // in 0..10 after sorting gives 50, and 0 in -50..50 gives 50.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float a, b, value;
        float minimum, maximum, expected;
        int thumb_x; // horizontal slider of length 110: track 100
    };
    const Case cases[] = {
        {"inside the range", 0, 100, 25, 0, 100, 25, 25},
        {"above the maximum shows the maximum", 0, 100, 150, 0, 100, 100, 100},
        {"below the minimum", 0, 100, -3, 0, 100, 0, 0},
        {"reversed bounds are sorted", 10, 0, 5, 0, 10, 5, 50},
        {"negative range", -50, 50, 0, -50, 50, 0, 50},
        {"empty range keeps the thumb at the start", 5, 5, 9, 5, 5, 5, 0},
        {"a value that is not a number is ignored", 0, 100, nan, 0, 100, 0, 0},
        {"bounds that are not numbers are ignored", nan, 100, 40, 0, 100, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFixture f;
        Slider* s = f.AddSlider(false, 110, 0, 0);
        ASSERT_NE(s, nullptr);
        s->SetRange(c.a, c.b);
        s->SetValue(c.value);
        EXPECT_EQ(s->Minimum(), c.minimum);
        EXPECT_EQ(s->Maximum(), c.maximum);
        EXPECT_EQ(s->GetValue(), c.expected);
        EXPECT_EQ(s->Thumb()->X(), c.thumb_x);
        EXPECT_EQ(s->Thumb()->Y(), 0);
    }
}

TEST(Slider, NarrowingTheRangeClampsTheValue) {
    ControlFixture f;
    Slider* s = f.AddSlider(true, 60, 0, 0); // vertical, track 50
    // 80 fits the default range, then narrowing to 0..40 clamps it to 40, which puts the thumb at
    // the track's end.
    s->SetValue(80);
    s->SetRange(0, 40);
    EXPECT_EQ(s->GetValue(), 40);
    EXPECT_EQ(s->Thumb()->Y(), 50);
    EXPECT_EQ(s->Thumb()->X(), 0);
}

TEST(Slider, DraggingTheThumbSendsTheValue) {
    struct Case {
        const char* name;
        bool vertical;
        float a, b;
        std::vector<Step> steps;
        std::vector<std::string> notifications;
        int thumb_x, thumb_y; // relative to the slider after the script
        float value;
    };
    // The slider is at (20, 30); horizontal: length 110 (track 100), vertical: length 60
    // (track 50). The press is 5 pixels into the thumb.
    const Case cases[] = {
        {"horizontal drag to the middle",
         false,
         0,
         100,
         {Down(25, 35), MoveTo(75, 80), TickAfter(30), Up(75, 80)},
         {"notify slider 546 50"},
         50,
         0,
         50},
        {"horizontal drag past the end stops at the maximum",
         false,
         0,
         100,
         {Down(25, 35), MoveTo(290, 35), TickAfter(30), MoveTo(0, 35), TickAfter(30), Up(0, 35)},
         {"notify slider 546 100", "notify slider 546 0"},
         0,
         0,
         0},
        {"the value is cut to an integer in wParam",
         false,
         0,
         1,
         {Down(25, 35), MoveTo(100, 35), TickAfter(30), Up(100, 35)},
         {"notify slider 546 0"},
         75,
         0,
         0.75f},
        {"vertical drag keeps the thumb on its column",
         true,
         0,
         10,
         {Down(25, 35), MoveTo(90, 60), TickAfter(30), Up(90, 60)},
         {"notify slider 547 5"},
         0,
         25,
         5},
        {"no change sends nothing",
         false,
         0,
         100,
         {Down(25, 35), MoveTo(25, 90), TickAfter(30), Up(25, 90)},
         {},
         0,
         0,
         0},
        {"an empty range never divides",
         false,
         7,
         7,
         {Down(25, 35), MoveTo(100, 35), TickAfter(30), Up(100, 35)},
         {},
         75,
         0,
         7},
    };
    // With the press 5 pixels into the thumb, a move to x 75 puts the thumb at 75 - 5 - 20 = 50,
    // the value 50 of 100; a horizontal drag to x 100 in 0..1 puts it at 75 for 0.75, and the
    // notification carries 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFixture f;
        // The vertical drag ends at y 60, so the thumb sits at 60 - 5 - 30 = 25 of 50, the value 5
        // of 10, and its x stays 0.
        Slider* s = f.AddSlider(c.vertical, c.vertical ? 60 : 110, 20, 30);
        ASSERT_NE(s, nullptr);
        s->SetRange(c.a, c.b);
        f.log.Clear();
        RunScript(f.root, c.steps);
        // A move that leaves the thumb where it was, or any move in an empty range, sends nothing;
        // with 7..7 the thumb still follows the cursor while the value stays 7.
        EXPECT_EQ(Notifications(f.log), c.notifications);
        EXPECT_EQ(s->Thumb()->X(), c.thumb_x);
        EXPECT_EQ(s->Thumb()->Y(), c.thumb_y);
        EXPECT_FLOAT_EQ(s->GetValue(), c.value);
        // Releasing must give up the left-button capture in every case.
        EXPECT_EQ(f.root.Captured(MouseButton::Left), nullptr);
    }
}

TEST(Slider, ResizingKeepsTheThumbsThicknessAcross) {
    ControlFixture f;
    Slider* h = f.AddSlider(false, 110, 0, 0);
    Slider* v = f.AddSlider(true, 60, 150, 0);
    h->SetValue(100);
    // Thickness ignores the requested size, staying one cell; the thumb at the maximum is placed
    // again at 60 - 10 = 50.
    h->SetSize(60, 80);
    EXPECT_EQ(h->Width(), 60);
    EXPECT_EQ(h->Height(), kCell);
    EXPECT_EQ(h->Thumb()->X(), 50); // laid out again at the new length
    EXPECT_EQ(h->Back()->Width(), 60);
    v->SetSize(40, 100);
    EXPECT_EQ(v->Width(), kCell);
    EXPECT_EQ(v->Height(), 100);
}

// ---------------------------------------------------------------- scroll bar

TEST(ScrollBar, CreationMakesItsPartsFromTheAnimation) {
    ControlFixture f;
    // Thirteen frames give a background part lying between the two buttons, from kCell to length -
    // kCell.
    ScrollBar* bar = f.AddBar(true, 100, 0, 0, 13);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Previous()->Name(), "SBTN_LAST");
    EXPECT_EQ(bar->Thumb()->Name(), "SBTN_MOVE");
    EXPECT_EQ(bar->Next()->Name(), "SBTN_NEXT");
    EXPECT_TRUE(bar->Previous()->repeat);
    EXPECT_TRUE(bar->Next()->repeat);
    EXPECT_FALSE(bar->Thumb()->repeat);
    EXPECT_TRUE(bar->Thumb()->IsDraggable());
    ASSERT_NE(bar->Back(), nullptr);
    EXPECT_EQ(bar->Back()->Y(), kCell);
    EXPECT_EQ(bar->Back()->Height(), 100 - 2 * kCell);
    EXPECT_EQ(bar->Next()->Y(), 100 - kCell);
    EXPECT_EQ(bar->Range(), 100); // the defaults
    EXPECT_EQ(bar->PageStep(), 10);
    EXPECT_EQ(bar->LineStep(), 1);

    // Twelve frames leave no background part, and eleven are too few to create the bar.
    ScrollBar* no_back = f.AddBar(false, 100, 0, 150, 12);
    ASSERT_NE(no_back, nullptr);
    EXPECT_EQ(no_back->Back(), nullptr);
    EXPECT_EQ(no_back->Next()->X(), 100 - kCell);
    EXPECT_EQ(f.AddBar(true, 100, 50, 0, 11), nullptr);

    ScrollBar missing;
    EXPECT_FALSE(missing.CreateScrollBar("b", {1, "NoSuchBarSkin"}, 100, nullptr));
}

TEST(ScrollBar, RangeStepsAndPartsFollowTheRequestedRange) {
    struct Case {
        const char* name;
        int range, page, line;
        int expect_range, expect_page, expect_line;
        bool parts_enabled;
    };
    const Case cases[] = {
        {"line above the range becomes the range", 50, 0, 100, 50, 1, 50, true},
        {"page above the range becomes the range", 100, 200, 0, 100, 100, 1, true},
        {"steps of 0 or less become 1", 100, -1, -1, 100, 1, 1, true},
        {"ordinary steps", 300, 30, 3, 300, 30, 3, true},
        {"range 0 disables the bar", 0, 10, 1, 0, 0, 0, false},
        {"negative range disables the bar", -5, 10, 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFixture f;
        ScrollBar* bar = f.AddBar(true, 100, 0, 0);
        ASSERT_NE(bar, nullptr);
        // The position is set before the range so the new range has to clamp it: 90 becomes
        // min(90, range).
        bar->SetScrollPos(90);
        bar->SetScrollRange(c.range, c.page, c.line);
        EXPECT_EQ(bar->Range(), c.expect_range);
        EXPECT_EQ(bar->PageStep(), c.expect_page);
        EXPECT_EQ(bar->LineStep(), c.expect_line);
        // A range of 0 or less disables all three buttons, shows their disabled frame and hides
        // the thumb, which then takes no input.
        EXPECT_EQ(bar->GetScrollPos(), std::min(90, c.expect_range));
        for (Button* b : {bar->Previous(), bar->Thumb(), bar->Next()}) {
            EXPECT_EQ(b->IsEnabled(), c.parts_enabled) << b->Name();
            EXPECT_EQ(b->CurrentFrame(), c.parts_enabled ? kButtonNormal : kButtonDisabled);
        }
        EXPECT_EQ(bar->Thumb()->IsVisible(), c.parts_enabled);
        EXPECT_EQ(bar->Thumb()->TakesInput(), c.parts_enabled);
    }
}

TEST(ScrollBar, PositionsAreClampedAndPlaceTheThumb) {
    struct Case {
        int range;
        int position;
        int expected;
        int thumb_y; // length 100: buttons and thumb of 10, track 70
    };
    // The thumb's top is 10 + position * 70 / range in integer steps: range 3 at position 1 gives
    // 10 + 23 = 33, and position equal to the range gives 80.
    const Case cases[] = {{140, 70, 70, 10 + 35}, {140, -5, 0, 10},      {140, 500, 140, 80},
                          {140, 140, 140, 80},    {0, 10, 0, 10},        {70, 35, 35, 45},
                          {1, 1, 1, 80},          {3, 1, 1, 10 + 70 / 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.range << " " << c.position);
        ControlFixture f;
        ScrollBar* bar = f.AddBar(true, 100, 0, 0);
        bar->SetScrollRange(c.range, 10, 1);
        bar->SetScrollPos(c.position);
        EXPECT_EQ(bar->GetScrollPos(), c.expected);
        EXPECT_EQ(bar->Thumb()->Y(), c.thumb_y);
    }
}

TEST(ScrollBar, MouseScriptsStepPageAndDrag) {
    struct Case {
        const char* name;
        bool vertical;
        int start;
        std::vector<Step> steps;
        std::vector<std::string> notifications;
        int position;
    };
    // Vertical bar at (50, 20), length 100: previous button 20..30, track 30..100 (thumb
    // of 10 over 70 pixels), next button 110..120. Range 140, page 20, line 7: the
    // thumb's top is at 30 + position / 2. The horizontal bar lies the same way along x
    // at (20, 50).
    const Case cases[] = {
        {"next button steps one line",
         true,
         0,
         {Down(55, 115), Up(55, 115)},
         {"notify bar 545 7"},
         7},
        {"previous button steps back",
         true,
         20,
         {Down(55, 25), Up(55, 25)},
         {"notify bar 545 13"},
         13},
        {"previous button at the start changes nothing",
         true,
         0,
         {Down(55, 25), Up(55, 25)},
         {},
         0},
        {"next button released elsewhere does not step",
         true,
         0,
         {Down(55, 115), Up(150, 150)},
         {},
         0},
        {"press after the thumb pages forward",
         true,
         0,
         {Down(55, 80), Up(55, 80)},
         {"notify bar 545 20"},
         20},
        {"press before the thumb pages back",
         true,
         100,
         {Down(55, 50), Up(55, 50)},
         {"notify bar 545 80"},
         80},
        {"paging stops at the range",
         true,
         130,
         {Down(55, 107), Up(55, 107)},
         {"notify bar 545 140"},
         140},
        {"held next button repeats after the delay",
         true,
         0,
         {Down(55, 115), TickAfter(100), TickAfter(500), TickAfter(10), Up(55, 115)},
         {"notify bar 545 7", "notify bar 545 14", "notify bar 545 21"},
         21},
        {"held button that the cursor left does not repeat",
         true,
         0,
         {Down(55, 115), MoveTo(150, 150), TickAfter(700), MoveTo(55, 115), Up(55, 115)},
         {"notify bar 545 7"},
         7},
        {"dragging the thumb to the end",
         true,
         0,
         {Down(55, 35), MoveTo(55, 190), TickAfter(30), Up(55, 190)},
         {"notify bar 545 140"},
         140},
        {"dragging across keeps the thumb on its column",
         true,
         0,
         {Down(55, 35), MoveTo(90, 65), TickAfter(30), Up(90, 65)},
         {"notify bar 545 60"},
         60},
        {"dragging back to the start",
         true,
         140,
         {Down(55, 105), MoveTo(55, 0), TickAfter(30), Up(55, 0)},
         {"notify bar 545 0"},
         0},
        {"horizontal next button", false, 0, {Down(115, 55), Up(115, 55)}, {"notify bar 544 7"}, 7},
        {"horizontal drag",
         false,
         0,
         {Down(35, 55), MoveTo(65, 90), TickAfter(30), Up(65, 90)},
         {"notify bar 544 60"},
         60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFixture f;
        ScrollBar* bar = c.vertical ? f.AddBar(true, 100, 50, 20) : f.AddBar(false, 100, 20, 50);
        ASSERT_NE(bar, nullptr);
        // Range 140 on a 70-pixel track makes each pixel of thumb travel worth 2 steps.
        bar->SetScrollRange(140, 20, 7);
        bar->SetScrollPos(c.start);
        f.log.Clear();
        // Paging: a press at y 80 lies below the thumb at 30..40, so it adds a page of 20. A drag
        // pressed at y 35 is 5 into the thumb; moving to y 65 puts its top at 60, which is (60 -
        // 30) * 2 = 60.
        RunScript(f.root, c.steps);
        // The held next button gives three line steps: nothing more by 100 ms, then the ticks at
        // 600 and 610 ms, past the delay, add one each, ending at 21.
        EXPECT_EQ(Notifications(f.log), c.notifications);
        EXPECT_EQ(bar->GetScrollPos(), c.position);
        const Button* thumb = bar->Thumb();
        EXPECT_EQ(c.vertical ? thumb->X() : thumb->Y(), 0); // never leaves its line
    }
}

TEST(ScrollBar, BarsWithoutRoomOrRangeIgnoreTheMouse) {
    struct Case {
        const char* name;
        int length;
        int range;
    };
    // Length 30 leaves no track for the thumb; range 0 disables everything.
    const Case cases[] = {{"no track", 30, 140}, {"no range", 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFixture f;
        ScrollBar* bar = f.AddBar(true, c.length, 50, 20);
        ASSERT_NE(bar, nullptr);
        // Length 30 is taken up by the two buttons and the thumb, so no travel is left; range 0
        // disables the parts instead.
        bar->SetScrollRange(c.range, 20, 7);
        EXPECT_FALSE(bar->Thumb()->IsVisible());
        f.log.Clear();
        // Presses and drags every 3 pixels along the whole bar, each followed by a tick and a
        // release.
        for (int y = 20; y < 20 + c.length; y += 3) {
            RunScript(f.root, {Down(55, y), MoveTo(55, y + 40), TickAfter(30), Up(55, y + 40)});
        }
        bar->SetScrollPos(1000);
        // With range 140 the buttons may still step the bar, so notifications are allowed; with
        // range 0 none may arrive.
        for (const std::string& n : Notifications(f.log)) {
            // Only the button steps of a bar that has a range may move it.
            EXPECT_GT(c.range, 0) << n;
        }
        // The oversized position clamps to the range, 140 or 0.
        EXPECT_EQ(bar->GetScrollPos(), c.range);
    }
}

TEST(ScrollBar, ResizingKeepsTheButtonsThicknessAndLaysOutAgain) {
    ControlFixture f;
    ScrollBar* bar = f.AddBar(true, 100, 0, 0);
    bar->SetScrollRange(140, 20, 7);
    bar->SetScrollPos(140);
    // The width stays one cell, the next button moves to 160 - 10 = 150, and the thumb at the
    // maximum sits just above it at 140.
    bar->SetSize(60, 160);
    EXPECT_EQ(bar->Width(), kCell);
    EXPECT_EQ(bar->Height(), 160);
    EXPECT_EQ(bar->Next()->Y(), 150);
    EXPECT_EQ(bar->Thumb()->Y(), 140);
    EXPECT_EQ(bar->Back()->Height(), 140);
}

} // namespace
} // namespace engine
