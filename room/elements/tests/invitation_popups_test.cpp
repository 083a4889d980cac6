// The room's invitation pop-ups without a window: one per inviter while it is open, its
// table kept for the buttons, a closed one reused, and all closed at once without events.

#include "room/elements/invitation_popups.h"

#include "room/dialogs/notice_box.h"

#include "engine/ui/tests/element_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace room;
using engine::testing::EventLog;
using engine::testing::PaintedRoot;
using engine::testing::Recorder;

class InvitationPopupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.painter_ok);
        window_ = root_.AddChild(Recorder::Make(&log_, "room", 800, 600), 0, 0);
        popups_ = std::make_unique<elements::InvitationPopups>(*window_, window_);
    }
    // The panel events (16) the room window heard, as "value".
    std::vector<std::string> Raised() {
        // Keeps the value after the 26-character prefix of the event lines addressed to the room
        // window.
        std::vector<std::string> raised;
        for (const std::string& line : log_.Lines()) {
            if (line.rfind("room notify QueryPanel 16 ", 0) == 0) {
                raised.push_back(line.substr(26));
            }
        }
        // The log is cleared, so each call sees only events since the last one.
        log_.Clear();
        return raised;
    }
    void Press(dialogs::NoticeBox* popup, dialogs::InvitationButton which) {
        const engine::Element* button = popup->Button(which);
        // Clicks 3 pixels inside the button's top-left corner, through the root, as the pointer
        // would.
        root_.Click(button->AbsoluteX() + 3, button->AbsoluteY() + 3);
    }

    PaintedRoot root_{800, 600};
    EventLog log_;
    engine::Element* window_ = nullptr;
    std::unique_ptr<elements::InvitationPopups> popups_;
};

// Keys a and c share the number 11 but differ in the area, so they count as different inviters.
TEST_F(InvitationPopupsTest, OnePerInviterWithItsTableAndAClosedOneIsReused) {
    const PlayerKey a = MakePlayerKey(1, 11), b = MakePlayerKey(1, 12), c = MakePlayerKey(2, 11);
    dialogs::NoticeBox* first = popups_->Show(a, 3, platform::GbkText::FromBytes("a"), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(popups_->OpenFrom(a));
    EXPECT_FALSE(popups_->OpenFrom(b));
    EXPECT_FALSE(popups_->OpenFrom(c)) << "another area, the same number id";
    dialogs::NoticeBox* second = popups_->Show(b, 7, platform::GbkText::FromBytes("b"), nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(popups_->TableOf(first), std::optional<std::uint16_t>(3));
    EXPECT_EQ(popups_->TableOf(second), std::optional<std::uint16_t>(7));
    // An element that is not one of the pop-ups has no table.
    EXPECT_EQ(popups_->TableOf(window_), std::nullopt);

    // On the newest pop-up, on top: locate keeps it; sit down closes it, and the next
    // invitation takes it again.
    Press(second, dialogs::InvitationButton::kLocate);
    // Each button raises its value through panel event 16: locate gives "2", sit down "3".
    Press(second, dialogs::InvitationButton::kSitDown);
    EXPECT_EQ(Raised(), (std::vector<std::string>{"2", "3"}));
    EXPECT_FALSE(popups_->OpenFrom(b));
    EXPECT_TRUE(popups_->OpenFrom(a));
    // The pop-up closed by sit down is handed out again, with the new inviter's table.
    EXPECT_EQ(popups_->Show(c, 9, platform::GbkText::FromBytes("c"), nullptr), second);
    EXPECT_EQ(popups_->TableOf(second), std::optional<std::uint16_t>(9));
    EXPECT_TRUE(popups_->OpenFrom(c));
}

TEST_F(InvitationPopupsTest, ClosingThemAllRaisesNothing) {
    dialogs::NoticeBox* first =
        popups_->Show(MakePlayerKey(1, 11), 3, platform::GbkText::FromBytes("a"), nullptr);
    dialogs::NoticeBox* second =
        popups_->Show(MakePlayerKey(1, 12), 4, platform::GbkText::FromBytes("b"), nullptr);
    ASSERT_TRUE(first && second);
    // CloseAll hides both pop-ups without raising any panel event.
    popups_->CloseAll();
    EXPECT_FALSE(first->IsVisible());
    EXPECT_FALSE(second->IsVisible());
    EXPECT_FALSE(popups_->OpenFrom(MakePlayerKey(1, 11)));
    EXPECT_TRUE(Raised().empty());
}

} // namespace
