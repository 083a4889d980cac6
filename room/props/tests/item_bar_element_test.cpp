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
        ASSERT_TRUE(root.painter_ok);
        // The demo props' icons, as the build stages them into the program folder.
        before = engine::GetResourceDirectory();
        ASSERT_EQ(engine::SetResourceDirectory(LOBBY_STAGE_DIR "/Lobby"), 1);
        listener = root.AddChild(Recorder::Make(&log, "room", 400, 120), 0, 0);
        auto b = std::make_unique<ItemBarElement>();
        b->Create("ItemView", ItemBarElement::kWidth, ItemBarElement::kHeight, listener);
        bar = listener->AddChild(std::move(b), 10, 10);
        bar->Build();
    }
    void TearDown() override {
        engine::SetResourceDirectory(before.empty() ? nullptr : before.c_str());
    }

    EventLog log;
    PaintedRoot root{400, 120};
    Recorder* listener = nullptr;
    ItemBarElement* bar = nullptr;
    std::string before;
};

TEST_F(ItemBarElementTest, CasesShowIconsAndCountsAndAMissingIconLeavesItsCaseEmpty) {
    PropsRecord own;
    own.gold = 120;
    own.charm = 7;
    own.props = {{50, 3}, {999, 1}, {51, 2}};
    bar->Refresh(&own);
    EXPECT_NE(bar->Icon(0)->GetPictureKind(), engine::PictureKind::None);
    EXPECT_EQ(bar->Count(0)->GetText(), "3");
    EXPECT_EQ(bar->Icon(1)->GetPictureKind(), engine::PictureKind::None);
    EXPECT_EQ(bar->Count(1)->GetText(), "1");
    EXPECT_NE(bar->Icon(2)->GetPictureKind(), engine::PictureKind::None);
    EXPECT_EQ(bar->Icon(3)->GetPictureKind(), engine::PictureKind::None);
    EXPECT_EQ(bar->Count(3)->GetText(), "");
    root.Frame(0xFF000000u);
    // The rose's icon is drawn in its case: not the cleared background.
    int drawn = 0;
    for (int y = 0; y < ItemBarElement::kCaseSize; ++y) {
        for (int x = 0; x < ItemBarElement::kCaseSize; ++x) {
            drawn += root.Pixel(bar->Case(0)->AbsoluteX() + x, bar->Case(0)->AbsoluteY() + y) != 0;
        }
    }
    EXPECT_GT(drawn, 500);
}

TEST_F(ItemBarElementTest, RefreshRaisesItsEventAndPagingMovesByFive) {
    PropsRecord own;
    for (std::int32_t i = 0; i < 7; ++i) {
        own.props.push_back({300 + i, 1});
    }
    bar->Refresh(&own);
    root.Click(bar->Next()->AbsoluteX() + 2, bar->Next()->AbsoluteY() + 2);
    EXPECT_EQ(bar->Count(0)->GetText(), "1");
    EXPECT_EQ(bar->Count(2)->GetText(), "");
    root.Click(bar->Previous()->AbsoluteX() + 2, bar->Previous()->AbsoluteY() + 2);
    EXPECT_EQ(bar->Count(4)->GetText(), "1");
    log.Clear();
    root.Click(bar->RefreshButton()->AbsoluteX() + 2, bar->RefreshButton()->AbsoluteY() + 2);
    bool raised = false;
    for (const std::string& line : log.Lines()) {
        raised = raised || line == "room notify ItemView 18 100";
    }
    EXPECT_TRUE(raised);
}

TEST_F(ItemBarElementTest, AClickOnACaseChoosesItsPropAndAnEmptyCaseChoosesNothing) {
    PropsRecord own;
    own.props = {{50, 3}, {301, 1}};
    bar->Refresh(&own);
    log.Clear();
    root.Click(bar->Case(1)->AbsoluteX() + 4, bar->Case(1)->AbsoluteY() + 4);
    root.Click(bar->Case(3)->AbsoluteX() + 4, bar->Case(3)->AbsoluteY() + 4);
    std::vector<std::string> chosen;
    for (const std::string& line : log.Lines()) {
        if (line.find("notify ItemView " + std::to_string(kNotifyPropChosen)) !=
            std::string::npos) {
            chosen.push_back(line);
        }
    }
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], "room notify ItemView " + std::to_string(kNotifyPropChosen) + " 301");
}

} // namespace
