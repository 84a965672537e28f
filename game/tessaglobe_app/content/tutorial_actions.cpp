#include "game/tessaglobe_app/content/tutorial_actions.h"

#include <chrono>
#include <memory>
#include <utility>

#include "game/tessaglobe_app/content/board_updates.h"
#include "game/tessaglobe_app/content/refresh_ui.h"
#include "game/tessaglobe_app/content/word_play.h"
#include "game/tessaglobe_app/overlays/camera_toolbar.h"
#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/game_log.h"
#include "game/tessaglobe_app/tutorial/capture.h"
#include "zelkor/zelkor_base/random.h"
#include "zelkor/zelkor_base/repaint_flag.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"

namespace tessaglobe::app {
namespace {

namespace pa = pedagogy_action;

template <typename... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// The screenshot names' and the tutorials' token draws come from a generator of their own,
// apart from the game's seedable one, so a recording never shifts the game's letters.
zelkor::base::Random& thread_random() {
    thread_local zelkor::base::Random rng = zelkor::base::Random::from_entropy();
    return rng;
}

// The toolbar's handle of the running camera move; the toolbar itself is not held meanwhile.
SharedCameraAnimation camera_animation(const TessaglobeContent& c) {
    return c.camera_toolbar.borrow()->animation;
}

// A demo action is charged and can be undone like the player's, but is not logged, and only
// its letters are redrawn.
void word_action(const TutorialActionTarget& t, WordActionKind kind) {
    const auto& c = t.content;
    std::vector<std::size_t> chain = c.selection.borrow()->path;
    std::optional<TileActionOutcome> outcome;
    {
        auto history = c.history.borrow_mut();
        auto log = c.game_log.borrow_mut();
        outcome = perform_tile_action(tile_action_records(c), *history, *log, LogEntry::Unrecorded,
                                      kind, std::move(chain));
    }
    if (outcome) update_symbols(c, outcome->touched);
}

// A lesson's play scores, locks and earns as the player's does, but writes no log line, leaves
// the played paths (and so the board's outlines) as they are, draws no connectors and draws its
// tokens' kinds from the tutorials' own generator; the lesson refreshes the interface itself.
void play_word(const TutorialActionTarget& t) {
    const auto& c = t.content;
    const std::vector<std::size_t> path = c.selection.borrow()->path;
    play_on_board(c, path,
                  PlayOptions{.rng = thread_random(),
                              .played_path = PlayedPath::Unrecorded,
                              .log_line = PlayLogLine::Silent});
}

void reset_world(const TutorialActionTarget& t) {
    const auto& c = t.content;
    {
        const auto board = c.board.borrow();
        WorldState world(board->cells.size());
        world.populate_random_letters(board->cells, *c.letter_distribution);
        *c.world.borrow_mut() = std::move(world);
    }
    const auto now = std::chrono::steady_clock::now();
    *c.game.borrow_mut() = GameState(now);
    c.game_log.borrow_mut()->clear(now);
    c.selection.borrow_mut()->clear();
    // The commands kept so far name tiles of the world just replaced; undoing one would write
    // the old tiles and refund the old game's coins into the new one.
    c.history.borrow_mut()->clear();
    rebuild_board_meshes(c);
    rebuild_symbols(c);
    refresh_ui(c, t.highlights, t.ui);
}

void mark_extra_plays(const TessaglobeContent& c, std::size_t cell, std::uint8_t plays,
                      float height) {
    {
        auto world = c.world.borrow_mut();
        world->set_extra_plays(cell, plays);
        world->set_height(cell, height);
    }
    rebuild_board_meshes(c);
    rebuild_symbols(c);
}

}  // namespace

void execute_tutorial_action(const PedagogyAction& action, const TutorialActionTarget& t) {
    const auto& c = t.content;
    std::visit(
        Overloaded{
            [&](const pa::SetLetter& a) {
                c.world.borrow_mut()->set_letter(
                    a.cell, TilePayload::letter(static_cast<unsigned char>(a.letter)));
                update_symbols(c, std::vector<std::size_t>{a.cell});
            },
            [&](const pa::AddToSelection& a) {
                auto selection = c.selection.borrow_mut();
                if (selection->is_selected(a.cell)) return;
                std::vector<std::size_t> path = selection->path;
                path.push_back(a.cell);
                selection->set_selection_ordered(std::move(path));
            },
            [&](const pa::SetSelection& a) {
                c.selection.borrow_mut()->set_selection_ordered(a.cells);
            },
            [&](const pa::ClearSelection&) { c.selection.borrow_mut()->clear(); },
            [&](const pa::WordAction& a) { word_action(t, a.kind); },
            [&](const pa::CameraHome&) { start_home(c.scene, camera_animation(c)); },
            [&](const pa::CameraRotate180&) { start_rotate_180(c.scene, camera_animation(c)); },
            [&](const pa::CameraOrbit& a) {
                c.camera_toolbar.borrow()->start_orbit_animation(a.azimuth, a.elevation, a.duration,
                                                                 a.distance);
            },
            [&](const pa::PlayWord&) { play_word(t); },
            [&](const pa::MarkTriplePlay& a) {
                mark_extra_plays(c, a.cell, 2, -2.0f * PLAY_HEIGHT_STEP);
            },
            [&](const pa::MarkDoublePlay& a) { mark_extra_plays(c, a.cell, 1, -PLAY_HEIGHT_STEP); },
            [&](const pa::RefreshUi&) { refresh_ui(c, t.highlights, t.ui); },
            [&](const pa::RebuildBoard&) {
                rebuild_board_meshes(c);
                rebuild_symbols(c);
            },
            [&](const pa::ResetWorld&) { reset_world(t); },
            [](const pa::CaptureScreenshot&) {},
            [](const pa::ShowComplete&) {},
        },
        action);
    zelkor::base::request_global_repaint();
}

void perform_tutorial_actions(const std::vector<PedagogyAction>& actions,
                              const TutorialActionTarget& target) {
    for (const auto& action : actions) {
        if (const auto* shot = std::get_if<pa::CaptureScreenshot>(&action)) {
            zelkor::canvas::queue_stable_action(zelkor::canvas::StableAction{
                zelkor::canvas::StableAction::Screenshot{std::nullopt, shot->path, std::nullopt}});
        } else if (std::holds_alternative<pa::ShowComplete>(action)) {
            target.content.score_scroll.borrow_mut()->push_message(PEDAGOGY_COMPLETE_MESSAGE);
        } else {
            execute_tutorial_action(action, target);
        }
    }
}

std::optional<int> run_tutorial_capture_frame(const TutorialActionTarget& target) {
    const auto& c = target.content;
    CaptureTick tick;
    {
        auto capture = c.capture.borrow_mut();
        if (!capture->capture_mode() && capture->runner().is_idle()) return std::nullopt;
        // A frame whose write failed ends its lesson now, not when its wait runs out.
        for (const auto& failure : zelkor::canvas::take_capture_failures()) {
            capture->frame_failed(failure.path, failure.error);
        }
        const auto board = c.board.borrow();
        tick = capture->tick(*board);
    }
    // The capture record is released first: the actions borrow the game's records only.
    if (tick.lesson_started) c.score_scroll.borrow_mut()->clear();
    perform_tutorial_actions(tick.actions, target);
    if (!tick.actions.empty()) zelkor::base::request_global_repaint();
    return tick.exit_status;
}

}  // namespace tessaglobe::app
