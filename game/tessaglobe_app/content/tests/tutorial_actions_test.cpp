#include "game/tessaglobe_app/content/tutorial_actions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "game/tessaglobe_app/content/run_modes.h"
#include "game/tessaglobe_app/tests/frame_png.h"
#include "game/tessaglobe_app/tests/temp_folder.h"
#include "game/tessaglobe_app/tutorial/demo_chains.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_scene3d/camera.h"

namespace tessaglobe::app {
namespace {

namespace pa = pedagogy_action;
namespace fs = std::filesystem;

// A reproducible level-6 board and the pieces of the game screen the actions refresh.
class TutorialActions : public ::testing::Test {
protected:
    TutorialActions()
        : content(TessaglobeContent::create(6, zelkor::base::Random::from_seed(11))),
          highlights(HighlightMaterials::create()),
          ui((zelkor::canvas::initialize_reactive_bridge(),
              UiSignals::create(content.key_bindings))),
          target{content, highlights, ui} {
        chain = DemoChains::build(*content.board.borrow()).primary_chain;
    }

    void run(const PedagogyAction& action) { execute_tutorial_action(action, target); }

    // Puts a word on the first cells of the demo chain (a path of neighbours) and selects it.
    std::vector<std::size_t> spell(std::string_view word) {
        std::vector<std::size_t> path(chain.begin(), chain.begin() + word.size());
        for (std::size_t i = 0; i < word.size(); ++i) run(pa::SetLetter{path[i], word[i]});
        run(pa::SetSelection{path});
        return path;
    }

    std::string letters(const std::vector<std::size_t>& cells) {
        std::string out;
        const auto world = content.world.borrow();
        for (auto c : cells) out.push_back(static_cast<char>(world->letter(c).value));
        return out;
    }

    TessaglobeContent content;
    HighlightMaterials highlights;
    UiSignals ui;
    TutorialActionTarget target;
    std::vector<std::size_t> chain;
};

TEST_F(TutorialActions, SelectionActionsTakeTheirCellsUntested) {
    run(pa::AddToSelection{chain[3]});
    run(pa::AddToSelection{chain[0]});
    run(pa::AddToSelection{chain[3]});
    EXPECT_EQ(content.selection.borrow()->path, (std::vector<std::size_t>{chain[3], chain[0]}));
    // Not neighbours, and no test asks.
    run(pa::SetSelection{{chain[9], chain[1]}});
    EXPECT_EQ(content.selection.borrow()->path, (std::vector<std::size_t>{chain[9], chain[1]}));
    run(pa::ClearSelection{});
    EXPECT_TRUE(content.selection.borrow()->path.empty());
    EXPECT_TRUE(content.selection.borrow()->members.empty());
}

TEST_F(TutorialActions, WordActionsAreChargedAndUndoable) {
    const auto path = spell("TAC");
    const std::uint32_t coins = content.game.borrow()->coins;

    // A one-cell selection does nothing and charges nothing.
    run(pa::SetSelection{{path[0]}});
    run(pa::WordAction{WordActionKind::Reverse});
    EXPECT_EQ(content.game.borrow()->coins, coins);
    EXPECT_FALSE(content.history.borrow()->can_undo());

    run(pa::SetSelection{path});
    run(pa::WordAction{WordActionKind::Reverse});
    EXPECT_EQ(letters(path), "CAT");
    EXPECT_EQ(content.game.borrow()->coins, coins - action_cost(WordActionKind::Reverse, 3));
    // The letter nodes follow the letters.
    {
        const auto scene = content.scene.borrow();
        const auto nodes = content.letter_nodes.borrow();
        for (auto c : path) EXPECT_TRUE((*nodes)[c] && scene->contains(*(*nodes)[c]));
    }
    EXPECT_TRUE(content.history.borrow_mut()->undo());
    EXPECT_EQ(letters(path), "TAC");
    EXPECT_EQ(content.game.borrow()->coins, coins);
}

TEST_F(TutorialActions, ExtraPlayMarksAreSetNotAdded) {
    run(pa::MarkTriplePlay{chain[2]});
    EXPECT_EQ(content.world.borrow()->extra_plays(chain[2]), 2);
    EXPECT_FLOAT_EQ(content.world.borrow()->height(chain[2]), -0.05f);
    run(pa::MarkDoublePlay{chain[2]});
    EXPECT_EQ(content.world.borrow()->extra_plays(chain[2]), 1);
    EXPECT_FLOAT_EQ(content.world.borrow()->height(chain[2]), -0.025f);
}

TEST_F(TutorialActions, AnInvalidWordChangesNothing) {
    const auto path = spell("XQZ");
    const auto coins = content.game.borrow()->coins;
    run(pa::PlayWord{});
    EXPECT_EQ(content.selection.borrow()->path, path);
    EXPECT_EQ(content.game.borrow()->coins, coins);
    EXPECT_EQ(content.game.borrow()->words_played, 0u);
    for (auto c : path) EXPECT_FALSE(content.world.borrow()->is_locked(c));
}

TEST_F(TutorialActions, PlayingAWordScoresLocksAndClosesTheHistory) {
    const auto path = spell("TAC");
    run(pa::MarkDoublePlay{path[1]});
    run(pa::WordAction{WordActionKind::Reverse});
    ASSERT_TRUE(content.history.borrow()->can_undo());

    run(pa::PlayWord{});
    const auto game = content.game.borrow();
    EXPECT_EQ(game->words_played, 1u);
    EXPECT_GT(game->score, 0u);
    // Its panel in the score scroll, with the score and the coins the reversal cost.
    const auto entries = content.score_scroll.borrow()->entries.get();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].text.find(std::to_string(game->score)), std::string::npos);
    const auto world = content.world.borrow();
    EXPECT_TRUE(world->is_locked(path[0]));
    EXPECT_FLOAT_EQ(world->height(path[0]), 0.025f);
    // The marked tile used up its extra play instead of locking.
    EXPECT_FALSE(world->is_locked(path[1]));
    EXPECT_EQ(world->extra_plays(path[1]), 0);
    EXPECT_NEAR(world->height(path[1]), 0.0f, 1e-6);
    // The tutorial's play books no played path, so the board draws no outline for it.
    EXPECT_TRUE(world->played_paths().empty());
    EXPECT_TRUE(content.selection.borrow()->path.empty());
    EXPECT_FALSE(content.history.borrow()->can_undo());
    EXPECT_EQ(content.game_log.borrow()->entries.size(), 1u);
}

