/*
 * Drives a root with a panel and two recording children through scripted mouse, tick and
 * focus-loss steps, and compares the logged lines with expected sequences. The fixture's Run turns
 * each Step into one root call, in order. Interesting filters the shared EventLog down to notify,
 * drag and wheel lines. Further tests cover hit order and draw order, the drop-down, popup and
 * modal holders, holder changes and focus, the tooltip holder's pointed element, invalidation on a
 * move, and hover cleared when the mouse leaves the window. Codes and holder numbers are compared
 * exactly as the Recorder prints them.
 */
#include "engine/ui/tests/element_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

using testing::EventLog;
using testing::Recorder;
using testing::TestRoot;

// The event, coordinates and wheel fields are read only for Mouse steps; Tick and FocusLost steps
// leave them at their defaults.
struct Step {
    enum Kind { Mouse, Tick, FocusLost } kind;
    MouseEvent event = MouseEvent::Move;
    int x = 0;
    int y = 0;
    int wheel = 0;
};

// The wheel delta defaults to 0, so only Wheel steps need to pass one.
Step M(MouseEvent event, int x, int y, int wheel = 0) {
    return {Step::Mouse, event, x, y, wheel};
}
Step TickStep() {
    return {Step::Tick};
}
Step FocusLostStep() {
    return {Step::FocusLost};
}

