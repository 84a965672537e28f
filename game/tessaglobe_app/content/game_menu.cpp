/*
 * Builds the game window's menu bar. The app menu comes from the kit, with its Inspector items
 * dropped and its Quit made to save an unsaved game log first. The Game menu offers one New Game
 * item per board size, plus items that copy and save the log. The log items report their result in
 * the score scroll. A size item only records the chosen level in `pending_new_game`; the frame
 * tick picks it up on the next frame, clears it and builds the new board, so the board is never
 * rebuilt inside menu dispatch.
 */
#include "game/tessaglobe_app/content/game_menu.h"

#include <fmt/format.h>

#include <utility>

#include "game/tessaglobe_app/content/game_handlers.h"
#include "game/tessaglobe_app/rules/game_log.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/platform/clipboard.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/template_menubar.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

namespace tessaglobe::app {

namespace {

using zelkor::menu::MenuItem;
using zelkor::menu::MenuItemBuilder;
using zelkor::menu::MenuItemKind;
using zelkor::menu::MenuItems;

constexpr std::string_view APP_NAME = "Lexorb";

// What the log items need of the content: the log and the place to answer in.
struct LogHandles {
    SharedGameLog game_log;
    SharedScoreScroll score_scroll;
};

// The CSV and its event count are taken under one borrow, which ends before the clipboard call and
// the message push.
void copy_log(const LogHandles& handles) {
    std::string csv;
    std::size_t events = 0;
    {
        const auto log = handles.game_log.borrow();
        csv = log->to_csv();
        events = log->entries.size();
    }
    const auto copied = zelkor::canvas::platform::copy_text(csv);
    if (copied) {
        handles.score_scroll.borrow_mut()->push_message(
            fmt::format("Game log copied ({} events)", events));
    } else {
        zelkor::log::error("Failed to copy game log: {}",
                           zelkor::canvas::platform::display(copied.error()));
        handles.score_scroll.borrow_mut()->push_message("Copy failed");
    }
    zelkor::canvas::request_global_repaint();
}

void save_log(const LogHandles& handles) {
    // The log remembers the files it was saved to, so this borrow is for change; its entries
    // stay as they are.
    auto saved = handles.game_log.borrow_mut()->save_to_file();
    if (saved) {
        handles.score_scroll.borrow_mut()->push_message(
            fmt::format("Saved {}", shown_log_file_name(*saved)), {saved_folder_detail(*saved)});
    } else {
        zelkor::log::error("Failed to save game log: {}", saved.error().message());
        handles.score_scroll.borrow_mut()->push_message("Save failed");
    }
    zelkor::canvas::request_global_repaint();
}

// The kit's Quit ends the process at once; the game's first keeps an unsaved game.
MenuItems saving_before_quit(MenuItems items, const TessaglobeContent& content) {
    // The kit's Quit is found by its label "&Quit" and must carry an action. The new action holds
    // a copy of the content and the kit's own action, runs `save_game_on_quit`, then quits
    // whatever the save returned.
    for (MenuItem& item : items) {
        if (item.kind != MenuItemKind::Action || item.label.get_untracked() != "&Quit" ||
            !item.command || !item.command->action) {
            continue;
        }
        item.command->action =
            std::make_shared<std::function<void()>>([content, quit = item.command->action] {
                save_game_on_quit(content);
                (*quit)();
            });
    }
    return items;
}

// Nothing changes until the next tick, and the repaint request is what brings that frame about.
void store_new_game(const SharedCell<std::optional<std::uint32_t>>& pending, std::uint32_t level) {
    pending.set(level);
    zelkor::canvas::request_global_repaint();
}

}  // namespace

// Matches the count `reset_game` logs. For example, level 0 gives 10·1·1+2 = 12 cells, and level 2
// gives 10·3·3+2 = 92.
std::uint32_t board_cell_count(std::uint32_t level) {
    return 10 * (level + 1) * (level + 1) + 2;
}

std::string new_game_label(std::uint32_t level) {
    return fmt::format("Size {} ({} cells)", level, board_cell_count(level));
}

MenuItems game_menu_items(const TessaglobeContent& content) {
    MenuItems sizes;
    // The size range is inclusive at both ends. Each item's callback holds its own level and a
    // handle to the shared pending cell.
    for (std::uint32_t level = SMALLEST_BOARD_LEVEL; level <= LARGEST_BOARD_LEVEL; ++level) {
        sizes.push_back(MenuItem::action(new_game_label(level))
                            .on_activate([pending = content.pending_new_game, level] {
                                store_new_game(pending, level);
                            }));
    }
    // Each log item's callback keeps its own copy of these two handles.
    const LogHandles handles{content.game_log, content.score_scroll};
    MenuItems items;
    items.push_back(MenuItem::submenu(std::string("New Game")).submenu_items(std::move(sizes)));
    items.push_back(MenuItemBuilder::separator());
    items.push_back(MenuItem::action(std::string("Copy Game Log")).on_activate([handles] {
        copy_log(handles);
    }));
    items.push_back(MenuItem::action(std::string("Save Game Log")).on_activate([handles] {
        save_log(handles);
    }));
    return items;
}

MenuItems app_menu_items(zelkor::reactive::RwSignal<std::string> status,
                         zelkor::reactive::RwSignal<bool> inspector) {
    MenuItems kit =
        zelkor::menu::create_app_menu_items(std::string(APP_NAME), inspector, std::move(status));
    MenuItems items;
    for (MenuItem& item : kit) {
        // Any item whose label contains "Inspector" is removed.
        if (item.label.get_untracked().find("Inspector") != std::string::npos) continue;
        const bool separator = item.kind == MenuItemKind::Separator;
        // A separator is skipped when the last kept item is already a separator, so removing the
        // Inspector items leaves no doubled line. A separator at the very start is still kept.
        if (separator && !items.empty() && items.back().kind == MenuItemKind::Separator) continue;
        items.push_back(std::move(item));
    }
    return items;
}

zelkor::menu::MenuBarView build_game_menubar(const TessaglobeContent& content,
                                             zelkor::reactive::RwSignal<std::string> status,
                                             zelkor::reactive::RwSignal<bool> inspector) {
    // The Quit wrapping is applied after the filtering, to the items that remain.
    return zelkor::menu::MenuBarViewBuilder()
        .menu(std::string(APP_NAME),
              saving_before_quit(app_menu_items(status, std::move(inspector)), content))
        .menu("&Game", game_menu_items(content))
        .menu("&Edit", zelkor::menu::create_edit_menu_items(status))
        .menu("&Theme", zelkor::menu::create_theme_menu_items(status))
        .build();
}

}  // namespace tessaglobe::app
