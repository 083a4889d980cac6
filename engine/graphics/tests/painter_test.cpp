/*
 * Tests the Painter's dirty-rectangle rendering. A scene is recorded between BeginScene and
 * EndScene, and only areas marked dirty are redrawn and handed to the present sink; the first
 * frame, Invalidate, a clear colour and a resize all mark areas dirty. Small helpers log presents,
 * build solid textures and flatten a surface into one pixel vector so two back buffers can be
 * compared. A seeded random scene moves elements between frames, invalidating their old and new
 * bounds, and must match a fresh full redraw pixel for pixel. Other tests cover frame tiling and
 * clipping, lines and outlines, DirtyRegion merging, bounded text formatting and screenshot
 * numbering.
 */
#include "engine/graphics/painter.h"

#include "engine/graphics/screenshot.h"
#include "engine/resources/texture_codecs.h"
#include "engine/testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace engine {
namespace {

// Counts what the painter hands to its window.
struct PresentLog {
    // Number of times the painter called the sink.
    int presents = 0;
    // Only the changed rectangles of the most recent present, because each call replaces the list.
    std::vector<Rect> rects;
    // The sink captures this, so the PresentLog must outlive every present of the painter it is
    // given to.
    PresentSink Sink() {
        return [this](const Surface&, std::span<const Rect> changed) {
            ++presents;
            rects.assign(changed.begin(), changed.end());
        };
    }
};

// Writes w copies of colour into each of the h rows, so Row(y) must point to at least w pixels.
std::unique_ptr<Texture> SolidTexture(int w, int h, std::uint32_t colour) {
    auto t = Texture::Create(std::uint32_t(w), std::uint32_t(h));
    for (int y = 0; y < h; ++y) {
        std::fill_n(t->Row(y), w, colour);
    }
    return t;
}

// Copies only Width() pixels from each row, so anything past the width is left out; a 120 x 90
// surface gives 10,800 values.
std::vector<std::uint32_t> Snapshot(const Surface& s) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < s.Height(); ++y) {
        pixels.insert(pixels.end(), s.Pixels().Row(y), s.Pixels().Row(y) + s.Width());
    }
    return pixels;
}

// After the first full present, identical frames must present nothing, because nothing was
// invalidated.
TEST(Painter, AStaticFramePresentsNothing) {
    Painter painter;
    ASSERT_TRUE(painter.Init(64, 48));
    PresentLog log;
    painter.SetPresentSink(log.Sink());
    const Rect all{0, 0, 64, 48};
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(painter.BeginScene());
        painter.FillRect(nullptr, all, 0xFF202020);
        painter.DrawText(nullptr, 2, 2, 0xFFFFFFFF, "static");
        ASSERT_TRUE(painter.EndScene(true));
    }
    // The first frame is fully dirty; the next ones change nothing.
    EXPECT_EQ(log.presents, 1);
    // The first present carries the whole 64 x 48 surface as a single rectangle.
    ASSERT_EQ(log.rects.size(), 1u);
    EXPECT_EQ(log.rects[0], all);

    // Invalidate alone marks the 5 x 5 area dirty; the following full-surface fill still presents
    // only that rectangle.
    painter.Invalidate({10, 10, 5, 5});
    painter.BeginScene();
    painter.FillRect(nullptr, all, 0xFF202020);
    painter.EndScene(true);
    EXPECT_EQ(log.presents, 2);
    EXPECT_EQ(log.rects, std::vector<Rect>{Rect({10, 10, 5, 5})});
    // EndScene empties the dirty rectangle once it has been presented.
    EXPECT_TRUE(painter.GetDirtyRect().Empty());
}

