#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "game/tessaglobe_app/content/tests/csv_reader.h"
#include "game/tessaglobe_app/content/tests/game_fixture.h"
#include "zelkor/zelkor_canvas/draw/render_command.h"
#include "zelkor/zelkor_scene3d/camera.h"

namespace tessaglobe::app::testing {
namespace {

using Path = std::vector<std::size_t>;

// The frame driver's clock stands still unless a case moves it: the panels of the result
// would otherwise leave on their own on a slow machine before a case has read them.
class EndOfGameTest : public GameFixture {
protected:
    EndOfGameTest() : GameFixture(START_BOARD_LEVEL, 3) { stop_clock(); }

    zelkor::canvas::ViewId done_button() const {
        const auto outer = tree.children(root_)[0];
        return tree.children(tree.children(outer).back())[7];
    }
    std::filesystem::path log_folder() const { return home_.path() / "Documents" / "Lexorb"; }
    std::vector<std::filesystem::path> saved_logs() const {
        std::vector<std::filesystem::path> out;
        if (!std::filesystem::exists(log_folder())) return out;
        for (const auto& entry : std::filesystem::directory_iterator(log_folder())) {
            if (entry.path().extension() == ".csv") out.push_back(entry.path());
        }
        return out;
    }
    // The Screenshot button clicked, and the picture it asked for written as the shell would
    // write it; the frame after that finds it.
    void take_screenshot() {
        zelkor::canvas::take_pending_stable_actions();
        const auto outer = tree.children(root_)[0];
        // The click alone: the frame after it would hand the queued picture to a shell.
        press(centre_of(tree, tree.children(tree.children(outer).back())[8]));
        release();
        std::vector<std::string> shots;
        for (const auto& action : zelkor::canvas::take_pending_stable_actions()) {
            if (const auto* shot =
                    std::get_if<zelkor::canvas::StableAction::Screenshot>(&action.kind))
                shots.push_back(shot->output_path);
        }
        ASSERT_EQ(shots.size(), 1u);
        write_file(shots[0], "png");
        frame();
    }
    // The score panel lines drawn in the last frame whose text starts with `start`, with their
    // opacity.
    std::vector<float> drawn_alphas(std::string_view start) const {
        std::vector<float> out;
        for (const auto& command : recorder.commands()) {
            const auto* text = std::get_if<zelkor::canvas::commands::DrawText>(&command);
            if (text && text->text.starts_with(start)) out.push_back(text->color.a);
        }
        return out;
    }
};

TEST_F(EndOfGameTest, OkShowsTheResultSavesTheLogAndLeavesTheBoardToTheCamera) {
    const Path free = visible_chain(5);
    const Path chain(free.begin(), free.begin() + 3);
    // 123 of 492 tiles locked (none of the five above), 950 points in 17 words.
    {
        auto world = content().world.borrow_mut();
        std::vector<std::size_t> cells;
        for (std::size_t i = 0; cells.size() < 123; ++i) {
            if (std::find(free.begin(), free.end(), i) == free.end()) cells.push_back(i);
        }
        ASSERT_TRUE(world->apply_play(cells));
    }
    {
        auto game = content().game.borrow_mut();
        game->score = 950;
        game->words_played = 17;
    }
    spell(chain, U"CAT");
    select(chain);
    handlers->play_word();
    const std::uint32_t score = content().game.borrow()->score;

    click_view(done_button());
    frame();
    // Nothing happens before the player answers.
    EXPECT_FALSE(ui().game_over.get());
    EXPECT_TRUE(saved_logs().empty());
    key(zelkor::canvas::KeyCode::Enter);
    frame();

    EXPECT_TRUE(ui().game_over.get());
    const auto logs = saved_logs();
    ASSERT_EQ(logs.size(), 1u);
    const auto texts = scroll_texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Game log saved: " + logs[0].filename().string());
    // 126 locked of 492 is 25.6 %, shown truncated.
    EXPECT_EQ(texts[1], fmt::format("Game Over \u2014 {}pts, 18 words, 25% locked", score));
    // The saved log holds the word, read back as CSV.
    const auto rows = read_csv(read_file(logs[0]));
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 2u);
    for (const auto& row : *rows) EXPECT_EQ(row.size(), 23u);
    EXPECT_EQ(rows->at(0).at(0), "Seq");
    EXPECT_EQ(rows->at(0).at(22), "TokenGroup");
    EXPECT_EQ(rows->at(1).at(0), "1");
    EXPECT_EQ(rows->at(1).at(2), "Word");
    EXPECT_EQ(rows->at(1).at(3), "CAT");

