#pragma once

// Message boxes for log lines of level 1 ("Warning") and above ("Error").
namespace engine {

// Installs the log's box handler: each box is shown on the main thread once it next
// dispatches messages, never from inside the code that logged. That code may hold a
// root window's lock, and a modal box there would stall the window's frame thread (and
// run a nested message loop into a tree in the middle of a change) for as long as the
// box stays open.
void InstallLogMessageBoxes();
void RemoveLogMessageBoxes();

} // namespace engine
