/*
 * Checks the state a new game starts in and how its shared records are wired. Most cases build a
 * `TessaglobeApp` and read its `game_content`, and one builds `TessaglobeContent::create` directly
 * with a seeded `Random`. The cases cover the board and world sizes, letters and locks, and the
 * starting coins, selection, history, log and capture state. They also check the scene nodes,
 * camera, lights and glow, and that two unseeded starts deal apart. `UiSignals` copies must share
 * one set of signals, and the overlay managers must hold handles to the content's own records
 * rather than copies of them.
 */
#include "game/tessaglobe_app/content/app.h"

#include <gtest/gtest.h>

#include <variant>

#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_scene3d/camera.h"

namespace tessaglobe::app {
namespace {

// Walks every slot id from 0 to `slot_count`, skipping slots with no node, so the lights come out
// in node-id order, which the light-order checks below depend on.
std::vector<zelkor::scene3d::Light> lights_of(const SceneGraph& scene) {
    std::vector<zelkor::scene3d::Light> out;
    for (std::size_t id = 0; id < scene.slot_count(); ++id) {
        const auto* node = scene.find_node(static_cast<NodeId>(id));
        if (!node) continue;
        if (const auto* light = std::get_if<zelkor::scene3d::node_content::Light>(&node->content)) {
            out.push_back(light->light);
        }
    }
    return out;
}

TEST(TessaglobeContent, StartsOnALetteredBoardWithFreshRules) {
    const auto app = std::make_unique<TessaglobeApp>();
    const TessaglobeContent& content = app->game_content;

    // Board and world must agree on the cell count, because the loop below indexes the world by
    // the same range.
    ASSERT_EQ(content.board.borrow()->cells.size(), 492u);
    {
        const auto world = content.world.borrow();
        ASSERT_EQ(world->cell_count(), 492u);
        // Every cell must start with a letter and unlocked, so a fresh board has no blank or
        // pre-locked tiles.
        for (std::size_t i = 0; i < world->cell_count(); ++i) {
            EXPECT_FALSE(world->letter(i).is_empty()) << i;
            EXPECT_FALSE(world->is_locked(i)) << i;
        }
    }
    EXPECT_EQ(content.pentagon_cells.borrow()->size(), 12u);
    EXPECT_EQ(content.game.borrow()->coins, 500u);
    EXPECT_TRUE(content.selection.borrow()->path.empty());
    EXPECT_FALSE(content.history.borrow()->can_undo());
    EXPECT_TRUE(content.game_log.borrow()->entries.empty());
    EXPECT_FALSE(content.capture.borrow()->capture_mode());
    // The word list waits for the game's first frame.
    EXPECT_FALSE(content.dictionary->is_loaded());
    // The dictionary already answers `word_count` through `get()` while `is_loaded` is still
    // false.
    EXPECT_EQ(content.dictionary->get().word_count(), 267751u);
    EXPECT_EQ(app->status_text().get(), "Lexorb");
    EXPECT_FALSE(app->inspector_visible().get());

    // Every lettered cell shows its letter and has a hidden highlight.
    const auto scene = content.scene.borrow();
    const auto letters = content.letter_nodes.borrow();
    const auto overlays = content.cell_overlay_nodes.borrow();
    ASSERT_EQ(letters->size(), 492u);
    for (std::size_t i = 0; i < 492; ++i) {
        // These are ASSERTs because the next lines dereference the optional node ids, and an empty
        // one would be undefined.
        ASSERT_TRUE((*letters)[i] && scene->contains(*(*letters)[i])) << i;
        ASSERT_TRUE((*overlays)[i]) << i;
        EXPECT_FALSE(scene->node(*(*overlays)[i]).visible);
    }
    const BoardNodes nodes = content.board_nodes.get();
    // The four board mesh nodes must all be in the scene at start.
    for (NodeId id : {nodes.skirts, nodes.bevels, nodes.tops, nodes.locked_tops}) {
        EXPECT_TRUE(scene->contains(id));
    }
}

TEST(TessaglobeContent, LightsCameraAndTokenGlowStartAtRest) {
    const TessaglobeContent content =
        TessaglobeContent::create(2, zelkor::base::Random::from_seed(3));
    const auto scene = content.scene.borrow();

    // `std::get` throws if the camera is not in orbit mode, which fails the test rather than
    // reading the wrong alternative.
    const auto orbit = std::get<zelkor::scene3d::camera_mode::Orbit>(scene->camera().mode);
    EXPECT_FLOAT_EQ(orbit.yaw, 0.6f);
    EXPECT_FLOAT_EQ(orbit.pitch, 0.4f);
    EXPECT_FLOAT_EQ(orbit.distance, 3.0f);

    const auto lights = lights_of(*scene);
    // The order follows node ids through `lights_of`: the shadow-casting directional light first,
    // then the ambient one.
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0].kind, zelkor::scene3d::LightKind::Directional);
    EXPECT_TRUE(lights[0].casts_shadow);
    EXPECT_FLOAT_EQ(lights[0].intensity, 1.93f);
    EXPECT_EQ(lights[1].kind, zelkor::scene3d::LightKind::Ambient);
    EXPECT_FALSE(lights[1].casts_shadow);

