/*
 * Exercises the tile-action and screenshot handlers on GameFixture's running game. It checks each
 * keyed action's cost, letter change, message, undo step and log entry, Randomize's charge, and
 * that refused actions leave everything untouched. It also checks that a screenshot queues a
 * stable action with a fresh name and reports success only once the file exists, or failure when
 * the file never comes or the folder cannot exist.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <variant>

#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"

namespace tessaglobe::app::testing {
namespace {

using Path = std::vector<std::size_t>;

// Drains every pending stable action and keeps only the screenshots, so other actions are
// discarded, and a later call sees only actions queued after this one.
class ActionButtonsTest : public GameFixture {
protected:
    // The screenshots the game has queued for the shell.
    std::vector<std::string> queued_screenshots() {
        std::vector<std::string> out;
        for (const auto& action : zelkor::canvas::take_pending_stable_actions()) {
            if (const auto* shot =
                    std::get_if<zelkor::canvas::StableAction::Screenshot>(&action.kind)) {
                out.push_back(shot->output_path);
            }
        }
        return out;
    }
    // Under the fixture's temporary home.
    std::filesystem::path shots_folder() const {
        return home_.path() / "Documents" / "Lexorb" / "screenshots";
    }
};

// Table-driven: each case respells the chain as ABCDE and selects its first n cells. For example,
// Reverse over ABCD gives DCBA for 6 coins, and both cycles over ABC cost 2.
TEST_F(ActionButtonsTest, EachButtonChargesItsCostAndLeavesOneUndoStep) {
    struct Case {
        WordActionKind kind;
        std::size_t n;
        std::uint32_t cost;
        std::string message;
        std::u32string after;
    };
    const Case cases[] = {
        {WordActionKind::SwapEnds, 5, 7, "Swap Ends \u2014 7C", U"EBCDA"},
        {WordActionKind::Reverse, 4, 6, "Reverse \u2014 6C", U"DCBA"},
        {WordActionKind::CycleForward, 3, 2, "Cycle Fwd \u2014 2C", U"CAB"},
        {WordActionKind::CycleBackward, 3, 2, "Cycle Bwd \u2014 2C", U"BCA"},
    };
    const Path chain = visible_chain(5);
    ASSERT_EQ(chain.size(), 5u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        spell(chain, U"ABCDE");
        const Path path(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(c.n));
        select(path);
        const std::uint32_t before = coins();
        // Read before the action, so the check below proves the action added exactly one undo
        // step.
        const std::size_t depth = content().history.borrow()->undo_depth();
        handlers->run_tile_action(c.kind);
        frame();
        EXPECT_EQ(letters(path), c.after);
        EXPECT_EQ(coins(), before - c.cost);
        EXPECT_EQ(latest_message(), c.message);
        EXPECT_EQ(content().history.borrow()->undo_depth(), depth + 1);
        // The selection must survive the action unchanged.
        EXPECT_EQ(content().selection.borrow()->path, path);
        const auto& entry = content().game_log.borrow()->entries.back();
        EXPECT_EQ(std::get<ActionEvent>(entry.event).action, c.kind);
        EXPECT_EQ(std::get<ActionEvent>(entry.event).coin_cost, c.cost);
    }
}

// Four tiles at three coins each give the 12C of the message; 488 left means the fixture's game
// starts with 500 coins.
TEST_F(ActionButtonsTest, RandomizeDealsNewLettersForThreeCoinsATile) {
    const Path chain = visible_chain(4);
    spell(chain, U"AAAA");
    select(chain);
    handlers->run_tile_action(WordActionKind::Randomize);
    EXPECT_EQ(coins(), 488u);
    EXPECT_EQ(latest_message(), "Randomize \u2014 12C");
    EXPECT_EQ(std::get<ActionEvent>(content().game_log.borrow()->entries.back().event).action,
              WordActionKind::Randomize);
    // Letter nodes follow the new letters.
    const auto scene = content().scene.borrow();
    const auto nodes = content().letter_nodes.borrow();
    for (std::size_t cell : chain) EXPECT_TRUE((*nodes)[cell] && scene->contains(*(*nodes)[cell]));
}

// Both refusals are checked together at the end: neither may change a letter, take a coin, add a
// scroll message, write a log entry or leave an undo step.
TEST_F(ActionButtonsTest, RefusedActionsChangeNothingAndShowNothing) {
    const Path chain = visible_chain(4);
    spell(chain, U"ABCD");
    // Fewer than two tiles.
    select({chain[0]});
    handlers->run_tile_action(WordActionKind::SwapEnds);
    // Not enough coins for a Reverse of four (6).
    select(chain);
    // One coin short of the 6 that a Reverse of four costs.
    content().game.borrow_mut()->coins = 5;
    handlers->run_tile_action(WordActionKind::Reverse);
    EXPECT_EQ(letters(chain), U"ABCD");
    EXPECT_EQ(coins(), 5u);
    EXPECT_TRUE(scroll_texts().empty());
    EXPECT_EQ(log_size(), 0u);
    EXPECT_FALSE(content().history.borrow()->can_undo());
}

// The shell writes the picture at a later stable frame; the message waits for the file.
TEST_F(ActionButtonsTest, ScreenshotSaysSavedOnlyOnceItsFileExists) {
    // Drains the actions queued so far, so that only the screenshots taken below are counted.
    zelkor::canvas::take_pending_stable_actions();
    handlers->take_screenshot();
    // Two shots in a row must get two different file names.
    handlers->take_screenshot();
    const auto paths = queued_screenshots();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(shots_folder()));
    std::set<std::string> names;
    for (const auto& p : paths) {
        const std::filesystem::path path(p);
        EXPECT_EQ(path.parent_path(), shots_folder());
        // One extension, after eight letters or digits.
        EXPECT_EQ(path.extension(), ".png");
        EXPECT_EQ(path.stem().string().size(), 8u);
        EXPECT_EQ(path.stem().extension(), "");
        names.insert(path.filename().string());
    }
    EXPECT_EQ(names.size(), 2u);

    // Without the file, a frame shows nothing. Writing only the second file then brings exactly
    // one "Screenshot saved", while the first shot is still waiting for its file.
    frame();
    EXPECT_TRUE(scroll_texts().empty());
    write_file(paths[1], "png");
    frame();
    EXPECT_EQ(scroll_texts(), std::vector<std::string>{"Screenshot saved"});
}

TEST_F(ActionButtonsTest, AScreenshotThatCannotBeWrittenIsReportedAsFailed) {
    zelkor::canvas::take_pending_stable_actions();
    // Never written by the shell.
    handlers->take_screenshot();
    ASSERT_EQ(queued_screenshots().size(), 1u);
    // With no file ever written, 130 frames are enough for the handlers to give up and report the
    // failure.
    for (int i = 0; i < 130; ++i) frame();
    EXPECT_EQ(latest_message(), "Screenshot failed");

    // A file where the folder should be.
    std::filesystem::remove_all(shots_folder());
    // With a file where the folder should be, nothing is queued and the failure is reported at
    // once. The scroll then holds two failures: the earlier timed-out one and this immediate one.
    write_file(shots_folder(), "not a folder");
    handlers->take_screenshot();
    EXPECT_TRUE(queued_screenshots().empty());
    EXPECT_EQ(scroll_texts().front(), "Screenshot failed");
    EXPECT_EQ(scroll_texts().size(), 2u);
}

}  // namespace
}  // namespace tessaglobe::app::testing
