// Saves the whole X screen as a PNG, for the end-to-end tests and the documentation.
//
//   screen_capture <file.png>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screen_capture <file.png>\n");
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "screen_capture: no X display\n");
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                 gdk_window_get_height(root));
    if (shot == nullptr) {
        std::fprintf(stderr, "screen_capture: cannot read the screen\n");
        return 1;
    }
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(shot, argv[1], "png", &error, nullptr);
    g_object_unref(shot);
    if (!saved) {
        std::fprintf(stderr, "screen_capture: %s\n", error ? error->message : "cannot save");
        g_clear_error(&error);
        return 1;
    }
    return 0;
}
