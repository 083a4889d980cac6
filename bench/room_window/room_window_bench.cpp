// The room window's elements in a room of 1000 tables (4 seats) and 5000 players, with
// 200 player changes a second applied between frames (about 7 per frame at 30 frames a
// second):
//   - the time of one frame (tick, record, render) while the table view scrolls, and
//     while the player list scrolls, as a share of the 33 ms frame budget (goal under 10%);
//   - the time from the end of the entry batches to the first painted list, next to the
//     time to apply the same batches to the room's data alone, in the same run.
// Frames are drawn into the window's back buffer as the window draws them (only what changed);
// copying the changed area to the screen is not timed.

#include "bench/side_by_side.h"
#include "engine/files/resource_files.h"
#include "engine/graphics/painter.h"
#include "engine/resources/resource_manager.h"
#include "engine/ui/element_root.h"
#include "room/elements/player_list.h"
#include "room/elements/room_data.h"
#include "room/elements/table_view.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace room;
using Clock = std::chrono::steady_clock;

constexpr int kTables = 1000;
constexpr int kSeats = 4;
constexpr int kPlayers = 5000;
constexpr int kChangesPerFrame = 7;
constexpr double kBudgetMs = 1000.0 / 30;
constexpr std::int32_t kOwnId = 100000;

class BenchRoot : public engine::ElementRoot {
  public:
    engine::Painter* GetPainter() override { return &painter; }
    // As the window does: what an element marks changed is redrawn in the next frame.
    void InvalidateScreen(const engine::ElementRect& rect) override {
        painter.Invalidate({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    }
    engine::Painter painter;
};

PlayerRecord Player(std::int32_t id) {
    PlayerRecord r;
    r.area = 1;
    r.id = id;
    r.nickname = "player" + std::to_string(id);
    r.sex = id % 2 ? '1' : '0';
    r.score = id % 977;
    r.wealth = 1000 + id;
    r.member_level = id % 7 == 0 ? 1 : 0;
    r.wins = id % 13;
    r.losses = id % 5;
    const int place = id - kOwnId - 1;
    if (place >= 0 && place < kTables * kSeats) {
        r.table = static_cast<std::uint16_t>(place / kSeats + 1);
        r.seat = static_cast<std::uint8_t>(place % kSeats);
        r.state = US_SITDOWN;
    }
    return r;
}

// The entry batches: the tables, then every player, as one batch each.
void ApplyEntry(RoomModel& model) {
    model.BuildTables(kTables, kSeats);
    model.SetOwn(MakePlayerKey(1, kOwnId));
    model.BeginPlayerBatch();
    model.ApplyPlayerInfo(Player(kOwnId));
    for (int i = 1; i < kPlayers; ++i) {
        model.ApplyPlayerInfo(Player(kOwnId + i));
    }
    model.EndPlayerBatch();
}

// Players seated in the room change state: sit, ready, play.
class Churn {
  public:
    void Apply(elements::OwnRoomData& data) {
        data.Write([&](RoomModel& model) {
            for (int i = 0; i < kChangesPerFrame; ++i) {
                const std::int32_t id = kOwnId + 1 + static_cast<std::int32_t>(pick_(random_));
                const PlayerEntry* player = model.FindPlayer(MakePlayerKey(1, id));
                if (!player) {
                    continue;
                }
                PlayerStateRecord change;
                change.state = static_cast<std::uint8_t>(1 + (player->record.state % 4));
                change.table = player->record.table;
                change.seat = player->record.seat;
                change.area = 1;
                change.id = id;
                model.ApplyPlayerState(change);
            }
        });
    }

  private:
    std::mt19937 random_{7};
    std::uniform_int_distribution<int> pick_{0, kTables* kSeats - 1};
};

struct Window {
    BenchRoot root;
    elements::TableView* tables = nullptr;
    elements::PlayerList* list = nullptr;
};

double DrawFrame(Window& window) {
    const auto start = Clock::now();
    window.root.TickTree(1.0f / 30);
    window.root.painter.BeginScene();
    window.root.DrawTree();
    window.root.painter.EndScene(true); // no screen: the changed area is only forgotten
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(values.size() * share))];
}

