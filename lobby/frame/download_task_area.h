#pragma once

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_sliced_panel.h"
#include "lobby/frame/outlined_text.h"
#include "lobby/update/task_board.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lobby {

// One task of the task container ("Attach.ItemTaskBack"): its name text, the busy marks
// while nothing of the bar can be shown, the progress bar over its track, the size text
// and the close button.
class TaskElement : public engine::SlicedPanel {
  public:
    static constexpr int kWidth = 220;
    static constexpr int kBarX = 8;
    static constexpr int kBarY = 21;
    static constexpr int kHeight = update::TaskBoard::kTaskHeight - 4;
    static constexpr int kBarWidth = 140;

    // After the element was added to the container.
    bool Build(std::string keyword, engine::Element* listener);
    // What the task shows now; `now_ms` turns the busy marks.
    void ShowLook(const update::TaskLook& look, std::uint32_t now_ms);

    const std::string& keyword() const { return keyword_; }
    engine::Button* close_button() const { return close_; }
    const OutlinedText* name_text() const { return name_; }
    const OutlinedText* size_text() const { return size_; }
    const engine::Element* busy_marks() const { return busy_; }
    const engine::SlicedPanel* bar() const { return bar_; }

  private:
    std::string keyword_;
    OutlinedText* name_ = nullptr;
    OutlinedText* size_ = nullptr;
    engine::Element* busy_ = nullptr;
    engine::SlicedPanel* track_ = nullptr;
    engine::SlicedPanel* bar_ = nullptr;
    engine::Button* close_ = nullptr;
    bool stopped_look_ = false;
};

// The download task area at the foot of the left column ("uiStatusBar",
// "Attach.StatusBarBack"): the status text "状态信息" and the task container "任务容器" with
// one task element per entry of the board. Hidden while the board is empty. UI thread only:
// it shows what the board holds and never looks at the download threads.
class DownloadTaskArea {
  public:
    static constexpr int kHeight = 100;

    bool Build(engine::Element& parent, int width, engine::Element* listener);
    // Makes the elements follow the board; true when the area changed its visibility.
    bool Sync(const update::TaskBoard& board, std::uint32_t now_ms);
    // The task whose close button is `sender`; empty for any other element.
    std::string KeywordOfClose(const engine::Element* sender) const;

    engine::SlicedPanel* area() const { return area_; }
    const std::vector<TaskElement*>& tasks() const { return tasks_; }
    bool shown() const { return area_ && area_->IsVisible(); }

  private:
    engine::Element* listener_ = nullptr;
    engine::SlicedPanel* area_ = nullptr;
    OutlinedText* status_ = nullptr;
    engine::Element* container_ = nullptr;
    std::vector<TaskElement*> tasks_;
};

} // namespace lobby
