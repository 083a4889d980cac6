/*
 * Tests element creation, tree building, smooth motion and removal, using a TestRoot and Recorder
 * elements. The creation cases check name and size limits and refuse a second Create. The tree
 * cases check that AddChild refuses cycles, repeats and uncreated parents, leaving ownership with
 * the caller, and that attaching sets the root and absolute positions. The motion cases check the
 * step queue that MoveSmoothly builds and that ticks walk it to a single end notification. The
 * removal cases check that the root drops its hover, capture and holder pointers, and that
 * handler-time removals delete only once control is back out, which Element::Watch makes visible.
 */
#include "engine/ui/tests/element_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::EventLog;
using testing::Recorder;
using testing::TestRoot;

TEST(ElementCreate, SizesNamesAndRepeatedCreation) {
    Element e;
    // An empty name or a negative size is refused. A size of 0 x 0 is accepted and made 1 x 1.
    EXPECT_FALSE(e.Create("", 10, 10, nullptr));
    EXPECT_FALSE(e.Create("x", -1, 10, nullptr));
    EXPECT_TRUE(e.Create("x", 0, 0, nullptr));
    EXPECT_EQ(e.Width(), 1);
    EXPECT_EQ(e.Height(), 1);
    // The second Create fails and leaves the first name in place.
    EXPECT_FALSE(e.Create("y", 5, 5, nullptr));
    EXPECT_EQ(e.Name(), "x");

    Element longname;
    EXPECT_TRUE(longname.Create(std::string(300, 'n'), 1, 1, nullptr));
    // A 300-character name is cut to 259 characters.
    EXPECT_EQ(longname.Name().size(), 259u);
    EXPECT_FALSE(longname.SetListener(&longname));
}

TEST(ElementTree, RefusesSelfAncestorsParentedAndUncreatedElements) {
    TestRoot root;
    EventLog log;
    Recorder* parent = root.AddChild(Recorder::Make(&log, "parent", 10, 10), 0, 0);
    Recorder* child = parent->AddChild(Recorder::Make(&log, "child", 5, 5), 1, 1);
    ASSERT_NE(child, nullptr);

    // Handing an element in to itself or to its own descendant: refused, ownership stays.
    std::unique_ptr<Element> self(parent);
    EXPECT_EQ(parent->AddChild(std::move(self), 0, 0), nullptr);
    EXPECT_EQ(self.release(), parent);
    self.reset(parent);
    EXPECT_EQ(child->AddChild(std::move(self), 0, 0), nullptr);
    EXPECT_EQ(self.release(), parent);
    // Already a child.
    std::unique_ptr<Element> again(child);
    EXPECT_EQ(parent->AddChild(std::move(again), 0, 0), nullptr);
    EXPECT_EQ(again.release(), child);
    // None of the refused calls changed parent's child list.
    EXPECT_EQ(parent->Children().size(), 1u);

    // An element that was never created takes no children.
    auto bare = std::make_unique<Element>();
    Element* bare_raw = bare.get();
    auto orphan = Recorder::Make(&log, "orphan", 1, 1);
    EXPECT_EQ(bare_raw->AddChild(std::move(orphan), 0, 0), nullptr);
    // A refused AddChild leaves `orphan` still holding its element.
    EXPECT_NE(orphan, nullptr);
}

TEST(ElementTree, AttachSetsRootPositionAndInitialisesOnce) {
    TestRoot root;
    EventLog log;
    auto holder = Recorder::Make(&log, "holder", 50, 50);
    Recorder* inner = holder->AddChild(Recorder::Make(&log, "inner", 5, 5), 3, 4);
    // Attaching only to a parent that has no root leaves inner without a root too.
    EXPECT_EQ(inner->GetRoot(), nullptr);
    Recorder* h = root.AddChild(std::move(holder), 10, 20);
    EXPECT_EQ(inner->GetRoot(), &root);
    // Attached at 10,20 with inner at 3,4 inside, the absolute position is 13,24; after
    // MoveTo(0,0) it becomes 3.
    EXPECT_EQ(inner->AbsoluteX(), 13);
    EXPECT_EQ(inner->AbsoluteY(), 24);
    EXPECT_TRUE(h->Flags() & kFlagInitialised);
    h->MoveTo(0, 0);
    EXPECT_EQ(inner->AbsoluteX(), 3);

    // Detach(false) returns ownership and clears the root of the whole subtree, and the subtree
    // can be attached again.
    std::unique_ptr<Element> back = h->Detach(false);
    EXPECT_EQ(inner->GetRoot(), nullptr);
    EXPECT_EQ(back.get(), h);
    EXPECT_NE(root.AddChild(std::move(back), 1, 1), nullptr);
    // h is the only child, so it is both the first and the last in the GetNextChild walk.
    EXPECT_EQ(root.GetNextChild(nullptr), h);
    EXPECT_EQ(root.GetNextChild(h), nullptr);
    // With true, Contains finds the grandchild; with false, it does not.
    EXPECT_TRUE(root.Contains(inner, true));
    EXPECT_FALSE(root.Contains(inner, false));
}