// A panel "p" covering the window holds "a" at (10,10) and "b" at (100,10), both 50 x 20;
// their notifications go to "p".
class RoutingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // AddChild hands ownership to the parent and returns a raw pointer to the new child, which
        // stays valid while the child is in the tree.
        panel_ = root_.AddChild(Recorder::Make(&log_, "p", 200, 100), 0, 0);
        a_ = panel_->AddChild(Recorder::Make(&log_, "a", 50, 20), 10, 10);
        b_ = panel_->AddChild(Recorder::Make(&log_, "b", 50, 20), 100, 10);
        // Clearing after building means construction events never appear in a case's expected
        // lines.
        log_.Clear();
    }

    // Steps run strictly in script order, and each tick advances 0.03 s. A lost focus is modelled
    // as CancelAllCaptures on the root.
    void Run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.kind) {
            case Step::Mouse:
                root_.Mouse(s.event, s.x, s.y, s.wheel);
                break;
            case Step::Tick:
                root_.TickTree(0.03f);
                break;
            case Step::FocusLost:
                root_.CancelAllCaptures();
                break;
            }
        }
    }

    // The filter matches substrings, so "dragend" and "dragmoved" pass as drag lines. Enter,
    // leave, left, right and draw lines are dropped, which is why expected lists hold only p's
    // notifies and a's drag and wheel lines.
    std::vector<std::string> Interesting() const {
        std::vector<std::string> out;
        for (const auto& line : log_.Lines()) {
            if (line.find("notify") != std::string::npos ||
                line.find("drag") != std::string::npos || line.find("wheel") != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }

    EventLog log_;
    TestRoot root_;
    Recorder* panel_ = nullptr;
    Recorder* a_ = nullptr;
    Recorder* b_ = nullptr;
};

struct ScriptCase {
    const char* name;
    bool a_draggable;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

TEST_F(RoutingTest, MouseScriptsGiveTheNotificationSequences) {
    using E = MouseEvent;
    // The release after moving from a to b ends with "a 259 4", not the "259 0" then "259 2" of a
    // release inside a. The wheel case shows that only the sign counts: 240 and 7 give up, and
    // -120 gives down.
    const std::vector<ScriptCase> cases = {
        {"press and release inside",
         false,
         {M(E::Move, 20, 20), M(E::LeftDown, 20, 20), M(E::LeftUp, 21, 20)},
         {"p notify a 257 0", "p notify a 259 1", "p notify a 259 0", "p notify a 259 2"}},
        {"release over another element",
         false,
         {M(E::Move, 20, 20), M(E::LeftDown, 20, 20), M(E::Move, 110, 20), M(E::LeftUp, 110, 20)},
         {"p notify a 257 0", "p notify a 259 1", "p notify a 258 0", "p notify b 257 0",
          "p notify b 259 0", "p notify a 259 4"}},
        {"release outside the window",
         false,
         {M(E::LeftDown, 20, 20), M(E::LeftUp, 300, 300)},
         {"p notify a 259 1", "p notify a 259 4"}},
        {"press outside the window is ignored",
         false,
         {M(E::LeftDown, 300, 20), M(E::LeftUp, 300, 20)},
         {}},
        {"double click",
         false,
         {M(E::LeftDown, 20, 20), M(E::LeftUp, 20, 20), M(E::LeftDoubleClick, 20, 20),
          M(E::LeftUp, 20, 20)},
         {"p notify a 259 1", "p notify a 259 0", "p notify a 259 2", "p notify a 259 3",
          "p notify a 259 0"}},
        {"focus lost while pressed",
         false,
         {M(E::LeftDown, 20, 20), FocusLostStep(), M(E::LeftUp, 20, 20)},
         {"p notify a 259 1", "p notify a 259 4", "p notify a 259 0"}},
        {"right button",
         false,
         {M(E::RightDown, 20, 20), M(E::RightUp, 20, 20)},
         {"p notify a 260 1", "p notify a 260 0", "p notify a 260 2"}},
        {"drag gives drag end and no click",
         true,
         {M(E::LeftDown, 20, 20), M(E::Move, 40, 30), TickStep(), M(E::LeftUp, 40, 30)},
         {"p notify a 259 1", "a dragmoved", "p notify a 259 0", "a dragend"}},
        {"draggable pressed without moving still clicks",
         true,
         {M(E::LeftDown, 20, 20), TickStep(), M(E::LeftUp, 20, 20)},
         {"p notify a 259 1", "p notify a 259 0", "a dragend", "p notify a 259 2"}},
        {"focus lost while dragging ends the drag first",
         true,
         {M(E::LeftDown, 20, 20), FocusLostStep()},
         {"p notify a 259 1", "a dragend", "p notify a 259 4"}},
        {"wheel direction follows the sign of the delta",
         false,
         {M(E::Wheel, 20, 20, 240), M(E::Wheel, 20, 20, -120), M(E::Wheel, 20, 20, 7)},
         {"a wheel up", "a wheel down", "a wheel up"}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp already ran once before the body. Each case therefore empties the root and runs
        // SetUp again, so a_ and b_ point at fresh recorders and the log starts empty.
        root_.RemoveAllChildren(false);
        SetUp();
        a_->SetDraggable(c.a_draggable);
        Run(c.steps);
        EXPECT_EQ(Interesting(), c.expected);
        // Every script, the focus-lost ones included, must leave no element capturing the left
        // button.
        EXPECT_EQ(root_.Captured(MouseButton::Left), nullptr);
    }
}

TEST_F(RoutingTest, DraggedElementFollowsTheCursorAndTheListenerMayChangeThePosition) {
    a_->SetDraggable(true);
    // Pressing at 15,12 grabs a at 5,2 from its corner at 10,10. Moving to 75,52 then puts the
    // corner at 70,50, checked after a tick.
    root_.Mouse(MouseEvent::LeftDown, 15, 12); // 5, 2 inside a
    root_.Mouse(MouseEvent::Move, 75, 52);
    root_.TickTree(0.03f);
    EXPECT_EQ(a_->AbsoluteX(), 70);
    EXPECT_EQ(a_->AbsoluteY(), 50);
    EXPECT_TRUE(a_->WasMovedByDrag());
    // After the release and one more tick, the element keeps the dragged position.
    root_.Mouse(MouseEvent::LeftUp, 75, 52);
    root_.TickTree(0.03f);
    EXPECT_EQ(a_->AbsoluteX(), 70);
}

TEST_F(RoutingTest, LastChildIsHitFirstAndDrawnOnTop) {
    // top spans 20..70 by 15..35 and overlaps a at 30,20, where the last-added child wins. Point
    // 12,12 lies only in a, 5,5 only in the panel, and 500,5 is outside the window.
    auto* top = panel_->AddChild(Recorder::Make(&log_, "top", 50, 20), 20, 15);
    EXPECT_EQ(root_.HitTest(&root_, 30, 20), top);
    EXPECT_EQ(root_.HitTest(&root_, 12, 12), a_);
    EXPECT_EQ(root_.HitTest(&root_, 5, 5), panel_);
    EXPECT_EQ(root_.HitTest(&root_, 500, 5), nullptr);
    // Once top stops taking input, the hit test falls through to a, which lies beneath it.
    top->SetTakesInput(false);
    EXPECT_EQ(root_.HitTest(&root_, 30, 20), a_);

    log_.Clear();
    root_.DrawTree();
    // The parent is drawn first, then its children in list order, so the last child ends up on
    // top.
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"p draw", "a draw", "b draw", "top draw"}));
    log_.Clear();
    // SendToBack moves top to the front of the child list, so it is drawn right after the panel.
    top->SendToBack();
    root_.DrawTree();
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"p draw", "top draw", "a draw", "b draw"}));
}