// Drawing is cut to the dirty area: the white fill covers the whole surface but lands only in
// columns 5 to 6 and rows 5 to 7.
TEST(Painter, OnlyTheDirtyAreaIsRedrawn) {
    Painter painter;
    ASSERT_TRUE(painter.Init(20, 20));
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 20, 20}, 0xFF000000);
    painter.EndScene(true);
    painter.Invalidate({5, 5, 2, 3});
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 20, 20}, 0xFFFFFFFF);
    painter.EndScene(true);
    const Texture& px = painter.BackBuffer()->Pixels();
    EXPECT_EQ(px.At(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(px.At(6, 7), 0xFFFFFFFFu);
    // x = 7 is the first column past 5 + 2, so it keeps the black of the first frame.
    EXPECT_EQ(px.At(7, 5), 0xFF000000u);
    // y = 8 is the first row past 5 + 3.
    EXPECT_EQ(px.At(5, 8), 0xFF000000u);
}

TEST(Painter, SceneRulesClearColourAndSuspension) {
    Painter painter;
    // A zero width is rejected before anything is created.
    EXPECT_FALSE(painter.Init(0, 10));
    ASSERT_TRUE(painter.Init(8, 8));
    EXPECT_FALSE(painter.Init(8, 8)); // once only
    PresentLog log;
    painter.SetPresentSink(log.Sink());
    ASSERT_TRUE(painter.BeginScene());
    EXPECT_FALSE(painter.BeginScene()); // "Can't begin scene!"
    painter.EndScene(true);
    EXPECT_EQ(log.presents, 1);

    // A clear colour redraws everything.
    painter.Clear(0xFF123456);
    // No drawing is recorded, yet the clear colour fills the whole back buffer, including the far
    // corner (7, 7).
    painter.BeginScene();
    painter.EndScene(true);
    EXPECT_EQ(log.presents, 2);
    EXPECT_EQ(painter.BackBuffer()->Pixels().At(7, 7), 0xFF123456u);

    // Suspended: the next present still happens, then nothing renders until reactivated.
    painter.SetActive(false);
    // The present that follows SetActive(false) still goes out, which brings the count to 3.
    painter.Invalidate({0, 0, 2, 2});
    painter.BeginScene();
    painter.EndScene(true);
    EXPECT_EQ(log.presents, 3);
    // From here on, the invalidated area and the white fill neither present nor reach the back
    // buffer, so (0, 0) keeps the clear colour.
    painter.Invalidate({0, 0, 2, 2});
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 8, 8}, 0xFFFFFFFF);
    painter.EndScene(true);
    EXPECT_EQ(log.presents, 3);
    EXPECT_EQ(painter.BackBuffer()->Pixels().At(0, 0), 0xFF123456u);
    // There is no Invalidate before this scene, yet the fill reaches (0, 0) and presents, so
    // reactivating marks at least that area dirty.
    painter.SetActive(true);
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 8, 8}, 0xFFFFFFFF);
    painter.EndScene(true);
    EXPECT_EQ(log.presents, 4);
    EXPECT_EQ(painter.BackBuffer()->Pixels().At(0, 0), 0xFFFFFFFFu);

    // SetBlendMode returns the previous mode: 0 here.
    EXPECT_EQ(painter.SetBlendMode(2), 0);
    // The out-of-range value 7 still returns the previous mode 2, but the mode is left at 0, as
    // the next line checks.
    EXPECT_EQ(painter.SetBlendMode(7), 2);
    EXPECT_EQ(painter.GetBlendMode(), 0);
    // Resizing to the current size succeeds.
    EXPECT_TRUE(painter.Resize(8, 8));
    EXPECT_FALSE(painter.Resize(0, 8));
    EXPECT_TRUE(painter.Resize(16, 4));
    EXPECT_EQ(painter.GetWidth(), 16);
    // After a resize, the whole new 16 x 4 surface is dirty.
    EXPECT_EQ(painter.GetDirtyRect(), Rect({0, 0, 16, 4}));
}

