// The room tab's close button and a download task painted with the lobby's own skin pack
// into a bitmap: what shows where, and where a click goes.

#include "engine/resources.h"
#include "engine/ui/tests/element_test_support.h"
#include "lobby/frame/download_task_area.h"
#include "lobby/frame/room_tab_button.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

namespace {

using engine::testing::EventLog;
using engine::testing::PaintedRoot;
using engine::testing::Recorder;

// Exact RGB of the progress bar's filled part. Count and GreenEnd compare pixels to it with no
// tolerance, so a fill of any other value reads as zero green.
constexpr std::uint32_t kBarGreen = 0x2DA44E;
// Background colour passed to every Frame call in these tests.
constexpr std::uint32_t kClear = 0x000000;

// Environment that runs once before the tests. It attaches the lobby's resource pack from the
// stage directory, reads ResLobby.xml out of it and loads that resource list, so that skin names
// such as Default.LabelBtnTemplet resolve. A failed step aborts SetUp, and the pack path goes into
// the message.
class LobbySkin : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::string pack = std::string(LOBBY_STAGE_DIR) + "/Lobby/RES/ResLobby.dat";
        ASSERT_TRUE(engine::AttachPack(pack)) << pack;
        const auto description = engine::ReadFromPacks("ResLobby.xml");
        ASSERT_TRUE(description);
        // kDuplicatesTolerated lets the list load even if it repeats entries; the call's result
        // must be positive.
        ASSERT_GT(engine::LoadResourceList(description->data(), description->size(), nullptr, false,
                                           engine::kDuplicatesTolerated),
                  0);
    }
};
// Registering during static initialisation hands the environment to gtest, which runs its SetUp
// before the first test.
const auto* const kSkin = ::testing::AddGlobalTestEnvironment(new LobbySkin);

// Counts pixels in the half-open box [x0,x1)×[y0,y1) that equal rgb exactly; for example, x0=10,
// x1=12, y0=0, y1=2 checks four pixels.
int Count(const PaintedRoot& root, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += root.Pixel(x, y) == rgb;
        }
    }
    return n;
}

// True when each of the three 8-bit channels, at shifts 0, 8 and 16, differs by at most tolerance,
// and bits 24 and up are never compared. For example, 0x57606A and 0x5A606A differ by 3 in the
// channel at shift 16, which is near at tolerance 40.
bool NearRgb(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>(a >> shift & 0xFF);
        const int cb = static_cast<int>(b >> shift & 0xFF);
        if (std::abs(ca - cb) > tolerance) {
            return false;
        }
    }
    return true;
}

