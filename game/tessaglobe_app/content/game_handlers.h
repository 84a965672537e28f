#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "game/tessaglobe_app/board3d/board_meshes.h"
#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/rules/key_bindings.h"
#include "game/tessaglobe_app/tutorial/engine.h"
#include "zelkor/zelkor_canvas/commands/key_code.h"
#include "zelkor/zelkor_scene3d/view/scene_graph_view.h"

// What the game screen's views call: the board's mouse and key handlers, the per-frame tick,
// and the click handlers of the Actions column. One record holds copies of the content's
// handles and the screen's own records, and every view's callback shares it, so all of them
// work on the same game.
//
// Every handler that changes the board or the selection ends the same way: it rebuilds the
// meshes and letters it touched, calls refresh_ui and requests a global repaint. Handlers run
// on the UI thread inside event dispatch or painting; none is re-entered.
namespace tessaglobe::app {

// How a selection gesture treats the tiles it is dragged over, chosen by the modifiers held
// at the press and by where the press lands.
enum class GestureKind : std::uint8_t {
    Paint = 0,
    GreatCircle = 1,
    Halo = 2,
    Delete = 3,
    Prepend = 4,
    Append = 5,
    Splice = 6,
};

// The gesture between an accepted press and its release.
struct SelectionGesture {
    // The gesture's own trail; starts as the pressed cell alone.
    std::vector<std::size_t> cells;
    // The selection path at the press: the undo step's "before".
    std::vector<std::size_t> before;
    std::size_t start = 0;
    // Once set, the rest of the drag changes nothing.
    bool blocked = false;
    GestureKind kind = GestureKind::Paint;
};

// A Screenshot click waiting for the shell to write its file.
struct PendingScreenshot {
    std::filesystem::path path;
    // Frames left before the screenshot counts as failed.
    std::uint32_t frames_left = 0;
};

// The score scroll's word for a saved log, after Done and before a new game alike:
// "Game log saved: {file name}".
std::string saved_log_message(const std::filesystem::path& path);

// Saves the running game's log as Done saves it (same folder, same name rule) before the game
// is thrown away by a new game or the end of the program, so that no played game is lost: only
// a log that holds an entry and is not saved as it stands (`GameLog::needs_saving`), and never
// in capture mode, whose games are the lessons' own. `before` names the moment in the log line
// ("a new game", "quitting"). Nothing when there was nothing to save; otherwise the written
// path or the error, which is logged.
std::optional<std::expected<std::filesystem::path, std::error_code>> save_game_before_discard(
    const TessaglobeContent& content, std::string_view before);

// The same when the program ends, the window already gone: where the log went is printed on
// standard output, "Game log saved to: {path}", and a log that could not be saved on standard
// error, "Failed to save the game log: {reason}". False in that case, so that the program does
// not end as if all went well.
bool save_game_on_quit(const TessaglobeContent& content);

class GameHandlers : public std::enable_shared_from_this<GameHandlers> {
public:
    GameHandlers(TessaglobeContent content, UiSignals ui, HighlightMaterials highlights);

    const TessaglobeContent& content() const { return content_; }
    const UiSignals& ui() const { return ui_; }
    const HighlightMaterials& highlights() const { return highlights_; }

    // ---- Messages for the player, shown in the score scroll ----
    void post_message(std::string_view text);

    // ---- The board view ----

    // Turns presses, drags and releases into selection gestures. A declined press orbits the
    // camera instead.
    zelkor::scene3d::MouseResponse on_mouse(const zelkor::scene3d::MouseEvent& event);
    // Undo, redo, the bound tile actions and the token keys.
    zelkor::scene3d::KeyResponse on_key(zelkor::canvas::KeyCode key, bool shift, bool ctrl,
                                        bool alt, bool cmd);
    // The game's only clock: once per painted frame.
    void tick();

    // ---- Undo and redo (the keys and the board's edit commands) ----

    // Whether anything changed; both count as used either way.
    bool undo();
    bool redo();

    // ---- The Actions column ----

    void play_word();
    // A tile action on the selection (Swap Ends, Reverse, the Cycles from the buttons, and
    // Randomize).
    void run_tile_action(WordActionKind kind);
    void take_screenshot();
    // Asks for confirmation first; OK ends the game.
    void end_game_with_confirmation();
    // What OK does.
    void end_game();

    // ---- New game ----

    // A fresh board of the given level: everything of the running game is replaced.
    void reset_game(std::uint32_t level);

    // The folder screenshots are written to: HOME/Documents/Lexorb/screenshots.
    static std::optional<std::filesystem::path> screenshot_folder();

private:
    // Undo and redo share everything after the history call.
    void after_history_change();
    // A selection set from outside a drag that is still held (an undo or redo of a selection
    // step): the drag goes on from it, and its own undo step starts there.
    void restart_held_gesture();
    bool apply_tile_action(WordActionKind kind);
    bool use_token_slot(std::size_t slot);
    void finish_selection_change();
    void tick_screenshot();
    void tick_glow();

    zelkor::scene3d::MouseResponse on_press(const zelkor::scene3d::scene_mouse::Press& press);
    void on_move(const zelkor::scene3d::scene_mouse::Move& move);
    void on_release();

    void refresh();

    TessaglobeContent content_;
    UiSignals ui_;
    HighlightMaterials highlights_;
    std::optional<SelectionGesture> gesture_;
    std::optional<PendingScreenshot> pending_screenshot_;
    // A glow pulse was drawn in the last frame.
    bool glow_active_ = false;
    // The first frame has been ticked: the word list may be built (see tick).
    bool ticked_first_frame_ = false;
};

}  // namespace tessaglobe::app
