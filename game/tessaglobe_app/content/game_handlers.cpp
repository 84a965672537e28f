// ---- Sections ----
// Shared steps: messages, rebuilds, refresh
// Tutorial gate
// Undo and redo
// Keys
// Tile actions
// Tokens
// Playing a word
// Screenshot
// End of game

#include "game/tessaglobe_app/content/game_handlers.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <string_view>
#include <system_error>
#include <variant>

#include "game/tessaglobe_app/board3d/connectors.h"
#include "game/tessaglobe_app/content/board_updates.h"
#include "game/tessaglobe_app/content/refresh_ui.h"
#include "game/tessaglobe_app/content/word_play.h"
#include "game/tessaglobe_app/rules/game_log.h"
#include "game/tessaglobe_app/rules/play_rules.h"
#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_dialog/helpers.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"

namespace tessaglobe::app {

namespace {

using zelkor::canvas::KeyCode;
using zelkor::scene3d::KeyResponse;

constexpr std::string_view END_GAME_TITLE = "End Game";
constexpr std::string_view END_GAME_MESSAGE =
    "Are you sure you want to end the game? This cannot be undone.";
// How long a Screenshot click waits for its file before it reports a failure.
constexpr std::uint32_t SCREENSHOT_WAIT_FRAMES = 120;

std::optional<std::size_t> dock_slot(KeyCode key) {
    static constexpr std::array<KeyCode, 10> DIGITS = {
        KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3, KeyCode::Digit4, KeyCode::Digit5,
        KeyCode::Digit6, KeyCode::Digit7, KeyCode::Digit8, KeyCode::Digit9, KeyCode::Digit0};
    for (std::size_t i = 0; i < DIGITS.size(); ++i) {
        if (DIGITS[i] == key) return i;
    }
    return std::nullopt;
}

// The token a command on the history spends, if it is a token command.
std::optional<TokenKind> token_kind_of(const zelkor::canvas::UndoableCommand* command) {
    if (dynamic_cast<const MagicSwapCommand*>(command)) return TokenKind::MagicSwap;
    if (const auto* extra = dynamic_cast<const ExtraPlayCommand*>(command)) return extra->kind();
    if (dynamic_cast<const AtmCommand*>(command)) return TokenKind::Atm;
    return std::nullopt;
}

bool is_selection_change(const zelkor::canvas::UndoableCommand* command) {
    return dynamic_cast<const SelectionCommand*>(command) != nullptr;
}

// Only tile actions and token uses have log entries; selection changes have none.
bool has_log_entry(const zelkor::canvas::UndoableCommand* command) {
    return command != nullptr && !is_selection_change(command);
}

std::uint32_t percentage(std::size_t part, std::size_t whole) {
    if (whole == 0) return 0;
    const float value = static_cast<float>(part) / static_cast<float>(whole) * 100.0f;
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

std::string random_file_stem() {
    static constexpr std::string_view ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local zelkor::base::Random rng = zelkor::base::Random::from_entropy();
    std::string stem;
    for (int i = 0; i < 8; ++i) stem.push_back(ALPHABET[rng.below(ALPHABET.size())]);
    return stem;
}

}  // namespace

GameHandlers::GameHandlers(TessaglobeContent content, UiSignals ui, HighlightMaterials highlights)
    : content_(std::move(content)), ui_(std::move(ui)), highlights_(std::move(highlights)) {}

// ---- Shared steps: messages, rebuilds, refresh ----

void GameHandlers::post_message(std::string_view text) {
    content_.score_scroll.borrow_mut()->push_message(text);
}

void GameHandlers::refresh() {
    refresh_ui(content_, highlights_, ui_);
}

void GameHandlers::finish_selection_change() {
    refresh();
    zelkor::canvas::request_global_repaint();
}

// ---- Undo and redo ----

bool GameHandlers::undo() {
    const zelkor::canvas::UndoableCommand* next = content_.history.borrow()->next_undo();
    const bool logged = has_log_entry(next);
    const bool reselects = is_selection_change(next);
    if (!content_.history.borrow_mut()->undo()) return false;
    if (logged) content_.game_log.borrow_mut()->move_to_undone();
    if (reselects) restart_held_gesture();
    after_history_change();
    return true;
}

bool GameHandlers::redo() {
    const zelkor::canvas::UndoableCommand* next = content_.history.borrow()->next_redo();
    const bool logged = has_log_entry(next);
    const bool reselects = is_selection_change(next);
    const std::optional<TokenKind> token = token_kind_of(next);
    if (!content_.history.borrow_mut()->redo()) return false;
    // Undo gave the token back; doing the use again spends it again.
    if (token) content_.tokens.borrow_mut()->spend_token(*token);
    if (logged) content_.game_log.borrow_mut()->move_from_undone();
    if (reselects) restart_held_gesture();
    after_history_change();
    return true;
}

void GameHandlers::restart_held_gesture() {
    // The selection the drag started from is no longer the one the history holds: its undo
    // would bring back a selection just undone, or record a redone one a second time.
    if (gesture_) gesture_->before = content_.selection.borrow()->path;
}

void GameHandlers::after_history_change() {
    rebuild_board_meshes(content_);
    std::vector<std::size_t> all(content_.board.borrow()->cells.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    update_symbols(content_, all);
    content_.token_dock.borrow()->invalidate();
    refresh();
    zelkor::canvas::request_global_repaint();
}

// ---- Keys ----

KeyResponse GameHandlers::on_key(KeyCode key, bool shift, bool /*ctrl*/, bool /*alt*/, bool cmd) {
    if (cmd) {
        if (key != KeyCode::KeyZ) return KeyResponse::Unused;
        if (shift) {
            redo();
        } else {
            undo();
        }
        return KeyResponse::Used;
    }
    const auto action = content_.key_bindings.borrow()->action_for(key);
    if (action && content_.selection.borrow()->path.size() >= 2) {
        if (apply_tile_action(tile_action(*action).kind)) return KeyResponse::Used;
    }
    if (const auto slot = dock_slot(key)) {
        return use_token_slot(*slot) ? KeyResponse::Used : KeyResponse::Unused;
    }
    return KeyResponse::Unused;
}

// ---- Tile actions ----

void GameHandlers::run_tile_action(WordActionKind kind) {
    const auto code = tile_action(kind).tutorial_code;
    // The tutorial hears of an action only once it has happened: a refused action (too few
    // coins, a locked tile) must not move the lesson on.
    if (code && pass_tutorial_gate(*content_.tutorial_engine, *code) == GateDecision::Refuse) {
        return;
    }
    if (apply_tile_action(kind) && code) {
        report_player_action(*content_.tutorial_engine, *code);
    }
}

bool GameHandlers::apply_tile_action(WordActionKind kind) {
    std::vector<std::size_t> chain = content_.selection.borrow()->path;
    std::optional<TileActionOutcome> outcome;
    {
        auto history = content_.history.borrow_mut();
        auto log = content_.game_log.borrow_mut();
        outcome = perform_tile_action(tile_action_records(content_), *history, *log,
                                      LogEntry::Recorded, kind, std::move(chain));
    }
    if (!outcome) return false;
    post_message(outcome->message);
    show_tile_change(content_, outcome->touched, outcome->change);
    refresh();
    zelkor::canvas::request_global_repaint();
    return true;
}

// ---- Tokens ----

bool GameHandlers::use_token_slot(std::size_t slot) {
    const std::optional<TokenKind> kind = content_.tokens.borrow()->slots[slot];
    if (!kind) return false;
    const std::vector<std::size_t> chain = content_.selection.borrow()->path;
    std::optional<TokenUseOutcome> outcome;
    {
        auto history = content_.history.borrow_mut();
        auto log = content_.game_log.borrow_mut();
        outcome = use_token(token_use_records(content_), *history, *log, *kind, chain);
    }
    if (!outcome) return false;
    post_message(outcome->message);
    show_tile_change(content_, outcome->touched, outcome->change);
    content_.token_dock.borrow()->invalidate();
    refresh();
    zelkor::canvas::request_global_repaint();
    return true;
}

// ---- Playing a word ----

void GameHandlers::play_word() {
    const SharedTutorialEngine& engine = *content_.tutorial_engine;
    if (pass_tutorial_gate(engine, PlayerActionCode::PlayWord) == GateDecision::Refuse) return;

    const std::vector<std::size_t> path = content_.selection.borrow()->path;
    std::expected<PlayOutcome, PlayFailure> played;
    {
        auto rng = content_.rng.borrow_mut();
        played = play_on_board(content_, path, PlayOptions{.rng = *rng});
    }
    if (!played) return;
    // A play closes the history and takes the chain that a drag still held (the word played
    // from the keyboard) was building: that drag ends here, or its release would record a step
    // whose undo selects the locked tiles, and its further moves would extend them.
    gesture_.reset();

    {
        const auto board = content_.board.borrow();
        const auto world = content_.world.borrow();
        auto scene = content_.scene.borrow_mut();
        auto connectors = content_.played_connectors.borrow_mut();
        for (NodeId id :
             add_played_connectors(*scene, content_.connector_mesh,
                                   content_.played_connector_material, *board, *world, path)) {
            connectors->push_back(id);
        }
    }

    refresh();
    zelkor::canvas::request_global_repaint();
    report_player_action(engine, PlayerActionCode::PlayWord);
}

// ---- Screenshot ----

std::optional<std::filesystem::path> GameHandlers::screenshot_folder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::nullopt;
    std::filesystem::path path(home);
    if (!path.is_absolute()) return std::nullopt;
    return path / "Documents" / "Lexorb" / "screenshots";
}

void GameHandlers::take_screenshot() {
    const auto folder = screenshot_folder();
    if (!folder) {
        zelkor::log::error("Failed to save screenshot: HOME is not an absolute folder");
        post_message("Screenshot failed");
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (ec || !std::filesystem::is_directory(*folder)) {
        zelkor::log::error("Failed to create the screenshot folder {}: {}", folder->string(),
                           ec ? ec.message() : "not a folder");
        post_message("Screenshot failed");
        return;
    }
    const std::filesystem::path path = *folder / (random_file_stem() + ".png");
    zelkor::canvas::queue_stable_action(
        zelkor::canvas::StableAction{zelkor::canvas::StableAction::Screenshot{
            .transaction = std::nullopt, .output_path = path.string(), .region = std::nullopt}});
    // The shell writes the file at a later stable frame; the tick reports it once it exists.
    pending_screenshot_ = PendingScreenshot{path, SCREENSHOT_WAIT_FRAMES};
    zelkor::canvas::request_global_repaint();
}

void GameHandlers::tick_screenshot() {
    if (!pending_screenshot_) return;
    std::error_code ec;
    if (std::filesystem::exists(pending_screenshot_->path, ec)) {
        content_.score_scroll.borrow_mut()->push_message(
            "Screenshot saved", {saved_folder_detail(pending_screenshot_->path)});
        pending_screenshot_.reset();
        zelkor::canvas::request_global_repaint();
        return;
    }
    if (--pending_screenshot_->frames_left == 0) {
        zelkor::log::error("Screenshot {} was not written", pending_screenshot_->path.string());
        pending_screenshot_.reset();
        post_message("Screenshot failed");
        zelkor::canvas::request_global_repaint();
        return;
    }
    // The file is written after a frame, with nothing left to draw: the frames that look for
    // it must be asked for.
    zelkor::base::request_animation_frame();
}

// ---- End of game ----

void GameHandlers::end_game_with_confirmation() {
    zelkor::dialog::show_confirm_dialog(
        std::string(END_GAME_TITLE), END_GAME_MESSAGE,
        [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->end_game();
        },
        [] {});
}

void GameHandlers::end_game() {
    std::size_t locked = 0;
    std::size_t total = 0;
    {
        const auto world = content_.world.borrow();
        total = world->cell_count();
        for (std::size_t i = 0; i < total; ++i) locked += world->is_locked(i);
    }
    {
        const auto game = content_.game.borrow();
        content_.score_scroll.borrow_mut()->push_message(
            fmt::format("Game Over \u2014 {}pts, {} words, {}% locked", game->score,
                        game->words_played, percentage(locked, total)));
    }
    auto saved = content_.game_log.borrow_mut()->save_to_file();
    if (saved) {
        content_.score_scroll.borrow_mut()->push_message(
            fmt::format("Game log saved: {}", shown_log_file_name(*saved)),
            {saved_folder_detail(*saved)});
    } else {
        // Said on screen as the menu's save says it: a player who sees only the result would
        // take the game for saved.
        zelkor::log::error("Failed to auto-save game log: {}", saved.error().message());
        content_.score_scroll.borrow_mut()->push_message("Save failed");
    }
    // Only the board looks at the flag: it takes no new selections. The chain left selected and
    // the history stay, so the keys and buttons still act on them; a game changed after Done is
    // saved again before a new game or quitting.
    ui_.game_over.set(true);
    zelkor::canvas::request_global_repaint();
}

std::string saved_log_message(const std::filesystem::path& path) {
    return fmt::format("Game log saved: {}", shown_log_file_name(path));
}

std::optional<std::expected<std::filesystem::path, std::error_code>> save_game_before_discard(
    const TessaglobeContent& content, std::string_view before) {
    if (content.capture.borrow()->capture_mode()) return std::nullopt;
    if (!content.game_log.borrow()->needs_saving()) return std::nullopt;
    auto saved = content.game_log.borrow_mut()->save_to_file();
    if (saved) {
        zelkor::log::info("Saved the game log before {}: {}", before, saved->string());
    } else {
        zelkor::log::error("Failed to save the game log before {}: {}", before,
                           saved.error().message());
    }
    return saved;
}

bool save_game_on_quit(const TessaglobeContent& content) {
    const auto saved = save_game_before_discard(content, "quitting");
    if (!saved) return true;
    if (!*saved) {
        std::fprintf(stderr, "Failed to save the game log: %s\n", saved->error().message().c_str());
        return false;
    }
    std::printf("Game log saved to: %s\n", (*saved)->c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace tessaglobe::app
