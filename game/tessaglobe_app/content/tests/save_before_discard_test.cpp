#include <gtest/gtest.h>

#include <filesystem>

#include "game/tessaglobe_app/content/game_handlers.h"
#include "game/tessaglobe_app/content/tests/csv_reader.h"
#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "zelkor/zelkor_base/log.h"

// A new game never throws a played game away: its log is saved first, as Done saves it, and
// the player is told where; a log already saved as it stands is not saved again.
namespace tessaglobe::app::testing {
namespace {

namespace fs = std::filesystem;
using zelkor::canvas::KeyCode;

class SaveBeforeDiscardTest : public GameFixture {
protected:
    fs::path log_folder() const { return home_.path() / "Documents" / "Lexorb"; }
    std::vector<fs::path> saved_logs() const {
        std::vector<fs::path> out;
        if (!fs::exists(log_folder())) return out;
        for (const auto& entry : fs::directory_iterator(log_folder())) {
            if (entry.path().extension() == ".csv") out.push_back(entry.path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    zelkor::canvas::ViewId done_button() const {
        const auto outer = tree.children(root_)[0];
        return tree.children(tree.children(outer).back())[7];
    }

    // A tile action, as the player makes it: a drag over three tiles and S (Swap Ends).
    void swap_ends() {
        const std::size_t before = log_size();
        drag(visible_chain(3));
        key(KeyCode::KeyS);
        ASSERT_EQ(log_size(), before + 1) << "the swap did not happen";
    }
    // Done, confirmed with Enter.
    void done() {
        click_view(done_button());
        frame();
        key(KeyCode::Enter);
        frame();
        ASSERT_TRUE(ui().game_over.get());
    }
    enum class Step { SwapEnds, Undo, Done, SwapAgain };
    void take(Step step) {
        switch (step) {
            case Step::SwapEnds:
                swap_ends();
                break;
            case Step::Undo:
                key(KeyCode::KeyZ, false, true);
                break;
            case Step::Done:
                done();
                break;
            case Step::SwapAgain: {
                // The Swap Ends button of the Actions column, which Done leaves working.
                const std::size_t before = log_size();
                const auto outer = tree.children(root_)[0];
                click_view(tree.children(tree.children(outer).back())[1]);
                ASSERT_EQ(log_size(), before + 1) << "the swap did not happen";
                break;
            }
        }
    }

    // Game > New Game > Size 4, taken by the next frame.
    void new_game() {
        content().pending_new_game.set(4u);
        frame();
        ASSERT_EQ(content().board.borrow()->cells.size(), 252u);
    }
};

TEST_F(SaveBeforeDiscardTest, ANewGameSavesAPlayedGameFirstAndSaysWhere) {
    swap_ends();
    zelkor::log::Capture log;
    new_game();

    const auto logs = saved_logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_TRUE(logs[0].filename().string().starts_with("game_"));
    const auto rows = read_csv(read_file(logs[0]));
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(1).at(2), "Action");
    EXPECT_EQ(rows->at(1).at(17), "SwapEnds");
    EXPECT_EQ(scroll_texts(),
              (std::vector<std::string>{"Game log saved: " + logs[0].filename().string(),
                                        "New Game \u2014 252 cells"}));
    EXPECT_TRUE(log.contains("Saved the game log before a new game: " + logs[0].string()));
    // The new game starts with nothing to save.
    EXPECT_TRUE(content().game_log.borrow()->entries.empty());
    new_game();
    EXPECT_EQ(saved_logs().size(), 1u);
}

// What is saved before a new game: only what Done (or the menu) did not already save.
// A log saved by Done and unchanged since is not saved twice.
TEST_F(SaveBeforeDiscardTest, OnlyALogWithEntriesNotSavedAsTheyStandIsSaved) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // The most rows any saved log holds after the new game; 0 for no log.
        std::size_t rows;
        bool saved_by_new_game;
    };
    const Case cases[] = {
        {"nothing played", {}, 0, false},
        {"an action taken back", {Step::SwapEnds, Step::Undo}, 0, false},
        {"saved by Done", {Step::SwapEnds, Step::Done}, 1, false},
        // The Actions column still acts on the selection after Done; that action is not lost.
        {"played on after Done", {Step::SwapEnds, Step::Done, Step::SwapAgain}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& file : saved_logs()) fs::remove(file);
        for (Step step : c.steps) take(step);
        new_game();
        std::size_t rows = 0;
        for (const auto& file : saved_logs()) {
            const auto csv = read_csv(read_file(file));
            ASSERT_TRUE(csv) << csv.error();
            rows = std::max(rows, csv->size() - 1);
        }
        // Done's file and the later one share a name within the same second; either way
        // the later action is in a saved log.
        EXPECT_EQ(rows, c.rows);
        // The new game's message always; the save's after it when this new game saved.
        const auto texts = scroll_texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "New Game \u2014 252 cells");
        EXPECT_EQ(texts.size(), c.saved_by_new_game ? 2u : 1u);
    }
}

TEST_F(SaveBeforeDiscardTest, ALessonsGameIsNotSaved) {
    swap_ends();
    content().capture.borrow_mut()->set_queue({}, home_.path() / "lessons");
    EXPECT_FALSE(save_game_before_discard(content(), "a new game"));
    EXPECT_TRUE(saved_logs().empty());
}

TEST_F(SaveBeforeDiscardTest, AFailedSaveIsReportedAndTheNewGameStillStarts) {
    swap_ends();
    write_file(log_folder(), "a file where the folder should be");
    zelkor::log::Capture log;
    new_game();
    EXPECT_EQ(latest_message(), "Previous game's log not saved");
    EXPECT_TRUE(log.contains("Failed to save the game log before a new game: "));
    EXPECT_TRUE(content().game_log.borrow()->entries.empty());
}

}  // namespace
}  // namespace tessaglobe::app::testing