// Builds a non-closable tab at x 0 and a closable one at x 100, both notifying one Recorder. It
// then checks the close button's size and place, its colours at rest and under the pointer, and
// that its click is reported once by the button and never by the tab.
TEST(RoomTabPaint, ARoomTabShowsItsCloseButtonAndAClickOnItReachesTheListener) {
    PaintedRoot root(220, 40);
    ASSERT_TRUE(root.painter_ok);
    EventLog log;
    // Both tabs and the close button notify this recorder, and each notification lands in log as a
    // line starting with "frame".
    Recorder* listener = root.AddChild(Recorder::Make(&log, "frame", 1, 1), 0, 0);
    auto make_tab = [&](bool closable, int x) {
        auto tab = std::make_unique<lobby::RoomTabButton>();
        EXPECT_TRUE(tab->CreateSkinned("tab", "Default.LabelBtnTemplet", listener));
        lobby::RoomTabButton* added = root.AddChild(std::move(tab), x, 4);
        // The closable flag decides whether Build makes a close button, so the lobby tab, built
        // with false, must end with close_button() null.
        EXPECT_TRUE(added->Build(platform::GbkText::FromUtf8("五子棋"), closable, listener));
        return added;
    };
    lobby::RoomTabButton* lobby_tab = make_tab(false, 0);
    lobby::RoomTabButton* room_tab = make_tab(true, 100);
    EXPECT_EQ(lobby_tab->close_button(), nullptr);
    engine::Button* close = room_tab->close_button();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->Width(), 14);
    // The close button sits kCloseMargin in from the tab's right edge, so with a 14-wide button
    // its tab-relative X is Width() - kCloseMargin - 14. The caption must end at or before that X.
    EXPECT_EQ(close->X(), room_tab->Width() - lobby::RoomTabButton::kCloseMargin - 14);
    EXPECT_LE(room_tab->caption()->Width(), close->X());
    room_tab->SetSelected(true);
    root.Frame(kClear);

    // The button's white disc with the grey cross, on the selected (blue) tab.
    const int cx = close->AbsoluteX() + 7;
    // cx, cy is the button's centre, 7 being half its 14-pixel width. The check at cx+3 probes the
    // white disc beside the cross, and the one at X-4 probes the selected tab just left of the
    // button.
    const int cy = close->AbsoluteY() + 7;
    EXPECT_TRUE(NearRgb(root.Pixel(cx, cy), 0x57606A, 40)) << std::hex << root.Pixel(cx, cy);
    EXPECT_TRUE(NearRgb(root.Pixel(cx + 3, cy), 0xFFFFFF, 30))
        << std::hex << root.Pixel(cx + 3, cy);
    EXPECT_TRUE(NearRgb(root.Pixel(close->AbsoluteX() - 4, cy), 0x2F6FD6, 10));
    // The lobby tab has none: the same place on it is the tab's own colour.
    const int lx = lobby_tab->AbsoluteX() + close->X() + 7;
    // lx is the close button's tab-relative X moved onto the lobby tab, so the probe at lx+3, cy
    // hits the spot where the closable tab has its disc.
    EXPECT_TRUE(NearRgb(root.Pixel(lx + 3, cy), 0xE9EEF5, 10))
        << std::hex << root.Pixel(lx + 3, cy);

    // Pointing at it lights it red; a click reaches the listener from the close button,
    // not from the tab, and the selected tab keeps its look.
    root.Mouse(engine::MouseEvent::Move, cx + 3, cy);
    // Repaints after the move, so the hover look is in the bitmap before its colour is read.
    root.Frame(kClear);
    EXPECT_TRUE(NearRgb(root.Pixel(cx + 3, cy), 0xE5484D, 30))
        << std::hex << root.Pixel(cx + 3, cy);
    // Clearing here leaves only the lines the click produces.
    log.Clear();
    root.Click(cx + 3, cy);
    // The expected line holds the close button's name 关闭 in GBK, the clicked code and 1, logged by
    // the "frame" recorder.
    const std::string clicked = "frame notify " + platform::Utf8ToGbk("关闭") + " " +
                                std::to_string(engine::kNotifyButtonClicked) + " 1";
    // Exactly one such line must appear; on failure, the log's size is printed.
    ASSERT_EQ(std::count(log.Lines().begin(), log.Lines().end(), clicked), 1) << log.Lines().size();
    for (const std::string& line : log.Lines()) {
        // The tab was created with the name "tab", so any line containing "notify tab" would mean
        // the tab itself reported the click.
        EXPECT_EQ(line.find("notify tab"), std::string::npos) << line;
    }
    // A selected tab shows kButtonPressed, and the click on its close button must leave that frame
    // unchanged.
    EXPECT_EQ(room_tab->CurrentFrame(), engine::kButtonPressed);
}

// Builds a DownloadTaskArea 230 wide in a 240×110 painted root, notifying a "frame" Recorder, and
// moves it to 5,5. Each test changes its own TaskBoard and makes the area reflect it through Sync.
class TaskAreaPaint : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.painter_ok);
        listener_ = root_.AddChild(Recorder::Make(&log_, "frame", 1, 1), 0, 0);
        ASSERT_TRUE(area_.Build(root_, 230, listener_));
        area_.area()->MoveTo(5, 5);
    }
    // at() throws on an index past the shown tasks, which fails the test instead of reading past
    // the end.
    const lobby::TaskElement& Task(std::size_t i) { return *area_.tasks().at(i); }
    // Counts exact bar-green pixels over the bar's full width and 8 rows, starting at kBarX,
    // kBarY; zero means no fill was painted.
    int Green(const lobby::TaskElement& task) {
        const int x = task.AbsoluteX() + lobby::TaskElement::kBarX;
        const int y = task.AbsoluteY() + lobby::TaskElement::kBarY;
        return Count(root_, x, y, x + lobby::TaskElement::kBarWidth, y + 8, kBarGreen);
    }
    // The rightmost green pixel of the bar's middle row, relative to the bar.
    int GreenEnd(const lobby::TaskElement& task) {
        const int x = task.AbsoluteX() + lobby::TaskElement::kBarX;
        // The +4 picks the middle of the 8 rows that Green scans.
        const int y = task.AbsoluteY() + lobby::TaskElement::kBarY + 4;
        // Stays -1 when the row has no green; otherwise it ends as the last matching index, so
        // gaps before it go unseen.
        int end = -1;
        for (int i = 0; i < lobby::TaskElement::kBarWidth; ++i) {
            if (root_.Pixel(x + i, y) == kBarGreen) {
                end = i;
            }
        }
        return end;
    }

    PaintedRoot root_{240, 110};
    EventLog log_;
    Recorder* listener_ = nullptr;
    lobby::DownloadTaskArea area_;
    // The task state the tests change; the area shows it only after Sync.
    lobby::update::TaskBoard board_;
};