// The low byte of each texture pixel is y * 4 + x, so a drawn pixel tells which source pixel it
// came from.
TEST(Painter, FramesTileAndCutToTheClip) {
    Painter painter;
    ASSERT_TRUE(painter.Init(16, 16));
    auto texture = Texture::Create(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            texture->Row(y)[x] = 0xFF000000u | std::uint32_t(y * 4 + x);
        }
    }
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 16, 16}, 0xFF999999);
    // Source (1,1,2,2) tiled into 5 x 3 at (2,2): columns 1,2,1,2,1 and rows 1,2,1.
    painter.DrawFrame(nullptr, 2, 2, 5, 3, 0, {texture.get(), 1, 1, 2, 2, 255});
    // Natural size at (-1,10): the left column is cut, the source moves with it.
    painter.DrawFrame(nullptr, -1, 10, 0, 0, 0, {texture.get(), 0, 0, 4, 4, 255});
    // Clipped to a 1 x 1 rectangle.
    const Rect clip{12, 12, 1, 1};
    // The 4 x 4 frame at (11, 11) covers (11..14, 11..14), but the clip lets only (12, 12)
    // through, which is source pixel (1, 1).
    painter.DrawFrame(&clip, 11, 11, 0, 0, 0, {texture.get(), 0, 0, 4, 4, 255});
    // Invalid frames record nothing and fail.
    EXPECT_FALSE(painter.DrawFrame(nullptr, 0, 0, 0, 0, 0, {texture.get(), 0, 0, 4, 4, 0}));
    // A null texture fails.
    EXPECT_FALSE(painter.DrawFrame(nullptr, 0, 0, 0, 0, 0, {nullptr, 0, 0, 4, 4, 255}));
    // A negative source x fails.
    EXPECT_FALSE(painter.DrawFrame(nullptr, 0, 0, 0, 0, 0, {texture.get(), -1, 0, 4, 4, 255}));
    // A source x of 4 starts at the texture's width and fails.
    EXPECT_FALSE(painter.DrawFrame(nullptr, 0, 0, 0, 0, 0, {texture.get(), 4, 0, 4, 4, 255}));
    painter.EndScene(true);
    const Texture& px = painter.BackBuffer()->Pixels();
    const int expectColumn[5] = {1, 2, 1, 2, 1}, expectRow[3] = {1, 2, 1};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // For example x = 2, y = 1: expectRow gives 2 and expectColumn gives 1, so the low
            // byte must be 2 * 4 + 1 = 9.
            EXPECT_EQ(px.At(2 + x, 2 + y) & 0xFF,
                      std::uint32_t(expectRow[y] * 4 + expectColumn[x]));
        }
    }
    // (7, 2) is the first column past the 5-wide tiled area and keeps the background.
    EXPECT_EQ(px.At(7, 2), 0xFF999999u);
    // With its left column cut, the frame's first visible pixel (0, 10) shows source (1, 0), whose
    // low byte is 1.
    EXPECT_EQ(px.At(0, 10) & 0xFF, 1u);
    // (2, 13) is offset (3, 3) from the frame's origin (-1, 10), and source (3, 3) has low byte
    // 15.
    EXPECT_EQ(px.At(2, 13) & 0xFF, 15u);
    // Source (1, 1) has low byte 1 * 4 + 1 = 5.
    EXPECT_EQ(px.At(12, 12) & 0xFF, 5u);
    EXPECT_EQ(px.At(11, 11), 0xFF999999u);
    EXPECT_EQ(px.At(13, 13), 0xFF999999u);
}

// The source rectangle (1, 1, 6, 6) on a 2 x 2 texture is cut to the single pixel (1, 1), so only
// (0, 0) is painted.
TEST(Painter, SourceRectanglePastTheTextureIsCut) {
    Painter painter;
    ASSERT_TRUE(painter.Init(8, 8));
    auto texture = SolidTexture(2, 2, 0xFFFF0000);
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 8, 8}, 0xFF000000);
    EXPECT_TRUE(painter.DrawFrame(nullptr, 0, 0, 0, 0, 0, {texture.get(), 1, 1, 6, 6, 255}));
    painter.EndScene(true);
    EXPECT_EQ(painter.BackBuffer()->Pixels().At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(painter.BackBuffer()->Pixels().At(1, 0), 0xFF000000u);
    EXPECT_EQ(painter.BackBuffer()->Pixels().At(0, 1), 0xFF000000u);
}

