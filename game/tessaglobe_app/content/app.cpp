/*
 * Builds the running game's shared records and the application object that owns them. `build`
 * generates a board of the given level and deals its letters, either from system entropy or from
 * the given generator. It then adds the board nodes, two lights and an orbit camera to a fresh
 * scene. Last, it moves each record into a shared handle. Several handles (world, game, viewport,
 * tokens, glow, scene) are made once and passed both into fields and into the overlays, so every
 * holder works on the same record. `TessaglobeApp` builds this content first and then the content
 * area, which refers to it by address; `on_exit` settles an unfinished capture run before saving
 * the game.
 */
#include "game/tessaglobe_app/content/app.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <utility>

#include "game/tessaglobe_app/content/game_handlers.h"
#include "game/tessaglobe_app/content/game_menu.h"
#include "game/tessaglobe_app/content/game_screen.h"
#include "game/tessaglobe_app/content/run_modes.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_scene3d/camera.h"

namespace tessaglobe::app {

namespace {

using zelkor::reactive::create_signal;
using zelkor::scene3d::Light;
using zelkor::scene3d::LightKind;

// A key light from above and to the side, casting the board's shadows, and a soft fill.
void add_lights(SceneGraph& scene) {
    Light key;
    key.kind = LightKind::Directional;
    key.color = {1.0f, 1.0f, 1.0f};
    key.intensity = 1.93f;
    key.range = 0.0f;
    key.inner_cone_angle = 0.0f;
    key.outer_cone_angle = 0.0f;
    key.casts_shadow = true;
    // The directional key light takes its direction from its node's rotation, set right after the
    // light is added; the ambient fill's node is left where `add_light` puts it.
    const NodeId key_node = scene.add_light(key);
    scene.node(key_node).rotation = {-0.8f, 0.5f, 0.0f};

    Light fill;
    fill.kind = LightKind::Ambient;
    fill.color = {1.0f, 1.0f, 1.0f};
    fill.intensity = 0.41f;
    fill.range = 0.0f;
    fill.inner_cone_angle = 0.0f;
    fill.outer_cone_angle = 0.0f;
    fill.casts_shadow = false;
    scene.add_light(fill);
}

// Cells whose `is_hexagon` is false, by their `index` in board cell order; the result is logged
// and stored as the pentagon spawn points.
std::vector<std::size_t> pentagons_of(const core::Tessaglobe& board) {
    std::vector<std::size_t> out;
    for (const core::Cell& cell : board.cells) {
        if (!cell.is_hexagon) out.push_back(cell.index);
    }
    return out;
}

// When `deal_from_entropy` is true, the generator is not used for dealing but is still stored as
// the game's generator; otherwise the same generator deals the letters and is kept afterwards.
TessaglobeContent build(std::uint32_t level, zelkor::base::Random rng, bool deal_from_entropy) {
    SceneGraph scene;
    core::Tessaglobe board = core::Tessaglobe::generate(level, 1.0f, 1.0f);
    zelkor::log::info("Tessaglobe: {} cells (all flush)", board.cells.size());

    // The world is sized to the board's cell count, so a board cell index is also a valid world
    // index.
    WorldState world(board.cells.size());
    // The distribution is held in a shared pointer because the deal reads it here and the content
    // keeps it as `letter_distribution`.
    auto letters =
        std::make_shared<const words::LetterDistribution>(words::LetterDistribution::english());
    if (deal_from_entropy) {
        world.populate_random_letters(board.cells, *letters);
    } else {
        world.populate_random_letters(board.cells, *letters, rng);
    }

    auto atlas = std::make_shared<const SymbolAtlas>(SymbolAtlas::create_letters());
    const Material letter_mat = letter_material();
    // The board is added after the deal, so the letter nodes are built from the dealt letters. The
    // node lists in `board_scene` are moved into separate content fields below.
    BoardScene board_scene =
        add_board_to_scene(scene, board, world, *atlas, letter_mat, RESTING_GLOW_STRENGTH);
    // This count feeds only the log line below; empty cells are the remainder of the cell count.
    std::size_t lettered = 0;
    for (std::size_t i = 0; i < world.cell_count(); ++i) {
        if (!world.letter(i).is_empty()) ++lettered;
    }
    zelkor::log::info("Board: {} cells, {} lettered, {} empty (mode: {})", board.cells.size(),
                      lettered, board.cells.size() - lettered, game_mode_name(GameMode::LockDown));

    add_lights(scene);
    scene.camera_mut().mode = zelkor::scene3d::camera_mode::Orbit{
        .yaw = 0.6f, .pitch = 0.4f, .distance = 3.0f, .target = {}};

    // Loading the word list and its log line run inside the callable given to `LazyDictionary`,
    // not at this point in `build`.
    auto dictionary = std::make_shared<const words::LazyDictionary>([] {
        auto loaded = words::Dictionary::load_sowpods();
        zelkor::log::info("Dictionary loaded: {} words", loaded.word_count());
        return loaded;
    });

    std::vector<std::size_t> pentagons = pentagons_of(board);
    zelkor::log::info("Pentagon spawn points: [{}]", fmt::join(pentagons, ", "));

    auto engine = std::make_shared<SharedTutorialEngine>();
    auto sidebar =
        std::make_shared<TutorialSidebarController>(TutorialSidebarController::make(engine));

    // Handles that the overlay managers share with the content.
    const SharedScene shared_scene(std::move(scene));
    const SharedWorld shared_world(std::move(world));
    const SharedGame shared_game(GameState{});
    // The viewport starts as an empty rect.
    const SharedViewport viewport =
        std::make_shared<SharedCell<zelkor::canvas::Rect>>(zelkor::canvas::Rect{});
    // This one inventory handle is stored as `tokens` and also given to the token dock, so the
    // dock shows the same inventory the rules change.
    const SharedInventory tokens(TokenInventory::new_for_lock_down());
    const SharedCell<GlowAnimator> glow(GlowAnimator{});

    // Designated initializers must appear in the declaration order of `TessaglobeContent`, so
    // adding a field means inserting it here at the matching place. `board_nodes` is copied from
    // `board_scene`, while the other node lists are moved.
    return TessaglobeContent{
        .scene = shared_scene,
        .board = SharedBoard(std::move(board)),
        .cell_overlay_nodes = SharedCellNodes(std::move(board_scene.cell_overlay_nodes)),
        .selection = SharedSelection(SelectionState{}),
        .history = SharedHistory(std::in_place),
        .world = shared_world,
        .game = shared_game,
        .letter_nodes = SharedCellNodes(std::move(board_scene.letter_nodes)),
        .symbol_atlas = std::move(atlas),
        .letter_material = letter_mat,
        .dictionary = std::move(dictionary),
        .letter_distribution = std::move(letters),
        .pentagon_cells = SharedCell<std::vector<std::size_t>>(std::move(pentagons)),
        .rng = SharedRandom(std::move(rng)),
        .selection_connectors = SharedNodeList(std::vector<NodeId>{}),
        .played_connectors = SharedNodeList(std::vector<NodeId>{}),
        .connector_mesh =
            std::make_shared<const Mesh>(zelkor::scene3d::cylinder_mesh(1.0f, 1.0f, 6)),
        .selection_connector_material = selection_connector_material(),
        .played_connector_material = played_connector_material(),
        .viewport = viewport,
        .hud = SharedHud(std::in_place, shared_game, shared_world, viewport),
        .score_scroll = SharedScoreScroll(std::in_place, viewport),
        .token_dock = SharedTokenDock(std::in_place, tokens, glow, viewport),
        .camera_toolbar = SharedCameraToolbar(std::in_place, shared_scene, viewport),
        .board_nodes = SharedCell<BoardNodes>(board_scene.nodes),
        .pending_new_game = SharedCell<std::optional<std::uint32_t>>(std::nullopt),
        .tokens = tokens,
        .token_tracker = SharedCell<TokenBitTracker>(TokenBitTracker{}),
        .token_group_nodes = SharedCell<TokenGroupNodes>(std::move(board_scene.token_group_nodes)),
        .glow_strength = SharedCell<float>(RESTING_GLOW_STRENGTH),
        .glow = glow,
        .tutorial_engine = std::move(engine),
        .tutorial_sidebar = std::move(sidebar),
        .tutorial_progress = SharedCell<TutorialProgress>(TutorialProgress::load()),
        .key_bindings = SharedKeyBindings(KeyBindings()),
        .capture = SharedCell<TutorialCaptureRun>(std::in_place),
        .game_log = SharedGameLog(GameLog()),
    };
}

}  // namespace

// Both enumerators are handled inside the switch. A value outside the enum falls through to the
// return after the switch and is named "LockDown".
std::string_view game_mode_name(GameMode mode) {
    switch (mode) {
        case GameMode::UphillSlope:
            return "UphillSlope";
        case GameMode::LockDown:
            return "LockDown";
    }
    return "LockDown";
}

// Each action caption is read once, with costs hidden, when its signal is created. The locals are
// computed before the aggregate is formed, so every borrow through `key_bindings` ends before it
// is moved into the result.
UiSignals UiSignals::create(SharedKeyBindings key_bindings) {
    const auto label = [&](GameAction action) {
        return create_signal(
            key_bindings.borrow()->action_label(action, KeyBindings::Cost::Hidden));
    };
    auto word = create_signal(std::string());
    auto swap_ends = label(GameAction::SwapEnds);
    auto reverse = label(GameAction::Reverse);
    auto cycle_forward = label(GameAction::CycleForward);
    auto cycle_backward = label(GameAction::CycleBackward);
    return UiSignals{
        .word = word,
        .swap_ends_label = swap_ends,
        .reverse_label = reverse,
        .cycle_forward_label = cycle_forward,
        .cycle_backward_label = cycle_backward,
        .swap_ends_enabled = create_signal(false),
        .reverse_enabled = create_signal(false),
        .cycle_forward_enabled = create_signal(false),
        .cycle_backward_enabled = create_signal(false),
        .randomize_label = create_signal(std::string("Randomize")),
        .randomize_enabled = create_signal(false),
        .word_valid = create_signal(false),
        .game_over = create_signal(false),
        .can_undo = create_signal(false),
        .can_redo = create_signal(false),
        .key_bindings = std::move(key_bindings),
    };
}

// Deals from system entropy and also keeps an entropy-seeded generator for later draws.
TessaglobeContent TessaglobeContent::create() {
    return build(START_BOARD_LEVEL, zelkor::base::Random::from_entropy(), true);
}

// The given generator both deals the letters and stays as the game's generator, so equal levels
// and equal generator states give equal deals.
TessaglobeContent TessaglobeContent::create(std::uint32_t board_level, zelkor::base::Random rng) {
    return build(board_level, std::move(rng), false);
}

TessaglobeApp::TessaglobeApp() : TessaglobeApp(TessaglobeContent::create()) {}

// `area_` keeps a reference to `game_content`, so `game_content` must stay declared before `area_`
// for it to be built first. This is also why copying is deleted.
TessaglobeApp::TessaglobeApp(TessaglobeContent game)
    : game_content(std::move(game)),
      status_text_(create_signal(std::string("Lexorb"))),
      inspector_visible_(create_signal(false)),
      area_(game_content) {}

// The third parameter (the knob editor signal) is ignored.
std::unique_ptr<zelkor::canvas::View> TessaglobeApp::build_menubar(
    zelkor::reactive::RwSignal<std::string> status, zelkor::reactive::RwSignal<bool> inspector,
    std::optional<zelkor::reactive::RwSignal<bool>>) {
    return std::make_unique<zelkor::menu::MenuBarView>(
        build_game_menubar(game_content, std::move(status), std::move(inspector)));
}

// The handlers are stored before the view is moved into the builder. Until this runs, `handlers()`
// returns an empty pointer.
zelkor::app_kit::Builder& GameContentArea::build_content(zelkor::app_kit::Builder& builder) {
    GameScreen screen = build_game_screen(content_);
    handlers_ = std::move(screen.handlers);
    return builder.add(std::move(screen.view));
}

// Starts at 0. An unfinished capture raises the status to at least 1, and a failed save raises it
// to at least 1 without lowering a higher value. For example, an interrupted status of 130 plus a
// failed save still returns 130.
int TessaglobeApp::on_exit(const zelkor::canvas::platform::LoopExit& exit) {
    int status = 0;
    // The shared borrow is a temporary of this declaration, so it is released before the
    // `borrow_mut` below.
    if (const auto undone = game_content.capture.borrow()->unfinished_work()) {
        zelkor::log::error("Capture ended before it was done ({}): {}",
                           zelkor::canvas::platform::describe(exit), *undone);
        status = std::max(1, zelkor::canvas::platform::interrupted_status(exit));
        game_content.capture.borrow_mut()->discard_unfinished_recording();
    }
    if (!save_game_on_quit(game_content)) status = std::max(status, 1);
    return status;
}

// The queue's output root comes from `tutorial_output_root()` each time this is called.
void TessaglobeApp::set_capture_queue(std::vector<std::string> ids) {
    game_content.capture.borrow_mut()->set_queue(std::move(ids), tutorial_output_root());
}

}  // namespace tessaglobe::app