TEST(ElementTree, CreateRefusalFailsTheFirstAttach) {
    struct Refuses : Element {
        // Refusing in OnCreateSize fails the attach. r stays with the caller, unparented, and the
        // root gets no child.
        bool OnCreateSize(int, int) override { return false; }
    };
    TestRoot root;
    auto r = std::make_unique<Refuses>();
    r->Create("r", 1, 1, nullptr);
    EXPECT_EQ(root.AddChild(std::move(r), 0, 0), nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetParent(), nullptr);
    EXPECT_TRUE(root.Children().empty());
}

TEST(ElementMotion, MoveSmoothlyQueuesEvenStepsThenRemainderThenStop) {
    struct Case {
        int from_x, to_x, to_y, steps;
        bool append;
        std::vector<ElementPoint> expected;
    };
    // From 0 to 10 in 3 steps gives 10/3 = 3 three times, the remainder 1, then a {0,0} stop. The
    // move to (9,6) divides evenly into 3,2 steps, so no remainder is queued. With 0 steps nothing
    // is queued. From 10 to 0 in 4 steps, -10/4 truncates to -2 and the remainder is also -2,
    // giving five -2 steps.
    const std::vector<Case> cases = {
        {0, 10, 0, 3, false, {{3, 0}, {3, 0}, {3, 0}, {1, 0}, {0, 0}}},
        {0, 9, 6, 3, false, {{3, 2}, {3, 2}, {3, 2}, {0, 0}}},
        {5, 5, 0, 4, false, {{0, 0}}},
        {0, 10, 0, 0, false, {}},
        {10, 0, 0, 4, false, {{-2, 0}, {-2, 0}, {-2, 0}, {-2, 0}, {-2, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        Element e;
        e.Create("e", 1, 1, nullptr);
        e.MoveTo(c.from_x, 0);
        e.MoveSmoothly(c.to_x, c.to_y, c.steps, c.append);
        EXPECT_EQ(e.MotionQueue(), c.expected) << c.from_x << "->" << c.to_x;
    }
}

TEST(ElementMotion, TicksWalkTheQueueAndNotifyTheEnd) {
    TestRoot root;
    EventLog log;
    Recorder* listener = root.AddChild(Recorder::Make(&log, "l", 1, 1), 0, 0);
    Recorder* mover = listener->AddChild(Recorder::Make(&log, "m", 1, 1), 0, 0);
    mover->MoveSmoothly(10, 0, 3, false);
    // With append set, the second move starts from where the first one ends.
    mover->MoveSmoothly(10, 4, 2, true); // from (10, 0): two steps of (0, 2)
    // Twenty ticks are more than the queued steps, so both moves complete.
    for (int i = 0; i < 20; ++i) {
        root.TickTree(0.03f);
    }
    EXPECT_EQ(mover->X(), 10);
    EXPECT_EQ(mover->Y(), 4);
    int ends = 0;
    for (const auto& line : log.Lines()) {
        ends += line == "l notify m 274 0";
    }
    // Two queued moves still give exactly one end notification.
    EXPECT_EQ(ends, 1);
}

// Removal while the element is hovered, captured, focused or holding something: the root
// keeps no pointer to it, and nothing dangles even when the owner deletes it at once.
TEST(ElementRemoval, HoveredCapturedAndFocusedElementsLeaveNoReference) {
    // With destroy true, the root deletes the removed element later. With false, the caller
    // deletes it at once through `owned`.
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "queued delete" : "deleted by the owner");
        TestRoot root;
        EventLog log;
        Recorder* box = root.AddChild(Recorder::Make(&log, "box", 50, 50), 10, 10);
        Recorder* leaf = box->AddChild(Recorder::Make(&log, "leaf", 20, 20), 5, 5);
        leaf->SetDraggable(true);
        // The leaf spans 15..35 on screen, so 20,20 hovers it and both presses capture it. It then
        // takes three holders as well.
        root.Mouse(MouseEvent::Move, 20, 20);
        root.Mouse(MouseEvent::LeftDown, 20, 20);
        root.Mouse(MouseEvent::RightDown, 20, 20);
        leaf->SetHolder(Holder::Keyboard);
        leaf->SetHolder(Holder::Modal);
        leaf->SetHolder(Holder::Tooltip);
        ASSERT_EQ(root.Hover(), leaf);
        ASSERT_EQ(root.Captured(MouseButton::Left), leaf);
        log.Clear();

        Element::Watch watch(leaf);
        // Removal logs leave, drag end and the left and right cancellations, in that order, and
        // the notifications still go to box inside the removed subtree.
        std::unique_ptr<Element> owned = root.RemoveChild(box, destroy);
        // The removed subtree still talks inside itself: the leaf's events reach the box.
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"leaf leave", "box notify leaf 258 0", "leaf dragend",
                                            "leaf left 4", "box notify leaf 259 4", "leaf right 4",
                                            "box notify leaf 260 4"}));
        owned.reset();
        EXPECT_EQ(root.Hover(), nullptr);
        EXPECT_EQ(root.Captured(MouseButton::Left), nullptr);
        EXPECT_EQ(root.Captured(MouseButton::Right), nullptr);
        // Holder 0 is checked through Holder::Focus, which falls back to the root; every other
        // holder must be empty.
        for (int k = 0; k < kHolderCount; ++k) {
            if (k == 0) {
                EXPECT_EQ(root.Holding(Holder::Focus), &root);
            } else {
                EXPECT_EQ(root.Holding(static_cast<Holder>(k)), nullptr) << k;
            }
        }
        EXPECT_EQ(watch.Get() != nullptr, destroy); // queued: alive until the next tick
        // The tick carries out the queued delete; in the other branch the element is already gone.
        root.TickTree(0.03f);
        EXPECT_EQ(watch.Get(), nullptr);
        // Everything keeps working afterwards.
        root.Mouse(MouseEvent::LeftUp, 20, 20);
        root.Mouse(MouseEvent::RightUp, 20, 20);
        root.RouteKey(KeyEvent::Char, 65, 0);
        root.DrawTree();
    }
}