// Checks a shallow line, an outline and a line cut to the surface.
TEST(Painter, LinesOutlinesAndFills) {
    Painter painter;
    ASSERT_TRUE(painter.Init(10, 8));
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 10, 8}, 0xFF000000);
    // A 5 x 2 step lights exactly one pixel per column: six pixels in total, listed in line below.
    painter.DrawLine(nullptr, 0, 0, 5, 2, 0xFFFFFFFF);
    painter.DrawRect(nullptr, {6, 4, 3, 3}, 0xFF00FF00);
    painter.DrawLine(nullptr, -5, 7, 20, 7, 0xFF0000FF); // cut to the surface
    painter.EndScene(true);
    const Texture& px = painter.BackBuffer()->Pixels();
    const int line[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    int lit = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            lit += px.At(x, y) == 0xFFFFFFFFu;
        }
    }
    // Exactly six white pixels in the 6 x 4 corner means the line drew nothing beyond its listed
    // pixels.
    EXPECT_EQ(lit, 6);
    for (const auto& p : line) {
        EXPECT_EQ(px.At(p[0], p[1]), 0xFFFFFFFFu) << p[0] << "," << p[1];
    }
    // The 3 x 3 outline at (6, 4) covers columns 6 to 8; its top edge is row 4 and its bottom edge
    // is row 6.
    for (int x = 6; x <= 8; ++x) {
        EXPECT_EQ(px.At(x, 4), 0xFF00FF00u);
        EXPECT_EQ(px.At(x, 6), 0xFF00FF00u);
    }
    EXPECT_EQ(px.At(6, 5), 0xFF00FF00u);
    EXPECT_EQ(px.At(8, 5), 0xFF00FF00u);
    // The centre of the outline is left unpainted.
    EXPECT_EQ(px.At(7, 5), 0xFF000000u);
    // The line from x = -5 to x = 20 is cut to columns 0 to 9 of row 7.
    EXPECT_EQ(px.At(0, 7), 0xFF0000FFu);
    EXPECT_EQ(px.At(9, 7), 0xFF0000FFu);
}

// Checks that DirtyRegion keeps separate rectangles apart, merges overlapping ones into their
// bounding box, and stays within kMaxRects.
TEST(DirtyRegion, KeepsDisjointRectanglesAndMergesOverlaps) {
    DirtyRegion region;
    region.Add({0, 0, 10, 10});
    region.Add({900, 700, 10, 10});
    EXPECT_EQ(region.Rects().size(), 2u);
    // 200 is 10 * 10 + 10 * 10 for the two rectangles that do not touch.
    EXPECT_EQ(region.Area(), 200);
    // The union of (0, 0, 10, 10) and (5, 5, 10, 10) is (0, 0, 15, 15); the count stays at 2 and
    // the merged rectangle sits at index 1.
    region.Add({5, 5, 10, 10}); // overlaps the first: one rectangle
    EXPECT_EQ(region.Rects().size(), 2u);
    EXPECT_EQ(region.Rects()[1], Rect({0, 0, 15, 15}));
    // Twenty separate 5 x 5 rectangles along y = 300, more than the region may hold.
    for (int i = 0; i < 20; ++i) {
        region.Add({i * 40, 300, 5, 5});
    }
    // Even after overflow the rectangle count stays bounded, and the pairwise check below requires
    // that no two rectangles overlap.
    EXPECT_LE(region.Rects().size(), DirtyRegion::kMaxRects);
    const auto rects = region.Rects();
    for (std::size_t a = 0; a < rects.size(); ++a) {
        for (std::size_t b = a + 1; b < rects.size(); ++b) {
            EXPECT_FALSE(Overlaps(rects[a], rects[b]));
        }
    }
    // An empty rectangle is accepted without effect before Clear.
    region.Add({});
    region.Clear();
    EXPECT_TRUE(region.Empty());
}

// A random scene of textured elements, shapes and text; elements move between frames.
struct Element {
    int kind; // 0 image, 1 tiled image, 2 text, 3 fill, 4 line, 5 outline
    int x, y, w, h;
    // Index into the scene's three textures, 0 to 2.
    int texture;
    std::uint32_t colour;
    // Alpha from 1 to 255, never 0, since a zero alpha makes DrawFrame fail.
    std::uint8_t alpha;
    // Blend mode 0 to 2, passed to SetBlendMode.
    int mode;
    std::string text;
};

