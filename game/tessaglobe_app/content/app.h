#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/tessaglobe_app/board3d/board_meshes.h"
#include "game/tessaglobe_app/board3d/letter_nodes.h"
#include "game/tessaglobe_app/overlays/camera_toolbar.h"
#include "game/tessaglobe_app/overlays/hud_overlay.h"
#include "game/tessaglobe_app/overlays/overlay_manager.h"
#include "game/tessaglobe_app/overlays/score_scroll.h"
#include "game/tessaglobe_app/overlays/token_dock.h"
#include "game/tessaglobe_app/rules/actions.h"
#include "game/tessaglobe_app/rules/command_history.h"
#include "game/tessaglobe_app/rules/game_log.h"
#include "game/tessaglobe_app/rules/game_state.h"
#include "game/tessaglobe_app/rules/key_bindings.h"
#include "game/tessaglobe_app/rules/selection.h"
#include "game/tessaglobe_app/rules/token_commands.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_app/rules/world_state.h"
#include "game/tessaglobe_app/tutorial/capture.h"
#include "game/tessaglobe_app/tutorial/engine.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "game/tessaglobe_words/lazy_dictionary.h"
#include "game/tessaglobe_words/letter_distribution.h"
#include "zelkor/zelkor_app_kit/exerciser_app.h"
#include "zelkor/zelkor_base/random.h"
#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_reactive/signal.h"
#include "zelkor/zelkor_scene3d/mesh.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"

// The running game in one record, and the application object that owns it.
//
// Ownership: every field of TessaglobeContent that the game changes is a shared handle (a
// SharedCell, or a shared_ptr to something read-only). The game screen, the menus and every
// handler capture copies of these handles, so they all work on the same records; a new game
// replaces the values inside the handles, never the handles. Each handler borrows one record
// for one operation and never keeps a borrow across a call that may borrow it again.
namespace tessaglobe::app {

using zelkor::base::SharedCell;
using SharedScene = SharedCell<SceneGraph>;
using SharedBoard = SharedCell<core::Tessaglobe>;
using SharedSelection = SharedCell<SelectionState>;
using SharedHistory = SharedCell<CommandHistory>;
using SharedCellNodes = SharedCell<CellNodes>;
using SharedNodeList = SharedCell<std::vector<NodeId>>;
using SharedGameLog = SharedCell<GameLog>;
using SharedKeyBindings = SharedCell<KeyBindings>;

// The rule set of a game. Every game is set up for LockDown (its starting token inventory);
// UphillSlope is never selected.
enum class GameMode : std::uint8_t { UphillSlope = 0, LockDown = 1 };

// The variant name: "UphillSlope", "LockDown".
std::string_view game_mode_name(GameMode mode);

// The board level of a freshly started program: 492 cells.
inline constexpr std::uint32_t START_BOARD_LEVEL = 6;
// The resting emissive strength of the token-group tiles.
inline constexpr float RESTING_GLOW_STRENGTH = 1.25f;

// The game screen's signals. Copies share every signal: a word written through one copy is
// read through all.
struct UiSignals {
    zelkor::reactive::RwSignal<std::string> word;
    zelkor::reactive::RwSignal<std::string> swap_ends_label;
    zelkor::reactive::RwSignal<std::string> reverse_label;
    zelkor::reactive::RwSignal<std::string> cycle_forward_label;
    zelkor::reactive::RwSignal<std::string> cycle_backward_label;
    zelkor::reactive::RwSignal<bool> swap_ends_enabled;
    zelkor::reactive::RwSignal<bool> reverse_enabled;
    zelkor::reactive::RwSignal<bool> cycle_forward_enabled;
    zelkor::reactive::RwSignal<bool> cycle_backward_enabled;
    zelkor::reactive::RwSignal<std::string> randomize_label;
    zelkor::reactive::RwSignal<bool> randomize_enabled;
    // Play is enabled only while the selection spells a dictionary word.
    zelkor::reactive::RwSignal<bool> word_valid;
    // Raised when an end of game is confirmed, lowered by a new game; while raised the board
    // takes no selection gestures.
    zelkor::reactive::RwSignal<bool> game_over;
    // Whether the history holds something to undo or to redo: the Edit menu's Undo and Redo
    // are enabled by them.
    zelkor::reactive::RwSignal<bool> can_undo;
    zelkor::reactive::RwSignal<bool> can_redo;
    // Read for the action captions.
    SharedKeyBindings key_bindings;

    // Nothing selected: an empty word, captions without costs, every action disabled.
    static UiSignals create(SharedKeyBindings key_bindings);
};

struct TessaglobeContent {
    // ---- Scene and board ----
    SharedScene scene;
    SharedBoard board;
    // One hidden highlight polygon per cell, in cell order.
    SharedCellNodes cell_overlay_nodes;

    // ---- Rules ----
    SharedSelection selection;
    SharedHistory history;
    SharedWorld world;
    SharedGame game;

