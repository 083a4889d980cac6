/*
 * Shows the game catalogue as a tree in the game list panel: areas at the top, optionally three
 * group items per area, games under them and rooms under each game. Build clears the tree and
 * inserts every item. It stores each item handle on its catalogue entry and maps it in items_ to
 * area, game and room indexes, then writes the captions. RefreshCaptions and RefreshGameIcons
 * reach items through those stored handles, so they need Build first. NodeOf turns a tree item
 * back into catalogue indexes.
 */
#include "lobby/core/catalogue_tree.h"

#include "engine/text/gbk_text.h"

#include <array>
#include <strings.h>

namespace lobby {

namespace {

platform::GbkText Gbk(const char* utf8) {
    return platform::GbkText::FromUtf8(utf8);
}

platform::GbkText WithCount(const platform::GbkText& caption, std::int32_t count) {
    // A count shows as " [12" followed by this suffix, so caption "Chess" with 12 gives "Chess
    // [12" plus the suffix bytes. Joining raw GBK bytes keeps the caption's encoding.
    static const platform::GbkText suffix = Gbk("人]");
    return platform::GbkText::FromBytes(caption.Bytes() + " [" + std::to_string(count) +
                                        suffix.Bytes());
}

// The three groups of SORTNODE, in their order, and which group a game goes to.
std::array<platform::GbkText, 3> GroupCaptions() {
    return {Gbk("普通房间模块"), Gbk("单通讯房间模块"), Gbk("其他房间模块")};
}

// Room modules "Zarnet" and "ZarnetOne" go to groups 0 and 1, compared without case. Any other
// value goes to group 2, so every game has a group.
std::size_t GroupOf(const CatalogueGame& game) {
    if (engine::GbkEqualsNoCase(game.room_module, "Zarnet")) {
        return 0;
    }
    if (engine::GbkEqualsNoCase(game.room_module, "ZarnetOne")) {
        return 1;
    }
    return 2;
}

} // namespace

platform::GbkText CatalogueTree::RoomCaption(const CatalogueRoom& room,
                                             const platform::GbkText* status) {
    // While a status text is given, a room shows its bare caption; otherwise its online count.
    return status ? room.caption : WithCount(room.caption, room.online);
}

platform::GbkText CatalogueTree::GameCaption(const CatalogueGame& game, bool show_game_key,
                                             const platform::GbkText* status) {
    // The keyword form wins over the status text, so such captions never show the status.
    if (show_game_key) {
        // The keyword is the document's bytes, as the caption is.
        return platform::GbkText::FromBytes(game.caption.Bytes() + " [" + game.keyword + "]");
    }
    return status ? game.caption : WithCount(game.caption, GameCatalogue::GameTotal(game));
}

platform::GbkText CatalogueTree::AreaCaption(const CatalogueArea& area,
                                             const platform::GbkText* status) {
    if (status) {
        // Only areas show the status text itself, in brackets after the caption.
        return platform::GbkText::FromBytes(area.caption.Bytes() + " [" + status->Bytes() + "]");
    }
    return WithCount(area.caption, GameCatalogue::AreaTotal(area));
}

void CatalogueTree::Build(const TreeOptions& options, const platform::GbkText& status,
                          const std::function<std::int32_t(const CatalogueGame&)>& game_image) {
    // Old items and their map entries are dropped first, so handles from an earlier build no
    // longer resolve through NodeOf.
    tree_.DeleteAllItems();
    items_.clear();
    auto& areas = catalogue_.areas();
    for (std::size_t a = 0; a < areas.size(); ++a) {
        CatalogueArea& area = areas[a];
        area.item = tree_.InsertItem(area.caption.Bytes().c_str(), panel::kTreeTopLevel, kImageArea,
                                     kImageArea);
        items_[area.item] = {CatalogueNode::Area, a, 0, 0};
        std::array<std::uint32_t, 3> groups{};
        // Group items are never entered in items_, so NodeOf gives nullopt for them.
        if (options.sort_node) {
            const auto captions = GroupCaptions();
            for (std::size_t i = 0; i < groups.size(); ++i) {
                groups[i] = tree_.InsertItem(captions[i].Bytes().c_str(), area.item, kImageGroup,
                                             kImageGroupSelected);
            }
        }
        for (std::size_t g = 0; g < area.games.size(); ++g) {
            // With sort_node, a game whose module is ZarnetOne goes under groups[1]. Without it,
            // every game hangs directly from its area.
            const std::uint32_t parent =
                options.sort_node ? groups[GroupOf(area.games[g])] : area.item;
            InsertGame(a, g, parent, game_image(area.games[g]));
        }
        if (options.sort_node) {
            for (std::uint32_t group : groups) {
                tree_.Expand(group, panel::kTreeExpandCode);
            }
        }
        tree_.Expand(area.item, panel::kTreeExpandCode);
    }
    // Items were inserted with bare captions; this pass writes the status form over them.
    RefreshCaptions(options, &status);
}

void CatalogueTree::InsertGame(std::size_t a, std::size_t g, std::uint32_t parent,
                               std::int32_t image) {
    CatalogueGame& game = catalogue_.areas()[a].games[g];
    // The handle is kept on the catalogue entry, and later refreshes use it to reach the item.
    game.item = tree_.InsertItem(game.caption.Bytes().c_str(), parent, image, image);
    items_[game.item] = {CatalogueNode::Game, a, g, 0};
    for (std::size_t r = 0; r < game.rooms.size(); ++r) {
        CatalogueRoom& room = game.rooms[r];
        room.item =
            tree_.InsertItem(room.caption.Bytes().c_str(), game.item, kImageRoom, kImageRoom);
        items_[room.item] = {CatalogueNode::Room, a, g, r};
    }
}

std::size_t CatalogueTree::RefreshGameIcons(
    const std::string& keyword,
    const std::function<std::int32_t(const CatalogueGame&)>& game_image) {
    std::size_t refreshed = 0;
    for (auto& area : catalogue_.areas()) {
        for (auto& game : area.games) {
            // Games never inserted keep item 0 and are skipped, and an empty keyword matches every
            // other game.
            if (game.item == 0 ||
                (!keyword.empty() && ::strcasecmp(game.keyword.c_str(), keyword.c_str()) != 0)) {
                continue;
            }
            const std::int32_t image = game_image(game);
            tree_.SetItemImages(game.item, image, image);
            ++refreshed;
        }
    }
    // The count covers only games whose images were set.
    return refreshed;
}

void CatalogueTree::RefreshCaptions(const TreeOptions& options, const platform::GbkText* status) {
    for (auto& area : catalogue_.areas()) {
        for (auto& game : area.games) {
            for (auto& room : game.rooms) {
                tree_.SetItemText(room.item, RoomCaption(room, status).Bytes().c_str());
            }
            tree_.SetItemText(game.item,
                              GameCaption(game, options.show_game_key, status).Bytes().c_str());
        }
        tree_.SetItemText(area.item, AreaCaption(area, status).Bytes().c_str());
    }
}

std::optional<CatalogueNode> CatalogueTree::NodeOf(std::uint32_t item) const {
    // Only area, game and room items are in the map, so any other handle gives nullopt.
    auto found = items_.find(item);
    if (found == items_.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace lobby