// Owns a seeded generator, three textures and 40 elements. Record draws the scene and Change moves
// parts of it while invalidating what moved.
class RandomScene {
  public:
    // The textures are 7 x 5, 12 x 8 and 17 x 11. Alpha is 255 wherever (x + y) % 3 == 0 and (x *
    // y * 37) & 0xFF elsewhere, which gives 0 at (0, 1). RGB comes from the same generator, so the
    // whole scene follows from the seed.
    explicit RandomScene(unsigned seed) : random_(seed) {
        for (int i = 0; i < 3; ++i) {
            auto t = Texture::Create(7 + i * 5, 5 + i * 3);
            for (int y = 0; y < t->Height(); ++y) {
                for (int x = 0; x < t->Width(); ++x) {
                    const std::uint32_t a = (x + y) % 3 == 0 ? 255 : (x * y * 37) & 0xFF;
                    t->Row(y)[x] = (a << 24) | (random_() & 0xFFFFFF);
                }
            }
            textures_.push_back(std::move(t));
        }
        for (int i = 0; i < 40; ++i) {
            elements_.push_back(RandomElement());
        }
    }

    // x runs from -20 to 119 and y from -20 to 89, so many elements hang off the 120 x 90 surface.
    // Widths are 1 to 40 and heights 1 to 30, never zero.
    Element RandomElement() {
        Element e{};
        e.kind = int(random_() % 6);
        e.x = int(random_() % 140) - 20;
        e.y = int(random_() % 110) - 20;
        e.w = int(random_() % 40) + 1;
        e.h = int(random_() % 30) + 1;
        e.texture = int(random_() % 3);
        // Half the colours are opaque; the rest get an alpha from 1 to 255.
        e.colour =
            (random_() % 2 ? 0xFF000000u : (random_() % 255 + 1) << 24) | (random_() & 0xFFFFFF);
        e.alpha = std::uint8_t(random_() % 255 + 1);
        e.mode = int(random_() % 3);
        const char* texts[] = {"Hi\xD6\xD0\xB9\xFA", "a\nbc", "\xC4\xE3\xBA\xC3 OK", "x\r\ny"};
        // The four texts mix line feeds, a CR-LF pair and double-byte characters.
        e.text = texts[random_() % 4];
        return e;
    }

    // The rectangle an element may change, as the element tree declares it.
    Rect Bounds(const Element& e, const Font& font) const {
        // Every case must cover all the pixels its draw call can touch, or the incremental test
        // sees stale pixels.
        switch (e.kind) {
        // An image element draws the whole texture at its natural size.
        case 0: {
            const Texture& t = *textures_[std::size_t(e.texture)];
            return {e.x, e.y, t.Width(), t.Height()};
        }
        // Text gets 2 pixels of margin on each side; a measured 18 x 12 at (10, 10) gives (8, 8,
        // 22, 16).
        case 2: {
            const TextSize size = font.Measure(e.text);
            return {e.x - 2, e.y - 2, size.width + 4, size.height + 4};
        }
        // Both end points are drawn, hence the + 1. For x = 3 and w = 5 the bounds span x = 3 to
        // 8, a width of 6.
        case 4:
            return {std::min(e.x, e.x + e.w), std::min(e.y, e.y + e.h), std::abs(e.w) + 1,
                    std::abs(e.h) + 1};
        // Tiled frames, fills and outlines all stay inside their declared w x h.
        default:
            return {e.x, e.y, e.w, e.h};
        }
    }