TEST_F(RoutingTest, DropDownPressOutsideHidesItAndStillReachesTheElementBelow) {
    auto* menu = panel_->AddChild(Recorder::Make(&log_, "menu", 30, 30), 150, 50);
    menu->SetHolder(Holder::DropDown);
    log_.Clear();
    // The press at 20,20 misses the menu at 150..180 by 50..80. The menu is hidden, and the press
    // still reaches a.
    root_.Mouse(MouseEvent::LeftDown, 20, 20);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(Interesting(), (std::vector<std::string>{"p notify a 259 1"}));
}

TEST_F(RoutingTest, DropDownInsideGetsTheInput) {
    auto* menu = panel_->AddChild(Recorder::Make(&log_, "menu", 30, 30), 150, 50);
    menu->SetHolder(Holder::DropDown);
    log_.Clear();
    root_.Mouse(MouseEvent::LeftDown, 155, 55);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(Interesting(), (std::vector<std::string>{"p notify menu 259 1"}));
}

TEST_F(RoutingTest, PopupPressOutsideHidesItAndGoesToTheRoot) {
    auto* popup = panel_->AddChild(Recorder::Make(&log_, "popup", 30, 30), 150, 50);
    popup->SetHolder(Holder::Popup);
    log_.Clear();
    // Unlike the drop-down case, the outside press is not passed on to a: no notify is logged, and
    // the root takes the left capture.
    root_.Mouse(MouseEvent::LeftDown, 20, 20);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_TRUE(Interesting().empty());
    EXPECT_EQ(root_.Captured(MouseButton::Left), &root_);
}

TEST_F(RoutingTest, ModalTakesMouseOutsideItAndKeysUnlessKeyboardHolderIsInside) {
    // The modal spans 120..180 by 30..90, and inner sits inside it, while a lies outside. a gets
    // the keyboard holder first, so the test can check that the modal overrides it.
    auto* modal = panel_->AddChild(Recorder::Make(&log_, "modal", 60, 60), 120, 30);
    auto* inner = modal->AddChild(Recorder::Make(&log_, "inner", 10, 10), 5, 5);
    a_->SetHolder(Holder::Keyboard);
    modal->SetHolder(Holder::Modal);
    log_.Clear();

    root_.Mouse(MouseEvent::LeftDown, 20, 20); // a is outside the modal element
    root_.Mouse(MouseEvent::LeftUp, 20, 20);
    EXPECT_TRUE(Interesting().empty());

    root_.RouteKey(KeyEvent::KeyDown, 65, 0);
    root_.RouteImeMessage(0x286, 0, 0);
    // Although a holds the keyboard, the key and the IME message go to the modal. The Recorder
    // prints the message in decimal, so 0x286 shows as 646.
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"modal key 65 down", "modal ime 646"}));

    log_.Clear();
    inner->SetHolder(Holder::Keyboard);
    // Clearing again after SetHolder drops its holder-change lines, so only the routed character
    // is compared.
    log_.Clear();
    root_.RouteKey(KeyEvent::Char, 66, 0);
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"inner char 66"}));

    log_.Clear();
    // With the modal hidden, keys go back to a once it holds the keyboard again.
    modal->Show(false);
    a_->SetHolder(Holder::Keyboard);
    log_.Clear();
    root_.RouteKey(KeyEvent::KeyUp, 67, 0);
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"a key 67 up"}));
}