TEST(ElementRemoval, AnElementMayRemoveItselfFromItsOwnHandler) {
    TestRoot root;
    EventLog log;
    Recorder* button = root.AddChild(Recorder::Make(&log, "button", 20, 20), 0, 0);
    Element::Watch watch(button);
    button->on_left = [button](MouseAction action) {
        if (action == MouseAction::Down) {
            (void)button->Detach(true);
        }
    };
    root.Click(5, 5);
    // The element detached itself during the press and is still alive after the release.
    EXPECT_NE(watch.Get(), nullptr);
    EXPECT_TRUE(root.Children().empty());
    root.DrawTree();
    // The pending delete happens during the next draw, not only on a tick.
    EXPECT_EQ(watch.Get(), nullptr);
}

TEST(ElementRemoval, SiblingRemovedAndDeletedDuringATickIsSkipped) {
    TestRoot root;
    EventLog log;
    Recorder* first = root.AddChild(Recorder::Make(&log, "first", 5, 5), 0, 0);
    Recorder* second = root.AddChild(Recorder::Make(&log, "second", 5, 5), 0, 0);
    root.TickTree(0.03f);
    // The removal and delete happen inside the walk, one sibling before second would be ticked.
    // second is not ticked, and first keeps being ticked, three times in all.
    first->on_tick = [&root, second] { root.RemoveChild(second, false).reset(); };
    root.TickTree(0.03f);
    EXPECT_EQ(root.Children().size(), 1u);
    root.TickTree(0.03f);
    EXPECT_EQ(first->ticks, 3);
}

