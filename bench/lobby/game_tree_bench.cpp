// The game tree of a large catalogue, 10 areas with 200 games of 20 rooms each, counts
// included: the lobby's way (the catalogue shown through the game list panel over the
// platform's tree view, then the captions rewritten with the counts) next to the same
// rows with the same texts put straight into a GtkTreeStore behind a GtkTreeView, in the
// same run. Both trees sit in a shown window with every area open, and the toolkit's
// pending work is done before the clock stops. The goal: the lobby within 1.5 times the reference.
//
//   game_tree_bench [--rounds N]
//
// Needs an X display (scripts/bench.sh starts one).
#include "../side_by_side.h"
#include "game_list_panel/game_tree.h"
#include "lobby/core/catalogue_tree.h"
#include "lobby/core/game_catalogue.h"
#include "platform/text/code_page.h"
#include "platform/window/window.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The catalogue has 10 areas of 20 games of 20 rooms, so 200 games and 4000 rooms.
constexpr int kAreas = 10;
constexpr int kGamesPerArea = 20;
constexpr int kRoomsPerGame = 20;

// Builds the catalogue as XML text with GBK captions and parses it. Game ids run from 1 across
// areas, e.g. area 2, game 3 gets 2*20+3+1 = 44. Room ids run from 1 across all games. Each room
// then gets a made-up online count.
lobby::GameCatalogue MakeCatalogue() {
    std::string xml;
    int room_id = 1;
    for (int a = 0; a < kAreas; ++a) {
        xml += "<domain caption='" + platform::Utf8ToGbk("游戏分区") + std::to_string(a) + "'>";
        for (int g = 0; g < kGamesPerArea; ++g) {
            const int id = a * kGamesPerArea + g + 1;
            xml += "<game caption='" + platform::Utf8ToGbk("游戏") + std::to_string(id) + "' id='" +
                   std::to_string(id) + "' keyword='game" + std::to_string(id) +
                   "' comroom='Zarnet'>";
            for (int r = 0; r < kRoomsPerGame; ++r, ++room_id) {
                xml += "<room caption='" + platform::Utf8ToGbk("房间") + std::to_string(r + 1) +
                       "' ip='127.0.0.1' port='17101' id='" + std::to_string(room_id) + "'/>";
            }
            xml += "</game>";
        }
        xml += "</domain>";
    }
    lobby::GameCatalogue catalogue;
    catalogue.Parse(xml);
    room_id = 1;
    for (auto& area : catalogue.areas()) {
        for (auto& game : area.games) {
            for (auto& room : game.rooms) {
                // The nth room visited gets (n*37)%300, so counts stay within 0..299, e.g. the
                // tenth gets 370%300 = 70.
                room.online = (room_id++ * 37) % 300;
            }
        }
    }
    return catalogue;
}

// Runs main loop iterations without blocking until nothing is pending, so layout and drawing
// queued by a run fall inside its timing.
void FinishPendingWork() {
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
}

// The lobby's path: build with the status text, then rewrite with the counts.
struct LobbyTree {
    lobby::GameCatalogue catalogue = MakeCatalogue();
    game_list_panel::GameTree tree;
    // Members are built in declaration order, so catalogue and tree exist before shown is
    // constructed from them.
    lobby::CatalogueTree shown{catalogue, tree};

    explicit LobbyTree(platform::WindowHandle parent) {
        // The panel is a child of the bench window, sized 300x700 like the reference window.
        tree.CreatePanelWindow("tree", parent, 0, "/");
        tree.Move(0, 0, 300, 700);
        tree.Show(1);
    }
    void Run() {
        shown.Build({}, platform::GbkText::FromUtf8("正在获取在线人数"),
                    [](const lobby::CatalogueGame&) { return lobby::kImageGame; });
        shown.RefreshCaptions({}, nullptr);
        // Pending toolkit work is finished here as well, so both sides pay for their drawing.
        FinishPendingWork();
    }
};

// The reference: the final rows, each inserted once with its text and picture.
struct PlainTree {
    lobby::GameCatalogue catalogue = MakeCatalogue();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // There are four columns: id, caption text and two pictures. The view shows only the caption
    // (column 1) and the first picture (column 2).
    GtkTreeStore* store =
        gtk_tree_store_new(4, G_TYPE_UINT, G_TYPE_STRING, GDK_TYPE_PIXBUF, GDK_TYPE_PIXBUF);
    // The picture is a 16x16 RGB picture with alpha and 8 bits per sample, filled with one colour
    // in the constructor and shared by every row.
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
    GtkWidget* view = nullptr;

