/*
 * Tests the Game menu and the menu bar built around it, on the fixture's live game screen with
 * HOME in a temporary folder. Each case reads items from game_menu_items or build_game_menubar,
 * runs an item's command as the bar would, then checks the board, the score scroll's panels, the
 * clipboard or files under the log folder. Size items only request a new game, which is built at
 * the next frame. Copy and Save report through the scroll's newest panel and leave the log's
 * entries in place.
 */
#include "game/tessaglobe_app/content/game_menu.h"

#include <gtest/gtest.h>

#include "game/tessaglobe_app/content/tests/csv_reader.h"
#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "zelkor/zelkor_base/tests/fresh_process.h"
#include "zelkor/zelkor_canvas/platform/clipboard.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/template_menubar.h"

namespace tessaglobe::app::testing {
namespace {

using zelkor::menu::MenuItem;
using zelkor::menu::MenuItemKind;
using zelkor::menu::MenuItems;

// Turns items into their labels, with "---" for each separator, so a whole menu compares as one
// vector of strings.
std::vector<std::string> labels(const MenuItems& items) {
    std::vector<std::string> out;
    for (const MenuItem& item : items) {
        out.push_back(item.kind == MenuItemKind::Separator ? "---" : item.label.get_untracked());
    }
    return out;
}

class GameMenuTest : public GameFixture {
protected:
    // The items of the Game menu as the bar holds them.
    MenuItems game_items() const { return game_menu_items(content()); }
    // The first Game item is the New Game submenu; its size items are read from its source on each
    // call.
    MenuItems size_items() const { return game_items().at(0).submenu_source->items(); }
    // The label of the item of that text, activated as the bar activates it.
    void activate(const MenuItems& items, std::string_view label) const {
        // Runs the first item whose label equals the text. The ASSERT_TRUE returns only from this
        // helper, so a caller carries on after a missing command.
        for (const MenuItem& item : items) {
            if (item.label.get_untracked() == label) {
                ASSERT_TRUE(item.command);
                item.command->execute();
                return;
            }
        }
        // Reached only when no label matches.
        FAIL() << "no item " << label;
    }
    std::filesystem::path log_folder() const { return home_.path() / "Documents" / "Lexorb"; }
    // Adds one Reverse event straight to the game log, without playing a move, so there are rows
    // to copy or save.
    void record_action() const {
        content().game_log.borrow_mut()->record(
            ActionEvent{.selection_len = 3, .coin_cost = 15, .action = WordActionKind::Reverse});
    }
};

TEST_F(GameMenuTest, BarHoldsTheFourMenusAndTheApplicationMenuLosesItsInspector) {
    auto status = zelkor::reactive::create_signal(std::string("Lexorb"));
    auto inspector = zelkor::reactive::create_signal(false);
    const zelkor::menu::MenuBarView bar = build_game_menubar(content(), status, inspector);
    // The application menu's title is the status signal's text.
    EXPECT_EQ(bar.titles, (std::vector<std::string>{"Lexorb", "&Game", "&Edit", "&Theme"}));
    ASSERT_EQ(bar.menus.size(), 4u);
    EXPECT_EQ(labels(bar.menus[0]), (std::vector<std::string>{"About Lexorb", "---", "&Quit"}));
    EXPECT_EQ(labels(bar.menus[1]),
              (std::vector<std::string>{"New Game", "---", "Copy Game Log", "Save Game Log"}));
    EXPECT_EQ(bar.menus[1][0].kind, MenuItemKind::Submenu);
    EXPECT_EQ(labels(bar.menus[2]), labels(zelkor::menu::create_edit_menu_items(status)));

    EXPECT_EQ(
        labels(size_items()),
        (std::vector<std::string>{"Size 4 (252 cells)", "Size 5 (362 cells)", "Size 6 (492 cells)",
                                  "Size 7 (642 cells)", "Size 8 (812 cells)", "Size 9 (1002 cells)",
                                  "Size 10 (1212 cells)"}));
    // Nothing of the Game menu answers to a key.
    MenuItems all = game_items();
    // Appends the seven size items to the top-level ones, so every item is checked for a mnemonic
    // and a shortcut.
    for (const MenuItem& item : size_items()) all.push_back(item);
    for (const MenuItem& item : all) {
        EXPECT_FALSE(item.mnemonic) << item.label.get_untracked();
        EXPECT_FALSE(item.shortcut) << item.label.get_untracked();
    }
}

TEST_F(GameMenuTest, SizeItemsStartOneNewGameAtTheNextFrameWithTheLevelChosenLast) {
    struct Case {
        std::vector<std::string_view> chosen;
        std::size_t cells;
    };
    // The first case chooses two sizes before any frame and expects only the last, 252 cells;
    // game_over is set first so each case can see the new game clear it.
    for (const Case& c : {Case{{"Size 8 (812 cells)", "Size 4 (252 cells)"}, 252},
                          Case{{"Size 6 (492 cells)"}, 492}}) {
        ui().game_over.set(true);
        const std::size_t before = content().board.borrow()->cells.size();
        for (std::string_view label : c.chosen) activate(size_items(), label);
        // Nothing happens before the frame.
        EXPECT_EQ(content().board.borrow()->cells.size(), before);
        frame();
        EXPECT_EQ(content().board.borrow()->cells.size(), c.cells);
        EXPECT_EQ(content().world.borrow()->cell_count(), c.cells);
        // The frame consumes the request: the pending flag is down and the scroll holds only the
        // new game's panel.
        EXPECT_FALSE(content().pending_new_game.get());
        EXPECT_FALSE(ui().game_over.get());
        EXPECT_EQ(scroll_texts(),
                  (std::vector<std::string>{fmt::format("New Game \u2014 {} cells", c.cells)}));
        // A second frame leaves the board as it is, so the request started one game, not two.
        frame();
        EXPECT_EQ(content().board.borrow()->cells.size(), c.cells);
    }
}

TEST_F(GameMenuTest, CopyPutsTheCsvOnTheClipboardAndCountsTheEvents) {
    activate(game_items(), "Copy Game Log");
    // Reads the shared clipboard under its mutex, giving "<nothing>" when it holds no text.
    const auto read_back = [] {
        auto shared = zelkor::canvas::platform::clipboard_mutex();
        EXPECT_TRUE(shared);
        std::lock_guard lock((*shared)->mutex);
        return (*shared)->clipboard->get_text().value_or("<nothing>");
    };
    // An empty log copies as the CSV header and a newline alone, reported as 0 events.
    EXPECT_EQ(read_back(), std::string(GAME_LOG_CSV_HEADER) + "\n");
    EXPECT_EQ(latest_message(), "Game log copied (0 events)");

    record_action();
    record_action();
    activate(game_items(), "Copy Game Log");
    EXPECT_EQ(read_back(), content().game_log.borrow()->to_csv());
    // The header plus the two recorded events make three rows.
    const auto rows = read_csv(read_back());
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(rows->size(), 3u);
    EXPECT_EQ(latest_message(), "Game log copied (2 events)");
}

TEST_F(GameMenuTest, ACopyTheClipboardRefusesIsReportedAsFailed) {
    // The case runs in a separate process, so the changed environment reaches no other test.
    zelkor::testing_support::in_fresh_process([this] {
        // X11 without a display: the process has no clipboard to copy to.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("DISPLAY");
        record_action();
        activate(game_items(), "Copy Game Log");
        EXPECT_EQ(scroll_texts(), (std::vector<std::string>{"Copy failed"}));
        EXPECT_EQ(content().game_log.borrow()->entries.size(), 1u);
        // This copy of the program ends without unwinding: its HOME goes now.
        std::error_code ec;
        std::filesystem::remove_all(home_.path(), ec);
    });
}

TEST_F(GameMenuTest, SaveWritesTheLogAndShowsItsFileName) {
    record_action();
    activate(game_items(), "Save Game Log");
    ASSERT_EQ(content().game_log.borrow()->saved_files.size(), 1u);
    const std::filesystem::path saved = content().game_log.borrow()->saved_files[0];
    EXPECT_EQ(saved.parent_path(), log_folder());
    EXPECT_EQ(latest_message(), "Saved " + saved.filename().string());
    EXPECT_EQ(read_file(saved), content().game_log.borrow()->to_csv());
    EXPECT_EQ(content().game_log.borrow()->entries.size(), 1u);
}

TEST_F(GameMenuTest, ASaveThatCannotWriteShowsSaveFailedAndKeepsTheLog) {
    record_action();
    // A file where the Documents folder should be: the log folder cannot be made.
    write_file(home_.path() / "Documents", "not a folder");
    activate(game_items(), "Save Game Log");
    EXPECT_EQ(latest_message(), "Save failed");
    EXPECT_EQ(content().game_log.borrow()->entries.size(), 1u);
    // A failed save records no file name.
    EXPECT_TRUE(content().game_log.borrow()->saved_files.empty());
}

}  // namespace
}  // namespace tessaglobe::app::testing
