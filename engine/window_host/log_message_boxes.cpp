#include "engine/window_host/log_message_boxes.h"

#include "engine/log/engine_log.h"
#include "platform/window/dialogs.h"
#include "platform/window/module_work/module_work.h"
#include "platform/window/window.h"

namespace engine {

namespace {

platform::MessageBoxIcon IconOf(LogBoxKind kind) {
    return kind == LogBoxKind::kWarning ? platform::MessageBoxIcon::Warning
                                        : platform::MessageBoxIcon::Error;
}

} // namespace

void InstallLogMessageBoxes() {
    SetLogMessageBoxHandler([](LogBoxKind kind, const std::string& text, const std::string& title) {
        platform::MessageBoxRequest request;
        request.text = text;
        request.caption = title;
        request.icon = IconOf(kind);
        // Without a window system there is nowhere to show it; the line is in the log.
        platform::module_work::PostTask([request] { platform::MessageBox(request); });
    });
}

void RemoveLogMessageBoxes() {
    SetLogMessageBoxHandler(nullptr);
}

} // namespace engine
