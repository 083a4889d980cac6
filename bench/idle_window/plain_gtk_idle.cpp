/*
 * Measures the processor use of an idle plain GTK window. It shows the window, then adds two
 * one-shot timeouts to the main loop: the first starts the meter once the settling time has
 * passed, and the second stops it, stores the figure and quits. gtk_main runs until that second
 * timeout fires. The Measurement on the stack is shared by both callbacks, and it outlives them
 * because gtk_main only returns after StopMeasuring.
 */
#include "plain_gtk_idle.h"

#include <gtk/gtk.h>

#include <memory>

namespace bench {

namespace {

struct WidgetDestroyer {
    void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};
using WindowPointer = std::unique_ptr<GtkWidget, WidgetDestroyer>;

struct Measurement {
    CpuMeter meter;
    IdleFigure figure;
};

gboolean StartMeasuring(gpointer data) {
    static_cast<Measurement*>(data)->meter.Start();
    // Returning G_SOURCE_REMOVE makes each timeout fire only once.
    return G_SOURCE_REMOVE;
}

gboolean StopMeasuring(gpointer data) {
    auto* measurement = static_cast<Measurement*>(data);
    measurement->figure = measurement->meter.Stop();
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

guint Milliseconds(double seconds) {
    // Converts seconds to whole milliseconds by truncation, e.g. 1.5 gives 1500 and 0.0004 gives
    // 0.
    return static_cast<guint>(seconds * 1000.0);
}

} // namespace

std::optional<IdleFigure> MeasurePlainGtkWindow(int width, int height, double settle_seconds,
                                                double seconds) {
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::nullopt;
    }
    WindowPointer window(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(GTK_WINDOW(window.get()), "idle reference");
    gtk_window_set_default_size(GTK_WINDOW(window.get()), width, height);
    gtk_widget_show_all(window.get());
    Measurement measurement;
    g_timeout_add(Milliseconds(settle_seconds), &StartMeasuring, &measurement);
    g_timeout_add(Milliseconds(settle_seconds + seconds), &StopMeasuring, &measurement);
    gtk_main();
    return measurement.figure;
}

} // namespace bench
