#pragma once

#include "platform/window/window.h"

#include <gtk/gtk.h>

// For code that places its own GTK widgets (the web view) into one of our windows: the
// window's client container, a GtkFixed whose origin is the client origin. Main thread.
namespace platform {

GtkWidget* GtkClientContainer(WindowHandle window);
// The top-level GTK window that holds `window`, or null.
GtkWidget* GtkShellOf(WindowHandle window);

} // namespace platform