bool LoadSkin() {
    const std::string pack = std::string(LOBBY_STAGE_DIR) + "/Lobby/RES/ResZarnet.dat";
    if (!engine::AttachPack(pack)) {
        return false;
    }
    const auto description = engine::ReadFromPacks("ResZarnet.xml");
    return description && engine::LoadResourceList(description->data(), description->size(),
                                                   nullptr, false, engine::kDuplicatesTolerated);
}

void Build(Window& window, elements::OwnRoomData& data) {
    const std::string folder = std::string(LOBBY_STAGE_DIR) + "/Lobby/";
    window.root.Create("room", 1024, 720, nullptr);
    window.root.painter.Init(1024, 720);
    auto tables = std::make_unique<elements::TableView>(data, folder);
    tables->Create("Container", 748, 474, nullptr);
    window.tables = window.root.AddChild(std::move(tables), 8, 78);
    auto list = std::make_unique<elements::PlayerList>(data, folder);
    list->Create("uiUserList", 244, 274, nullptr);
    window.list = window.root.AddChild(std::move(list), 772, 25);
    window.tables->SetSize(748, 474);
    window.list->SetSize(244, 274);
}

void Report(const char* what, const std::vector<double>& frames) {
    const double median = Median(frames);
    std::printf("%-34s median %.3f ms (%.1f%% of the 33 ms budget), 95th %.3f ms, "
                "worst %.3f ms; goal under 10%%: %s\n",
                what, median, 100 * median / kBudgetMs, Percentile(frames, 0.95),
                *std::max_element(frames.begin(), frames.end()),
                median < kBudgetMs / 10 ? "met" : "MISSED");
}

} // namespace

int main() {
    if (!LoadSkin()) {
        std::fprintf(stderr, "room_window_bench: no skin pack under %s (build skin_ResZarnet)\n",
                     LOBBY_STAGE_DIR);
        return 1;
    }
    elements::OwnRoomData data;
    data.Write(ApplyEntry);
    Window window;
    Build(window, data);
    window.tables->RoomChanged();
    window.list->ModelChanged();
    DrawFrame(window);

    Churn churn;
    constexpr int kFrames = 600;
    std::vector<double> tableFrames;
    for (int frame = 0; frame < kFrames; ++frame) {
        churn.Apply(data);
        window.tables->ModelChanged();
        window.list->ModelChanged();
        window.tables->ScrollBy(frame % 200 < 100 ? 30 : -30);
        tableFrames.push_back(DrawFrame(window));
    }
    std::vector<double> listFrames;
    for (int frame = 0; frame < kFrames; ++frame) {
        churn.Apply(data);
        window.tables->ModelChanged();
        window.list->ModelChanged();
        window.list->OnMouseWheel(0, 0, frame % 400 >= 200);
        listFrames.push_back(DrawFrame(window));
    }
    const std::size_t players =
        data.Read([](const RoomModel& model) { return model.PlayerCount(); });
    std::printf("room of %d tables, %zu players, %d changes a frame (200 a second at 30 fps)\n",
                kTables, players, kChangesPerFrame);
    Report("frame, table view scrolling:", tableFrames);
    Report("frame, player list scrolling:", listFrames);

    // The entry batches: the data alone, next to the end of the batches to the first
    // painted list (the window learns of the new room and draws it once).
    bench::RoundTimer timer(9, 1);
    const bench::SideBySide entry = timer.Compare(
        [&](long) {
            // Only what follows the batches is timed here: the window's refresh and frame.
            window.tables->RoomChanged();
            window.list->ModelChanged();
            window.root.painter.InvalidateAll();
            DrawFrame(window);
        },
        [&](long) {
            elements::OwnRoomData fresh;
            fresh.Write(ApplyEntry);
        });
    std::printf("entry batches applied to the room's data alone: %.2f ms\n",
                entry.reference_ns / 1e6);
    std::printf("end of the entry batches to the first painted list: %.2f ms (%.1f%% of the "
                "batches' own time)\n",
                entry.measured_ns / 1e6, 100 * entry.measured_ns / entry.reference_ns);
    engine::DestroyResourceManager();
    return 0;
}
