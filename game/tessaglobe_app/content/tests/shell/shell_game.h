#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/content/game_handlers.h"
#include "game/tessaglobe_app/content/tests/game_test_support.h"
#include "zelkor/zelkor_app_kit/exerciser_app.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme/system_colors.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_bar_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/template_menubar.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

// The whole window of the running game as the shell builds it (menu row, game screen, status
// row) in the dark theme, with HOME in a temporary folder, driven frame by frame through the
// frame driver. The theme is process-wide, so these cases live in a program of their own.
namespace tessaglobe::app::testing {

class ShellGame : public ::testing::Test {
protected:
    static constexpr float WIDTH = 1200.0f;
    static constexpr float HEIGHT = 760.0f;

    explicit ShellGame(std::uint32_t level = 3, std::uint64_t seed = 21)
        : level_(level), seed_(seed) {}

    void SetUp() override {
        zelkor::canvas::init_system_colors();
        zelkor::canvas::initialize_reactive_bridge();
        (void)zelkor::canvas::theme::init_theme_system(
            zelkor::app_kit::create_tintora_theme("dark"));
        // Quit must not end the test program.
        zelkor::menu::set_quit_handler([this](int status) { quits.push_back(status); });
        app = std::make_unique<TessaglobeApp>(
            TessaglobeContent::create(level_, zelkor::base::Random::from_seed(seed_)));
        root = app->build_view(tree);
        tree.set_root(root);
        driver.set_viewport(WIDTH, HEIGHT);
        tree.mount_all();
        tree.flush_structural_effects_scoped();
        frame();
        frame();
    }

    void TearDown() override { zelkor::menu::set_quit_handler({}); }

    const TessaglobeContent& content() const { return app->game_content; }
    const GameHandlers& handlers() const { return *app->handlers(); }
    const UiSignals& ui() const { return handlers().ui(); }

    void frame() {
        recorder.take_commands();
        recorder.clear_frame_resources();
        driver.run_frame(recorder, static_cast<std::uint32_t>(WIDTH),
                         static_cast<std::uint32_t>(HEIGHT));
    }

    std::optional<zelkor::canvas::ViewId> first_view_named(std::string_view type) const {
        for (zelkor::canvas::ViewId id : views_under(tree, root)) {
            const auto* view = tree.get_view(id);
            if (view && view->type_name() == type) return id;
        }
        return std::nullopt;
    }
    template <typename S>
    S* state(zelkor::canvas::ViewId id) {
        S* found = nullptr;
        tree.with_view_state(id, [&](zelkor::canvas::ViewState& s, zelkor::canvas::ViewContext&) {
            found = dynamic_cast<S*>(&s);
        });
        return found;
    }
    // The open menus (popups and submenus), oldest first.
    std::vector<zelkor::canvas::ViewId> popups() const {
        std::vector<zelkor::canvas::ViewId> out;
        for (const auto& [id, layer] : tree.get_floating_views()) {
            if (tree.get_view(id) && tree.get_view(id)->type_name() == "MenuView")
                out.push_back(id);
        }
        return out;
    }
    zelkor::canvas::Rect bounds(zelkor::canvas::ViewId id) const {
        const auto info = tree.get_absolute_view_info(id);
        return info ? zelkor::canvas::Rect{info->x, info->y, info->width, info->height}
                    : zelkor::canvas::Rect{};
    }

    zelkor::canvas::ViewId board_view() const {
        const auto board = first_view_named("SceneGraphView");
        EXPECT_TRUE(board);
        return board.value_or(zelkor::canvas::ViewId::null());
    }
    // The Actions column's children: the label, five actions, the spacer, Done, Screenshot
    // and Play.
    std::vector<zelkor::canvas::ViewId> actions_column() const {
        const auto outer = tree.parent(*tree.parent(board_view()));
        return tree.children(tree.children(*outer).back());
    }
    zelkor::canvas::ViewId swap_ends_button() const { return actions_column()[1]; }
    zelkor::canvas::ViewId done_button() const { return actions_column()[7]; }
    zelkor::canvas::ViewId screenshot_button() const { return actions_column()[8]; }
    zelkor::canvas::ViewId play_button() const { return actions_column()[9]; }
    std::vector<zelkor::canvas::ViewId> menu_titles() {
        const auto bar = first_view_named("MenuBarView");
        EXPECT_TRUE(bar);
        return state<zelkor::menu::MenuBarViewState>(*bar)->title_ids();
    }