    // The log's panel names the folder it went to.
    {
        const auto entries = *content().score_scroll.borrow()->entries.borrow();
        ASSERT_GE(entries.size(), 2u);
        ASSERT_EQ(entries[0].details.size(), 1u);
        EXPECT_EQ(entries[0].details[0].text, "in ~/Documents/Lexorb");
    }

    // A press on a free lettered tile now orbits the camera.
    const float yaw =
        std::get<zelkor::scene3d::camera_mode::Orbit>(content().scene.borrow()->camera().mode).yaw;
    press(cell_point(free[4]));
    move_to({cell_point(free[4]).x + 30, cell_point(free[4]).y});
    release();
    EXPECT_TRUE(content().selection.borrow()->path.empty());
    EXPECT_NE(
        std::get<zelkor::scene3d::camera_mode::Orbit>(content().scene.borrow()->camera().mode).yaw,
        yaw);

    // The next game clears them, when they have not left yet.
    ASSERT_EQ(scroll_texts(), texts);
    content().pending_new_game.set(START_BOARD_LEVEL);
    frame();
    EXPECT_FALSE(ui().game_over.get());
    for (const auto& text : scroll_texts()) {
        EXPECT_EQ(text.find("Game Over"), std::string::npos) << text;
        EXPECT_EQ(text.find("Game log saved"), std::string::npos) << text;
    }
}

// Done ends the game on the board alone: the chain left selected and the history stay, the keys
// and buttons act on them as before, and ending the game again shows a new result and saves the
// log again, with what was done since.
TEST_F(EndOfGameTest, AnEndedGameKeepsItsChainAndHistoryAndEndsAgain) {
    const Path chain = visible_chain(2);
    spell(chain, U"TA");
    drag(chain);
    ASSERT_EQ(content().selection.borrow()->path, chain);

    click_view(done_button());
    key(zelkor::canvas::KeyCode::Enter);
    ASSERT_TRUE(ui().game_over.get());
    ASSERT_EQ(saved_logs().size(), 1u);
    EXPECT_EQ(content().selection.borrow()->path, chain);
    EXPECT_EQ(ui().word.get(), "TA");
    EXPECT_TRUE(ui().reverse_enabled.get());
    EXPECT_TRUE(ui().can_undo.get());

    // Reverse (R), its undo and redo, then a Magic Swap from the dock's first slot.
    const std::uint32_t coins_before = coins();
    key(zelkor::canvas::KeyCode::KeyR);
    EXPECT_EQ(letters(chain), U"AT");
    EXPECT_EQ(ui().word.get(), "AT");
    EXPECT_LT(coins(), coins_before);
    key(zelkor::canvas::KeyCode::KeyZ, false, true);
    EXPECT_EQ(letters(chain), U"TA");
    EXPECT_EQ(coins(), coins_before);
    key(zelkor::canvas::KeyCode::KeyZ, true, true);
    EXPECT_EQ(letters(chain), U"AT");
    const std::size_t swaps = content().tokens.borrow()->count(TokenKind::MagicSwap);
    key(zelkor::canvas::KeyCode::Digit1);
    EXPECT_EQ(letters(chain), U"TA");
    EXPECT_EQ(content().tokens.borrow()->count(TokenKind::MagicSwap), swaps - 1);
    EXPECT_TRUE(content().game_log.borrow()->needs_saving());

    click_view(done_button());
    key(zelkor::canvas::KeyCode::Enter);
    EXPECT_TRUE(ui().game_over.get());
    const auto texts = scroll_texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "Game Over \u2014 0pts, 0 words, 0% locked");
    EXPECT_TRUE(texts[0].starts_with("Game log saved: ")) << texts[0];
    EXPECT_FALSE(content().game_log.borrow()->needs_saving());
    // The log saved last (a second file, or the first one again within the same second) holds
    // the reverse and the token use made after the first Done.
    const auto logs = saved_logs();
    ASSERT_FALSE(logs.empty());
    const auto latest = *std::max_element(logs.begin(), logs.end());
    EXPECT_EQ(texts[0], "Game log saved: " + latest.filename().string());
    const auto rows = read_csv(read_file(latest));
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 3u) << read_file(latest);
    EXPECT_EQ(rows->at(1).at(17), "Reverse");
    EXPECT_EQ(rows->at(2).at(2), "TokenUse");
}

