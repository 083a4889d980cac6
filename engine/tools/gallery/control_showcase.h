#pragma once

// The gallery's showcase of the engine controls: every control in every state, skinned
// from the "Common" skin set, in one framed band of the gallery window. Clicks, scrolls
// and slides are reported as lines ("click NAME", "scroll NAME POSITION", "slide NAME
// VALUE") and echoed in a status line.

#include "engine/ui/ui_sliced_panel.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Label;
}

namespace gallery {

class ControlShowcase : public engine::SlicedPanel {
  public:
    using Reporter = std::function<void(const std::string&)>;

    // Creates the frame; the controls are made when it is first attached.
    bool CreateShowcase(int width, int height, Reporter reporter);

    // Window-relative centre and size of a named control, for tests that click it or
    // look at it.
    struct Target {
        std::string name;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    const std::vector<Target>& Targets() const { return targets_; }

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    int AddButtons(int x, int y);
    int AddEditBoxes(int x, int y);
    int AddSliders(int x, int y);
    int AddScrollBars(int x, int y);
    int AddPanels(int x, int y);
    int AddLabels(int x, int y);
    engine::SlicedPanel* AddSection(int x, int y, int width, int height, const char* title);
    engine::Label* AddLabel(engine::Element& parent, const std::string& gbk, int x, int y,
                            std::uint32_t colour);
    void AddTarget(const std::string& name, const engine::Element& element);
    void Say(const std::string& line, const std::string& gbk_status);

    Reporter reporter_;
    engine::Label* status_ = nullptr;
    std::vector<Target> targets_;
};

} // namespace gallery
