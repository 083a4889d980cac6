/*
 * Tests the item bar element inside a painted test root. They check each case's icon and count
 * after Refresh, paging past the fifth prop, the refresh button's notice, and which clicks on a
 * case raise the prop-chosen notice. SetUp points the engine's resource directory at the staged
 * Lobby folder so the demo icons can load. TearDown restores the directory that was set before.
 */
#include "room/props/item_bar_element.h"

#include "engine/files/resource_files.h"
#include "engine/ui/tests/element_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace room;
using namespace room::props;
using engine::testing::EventLog;
using engine::testing::PaintedRoot;
using engine::testing::Recorder;

class ItemBarElementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.painter_ok);
        // The demo props' icons, as the build stages them into the program folder.
        before_ = engine::GetResourceDirectory();
        // The fixture stops here unless the call answers 1 for the staged folder.
        ASSERT_EQ(engine::SetResourceDirectory(LOBBY_STAGE_DIR "/Lobby"), 1);
        // The Recorder writes every notice its "room" listener receives into log_, and the click
        // tests read that log.
        listener_ = root_.AddChild(Recorder::Make(&log_, "room", 400, 120), 0, 0);
        auto b = std::make_unique<ItemBarElement>();
        b->Create("ItemView", ItemBarElement::kWidth, ItemBarElement::kHeight, listener_);
        // The bar's position inside the listener; the click tests locate cases from their absolute
        // positions.
        bar_ = listener_->AddChild(std::move(b), 10, 10);
        bar_->Build();
    }
    void TearDown() override {
        // An empty saved directory is restored as null, not as an empty path.
        engine::SetResourceDirectory(before_.empty() ? nullptr : before_.c_str());
    }

    EventLog log_;
    PaintedRoot root_{400, 120};
    Recorder* listener_ = nullptr;
    ItemBarElement* bar_ = nullptr;
    std::string before_;
};

TEST_F(ItemBarElementTest, CasesShowIconsAndCountsAndAMissingIconLeavesItsCaseEmpty) {
    PropsRecord own;
    own.gold = 120;
    own.charm = 7;
    // The test expects prop 999 to have no icon: its case shows the count 1 and no picture. Case 3
    // lies past the three props, so it stays blank.
    own.props = {{50, 3}, {999, 1}, {51, 2}};
    bar_->Refresh(&own);
    EXPECT_NE(bar_->Icon(0)->GetPictureKind(), engine::PictureKind::None);
    EXPECT_EQ(bar_->Count(0)->GetText(), "3");
    EXPECT_EQ(bar_->Icon(1)->GetPictureKind(), engine::PictureKind::None);
    EXPECT_EQ(bar_->Count(1)->GetText(), "1");
    EXPECT_NE(bar_->Icon(2)->GetPictureKind(), engine::PictureKind::None);
    EXPECT_EQ(bar_->Icon(3)->GetPictureKind(), engine::PictureKind::None);
    EXPECT_EQ(bar_->Count(3)->GetText(), "");
    root_.Frame(0xFF000000u);
    // The rose's icon is drawn in its case: not the cleared background.
    int drawn = 0;
    for (int y = 0; y < ItemBarElement::kCaseSize; ++y) {
        for (int x = 0; x < ItemBarElement::kCaseSize; ++x) {
            drawn +=
                root_.Pixel(bar_->Case(0)->AbsoluteX() + x, bar_->Case(0)->AbsoluteY() + y) != 0;
        }
    }
    // More than 500 of the case's pixels must read non-zero, so a mostly empty case fails.
    EXPECT_GT(drawn, 500);
}

TEST_F(ItemBarElementTest, RefreshRaisesItsEventAndPagingMovesByFive) {
    PropsRecord own;
    for (std::int32_t i = 0; i < 7; ++i) {
        own.props.push_back({300 + i, 1});
    }
    bar_->Refresh(&own);
    // With seven props, Next shows the sixth and seventh in cases 0 and 1 and leaves case 2 empty.
    // Previous then brings back the first five, filling case 4.
    root_.Click(bar_->Next()->AbsoluteX() + 2, bar_->Next()->AbsoluteY() + 2);
    EXPECT_EQ(bar_->Count(0)->GetText(), "1");
    EXPECT_EQ(bar_->Count(2)->GetText(), "");
    root_.Click(bar_->Previous()->AbsoluteX() + 2, bar_->Previous()->AbsoluteY() + 2);
    EXPECT_EQ(bar_->Count(4)->GetText(), "1");
    log_.Clear();
    root_.Click(bar_->RefreshButton()->AbsoluteX() + 2, bar_->RefreshButton()->AbsoluteY() + 2);
    bool raised = false;
    for (const std::string& line : log_.Lines()) {
        // The exact line the Recorder logs for the refresh button's notice.
        raised = raised || line == "room notify ItemView 18 100";
    }
    EXPECT_TRUE(raised);
}

TEST_F(ItemBarElementTest, AClickOnACaseChoosesItsPropAndAnEmptyCaseChoosesNothing) {
    PropsRecord own;
    own.props = {{50, 3}, {301, 1}};
    bar_->Refresh(&own);
    log_.Clear();
    root_.Click(bar_->Case(1)->AbsoluteX() + 4, bar_->Case(1)->AbsoluteY() + 4);
    // Case 3 lies past the two props, so only the click on case 1, which holds prop 301, may raise
    // kNotifyPropChosen.
    root_.Click(bar_->Case(3)->AbsoluteX() + 4, bar_->Case(3)->AbsoluteY() + 4);
    std::vector<std::string> chosen;
    for (const std::string& line : log_.Lines()) {
        if (line.find("notify ItemView " + std::to_string(kNotifyPropChosen)) !=
            std::string::npos) {
            chosen.push_back(line);
        }
    }
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], "room notify ItemView " + std::to_string(kNotifyPropChosen) + " 301");
}

} // namespace
