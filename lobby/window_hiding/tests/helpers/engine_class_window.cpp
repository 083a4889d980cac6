// A stand-in game client for the hot-key tests: maps one top-level X window of the class
// given as its first argument, prints its window id, and lives until it is killed.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return 1;
    }
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 600, 100, 200, 150, 0,
                                        0, 0xFFFFFF);
    std::string name = "game";
    XClassHint hint{name.data(), argv[1]};
    XSetClassHint(display, window, &hint);
    XStoreName(display, window, "game client");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XFlush(display);
    if (std::FILE* out = std::fopen(argv[2], "w")) {
        std::fprintf(out, "%lu\n", window);
        std::fclose(out);
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