TEST_F(EndOfGameTest, CancelChangesNothing) {
    click_view(done_button());
    frame();
    key(zelkor::canvas::KeyCode::Escape);
    frame();
    EXPECT_FALSE(ui().game_over.get());
    EXPECT_TRUE(scroll_texts().empty());
    EXPECT_TRUE(saved_logs().empty());
    drag(visible_chain(2));
    EXPECT_EQ(content().selection.borrow()->path.size(), 2u);
}

// The result and its log line are panels like any other: they fade from the age their place
// gives them (the log line on top from 3 s, the result under it from 2 s) and both leave with
// the first frame at which they are four seconds old.
TEST_F(EndOfGameTest, TheResultFadesAndLeavesFourSecondsAfterDone) {
    click_view(done_button());
    frame();
    key(zelkor::canvas::KeyCode::Enter);
    const std::string result = "Game Over \u2014 0pts, 0 words, 0% locked";
    ASSERT_EQ(scroll_texts().size(), 2u);
    ASSERT_EQ(scroll_texts()[1], result);
    struct Case {
        double seconds;  // on the driver's clock since Done was confirmed
        std::optional<float> log_alpha;
        std::optional<float> result_alpha;
    };
    const std::vector<Case> cases = {
        {0.0, 0.9f, 0.9f},
        {1.9, 0.9f, 0.9f},
        {2.5, 0.9f, 0.675f},
        {3.5, 0.675f, 0.225f},
        {3.99, 0.4545f, 0.0045f},
        {4.0, std::nullopt, std::nullopt},
        {10.0, std::nullopt, std::nullopt},
    };
    double elapsed = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        advance_clock(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(c.seconds - elapsed)));
        elapsed = c.seconds;
        frame();
        // A headline too wide for its panel goes on over further lines; the first names it.
        const auto log_lines = drawn_alphas("Game log saved:");
        const auto result_lines = drawn_alphas("Game Over");
        for (const auto& [lines, alpha] :
             {std::pair{log_lines, c.log_alpha}, std::pair{result_lines, c.result_alpha}}) {
            if (!alpha) {
                EXPECT_TRUE(lines.empty());
                continue;
            }
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NEAR(lines[0], *alpha, 1e-3f);
        }
        EXPECT_EQ(scroll_texts().size(), c.log_alpha ? 2u : 0u);
    }
}

// A later message goes on top and the oldest panel makes room for it, the result among them.
// Ended twice, the scroll holds the second log line, the second result and the first log line.
TEST_F(EndOfGameTest, LaterMessagesPushOutTheOldestPanelTheResultIncluded) {
    for (int ending = 0; ending < 2; ++ending) {
        click_view(done_button());
        key(zelkor::canvas::KeyCode::Enter);
    }
    const auto ended = scroll_texts();
    ASSERT_EQ(ended.size(), 3u);
    ASSERT_EQ(ended[1], "Game Over \u2014 0pts, 0 words, 0% locked");

    take_screenshot();
    EXPECT_EQ(scroll_texts(), (std::vector<std::string>{"Screenshot saved", ended[0], ended[1]}));
    take_screenshot();
    EXPECT_EQ(scroll_texts(),
              (std::vector<std::string>{"Screenshot saved", "Screenshot saved", ended[0]}));
}

TEST_F(EndOfGameTest, AnUnwritableLogFolderShowsTheResultAndThatTheSaveFailed) {
    write_file(log_folder(), "a file where the folder should be");
    drag(visible_chain(3));
    key(zelkor::canvas::KeyCode::KeyR);
    ASSERT_GE(log_size(), 1u);
    click_view(done_button());
    key(zelkor::canvas::KeyCode::Enter);
    frame();
    const auto texts = scroll_texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Save failed");
    EXPECT_EQ(texts[1], "Game Over \u2014 0pts, 0 words, 0% locked");
    EXPECT_TRUE(ui().game_over.get());
    // The game is still there to be saved once the folder can be made.
    EXPECT_TRUE(content().game_log.borrow()->needs_saving());
    std::filesystem::remove(log_folder());
    click_view(done_button());
    key(zelkor::canvas::KeyCode::Enter);
    frame();
    EXPECT_EQ(saved_logs().size(), 1u);
}

}  // namespace
}  // namespace tessaglobe::app::testing
