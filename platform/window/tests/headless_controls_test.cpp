/*
 * Tests the controls on the headless backend, where input is fed straight to a window through the
 * headless helpers instead of coming from a display. Every test gets a visible host window whose
 * Recorder logs every message it receives. Controls are created as child windows of the host with
 * a control id, so their kMessageCommand messages reach the host log with the notification code in
 * the high word of wparam and the id in the low word.
 */
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace platform;
using platform::test::MessageLog;
using platform::test::Recorder;

namespace {

class HeadlessControls : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartWindowSystem(Backend::Headless));
        RegisterWindowClass(WindowClass{"Host", Recorder(log_)});
        host_ = CreateWindow(WindowCreation{"Host", "host", kStyleVisible, Rect{0, 0, 400, 300}});
        ASSERT_TRUE(host_);
    }
    void TearDown() override { StopWindowSystem(); }

    WindowHandle Control(const char* class_name, std::uint32_t style, Rect rect, int id) {
        return CreateWindow(
            WindowCreation{class_name, "", kStyleChild | kStyleVisible | style, rect, host_, id});
    }
    // Returns the notification codes sent to the host, in the order they arrived, taken from the
    // high 16 bits of each command's wparam.
    std::vector<std::uint32_t> CommandCodes() const {
        std::vector<std::uint32_t> codes;
        for (auto& r : log_.Of(kMessageCommand, host_)) {
            codes.push_back(static_cast<std::uint32_t>(r.wparam >> 16));
        }
        return codes;
    }

    MessageLog log_;
    WindowHandle host_ = nullptr;
};

TEST_F(HeadlessControls, EditBoxTypingHonoursTheLimitInCharactersAndGbkBackspace) {
    WindowHandle edit = Control(kEditClass, kStyleEditPassword, Rect{10, 10, 200, 24}, 7);
    ASSERT_TRUE(edit);
    // The limit counts characters, not bytes. "ab" takes two places, the double-byte character
    // takes the third, and the "c" after it is refused, so the text keeps four bytes.
    EditSetLimit(edit, 3);
    SetFocus(edit);
    headless::Type(edit, "ab");
    headless::Commit(edit, "\xC4\xE3"); // one double-byte character fills the third place
    headless::Type(edit, "c");
    EXPECT_EQ(EditText(edit), "ab\xC4\xE3");
    headless::Key(edit, kKeyBack, true, false, "\b");
    EXPECT_EQ(EditText(edit), "ab"); // both bytes of the character go at once
    // Expected codes: kEditSetFocus from SetFocus; one kEditChanged each for a, b, the committed
    // character and the backspace (four in all; the refused "c" adds none); and kEditEnter for the
    // newline.
    headless::Type(edit, "\n");
    auto codes = CommandCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), kEditSetFocus);
    EXPECT_EQ(codes.back(), kEditEnter);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kEditChanged), 4);
    // The low word of wparam is the control id passed at creation.
    EXPECT_EQ(log_.Of(kMessageCommand, host_).back().wparam & 0xFFFF, 7u);
    EditSetText(edit, "secret");
    EXPECT_EQ(EditText(edit), "secret");
    EXPECT_EQ(EditText(host_), ""); // not an edit box
}