// A fresh world with the old undo history would let an undo write the old tiles and refund
// the old game's coins into the new one.
TEST_F(TutorialActions, ResetWorldStartsAFreshGameAndClosesTheHistory) {
    spell("TAC");
    run(pa::WordAction{WordActionKind::Reverse});
    const auto inventory = *content.tokens.borrow();
    run(pa::ResetWorld{});
    EXPECT_EQ(content.game.borrow()->coins, 500u);
    EXPECT_TRUE(content.selection.borrow()->path.empty());
    EXPECT_FALSE(content.history.borrow()->can_undo());
    EXPECT_FALSE(content.history.borrow_mut()->undo());
    EXPECT_EQ(content.game.borrow()->coins, 500u);
    EXPECT_TRUE(content.game_log.borrow()->entries.empty());
    EXPECT_EQ(content.tokens.borrow()->count(TokenKind::Atm), inventory.count(TokenKind::Atm));
    EXPECT_EQ(ui.word.get_untracked(), "");
}

// Camera moves are the toolbar's eased moves, advanced by its tick.
TEST_F(TutorialActions, CameraMovesRunThroughTheToolbar) {
    const auto animation = [&] { return content.camera_toolbar.borrow()->animation.get(); };
    run(pa::CameraOrbit{1.0f, -0.2f, 0.5f, 4.0f});
    ASSERT_TRUE(animation().has_value());
    EXPECT_FLOAT_EQ(animation()->to_yaw, 1.0f);
    EXPECT_FLOAT_EQ(animation()->to_pitch, -0.2f);
    EXPECT_FLOAT_EQ(animation()->to_distance, 4.0f);
    EXPECT_FLOAT_EQ(animation()->duration, 0.5f);
    run(pa::CameraHome{});
    EXPECT_FLOAT_EQ(animation()->to_yaw, 0.6f);
    EXPECT_FLOAT_EQ(animation()->to_distance, 3.0f);
    run(pa::CameraRotate180{});
    EXPECT_NEAR(animation()->to_yaw, 0.6f + 3.14159265f, 1e-5);
}

// The frame tick's share of a capture run on real content: screenshots go out as stable
// actions; written by a stand-in for the shell, they let the lesson finish; then the run ends
// with status 0.
TEST_F(TutorialActions, CaptureFramesRecordALessonAndEnd) {
    testing::TempFolder tmp;
    ::setenv(TUTORIAL_DIR_VARIABLE, tmp.path().c_str(), 1);
    TessaglobeApp app(std::move(content));
    app.set_capture_queue({"camera_home"});
    ::unsetenv(TUTORIAL_DIR_VARIABLE);
    const TutorialActionTarget app_target{app.game_content, highlights, ui};
    zelkor::canvas::take_pending_stable_actions();

    std::optional<int> status;
    std::size_t shots = 0;
    for (int frame = 0; frame < 5000 && !status; ++frame) {
        status = run_tutorial_capture_frame(app_target);
        for (const auto& action : zelkor::canvas::take_pending_stable_actions()) {
            const auto& shot = std::get<zelkor::canvas::StableAction::Screenshot>(action.kind);
            testing::write_file(shot.output_path, testing::frame_png());
            ++shots;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(status, 0);
    EXPECT_GT(shots, 0u);
    EXPECT_TRUE(fs::exists(tmp.path() / "camera_home" / "manifest.json"));
    EXPECT_TRUE(fs::exists(tmp.path() / "camera_home" / "tutorial.md"));
    EXPECT_TRUE(fs::exists(tmp.path() / "camera_home" / "tutorial.gif"));
    EXPECT_TRUE(fs::exists(tmp.path() / "index.md"));
}

}  // namespace
}  // namespace tessaglobe::app
