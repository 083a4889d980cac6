#pragma once

// The room window for tests of its pop-ups and panels: a listener that records what they
// raise, on a painted root without a display.

#include "engine/ui/tests/element_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace room::controls::testing {

class WindowListenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.painter_ok);
        room_ = root_.AddChild(engine::testing::Recorder::Make(&log_, "room", 800, 600), 0, 0);
    }
    template <class T> T* Add(const char* name, int w, int h, int x, int y) {
        auto e = std::make_unique<T>();
        e->Create(name, w, h, room_);
        return room_->AddChild(std::move(e), x, y);
    }
    void ClickOn(const engine::Element* e) { root_.Click(e->AbsoluteX() + 3, e->AbsoluteY() + 3); }
    // What reached the window since the last call, without the pointer's and keyboard's own
    // notifications (257, 258, 259, 513).
    std::vector<std::string> Raised() {
        std::vector<std::string> raised;
        for (const std::string& line : log_.Lines()) {
            if (line.rfind("room notify ", 0) == 0 && line.find(" 259 ") == std::string::npos &&
                line.find(" 257 ") == std::string::npos &&
                line.find(" 258 ") == std::string::npos &&
                line.find(" 513 ") == std::string::npos) {
                raised.push_back(line.substr(12));
            }
        }
        log_.Clear();
        return raised;
    }

    engine::testing::EventLog log_;
    engine::testing::PaintedRoot root_{800, 600};
    engine::testing::Recorder* room_ = nullptr;
};

} // namespace room::controls::testing
