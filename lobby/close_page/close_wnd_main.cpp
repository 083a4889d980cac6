// CloseWnd: the lobby's close page. Shows one web page in a window of the given size,
// centred on the screen, until the user closes it.
//
//   CloseWnd WIDTH HEIGHT ADDRESS
//
// Only http, https and file addresses are shown. The window takes the page's title.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

constexpr int kMaxSide = 10000;

bool ParseSide(const char* text, int& side) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > kMaxSide) {
        return false;
    }
    side = static_cast<int>(value);
    return true;
}

bool IsShownAddress(const std::string& address) {
    for (const char* scheme : {"http://", "https://", "file://"}) {
        if (g_ascii_strncasecmp(address.c_str(), scheme, std::strlen(scheme)) == 0) {
            return true;
        }
    }
    return false;
}

void OnTitle(WebKitWebView* view, GParamSpec*, gpointer window) {
    const gchar* title = webkit_web_view_get_title(view);
    if (title && *title) {
        gtk_window_set_title(GTK_WINDOW(window), title);
    }
}

// Links the page opens in a new window go to the user's browser, not to a window of ours.
GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer window) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri && IsShownAddress(uri) && g_ascii_strncasecmp(uri, "file://", 7) != 0) {
        gtk_show_uri_on_window(GTK_WINDOW(window), uri, GDK_CURRENT_TIME, nullptr);
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if (argc != 4 || !ParseSide(argv[1], width) || !ParseSide(argv[2], height) ||
        !IsShownAddress(argv[3])) {
        std::cerr << "usage: CloseWnd WIDTH HEIGHT ADDRESS   (sides 1 to 10000; an http, https "
                     "or file address)\n";
        return 2;
    }
    // Other programs' windows and the lobby's hot key live on X11.
    g_setenv("GDK_BACKEND", "x11", TRUE);
    gtk_init(nullptr, nullptr);
    g_set_prgname("CloseWnd");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_title(GTK_WINDOW(window), "");
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* view = webkit_web_view_new();
    g_signal_connect(view, "notify::title", G_CALLBACK(OnTitle), window);
    g_signal_connect(view, "create", G_CALLBACK(OnCreate), window);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[3]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