    // Both painters in the comparison record the same calls in the same order, starting with a
    // background fill over the whole surface.
    void Record(Painter& painter) const {
        painter.FillRect(nullptr, {0, 0, 120, 90}, 0xFF303030);
        for (const Element& e : elements_) {
            painter.SetBlendMode(e.mode);
            const Texture* t = textures_[std::size_t(e.texture)].get();
            switch (e.kind) {
            case 0:
                // Natural size, since the 0, 0 sizes mean no tiling; the source is the whole
                // texture.
                painter.DrawFrame(nullptr, e.x, e.y, 0, 0, e.colour & 0x7FFFFFFF,
                                  {t, 0, 0, t->Width(), t->Height(), e.alpha});
                break;
            case 1:
                // Tiles into e.w x e.h, with the source inset by one pixel at the left and at the
                // top.
                painter.DrawFrame(nullptr, e.x, e.y, e.w, e.h, 0,
                                  {t, 1, 1, t->Width() - 2, t->Height() - 1, e.alpha});
                break;
            case 2:
                painter.DrawText(nullptr, e.x, e.y, e.colour, e.text);
                break;
            case 3:
                painter.FillRect(nullptr, {e.x, e.y, e.w, e.h}, e.colour);
                break;
            case 4:
                painter.DrawLine(nullptr, e.x, e.y, e.x + e.w, e.y + e.h, e.colour);
                break;
            case 5:
                painter.DrawRect(nullptr, {e.x, e.y, e.w, e.h}, e.colour);
                break;
            }
        }
        // Resets the blend mode so that the next Record starts from mode 0.
        painter.SetBlendMode(0);
    }

    // Moves or changes a few elements and declares their old and new rectangles dirty.
    void Change(Painter& painter, int count) {
        // Each change invalidates the element's bounds before and after, so both the area it left
        // and the area it now covers are redrawn.
        for (int i = 0; i < count; ++i) {
            Element& e = elements_[random_() % elements_.size()];
            painter.Invalidate(Bounds(e, *painter.GetFont()));
            const Element fresh = RandomElement();
            // Half the time the element is replaced entirely; otherwise it only moves.
            if (random_() % 2) {
                e = fresh;
            } else {
                e.x = fresh.x;
                e.y = fresh.y;
            }
            painter.Invalidate(Bounds(e, *painter.GetFont()));
        }
    }

  private:
    std::mt19937 random_;
    std::vector<std::unique_ptr<Texture>> textures_;
    std::vector<Element> elements_;
};

// 12 seeds with 6 frames each. Frame 0 is fully dirty, and later frames change 1 + frame % 3
// elements, that is 2, 3, 1, 2, 3.
TEST(Painter, IncrementalRenderingEqualsAFullRedraw) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        RandomScene scene(seed);
        Painter incremental;
        ASSERT_TRUE(incremental.Init(120, 90));
        for (int frame = 0; frame < 6; ++frame) {
            if (frame > 0) {
                scene.Change(incremental, 1 + frame % 3);
            }
            incremental.BeginScene();
            scene.Record(incremental);
            incremental.EndScene(true);

            // A fresh painter is fully dirty on its first frame, so it gives the reference full
            // redraw.
            Painter full;
            ASSERT_TRUE(full.Init(120, 90));
            full.BeginScene();
            scene.Record(full);
            full.EndScene(true);
            ASSERT_EQ(Snapshot(*incremental.BackBuffer()), Snapshot(*full.BackBuffer()))
                << "frame " << frame;
        }
    }
}

// Wraps FormatBounded in a variadic function, so the tests can pass printf-style arguments to it.
std::string Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = Painter::FormatBounded(format, arguments);
    va_end(arguments);
    return text;
}

TEST(Painter, TextPrintfIsBoundedAndCutsOnACharacterBoundary) {
    // "ab" then GBK double-byte characters: byte 10,239 would be the lead byte of one.
    std::string text = "ab";
    // Bytes 2 onwards are two-byte pairs, so every even offset is a lead byte.
    while (text.size() < 20000) {
        text += "\xD6\xD0";
    }
    const std::string cut = Format("%s", text.c_str());
    // 10,238 bytes is "ab" plus 5,118 whole pairs, so the cut never splits a pair.
    EXPECT_EQ(cut.size(), 10238u);
    EXPECT_EQ(cut, text.substr(0, 10238));
    EXPECT_EQ(Format("%d-%s", 42, "x"), "42-x");

    Painter painter;
    ASSERT_TRUE(painter.Init(64, 32));
    painter.BeginScene();
    EXPECT_TRUE(painter.TextPrintf(nullptr, 0, 0, true, 0xFFFFFFFF, "%s", text.c_str()));
    EXPECT_FALSE(painter.TextPrintf(nullptr, 0, 0, false, 0, "%s", "no colour"));
    painter.EndScene(true);
    // A single-byte character measures 6 pixels wide and a double-byte one 12.
    EXPECT_EQ(painter.GetFont()->Measure(std::string("a") + "\xD6\xD0").width, 6 + 12);
    // Three lines of 12 pixels: the trailing line feed counts as a line.
    EXPECT_EQ(painter.GetFont()->Measure("ab\ncdef\n").height, 36);
    // The widest line, "cdef", is 4 * 6 = 24 pixels.
    EXPECT_EQ(painter.GetFont()->Measure("ab\ncdef\n").width, 24);
}