TEST_F(HeadlessControls, SortedListBoxKeepsCaseInsensitiveOrderAndFinds) {
    WindowHandle box = Control(kListBoxClass, kStyleListBoxSorted, Rect{0, 0, 100, 100}, 3);
    // The order ignores case: "bob" goes to 0, "Alice" sorts before it at 0, and "carol" goes
    // after both at 2. "BOB" equals "bob" as a key and lands just after it at 2, so equal keys
    // keep the order they were added in.
    EXPECT_EQ(ListBoxAdd(box, "bob"), 0);
    EXPECT_EQ(ListBoxAdd(box, "Alice"), 0);
    EXPECT_EQ(ListBoxAdd(box, "carol"), 2);
    EXPECT_EQ(ListBoxAdd(box, "BOB"), 2); // equal keys keep insertion order
    EXPECT_EQ(ListBoxCount(box), 4);
    EXPECT_EQ(ListBoxText(box, 0), "Alice");
    EXPECT_EQ(ListBoxFind(box, "ALICE"), 0);
    EXPECT_EQ(ListBoxFind(box, "dave"), -1);
    // A trail byte that looks like a letter is no letter: two different characters.
    int gbk = ListBoxAdd(box, "\x81\x41");
    // Only lead bytes start a double-byte character; its second byte is compared as it is, so the
    // two strings differ even though they would be equal if that byte were a letter.
    EXPECT_EQ(ListBoxFind(box, "\x81\x61"), -1);
    EXPECT_EQ(ListBoxFind(box, "\x81\x41"), gbk);
    ListBoxDelete(box, gbk);
    headless::Click(box, Point{5, 16 + 3}); // second line
    EXPECT_EQ(ListBoxSelection(box), 1);
    EXPECT_EQ(CommandCodes(), (std::vector<std::uint32_t>{kListBoxSelectionChanged}));
    // Deleting the item above the selection moves the selection up with its item, from 1 to 0.
    // Deleting an index past the end fails, and reading one gives "".
    EXPECT_TRUE(ListBoxDelete(box, 0));
    EXPECT_EQ(ListBoxSelection(box), 0);
    EXPECT_FALSE(ListBoxDelete(box, 9));
    EXPECT_EQ(ListBoxText(box, 9), "");
}

TEST_F(HeadlessControls, AHoverSelectListBoxFollowsThePointer) {
    WindowHandle plain = Control(kListBoxClass, 0, Rect{0, 0, 100, 100}, 4);
    WindowHandle hover =
        Control(kListBoxClass, kStyleListBoxHoverSelect, Rect{100, 0, 200, 100}, 5);
    for (WindowHandle box : {plain, hover}) {
        ListBoxAdd(box, "one");
        ListBoxAdd(box, "two");
        ListBoxAdd(box, "three");
    }
    // Without the hover style, pointer motion selects nothing.
    headless::MouseMove(plain, Point{10, 20});
    EXPECT_EQ(ListBoxSelection(plain), -1);
    headless::MouseMove(hover, Point{10, 20});
    EXPECT_EQ(ListBoxSelection(hover), 1);
    headless::MouseMove(hover, Point{10, 90}); // below the last line: the selection stays
    EXPECT_EQ(ListBoxSelection(hover), 1);
    EXPECT_EQ(CommandCodes(), (std::vector<std::uint32_t>{kListBoxSelectionChanged}));
}

TEST_F(HeadlessControls, TreeItemsDataImagesExpansionAndHitTest) {
    WindowHandle tree = Control(kTreeViewClass, 0, Rect{0, 0, 200, 200}, 0);
    auto images = std::make_shared<ImageList>();
    std::vector<std::uint32_t> red(16 * 16, 0xFFFF0000);
    // An image must be exactly 16x16 pixels: the first image gets index 0, and a three-pixel image
    // is refused with -1.
    EXPECT_EQ(images->AddPixels(red), 0);
    EXPECT_EQ(images->AddPixels({1, 2, 3}), -1);
    TreeSetImageList(tree, images);
    TreeItem game = TreeInsert(tree, kTreeRoot, "game", 0, 0);
    TreeItem room1 = TreeInsert(tree, game, "room1", 1, 2);
    TreeItem room2 = TreeInsert(tree, game, "room2", 1, 2);
    ASSERT_TRUE(game && room1 && room2);
    // Inserting under a parent that does not exist returns the null item 0.
    EXPECT_EQ(TreeInsert(tree, 999, "orphan", 0, 0), 0u);
    EXPECT_TRUE(TreeSetData(tree, room2, 0xDEADBEEF));
    EXPECT_EQ(TreeData(tree, room2), 0xDEADBEEFu);
    int image = 0, selected = 0;
    EXPECT_TRUE(TreeImages(tree, room1, &image, &selected));
    EXPECT_EQ(image, 1);
    EXPECT_EQ(selected, 2);
    // When the item is unknown, both images come back as -1 rather than being left unchanged.
    EXPECT_FALSE(TreeImages(tree, 4242, &image, &selected));
    EXPECT_EQ(image, -1);
    EXPECT_EQ(selected, -1);

    // Collapsed: only the game row; expanded: its rooms below it.
    EXPECT_EQ(TreeHitTest(tree, Point{25, 20}).item, 0u);
    EXPECT_EQ(TreeExpand(tree, game, kTreeExpand), 1);
    EXPECT_TRUE(TreeIsExpanded(tree, game));
    TreeHit hit = TreeHitTest(tree, Point{45, 18 * 2 + 5});
    EXPECT_EQ(hit.item, room2);
    EXPECT_TRUE(hit.on_item);
    EXPECT_FALSE(TreeHitTest(tree, Point{190, 5}).on_item); // right of the label
    // Expanding an unknown item returns 0.
    EXPECT_EQ(TreeExpand(tree, 4242, kTreeExpand), 0);

    TreeSelect(tree, room2);
    // Deleting game also deletes both rooms; the selected room2 goes with them, so the selection
    // becomes 0 and room1's text reads "".
    EXPECT_TRUE(TreeDelete(tree, game)); // children go with it
    EXPECT_EQ(TreeSelection(tree), 0u);
    EXPECT_EQ(TreeText(tree, room1), "");
    EXPECT_TRUE(TreeChildren(tree, kTreeRoot).empty());
}