    // ---- Letters ----
    SharedCellNodes letter_nodes;
    std::shared_ptr<const SymbolAtlas> symbol_atlas;
    Material letter_material;
    std::shared_ptr<const words::LazyDictionary> dictionary;
    std::shared_ptr<const words::LetterDistribution> letter_distribution;
    SharedCell<std::vector<std::size_t>> pentagon_cells;
    // The game's generator, lent to the rules and handlers that draw; a new game keeps it.
    SharedRandom rng;

    // ---- Connectors ----
    SharedNodeList selection_connectors;
    SharedNodeList played_connectors;
    // One six-sided cylinder of radius 1 and height 1 along y, shared by every connector.
    zelkor::scene3d::SharedMesh connector_mesh;
    Material selection_connector_material;
    Material played_connector_material;

    // The board view's absolute bounds, refreshed on every paint; the overlays read it.
    SharedViewport viewport;
    // The overlays over the board, each built with the content and started by the game
    // screen; a new game keeps them. The token dock shows `tokens` and `glow`, the toolbar
    // holds the running camera move.
    SharedHud hud;
    SharedScoreScroll score_scroll;
    SharedTokenDock token_dock;
    SharedCameraToolbar camera_toolbar;
    // The four board nodes; their ids change only with a new game.
    SharedCell<BoardNodes> board_nodes;
    // A New Game request from the menu, taken by the next frame's tick.
    SharedCell<std::optional<std::uint32_t>> pending_new_game;

    // ---- Tokens ----
    SharedInventory tokens;
    SharedCell<TokenBitTracker> token_tracker;
    SharedCell<TokenGroupNodes> token_group_nodes;
    // The resting emissive strength of the token-group nodes; the glow multiplies it.
    SharedCell<float> glow_strength;
    SharedCell<GlowAnimator> glow;

    // ---- Tutorials ----
    std::shared_ptr<SharedTutorialEngine> tutorial_engine;
    std::shared_ptr<TutorialSidebarController> tutorial_sidebar;
    SharedCell<TutorialProgress> tutorial_progress;
    SharedKeyBindings key_bindings;
    // The capture run: capture mode, the lessons still to record, the lesson taken from the
    // queue and not yet started, and the tutorial runner.
    SharedCell<TutorialCaptureRun> capture;

    SharedGameLog game_log;

    // The start-up game: a level-6 board dealt from the system's entropy, lit and lettered, a
    // camera at yaw 0.6, pitch 0.4, distance 3, the word list, 500 coins and the LockDown
    // inventory. Nothing is drawn before the window's first frame.
    static TessaglobeContent create();
    // The same on a board of the given level, with the generator and the letters it deals
    // given (tests and benchmarks that need a small or reproducible board).
    static TessaglobeContent create(std::uint32_t board_level, zelkor::base::Random rng);
};

class GameHandlers;

// The game screen in the shell's content column. Built once, with the first view tree.
class GameContentArea : public zelkor::app_kit::ExerciserContent {
public:
    explicit GameContentArea(const TessaglobeContent& content) : content_(content) {}

    // Adds the game screen (board, word, Actions column) to the builder's current container
    // and starts the overlays over the board.
    zelkor::app_kit::Builder& build_content(zelkor::app_kit::Builder& builder) override;

    // The screen's handlers, once the content is built.
    const std::shared_ptr<GameHandlers>& handlers() const { return handlers_; }

private:
    const TessaglobeContent& content_;
    std::shared_ptr<GameHandlers> handlers_;
};

// The application object the shell creates and drives: the game's content, the shell's two
// signals and the game's menu bar.
class TessaglobeApp : public zelkor::app_kit::ExerciserApp {
public:
    // The start-up game.
    TessaglobeApp();
    explicit TessaglobeApp(TessaglobeContent game);
    // The content area refers to the game content by address.
    TessaglobeApp(const TessaglobeApp&) = delete;
    TessaglobeApp& operator=(const TessaglobeApp&) = delete;

    // The game itself (the shell's word "content" names the content area below).
    TessaglobeContent game_content;

    zelkor::app_kit::ExerciserContent& content() override { return area_; }
    // The shell's status bar text ("Lexorb" at start), also written by the application menu.
    zelkor::reactive::RwSignal<std::string> status_text() const override { return status_text_; }
    zelkor::reactive::RwSignal<bool> inspector_visible() const override {
        return inspector_visible_;
    }
    std::unique_ptr<zelkor::canvas::View> build_menubar(
        zelkor::reactive::RwSignal<std::string> status, zelkor::reactive::RwSignal<bool> inspector,
        std::optional<zelkor::reactive::RwSignal<bool>> knob_editor_visible) override;

    // The end of the program: a capture run cut short names what it left undone and asks for
    // `interrupted_status` (at least 1); a played game that is not saved is saved.
    int on_exit(const zelkor::canvas::platform::LoopExit& exit) override;

    // Replaces the lessons still to record and turns capture mode on.
    void set_capture_queue(std::vector<std::string> ids);

    const std::shared_ptr<GameHandlers>& handlers() const { return area_.handlers(); }

private:
    zelkor::reactive::RwSignal<std::string> status_text_;
    zelkor::reactive::RwSignal<bool> inspector_visible_;
    GameContentArea area_;
};

}  // namespace tessaglobe::app
