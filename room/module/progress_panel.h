#pragma once

// The progress panel shown while the room's tables and players load.

#include "engine/ui/ui_sliced_panel.h"

#include <string>

namespace engine {
class Label;
}

namespace room::module {

class ProgressPanel : public engine::SlicedPanel {
  public:
    void SetProgress(const std::string& gbkText);
    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;

  private:
    engine::Label* text_ = nullptr;
};

} // namespace room::module