    EXPECT_FLOAT_EQ(content.glow_strength.get(), 1.25f);
    const auto groups = content.token_group_nodes.borrow();
    ASSERT_FALSE(groups->empty());
    // Each token group's node material must start with the same emissive strength as the
    // `glow_strength` signal, so the dock and the signal agree before any change.
    for (const auto& [group, id] : *groups) {
        EXPECT_FLOAT_EQ(scene->node(id).material->emissive_strength, 1.25f);
    }
}

TEST(TessaglobeContent, TwoStartsDealDifferentBoards) {
    const auto first = std::make_unique<TessaglobeApp>();
    const auto second = std::make_unique<TessaglobeApp>();
    std::size_t same = 0;
    {
        const auto a = first->game_content.world.borrow();
        const auto b = second->game_content.world.borrow();
        // Counts the cells whose letters match at the same index.
        for (std::size_t i = 0; i < a->cell_count(); ++i) same += a->letter(i) == b->letter(i);
    }
    // A bound of 400 allows chance matches but fails when two starts deal the same board.
    EXPECT_LT(same, 400u);
    EXPECT_NE(first->game_content.rng.borrow_mut()->next_u64(),
              second->game_content.rng.borrow_mut()->next_u64());
}

TEST(TessaglobeContent, CaptureQueueReplacesTheOldOneAndTurnsCaptureOn) {
    auto app = std::make_unique<TessaglobeApp>();
    app->set_capture_queue({"camera_orbit"});
    // The second call replaces the first queue rather than appending to it, and it also switches
    // capture mode on.
    app->set_capture_queue({"camera_zoom", "basic_selection"});
    const auto capture = app->game_content.capture.borrow();
    EXPECT_TRUE(capture->capture_mode());
    EXPECT_EQ(std::vector<std::string>(capture->queue().begin(), capture->queue().end()),
              (std::vector<std::string>{"camera_zoom", "basic_selection"}));
}

TEST(UiSignals, CopiesShareTheirSignalsAndStartWithNothingSelected) {
    // The reactive bridge is set up before any signals are made.
    zelkor::canvas::initialize_reactive_bridge();
    const UiSignals signals = UiSignals::create(SharedKeyBindings(KeyBindings()));
    const UiSignals copy = signals;
    // Setting the word through the copy must show through the original, so copies share one signal
    // and do not duplicate its value.
    copy.word.set("CAT");
    EXPECT_EQ(signals.word.get(), "CAT");
    // The labels include the key taken from the default `KeyBindings`.
    EXPECT_EQ(signals.swap_ends_label.get(), "Swap Ends ('S')");
    EXPECT_EQ(signals.cycle_backward_label.get(), "Cycle Bwd ('Q')");
    EXPECT_EQ(signals.randomize_label.get(), "Randomize");
    EXPECT_FALSE(signals.swap_ends_enabled.get());
    EXPECT_FALSE(signals.word_valid.get());
    EXPECT_FALSE(signals.game_over.get());
    EXPECT_TRUE(signals.key_bindings.same_as(copy.key_bindings));
}

TEST(GameMode, TextFormIsTheVariantName) {
    EXPECT_EQ(game_mode_name(GameMode::LockDown), "LockDown");
    EXPECT_EQ(game_mode_name(GameMode::UphillSlope), "UphillSlope");
}

TEST(TessaglobeContent, OverlayManagersShowTheContentsOwnRecords) {
    const auto app = std::make_unique<TessaglobeApp>();
    const TessaglobeContent& content = app->game_content;
    {
        const auto hud = content.hud.borrow();
        // `same_as` checks that the handles share one record, not that two copies are equal.
        EXPECT_TRUE(hud->game_state.same_as(content.game));
        EXPECT_TRUE(hud->world_state.same_as(content.world));
        EXPECT_EQ(hud->viewport, content.viewport);
        // `get_untracked` reads the version without subscribing to it, and the version starts at
        // zero.
        EXPECT_EQ(hud->version.get_untracked(), 0u);
        EXPECT_FALSE(hud->overlay.get());
    }
    {
        const auto dock = content.token_dock.borrow();
        EXPECT_TRUE(dock->inventory.same_as(content.tokens));
        EXPECT_TRUE(dock->glow.same_as(content.glow));
        EXPECT_EQ(dock->viewport, content.viewport);
    }
    {
        const auto toolbar = content.camera_toolbar.borrow();
        EXPECT_TRUE(toolbar->scene.same_as(content.scene));
        EXPECT_FALSE(toolbar->animation.get());
        EXPECT_EQ(toolbar->viewport, content.viewport);
    }
    EXPECT_EQ(content.score_scroll.borrow()->viewport, content.viewport);
    EXPECT_TRUE(content.score_scroll.borrow()->entries.borrow()->empty());
}

}  // namespace
}  // namespace tessaglobe::app