    zelkor::canvas::Point cell_point(std::size_t cell) const {
        return project_cell(content(), cell);
    }
    bool on_screen(std::size_t cell) const { return cell_faces_camera(content(), cell); }

    void move_to(float x, float y) { tree.handle_mouse_move(x, y); }
    void press(float x, float y, bool shift = false, bool ctrl = false, bool alt = false) {
        press_left(tree, {x, y}, shift, ctrl, alt);
    }
    void release() { release_left(tree); }
    void click_at(float x, float y) {
        press(x, y);
        release();
        frame();
    }
    void click(zelkor::canvas::ViewId id) {
        const auto b = bounds(id);
        click_at(b.x + b.width / 2, b.y + b.height / 2);
    }
    // A left click in the middle of the view as the shell hands it on: a move there, a press
    // and a release through the frame driver, then a frame.
    void route_click(zelkor::canvas::ViewId id) {
        const auto b = bounds(id);
        route_click_at(b.x + b.width / 2, b.y + b.height / 2);
    }
    void route_click_at(float x, float y) {
        namespace ev = zelkor::canvas::view_event;
        const auto left = zelkor::canvas::MouseButton::left();
        driver.route_event(ev::MouseMove{x, y});
        driver.route_event(ev::MouseDown{{left, x, y}});
        driver.route_event(ev::MouseUp{{left, x, y}});
        frame();
    }
    // A drag over neighbouring cells as the shell hands it on: a press on the first, a move
    // over every further one and a release, then a frame.
    void route_drag(const std::vector<std::size_t>& cells) {
        route_press(cells.front());
        for (std::size_t i = 1; i < cells.size(); ++i) route_move(cells[i]);
        route_release();
    }
    // The steps of a drag one at a time, so that keys can come while the button is held.
    void route_press(std::size_t cell) {
        namespace ev = zelkor::canvas::view_event;
        const auto at = cell_point(cell);
        driver.route_event(ev::MouseMove{at.x, at.y});
        driver.route_event(ev::MouseDown{{zelkor::canvas::MouseButton::left(), at.x, at.y}});
        drag_at_ = at;
    }
    void route_move(std::size_t cell) {
        drag_at_ = cell_point(cell);
        driver.route_event(zelkor::canvas::view_event::MouseMove{drag_at_.x, drag_at_.y});
    }
    void route_release() {
        driver.route_event(zelkor::canvas::view_event::MouseUp{
            {zelkor::canvas::MouseButton::left(), drag_at_.x, drag_at_.y}});
        frame();
    }
    void key(zelkor::canvas::KeyCode code, bool shift = false, bool cmd = false, bool alt = false) {
        zelkor::canvas::view_event::KeyDown down;
        down.key = code;
        down.shift = shift;
        down.cmd = cmd;
        down.alt = alt;
        driver.route_event(down);
        zelkor::canvas::view_event::KeyUp up;
        up.key = code;
        up.shift = shift;
        up.cmd = cmd;
        up.alt = alt;
        driver.route_event(up);
        frame();
    }

    TemporaryHome home_;
    std::uint32_t level_;
    std::uint64_t seed_;
    std::vector<int> quits;
    std::unique_ptr<TessaglobeApp> app;
    zelkor::canvas::ViewTree tree;
    zelkor::canvas::FrameDriver driver{tree};
    zelkor::canvas::ImmediateRenderer recorder;
    zelkor::canvas::ViewId root;
    // Where the pointer of a routed drag is.
    zelkor::canvas::Point drag_at_{};
};

}  // namespace tessaglobe::app::testing