TEST_F(RoutingTest, HoldersNotifyAndMoveTheFocus) {
    // Before any element holds the keyboard, the focus holder is the root itself.
    EXPECT_EQ(root_.Holding(Holder::Focus), &root_);
    EXPECT_EQ(a_->SetHolder(Holder::Keyboard), nullptr);
    // Gaining the keyboard holder logs holder 6 and then holder 0, and the focus query then
    // returns a.
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"a holder 6 +", "a holder 0 +"}));
    EXPECT_EQ(root_.Holding(Holder::Focus), a_);

    log_.Clear();
    b_->SetHolder(Holder::Keyboard);
    // Moving the keyboard holder to b logs a's loss before b's gain, first for holder 6 and then
    // for holder 0.
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"a holder 6 -", "b holder 6 +",
                                                      "a holder 0 -", "b holder 0 +"}));
    log_.Clear();
    b_->ClearHolder(Holder::Keyboard);
    // Clearing the keyboard holder also clears holder 0, and the focus falls back to the root.
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"b holder 6 -", "b holder 0 -"}));
    EXPECT_EQ(root_.Holding(Holder::Focus), &root_);

    log_.Clear();
    a_->SetHolder(Holder::Interface); // changes silently
    b_->SetHolder(Holder::Tooltip);   // notifies, focus unchanged
    EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"b holder 5 +"}));
    EXPECT_EQ(root_.Holding(Holder::Focus), &root_);
}

TEST_F(RoutingTest, TooltipHolderIsToldWhichElementIsPointedAt) {
    a_->SetReportsPointed(true);
    panel_->SetHolder(Holder::Tooltip);
    log_.Clear();
    // Two moves within a give one "pointed a" line, not two. The move to 5,5, over the panel
    // alone, gives "pointed none".
    root_.Mouse(MouseEvent::Move, 20, 20);
    root_.Mouse(MouseEvent::Move, 21, 20);
    root_.Mouse(MouseEvent::Move, 5, 5);
    std::vector<std::string> pointed;
    for (const auto& line : log_.Lines()) {
        if (line.find("pointed") != std::string::npos) {
            pointed.push_back(line);
        }
    }
    EXPECT_EQ(pointed, (std::vector<std::string>{"p pointed a", "p pointed none"}));
}

TEST_F(RoutingTest, MovingAnElementRedrawsItsOldAndNewAreas) {
    // The first draw flushes any areas left over from setup, so only the move's areas are
    // recorded.
    root_.DrawTree();
    root_.invalidated.clear();
    a_->MoveTo(30, 40);
    root_.DrawTree();
    auto has = [&](ElementRect r) {
        return std::find(root_.invalidated.begin(), root_.invalidated.end(), r) !=
               root_.invalidated.end();
    };
    // Rectangles are left, top, right, bottom: a's old 50 x 20 area at 10,10 is 10,10,60,30, and
    // its new one at 30,40 is 30,40,80,60.
    EXPECT_TRUE(has({10, 10, 60, 30}));
    EXPECT_TRUE(has({30, 40, 80, 60}));
    root_.invalidated.clear();
    root_.DrawTree();
    // A draw with nothing changed adds no area.
    EXPECT_TRUE(root_.invalidated.empty());
}

TEST_F(RoutingTest, MouseLeavingTheWindowClearsTheHover) {
    root_.Mouse(MouseEvent::Move, 20, 20);
    EXPECT_EQ(root_.Hover(), a_);
    log_.Clear();
    root_.MouseLeftWindow();
    EXPECT_EQ(root_.Hover(), nullptr);
    // Leaving the window gives the same "p notify a 258 0" line that moving off a gives in the
    // script cases.
    EXPECT_EQ(Interesting(), (std::vector<std::string>{"p notify a 258 0"}));
}

} // namespace
} // namespace engine
