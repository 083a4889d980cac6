/*
 * Builds and refreshes the download task area, a sliced panel that holds a status text and a
 * container with one TaskElement per board entry. Build creates the area once and leaves it
 * hidden. Sync takes a TaskBoard and the current time. It rebuilds the elements only when the
 * board's keywords differ in count or order, then pushes each entry's look into its element,
 * rewrites the running count and shows or hides the area. TaskElement::Build must run after the
 * element has been added to its container, and ShowLook expects that build to have succeeded.
 * KeywordOfClose maps a clicked close button back to its task's keyword.
 */
#include "lobby/frame/download_task_area.h"

#include "lobby/frame/element_name.h"

#include <strings.h>

namespace lobby {

namespace {

constexpr std::uint32_t kNameColour = 0xFF1F2328;
constexpr std::uint32_t kStoppedColour = 0xFFCF222E;
constexpr std::uint32_t kSizeColour = 0xFF57606A;
constexpr std::uint32_t kNoOutline = 0x00000000;
constexpr std::uint32_t kBusyFrameMs = 250;
constexpr int kStatusTop = 3;
constexpr int kContainerTop = 16;

// Makes a text 14 pixels high that ignores input; it returns null when creating or adding fails,
// so callers must test the result.
OutlinedText* AddText(engine::Element& parent, const char* name, int x, int y, int width,
                      std::uint32_t colour, engine::Element* listener) {
    auto text = std::make_unique<OutlinedText>();
    if (!text->Create(ElementName(name), width, 14, listener)) {
        return nullptr;
    }
    OutlinedText* added = parent.AddChild(std::move(text), x, y);
    if (added) {
        added->SetTakesInput(false);
        added->SetColours(colour, kNoOutline);
    }
    return added;
}

// Creates the bar 8 pixels high from the skin's animation; null means creating or adding failed.
engine::SlicedPanel* AddBar(engine::Element& parent, const char* name, const char* skin, int x,
                            int y, int width, engine::Element* listener) {
    auto bar = std::make_unique<engine::SlicedPanel>();
    if (!bar->CreateFromAnimation(name, skin, 0, 3, width, 8, listener)) {
        return nullptr;
    }
    engine::SlicedPanel* added = parent.AddChild(std::move(bar), x, y);
    if (added) {
        added->SetTakesInput(false);
    }
    return added;
}

// Compares first, so ticks that bring the same text do not set it again.
void SetTextIfChanged(OutlinedText& text, const platform::GbkText& value) {
    if (text.text() != value) {
        text.SetText(value);
    }
}

} // namespace

// ------------------------------------------------------------------ one task

bool TaskElement::Build(std::string keyword, engine::Element* listener) {
    keyword_ = std::move(keyword);
    // The name starts at x 8 and ends 24 pixels short of the right edge, which leaves room for the
    // close button.
    name_ = AddText(*this, "任务名称", 8, 3, kWidth - 8 - 24, kNameColour, listener);
    // The size text starts 4 pixels right of the bar and ends 6 pixels short of the right edge: 8
    // + 140 + 4 = 152 for x, and 220 - 8 - 140 - 10 = 62 for the width.
    size_ = AddText(*this, "任务大小", kBarX + kBarWidth + 4, 18, kWidth - kBarX - kBarWidth - 10,
                    kSizeColour, listener);
    track_ =
        AddBar(*this, "进度条背景", "Attach.TaskProgressBack", kBarX, kBarY, kBarWidth, listener);
    // The bar has the same place and full width as its track; ShowLook later sets its width to the
    // progress.
    bar_ = AddBar(*this, "进度条", "Attach.TaskProgressBar", kBarX, kBarY, kBarWidth, listener);
    auto busy = std::make_unique<engine::Element>();
    if (busy->CreateFromAnimation(ElementName("忙碌标记"), "Attach.TaskBusy", 0, 4, 24, 8,
                                  listener)) {
        busy_ = AddChild(std::move(busy), kBarX, kBarY);
    }
    auto close = std::make_unique<engine::Button>();
    if (close->CreateSkinned(ElementName("关闭"), "Attach.TaskBtnClose", listener)) {
        // Right-aligned 6 pixels from the edge, whatever width the skin gives the button.
        const int x = kWidth - 6 - close->Width();
        close_ = AddChild(std::move(close), x, 3);
    }
    // Any part that is missing fails the build, and Sync then removes the element again.
    if (!name_ || !size_ || !track_ || !bar_ || !busy_ || !close_) {
        return false;
    }
    busy_->SetTakesInput(false);
    // The bar stays hidden until a look asks for it.
    bar_->Show(false);
    return true;
}

void TaskElement::ShowLook(const update::TaskLook& look, std::uint32_t now_ms) {
    SetTextIfChanged(*name_, look.name);
    SetTextIfChanged(*size_, platform::GbkText::FromBytes(look.size_text));
    // The name's colour is reset only when the stopped state flips.
    if (look.stopped != stopped_look_) {
        stopped_look_ = look.stopped;
        name_->SetColours(look.stopped ? kStoppedColour : kNameColour, kNoOutline);
    }
    // A stopped task shows neither bar nor track: however far it got, it is not done.
    track_->Show(!look.stopped);
    bar_->Show(look.bar);
    // The width is touched only while the bar is shown and its width differs.
    if (look.bar && bar_->Width() != look.bar_width) {
        bar_->SetSize(look.bar_width, bar_->Height());
    }
    busy_->Show(look.busy);
    if (look.busy) {
        // Each frame lasts 250 ms over four frames; now_ms 1300 gives 1300 / 250 = 5, and 5 % 4 =
        // frame 1.
        const int frame = static_cast<int>(now_ms / kBusyFrameMs % 4);
        if (busy_->CurrentFrame() != frame) {
            busy_->ShowFrame(frame, true);
        }
    }
}

// ------------------------------------------------------------------ the area

bool DownloadTaskArea::Build(engine::Element& parent, int width, engine::Element* listener) {
    listener_ = listener;
    auto area = std::make_unique<engine::SlicedPanel>();
    // The area's height is fixed at kHeight.
    if (!area->CreateFromAnimation("uiStatusBar", "Attach.StatusBarBack", 0, 9, width, kHeight,
                                   listener)) {
        return false;
    }
    area_ = parent.AddChild(std::move(area), 0, 0);
    if (area_ == nullptr) {
        return false;
    }
    // The status text spans the area with an 8-pixel margin on each side.
    status_ = AddText(*area_, "状态信息", 8, kStatusTop, width - 16, 0xFF000000, listener);
    auto container = std::make_unique<engine::Element>();
    if (!status_ ||
        !container->Create(ElementName("任务容器"), TaskElement::kWidth, 10, listener)) {
        return false;
    }
    // Centred across the area: a width of 300 gives (300 - 220) / 2 = 40. The container starts 10
    // high, and Sync sets its height from the board.
    container_ =
        area_->AddChild(std::move(container), (width - TaskElement::kWidth) / 2, kContainerTop);
    if (container_ == nullptr) {
        return false;
    }
    // Starts hidden; Sync shows it once the board holds entries.
    area_->Show(false);
    return true;
}

bool DownloadTaskArea::Sync(const update::TaskBoard& board, std::uint32_t now_ms) {
    // Before Build has succeeded there is nothing to follow the board.
    if (area_ == nullptr) {
        return false;
    }
    const auto& entries = board.entries();
    // The elements follow the board's order; an element whose task left goes, a new
    // task gets a new element.
    bool same = tasks_.size() == entries.size();
    // Keywords compare case-insensitively, so "Chess" and "chess" count as the same task and cause
    // no rebuild.
    for (std::size_t i = 0; same && i < entries.size(); ++i) {
        same = ::strcasecmp(tasks_[i]->keyword().c_str(), entries[i].keyword.c_str()) == 0;
    }
    if (!same) {
        // A rebuild removes every element, even when only one task changed; the looks are applied
        // again below.
        for (TaskElement* task : tasks_) {
            (void)container_->RemoveChild(task, true);
        }
        tasks_.clear();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto task = std::make_unique<TaskElement>();
            // An element that cannot be created is skipped, so tasks_ can end up shorter than the
            // entries.
            if (!task->CreateFromAnimation(ElementName("下载任务"), "Attach.ItemTaskBack", 0, 9,
                                           TaskElement::kWidth, TaskElement::kHeight, listener_)) {
                continue;
            }
            TaskElement* added =
                container_->AddChild(std::move(task), 0, update::TaskBoard::TaskY(i));
            // Build runs only after the element is in the container; an element whose build fails
            // is removed again.
            if (added && added->Build(entries[i].keyword, listener_)) {
                tasks_.push_back(added);
            } else if (added) {
                (void)container_->RemoveChild(added, true);
            }
        }
        container_->SetSize(TaskElement::kWidth, board.ContainerHeight());
    }
    int running = 0;
    // Bounded by both sizes, because tasks_ can be shorter than the entries.
    for (std::size_t i = 0; i < tasks_.size() && i < entries.size(); ++i) {
        tasks_[i]->ShowLook(board.Look(i, TaskElement::kBarWidth), now_ms);
        // Counts every entry not yet ended, whether or not it got an element.
        running += entries[i].ended ? 0 : 1;
    }
    // Two running tasks give "下载任务 2/" followed by TaskBoard::kMaxEntries.
    SetTextIfChanged(*status_,
                     platform::GbkText::FromUtf8("下载任务 " + std::to_string(running) + "/" +
                                                 std::to_string(update::TaskBoard::kMaxEntries)));
    const bool show = !board.empty();
    // Returns true only when visibility flips, so the caller lays out again only then.
    if (show == area_->IsVisible()) {
        return false;
    }
    area_->Show(show);
    return true;
}

std::string DownloadTaskArea::KeywordOfClose(const engine::Element* sender) const {
    for (const TaskElement* task : tasks_) {
        // A null sender never matches, even if some task has no close button.
        if (sender != nullptr && task->close_button() == sender) {
            return task->keyword();
        }
    }
    return {};
}

} // namespace lobby