TEST_F(HeadlessControls, TreeClicksNotifyTheParentWhichForwardsThemBack) {
    WindowHandle tree = Control(kTreeViewClass, 0, Rect{0, 0, 200, 200}, 0);
    std::vector<int> codes;
    // The host's procedure checks that each notification names the tree as its sender and records
    // its code, then hands the message on to the default procedure.
    SetWindowProcedure(
        host_,
        [&](WindowHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) -> MessageResult {
            if (m == kMessageNotify) {
                auto* header = reinterpret_cast<const NotifyHeader*>(lp);
                EXPECT_EQ(header->from, tree);
                codes.push_back(header->code);
            }
            return DefaultWindowProcedure(w, m, wp, lp);
        });
    // Two left clicks at the same point become a click and then a double click, since trees take
    // double clicks; button 3 gives a right click.
    headless::Click(tree, Point{30, 5});
    headless::Click(tree, Point{30, 5}); // a double click for a tree
    headless::Click(tree, Point{30, 5}, 3);
    EXPECT_EQ(codes, (std::vector<int>{kNotifyClick, kNotifyDoubleClick, kNotifyRightClick}));
}

TEST_F(HeadlessControls, ImageListBitmapsTreatBlackAsTransparent) {
    // A 2x2 24-bit BMP: black, white / red, black; scaled up to 16x16.
    const unsigned char bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0,
                                 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 // bottom row first: red (BGR 0,0,255), black, padding
                                 0, 0, 255, 0, 0, 0, 0, 0,
                                 // top row: black, white, padding
                                 0, 0, 0, 255, 255, 255, 0, 0};
    // The bitmap is written to a temporary file because AddBitmapFile reads only from a path; the
    // file is removed at the end.
    std::string path = ::testing::TempDir() + "/list_image.bmp";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bmp), sizeof(bmp));
    }
    ImageList images;
    ASSERT_EQ(images.AddBitmapFile(path), 0);
    // The image is scaled to 16x16, so each source pixel becomes an 8x8 block. Index 0 is the
    // top-left pixel, 15 the top-right, 15 * 16 the bottom-left and 15 * 16 + 15 the bottom-right.
    const auto& px = images.Pixels(0);
    EXPECT_EQ(px[0] >> 24, 0u);            // top-left black: transparent
    EXPECT_EQ(px[15], 0xFFFFFFFFu);        // top-right white
    EXPECT_EQ(px[15 * 16], 0xFFFF0000u);   // bottom-left red
    EXPECT_EQ(px[15 * 16 + 15] >> 24, 0u); // bottom-right black
    // A file that does not exist is refused with -1.
    EXPECT_EQ(images.AddBitmapFile(path + ".missing"), -1);
    std::remove(path.c_str());
}

} // namespace