    PlainTree() {
        // The view takes its own reference to the store. The store reference from creation is
        // dropped in the destructor.
        view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
        GtkTreeViewColumn* column = gtk_tree_view_column_new();
        GtkCellRenderer* image = gtk_cell_renderer_pixbuf_new();
        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        gtk_tree_view_column_pack_start(column, image, FALSE);
        gtk_tree_view_column_pack_start(column, text, TRUE);
        gtk_tree_view_column_add_attribute(column, image, "pixbuf", 2);
        gtk_tree_view_column_add_attribute(column, text, "text", 1);
        gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
        GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_container_add(GTK_CONTAINER(scrolled), view);
        gtk_container_add(GTK_CONTAINER(window), scrolled);
        gtk_window_set_default_size(GTK_WINDOW(window), 300, 700);
        gtk_widget_show_all(window);
        gdk_pixbuf_fill(picture, 0x2f6fd6ff);
    }
    // Destroying the window also destroys the scrolled window and the view inside it. The unrefs
    // drop the references held since creation.
    ~PlainTree() {
        gtk_widget_destroy(window);
        g_object_unref(store);
        g_object_unref(picture);
    }
    void Append(GtkTreeIter* iter, GtkTreeIter* parent, unsigned id,
                const platform::GbkText& caption) {
        gtk_tree_store_append(store, iter, parent);
        // The GBK caption is converted to UTF-8 for the text renderer. The temporary string lives
        // until the end of this statement, and -1 ends the column/value list.
        gtk_tree_store_set(store, iter, 0, id, 1, caption.ToUtf8().c_str(), 2, picture, 3, picture,
                           -1);
    }
    void Run() {
        // Clearing first makes every round insert the full tree into an empty store, rather than
        // adding to the rows of the previous round.
        gtk_tree_store_clear(store);
        // Ids count up from 1 depth-first, e.g. the first area gets 1, its first game 2, and that
        // game's rooms 3 to 22.
        unsigned id = 0;
        for (const auto& area : catalogue.areas()) {
            GtkTreeIter area_iter;
            // The captions come from CatalogueTree's own functions, so both trees carry the same
            // texts.
            Append(&area_iter, nullptr, ++id, lobby::CatalogueTree::AreaCaption(area, nullptr));
            for (const auto& game : area.games) {
                GtkTreeIter game_iter;
                Append(&game_iter, &area_iter, ++id,
                       lobby::CatalogueTree::GameCaption(game, false, nullptr));
                for (const auto& room : game.rooms) {
                    GtkTreeIter room_iter;
                    Append(&room_iter, &game_iter, ++id,
                           lobby::CatalogueTree::RoomCaption(room, nullptr));
                }
            }
            // Shown as the lobby shows it: every area open.
            GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(store), &area_iter);
            // Passing FALSE opens only the area's level, so its game rows show but stay closed.
            gtk_tree_view_expand_row(GTK_TREE_VIEW(view), path, FALSE);
            gtk_tree_path_free(path);
        }
        FinishPendingWork();
    }
};

// Leaves every message to the default handling; the window only hosts the panel.
platform::MessageResult Plain(platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                              std::intptr_t lp) {
    return platform::DefaultWindowProcedure(w, m, wp, lp);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    // i + 1 < argc ensures --rounds has a value after it. A non-number or 0 reads as 0 through
    // atoi and is raised to 1.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[++i]));
        }
    }
    // Set before the window system starts, overwriting any existing value, so GDK opens an X11
    // display.
    setenv("GDK_BACKEND", "x11", 1);
    if (!platform::StartWindowSystem(platform::Backend::Gtk)) {
        std::fprintf(stderr, "game_tree_bench: needs an X display\n");
        return 1;
    }
    // The class must be registered before CreateWindow names it.
    platform::RegisterWindowClass({"GameTreeBench", &Plain});
    platform::WindowCreation creation;
    creation.class_name = "GameTreeBench";
    creation.rect = {0, 0, 320, 720};
    creation.style = platform::kStyleVisible | platform::kStyleCaption;
    platform::WindowHandle parent = platform::CreateWindow(creation);
    {
        LobbyTree ours(parent);
        PlainTree theirs;
        const bench::SideBySide result = bench::RoundTimer(rounds, 1).Compare(
            [&](long) { ours.Run(); }, [&](long) { theirs.Run(); });
        // Guards a zero reference. For example, 30 ms against 24 ms gives 1.25, which meets the
        // 1.5 goal.
        const double ratio = result.reference_ns > 0 ? result.measured_ns / result.reference_ns : 0;
        std::printf("game_tree_bench: %d areas, %d games, %d rooms with counts; median of %d "
                    "alternating rounds\n",
                    kAreas, kAreas * kGamesPerArea, kAreas * kGamesPerArea * kRoomsPerGame, rounds);
        std::printf("%-44s %10.2f ms\n", "lobby (catalogue tree over the game list panel)",
                    result.measured_ns / 1e6);
        std::printf("%-44s %10.2f ms\n", "GtkTreeStore, same rows (reference)",
                    result.reference_ns / 1e6);
        std::printf("ratio lobby / reference: %.2f (goal at most 1.50: %s)\n", ratio,
                    ratio <= 1.5 ? "met" : "missed");
    }
    platform::StopWindowSystem();
    return 0;
}
