#pragma once

#include "lobby/core/game_catalogue.h"
#include "panel/game_list_panel_object.h"
#include "platform/text/gbk_text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace lobby {

// What a tree item stands for: indexes into the catalogue.
struct CatalogueNode {
    enum Kind { Area = 1, Game = 3, Room = 5 };
    Kind kind = Area;
    std::size_t area = 0;
    std::size_t game = 0;
    std::size_t room = 0;
};

// How the tree shows the catalogue (inside.ini [VIMBRY]).
struct TreeOptions {
    bool show_game_key = false; // game captions show the keyword instead of the sum
    bool sort_node = false;     // games grouped under their room module kind
};

// Image indexes of the tree's image list ("ICO\\TreeNode\\0..12.BMP").
inline constexpr std::int32_t kImageArea = 0;
inline constexpr std::int32_t kImageGroup = 3;
inline constexpr std::int32_t kImageGroupSelected = 4;
inline constexpr std::int32_t kImageGame = 11;
inline constexpr std::int32_t kImageRoom = 12;

// Shows a catalogue in the game list panel and keeps the item -> node map.
class CatalogueTree {
  public:
    CatalogueTree(GameCatalogue& catalogue, panel::GameListPanelObject& tree)
        : catalogue_(catalogue), tree_(tree) {}

    // Empties the tree and inserts every area, game and room; then shows the captions with
    // `status` (the text shown until the counts arrive). `game_image` gives a game's image
    // index (its icon, or kImageGame).
    void Build(const TreeOptions& options, const platform::GbkText& status,
               const std::function<std::int32_t(const CatalogueGame&)>& game_image);
    // Rewrites every item's text: with a status text the areas show it and games and rooms
    // their plain captions; without one, the counts.
    void RefreshCaptions(const TreeOptions& options, const platform::GbkText* status);
    // Reads the icons of the games with `keyword` again (every game for an empty one, the
    // keyword compared without case) and sets them on their items; the number of games.
    std::size_t
    RefreshGameIcons(const std::string& keyword,
                     const std::function<std::int32_t(const CatalogueGame&)>& game_image);
    std::optional<CatalogueNode> NodeOf(std::uint32_t item) const;
    void Clear() { items_.clear(); }
    std::size_t item_count() const { return items_.size(); }

    // Caption texts, exposed for tests.
    static platform::GbkText RoomCaption(const CatalogueRoom& room,
                                         const platform::GbkText* status);
    static platform::GbkText GameCaption(const CatalogueGame& game, bool show_game_key,
                                         const platform::GbkText* status);
    static platform::GbkText AreaCaption(const CatalogueArea& area,
                                         const platform::GbkText* status);

  private:
    void InsertGame(std::size_t a, std::size_t g, std::uint32_t parent, std::int32_t image);

    GameCatalogue& catalogue_;
    panel::GameListPanelObject& tree_;
    std::unordered_map<std::uint32_t, CatalogueNode> items_;
};

} // namespace lobby
