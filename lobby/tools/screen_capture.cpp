// Saves the X screen (or one rectangle of it) as a PNG, for the end-to-end tests and the
// documentation.
//
//   screen-capture <file.png> [x y width height]
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Two arguments save the whole screen and six save a rectangle; usage errors exit with 2,
    // runtime failures with 1.
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: screen-capture <file.png> [x y width height]\n");
        return 2;
    }
    // gtk_init_check returns false instead of aborting when no display can be opened.
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "screen_capture: no X display\n");
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    int x = 0;
    int y = 0;
    int width = gdk_window_get_width(root);
    int height = gdk_window_get_height(root);
    if (argc == 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
    }
    // A non-positive size skips the read and takes the error path; this includes the 0 that atoi
    // gives for text that is not a number.
    GdkPixbuf* shot =
        width > 0 && height > 0 ? gdk_pixbuf_get_from_window(root, x, y, width, height) : nullptr;
    if (shot == nullptr) {
        std::fprintf(stderr, "screen_capture: cannot read the screen\n");
        return 1;
    }
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(shot, argv[1], "png", &error, nullptr);
    // The pixbuf is released before the result is checked, so both paths free it.
    g_object_unref(shot);
    if (!saved) {
        // The fallback text covers a failure that left error unset.
        std::fprintf(stderr, "screen_capture: %s\n", error ? error->message : "cannot save");
        g_clear_error(&error);
        return 1;
    }
    return 0;
}