// Checks that screenshot numbers continue from the highest existing shot with the same extension,
// and that no existing file is overwritten.
TEST(Screenshot, NumbersFromTheHighestShotAndNeverOverwrites) {
    test::ScratchFolder folder;
    Painter painter;
    ASSERT_TRUE(painter.Init(6, 4));
    painter.BeginScene();
    painter.FillRect(nullptr, {0, 0, 6, 4}, 0xFF336699);
    painter.EndScene(true);
    // Matching ignores case, so both Shot000.PNG and shot002.png count; the BMP at 005 does not
    // count for PNG.
    test::WriteWholeFile(folder.path() / "Shot000.PNG", "keep0");
    test::WriteWholeFile(folder.path() / "shot002.png", "keep2");
    test::WriteWholeFile(folder.path() / "Shot005.BMP", "other format");
    const std::string path = painter.SaveScreenshot("", kScreenshotPng, folder.slash());
    EXPECT_EQ(path, folder.slash() + "Shot003.PNG");
    EXPECT_EQ(test::ReadWholeFile(folder.path() / "Shot000.PNG"), "keep0");
    EXPECT_EQ(test::ReadWholeFile(folder.path() / "shot002.png"), "keep2");
    const std::string png = test::ReadWholeFile(path);
    const auto reloaded =
        LoadTexture(ByteSpan(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->At(5, 3), 0xFF336699u);

    // Past 999 the number grows a digit instead of rewriting one file forever.
    test::WriteWholeFile(folder.path() / "Shot999.QIM", "x");
    // Format 99 writes the .QIM extension; after 999 the number takes a fourth digit.
    EXPECT_EQ(painter.SaveScreenshot("", 99, folder.slash()), folder.slash() + "Shot1000.QIM");
    EXPECT_EQ(painter.SaveScreenshot("", 99, folder.slash()), folder.slash() + "Shot1001.QIM");
    const std::string raw = test::ReadWholeFile(folder.path() / "Shot1001.QIM");
    const auto rawTexture =
        LoadTexture(ByteSpan(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
    ASSERT_NE(rawTexture, nullptr);
    EXPECT_EQ(rawTexture->At(0, 0), 0xFF336699u);

    // The highest existing BMP is 005, so the next BMP is 006.
    EXPECT_EQ(painter.SaveScreenshot("", kScreenshotBmp, folder.slash()),
              folder.slash() + "Shot006.BMP");
    // No JPG exists yet, so numbering starts at 000.
    EXPECT_EQ(painter.SaveScreenshot("", kScreenshotJpeg, folder.slash()),
              folder.slash() + "Shot000.JPG");
    EXPECT_EQ(painter.SaveScreenshot("", kScreenshotTga, folder.slash()),
              folder.slash() + "Shot000.TGA");
    const std::string bmp = test::ReadWholeFile(folder.path() / "Shot006.BMP");
    const auto bmpTexture =
        LoadTexture(ByteSpan(reinterpret_cast<const std::uint8_t*>(bmp.data()), bmp.size()));
    ASSERT_NE(bmpTexture, nullptr);
    EXPECT_EQ(bmpTexture->At(2, 1), 0xFF336699u);
    // A named shot goes exactly where it is told; an unwritable place fails cleanly.
    EXPECT_EQ(painter.SaveScreenshot(folder.slash() + "mine.png", kScreenshotPng, ""),
              folder.slash() + "mine.png");
    // A folder that does not exist yields an empty path.
    EXPECT_EQ(painter.SaveScreenshot("", kScreenshotPng, folder.slash() + "missing/"), "");
}

} // namespace
} // namespace engine