TEST(ElementRemoval, ParentRemovedFromAChildHandlerStopsTheWalk) {
    TestRoot root;
    EventLog log;
    Recorder* parent = root.AddChild(Recorder::Make(&log, "parent", 50, 50), 0, 0);
    Recorder* child = parent->AddChild(Recorder::Make(&log, "child", 5, 5), 0, 0);
    Recorder* later = parent->AddChild(Recorder::Make(&log, "later", 5, 5), 0, 0);
    Element::Watch parent_watch(parent);
    Element::Watch child_watch(child);
    // The child's handler finishes on a whole object; the subtree goes when the walk is
    // back out of it, and the sibling after the child is not ticked.
    child->on_tick = [&root, parent, child, &child_watch] {
        // The whole subtree, the running child included, is removed. The child must stay whole
        // until its handler returns, so the checks below touch it safely.
        root.RemoveChild(parent, false).reset();
        EXPECT_EQ(child_watch.Get(), child);
        child->SetSecondText("still whole");
    };
    root.TickTree(0.03f);
    // By the end of the tick the subtree is gone, and later is never ticked.
    EXPECT_TRUE(root.Children().empty());
    EXPECT_EQ(parent_watch.Get(), nullptr);
    EXPECT_EQ(child_watch.Get(), nullptr);
    (void)later; // deleted with its parent, never ticked after the removal
}

// Reads its own name after its notification has been handled.
class NameAfterNotify : public Recorder {
  public:
    NameAfterNotify(EventLog* log, std::vector<std::string>* names)
        : Recorder(log), names_(names) {}
    // Name() is read after the Element handler, which notifies the listener. The expected name
    // shows that the sender is still alive then, even though the listener deleted its subtree.
    void OnLeftButton(int x, int y, MouseAction action) override {
        Recorder::OnLeftButton(x, y, action);
        names_->push_back(Name());
    }

  private:
    std::vector<std::string>* names_;
};

TEST(ElementRemoval, ListenerDeletingTheSenderDuringItsNotifyWaitsForTheSender) {
    TestRoot root;
    EventLog log;
    std::vector<std::string> names;
    Recorder* holder = root.AddChild(Recorder::Make(&log, "holder", 50, 50), 0, 0);
    auto made = std::make_unique<NameAfterNotify>(&log, &names);
    made->Create("sender", 10, 10, nullptr);
    NameAfterNotify* sender = holder->AddChild(std::move(made), 0, 0);
    Element::Watch watch(sender);
    // On the left-button notify, the listener removes and deletes itself together with the sender.
    holder->on_notify = [&root, holder](Element*, int code) {
        if (code == kNotifyLeftButton) {
            root.RemoveChild(holder, false).reset();
        }
    };
    root.Mouse(MouseEvent::LeftDown, 5, 5);
    EXPECT_EQ(names, std::vector<std::string>{"sender"});
    EXPECT_EQ(watch.Get(), nullptr);
    EXPECT_TRUE(root.Children().empty());
    // The deleted sender no longer holds the capture, so the later release, tick and draw find no
    // reference to it.
    EXPECT_EQ(root.Captured(MouseButton::Left), nullptr);
    root.Mouse(MouseEvent::LeftUp, 5, 5);
    root.TickTree(0.03f);
    root.DrawTree();
}

TEST(ElementRemoval, RemovalInvalidatesTheArea) {
    TestRoot root;
    EventLog log;
    Recorder* e = root.AddChild(Recorder::Make(&log, "e", 20, 10), 5, 5);
    // Drawing first flushes the areas from the attach, so the first area recorded comes from the
    // removal.
    root.DrawTree();
    root.invalidated.clear();
    (void)e->Detach(true);
    ASSERT_FALSE(root.invalidated.empty());
    // An element of 20 x 10 at 5,5 covers the edges 5,5,25,15.
    EXPECT_EQ(root.invalidated.front(), (ElementRect{5, 5, 25, 15}));
}

TEST(ElementVisibility, ShowNotifiesOnChangeAndHiddenElementsAreNotHit) {
    TestRoot root;
    EventLog log;
    Recorder* e = root.AddChild(Recorder::Make(&log, "e", 20, 10), 0, 0);
    // A hidden element is skipped by the hit test, so the point falls through to the root; showing
    // it makes it hit again.
    EXPECT_FALSE(e->Show(false));
    EXPECT_EQ(root.HitTest(&root, 2, 2), &root);
    EXPECT_TRUE(e->Show(true));
    EXPECT_EQ(root.HitTest(&root, 2, 2), e);
}

} // namespace
} // namespace engine