TEST_F(TaskAreaPaint, ProgressBarsOfTwoTasksAndTheirRemoval) {
    // Syncing an empty board returns false and leaves the area hidden.
    EXPECT_FALSE(area_.Sync(board_, 0));
    EXPECT_FALSE(area_.shown()); // hidden while empty
    board_.Start("wuziqi", platform::GbkText::FromUtf8("五子棋"), 1000);
    board_.Start("lianliankan", platform::GbkText::FromUtf8("连连看"), 0);
    board_.Update("wuziqi", 500, 1000);
    board_.Update("lianliankan", 4096, 0); // size unknown: never a bar, never a division
    EXPECT_TRUE(area_.Sync(board_, 0));
    EXPECT_TRUE(area_.shown());
    ASSERT_EQ(area_.tasks().size(), 2u);
    EXPECT_EQ(Task(0).Y(), 5);
    // Tasks stack downward from the area's y of 5, one kTaskHeight apart.
    EXPECT_EQ(Task(1).Y(), 5 + lobby::update::TaskBoard::kTaskHeight);
    EXPECT_EQ(Task(0).name_text()->text().Bytes(), platform::Utf8ToGbk("正在下载 五子棋"));
    // Figures are whole units with the fraction dropped: 500 shows as 0, 1000 as 1 and 4096 as 4.
    EXPECT_EQ(Task(0).size_text()->text().Bytes(), "0/1kb");
    EXPECT_EQ(Task(1).size_text()->text().Bytes(), "4/0kb");
    // With an unknown total, the busy marks take the bar's place.
    EXPECT_TRUE(Task(1).busy_marks()->IsVisible());
    EXPECT_FALSE(Task(1).bar()->IsVisible());
    root_.Frame(kClear);
    // Half of the first bar is green, up to its middle; the second has none.
    EXPECT_NEAR(GreenEnd(Task(0)), lobby::TaskElement::kBarWidth / 2 - 1, 2);
    EXPECT_EQ(Green(Task(1)), 0);

    board_.Update("wuziqi", 1000, 1000);
    area_.Sync(board_, 0);
    root_.Frame(kClear);
    // At 1000 of 1000, the fill reaches the bar's last column.
    EXPECT_NEAR(GreenEnd(Task(0)), lobby::TaskElement::kBarWidth - 1, 2);

    // The first is done and goes; the second moves up; the last going hides the area.
    board_.End("wuziqi", lobby::update::TaskOutcome::kDone, 0);
    area_.Sync(board_, 0);
    // Ending the first task leaves one row, which moves up to y 5.
    ASSERT_EQ(area_.tasks().size(), 1u);
    EXPECT_EQ(Task(0).keyword(), "lianliankan");
    EXPECT_EQ(Task(0).Y(), 5);
    board_.End("lianliankan", lobby::update::TaskOutcome::kDone, 0);
    // Ending the last task makes Sync return true and hides the area.
    EXPECT_TRUE(area_.Sync(board_, 0));
    EXPECT_FALSE(area_.shown());
    EXPECT_TRUE(area_.tasks().empty());
}

// A task that ends stopped stays listed with new name text and an empty bar, and the area maps its
// close button back to the task's keyword.
TEST_F(TaskAreaPaint, AStoppedTaskShowsNoBarAndItsCloseButtonIsKnown) {
    board_.Start("wuziqi", platform::GbkText::FromUtf8("五子棋"), 1000);
    board_.Update("wuziqi", 1000, 1000);
    area_.Sync(board_, 0);
    root_.Frame(kClear);
    // The bar is full before the stop, so the zero below shows that the stop cleared it.
    EXPECT_GT(Green(Task(0)), 0);
    board_.End("wuziqi", lobby::update::TaskOutcome::kStopped, 0);
    area_.Sync(board_, 0);
    root_.Frame(kClear);
    EXPECT_EQ(Green(Task(0)), 0) << "a full bar would read as done";
    EXPECT_EQ(Task(0).name_text()->text().Bytes(), platform::Utf8ToGbk("下载未完成 五子棋"));
    EXPECT_EQ(area_.KeywordOfClose(Task(0).close_button()), "wuziqi");
    // Any element other than a close button maps to the empty keyword.
    EXPECT_EQ(area_.KeywordOfClose(Task(0).bar()), "");
    // A click on the close button reaches the listener from that button.
    const engine::Button* close = Task(0).close_button();
    log_.Clear();
    // Clicks 7 pixels into the close button on both axes.
    root_.Click(close->AbsoluteX() + 7, close->AbsoluteY() + 7);
    // Counts the lines that carry the clicked code; exactly one means the click was neither lost
    // nor reported twice.
    EXPECT_EQ(std::count_if(log_.Lines().begin(), log_.Lines().end(),
                            [](const std::string& line) {
                                return line.find(" " +
                                                 std::to_string(engine::kNotifyButtonClicked)) !=
                                       std::string::npos;
                            }),
              1);
}

} // namespace
