#pragma once

#include "engine/ui/element.h"
#include "engine/ui/ui_sliced_panel.h"
#include "lobby/frame/download_task_area.h"
#include "lobby/frame/parts/user_bar.h"
#include "panel/game_list_panel_object.h"

namespace lobby {

// The left column ("uiPanelBar", "Default.PanelBarBack"): the user bar on top, the game
// tree's area under it and the download task area at the foot while it shows. The game
// tree itself is a panel's native window, placed over its area.
class PanelBar {
  public:
    static constexpr int kWidth = 240;

    bool Build(engine::Element& frame, int top, int height, engine::Element* listener);
    // The column shown or hidden, `height` tall.
    void Resize(int height, bool shown);
    // Lays the column out for `height`; the tree window follows its area and shows with
    // the column.
    void LayOut(int height, panel::GameListPanelObject* tree, bool shown);

    UserBar& user_bar() { return user_bar_; }
    DownloadTaskArea& task_area() { return task_area_; }
    engine::SlicedPanel* panel() const { return bar_; }

  private:
    engine::SlicedPanel* bar_ = nullptr;
    UserBar user_bar_;
    engine::SlicedPanel* tree_area_ = nullptr;
    DownloadTaskArea task_area_;
};

} // namespace lobby
