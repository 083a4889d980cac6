#include "engine/resources/texture.h"
#include "engine/resources/texture_codecs.h"
#include "platform/process.h"
#include "platform/window/tests/x_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The gallery as a person meets it: a real click on the page's "app:12" link reaches
// the window that hosts the page as application message 12, and the program ends cleanly.
TEST(Gallery, ClickingTheAppLinkPostsMessageTwelveAndTheProgramEndsCleanly) {
    if (!platform::test::DisplayAvailable()) {
        GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
    }
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    std::string report = ::testing::TempDir() + "/gallery_report.txt";
    std::remove(report.c_str());
    auto gallery =
        platform::Process::Start(std::string(LOBBY_STAGE_DIR) + "/tools/gallery",
                                 {"--quit-after", "6000", "--no-dialogs", "--report", report});
    ASSERT_TRUE(gallery);
    int x = -1, y = -1;
    for (int i = 0; i < 100 && x < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string text = ReadAll(report);
        auto at = text.find("link ");
        if (at != std::string::npos) {
            std::sscanf(text.c_str() + at, "link %d %d", &x, &y);
        }
    }
    ASSERT_GE(x, 0) << "the gallery never reported its link";
    ASSERT_TRUE(platform::test::ClickAt(platform::Point{x, y}));
    bool posted = false;
    for (int i = 0; i < 100 && !posted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        posted = ReadAll(report).find("app:12") != std::string::npos;
    }
    EXPECT_TRUE(posted);
    auto status = gallery->Wait(std::chrono::seconds(20));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->Is(0));
    std::remove(report.c_str());
}

// The showcase's controls as the gallery reported them: screen centre and size.
struct Placed {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

std::map<std::string, Placed> ReportedControls(const std::string& report) {
    std::map<std::string, Placed> controls;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        char name[64];
        Placed p;
        if (std::sscanf(line.c_str(), "control %63s %d %d %d %d", name, &p.x, &p.y, &p.width,
                        &p.height) == 5) {
            controls[name] = p;
        }
    }
    return controls;
}

bool WaitForLine(const std::string& path, const std::string& text) {
    for (int i = 0; i < 100; ++i) {
        if (ReadAll(path).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The last value the report gives for a line starting with `prefix`, or -1.
int LastValue(const std::string& report, const std::string& prefix) {
    int value = -1;
    for (std::size_t at = report.find(prefix); at != std::string::npos;
         at = report.find(prefix, at + 1)) {
        value = std::atoi(report.c_str() + at + prefix.size());
    }
    return value;
}

struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const engine::Texture& shot, int x, int y) {
    const std::uint32_t p = shot.Row(y)[x];
    return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
            static_cast<int>(p & 0xFF)};
}
int Luma(Rgb c) {
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

// The engine controls below the windows, driven by the real pointer of the X display:
// the scroll bar's next button steps it, a button click and a thumb drag reach the
// showcase, and the screenshot shows the skin: a blue button, a grey disabled one and
// dark glyphs of a section title on its white panel.
TEST(Gallery, ShowcaseControlsAnswerRealInputAndAreDrawnFromTheSkin) {
    if (!platform::test::DisplayAvailable()) {
        GTEST_SKIP() << "needs an X display and xdotool (scripts/with-display.sh)";
    }
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    const std::string report = ::testing::TempDir() + "/gallery_controls_report.txt";
    const std::string shot_path = ::testing::TempDir() + "/gallery_controls.png";
    std::remove(report.c_str());
    std::remove(shot_path.c_str());
    auto gallery = platform::Process::Start(
        std::string(LOBBY_STAGE_DIR) + "/tools/gallery",
        {"--quit-after", "9000", "--no-dialogs", "--report", report, "--screenshot", shot_path});
    ASSERT_TRUE(gallery);
    ASSERT_TRUE(WaitForLine(report, "control vbar_top.thumb")) << ReadAll(report);
    const auto controls = ReportedControls(ReadAll(report));
    for (const char* name :
         {"vbar_top.next", "start", "hslider", "button_disabled", "first_section_title"}) {
        ASSERT_EQ(controls.count(name), 1u) << name;
    }

    const Placed next = controls.at("vbar_top.next");
    ASSERT_TRUE(platform::test::ClickAt(platform::Point{next.x, next.y}));
    EXPECT_TRUE(WaitForLine(report, "scroll vbar_top 1\n"));
    const Placed start = controls.at("start");
    ASSERT_TRUE(platform::test::ClickAt(platform::Point{start.x, start.y}));
    EXPECT_TRUE(WaitForLine(report, "click start"));

    // The thumb of value 0 sits at the slider's left end; square thumbs as tall as the bar.
    const Placed slider = controls.at("hslider");
    const int left = slider.x - slider.width / 2;
    const int grab_x = left + slider.height / 2;
    const int moved = 100;
    using platform::test::Xdotool;
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(grab_x), std::to_string(slider.y)}));
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    for (int step = 25; step <= moved; step += 25) {
        std::this_thread::sleep_for(std::chrono::milliseconds(80)); // frames pick up the drag
        ASSERT_TRUE(
            Xdotool({"mousemove", std::to_string(grab_x + step), std::to_string(slider.y)}));
    }
    // Released only once a frame has carried the thumb to the last position.
    const int track = slider.width - slider.height;
    const int expected = static_cast<int>(static_cast<float>(moved) / track * 100.0f);
    EXPECT_TRUE(WaitForLine(report, "slide hslider_normal " + std::to_string(expected) + "\n"))
        << ReadAll(report);
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    EXPECT_EQ(LastValue(ReadAll(report), "slide hslider_normal "), expected);

    auto status = gallery->Wait(std::chrono::seconds(20));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->Is(0));

    const std::string png = ReadAll(shot_path);
    auto shot = engine::DecodePng(
        engine::ByteSpan(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(shot) << "no screenshot at " << shot_path;
    const Rgb blue = PixelAt(*shot, start.x, start.y - start.height / 4);
    EXPECT_GT(blue.b, blue.r + 60) << blue.r << " " << blue.g << " " << blue.b;
    const Placed disabled = controls.at("button_disabled");
    const Rgb grey = PixelAt(*shot, disabled.x, disabled.y - disabled.height / 4);
    EXPECT_GT(grey.r, 180);
    EXPECT_LT(std::max({grey.r, grey.g, grey.b}) - std::min({grey.r, grey.g, grey.b}), 25);

    const Placed title = controls.at("first_section_title");
    int dark = 0, light = 0;
    for (int y = title.y - title.height / 2; y < title.y + title.height / 2; ++y) {
        for (int x = title.x - title.width / 2; x < title.x + title.width / 2; ++x) {
            const int luma = Luma(PixelAt(*shot, x, y));
            dark += luma < 110;
            light += luma > 230;
        }
    }
    const int area = title.width * title.height;
    EXPECT_GE(dark, 15) << "no glyphs drawn in the section title";
    EXPECT_GE(light, area / 3) << "the title's panel is not the light skin";
    std::remove(report.c_str());
    std::remove(shot_path.c_str());
}

} // namespace
