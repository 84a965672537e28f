#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/content/game_screen.h"
#include "game/tessaglobe_app/content/refresh_ui.h"
#include "game/tessaglobe_app/tests/temp_folder.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/render/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// The game screen in a real view tree, driven frame by frame through the frame driver without
// a GPU (the board view still ticks and learns its size), with HOME in a temporary folder. The
// board is a small reproducible one unless a test asks for another level.
namespace tessaglobe::app::testing {

inline constexpr float WINDOW_W = 1000.0f;
inline constexpr float WINDOW_H = 600.0f;

class GameFixture : public ::testing::Test {
protected:
    explicit GameFixture(std::uint32_t level = 3, std::uint64_t seed = 11)
        : level_(level), seed_(seed) {}

    void SetUp() override {
        const char* home = std::getenv("HOME");
        if (home) old_home_ = home;
        ::setenv("HOME", home_.path().c_str(), 1);
        zelkor::canvas::view_tree::theme::set_view_tree_theme(
            zelkor::canvas::view_tree::theme::create_minimal_test_theme());
        content_ = std::make_unique<TessaglobeContent>(
            TessaglobeContent::create(level_, zelkor::base::Random::from_seed(seed_)));
        GameScreen screen = build_game_screen(*content_);
        handlers = screen.handlers;
        auto root = zelkor::canvas::DUDContainerView::column(0.0f);
        root.flex_grow_factor = 1.0f;
        root_ = tree.create_view(std::make_unique<zelkor::canvas::DUDContainerView>(
            std::move(root).with_child(std::move(screen.view))));
        tree.set_root(root_);
        driver.set_viewport(WINDOW_W, WINDOW_H);
        tree.mount_all();
        frame();
        frame();
    }

    void TearDown() override {
        if (old_home_) {
            ::setenv("HOME", old_home_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }

    const TessaglobeContent& content() const { return handlers->content(); }
    const UiSignals& ui() const { return handlers->ui(); }

    void frame() {
        recorder.take_commands();
        recorder.clear_frame_resources();
        driver.run_frame(recorder, static_cast<std::uint32_t>(WINDOW_W),
                         static_cast<std::uint32_t>(WINDOW_H));
    }

    // The window position of a cell's centre, projected with the board view's camera.
    // `toward_corner` moves the point from the centre that far towards the first corner (the
    // letter covers the centre).
    zelkor::canvas::Point cell_point(std::size_t cell, float toward_corner = 0.0f) const {
        const zelkor::canvas::Rect view = content().viewport->get();
        const auto scene = content().scene.borrow();
        const auto board = content().board.borrow();
        const core::Cell& target = board->cells[cell];
        const core::Vec3 c = target.center + (target.corners[0] - target.center) * toward_corner;
        const auto vp = zelkor::scene3d::Mat4::mul(
            scene->camera_projection_matrix(view.width / std::max(view.height, 1.0f)),
            scene->camera_view_matrix());
        const auto clip = zelkor::scene3d::Mat4::transform(vp, {c.x, c.y, c.z, 1.0f});
        return {view.x + (clip.x / clip.w + 1.0f) * 0.5f * view.width,
                view.y + (1.0f - clip.y / clip.w) * 0.5f * view.height};
    }

    // Cells whose centres face the camera and lie well inside the view.
    bool on_screen(std::size_t cell) const {
        const auto scene = content().scene.borrow();
        const auto board = content().board.borrow();
        const core::Vec3 c = board->cells[cell].center;
        const auto view = scene->camera_view_matrix();
        const auto in_view = zelkor::scene3d::Mat4::transform_point(view, {c.x, c.y, c.z});
        const auto normal = zelkor::scene3d::Mat4::transform_direction(view, {c.x, c.y, c.z});
        // The centre faces the camera when its normal points back towards the eye.
        return zelkor::scene3d::dot(normal, in_view) < -0.35f * zelkor::scene3d::length(in_view);
    }

    void press(zelkor::canvas::Point p, bool shift = false, bool ctrl = false, bool alt = false) {
        tree.handle_mouse_move(p.x, p.y);
        tree.handle_mouse_input(true, zelkor::canvas::MouseButton::left(), shift, ctrl, alt, false);
    }
    void move_to(zelkor::canvas::Point p) { tree.handle_mouse_move(p.x, p.y); }
    void release() {
        tree.handle_mouse_input(false, zelkor::canvas::MouseButton::left(), false, false, false,
                                false);
    }
    // A chain of neighbouring cells facing the camera, starting from the one nearest the
    // middle of the board view; shorter when the neighbourhood runs out.
    std::vector<std::size_t> visible_chain(std::size_t length) const {
        const auto board = content().board.borrow();
        const zelkor::canvas::Rect view = content().viewport->get();
        std::size_t start = 0;
        float best = 1e30f;
        for (std::size_t i = 0; i < board->cells.size(); ++i) {
            if (!on_screen(i)) continue;
            const auto p = cell_point(i);
            const float dx = p.x - (view.x + view.width / 2);
            const float dy = p.y - (view.y + view.height / 2);
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                start = i;
            }
        }
        std::vector<std::size_t> chain{start};
        while (chain.size() < length) {
            bool extended = false;
            for (std::size_t next : board->sorted_neighbors(chain.back())) {
                if (std::find(chain.begin(), chain.end(), next) != chain.end()) continue;
                if (!on_screen(next)) continue;
                chain.push_back(next);
                extended = true;
                break;
            }
            if (!extended) break;
        }
        return chain;
    }

    // Writes the word's letters along the cells.
    void spell(const std::vector<std::size_t>& cells, std::u32string_view word) {
        auto world = content().world.borrow_mut();
        for (std::size_t i = 0; i < cells.size() && i < word.size(); ++i) {
            world->set_letter(cells[i], TilePayload::letter(word[i]));
        }
    }

    // A press on the first cell, a move over every further one, a release.
    void drag(const std::vector<std::size_t>& cells, bool shift = false, bool ctrl = false,
              bool alt = false) {
        press(cell_point(cells.front()), shift, ctrl, alt);
        for (std::size_t i = 1; i < cells.size(); ++i) move_to(cell_point(cells[i]));
        release();
        frame();
    }
    void key(zelkor::canvas::KeyCode code, bool shift = false, bool cmd = false) {
        zelkor::canvas::view_event::KeyDown down;
        down.key = code;
        down.shift = shift;
        down.cmd = cmd;
        driver.route_event(down);
        frame();
    }

    // The score scroll's panels, newest first.
    std::vector<std::string> scroll_texts() const {
        std::vector<std::string> out;
        const auto scroll = content().score_scroll.borrow();
        for (const auto& entry : *scroll->entries.borrow()) out.push_back(entry.text);
        return out;
    }
    std::string latest_message() const {
        const auto texts = scroll_texts();
        return texts.empty() ? std::string() : texts.front();
    }
    std::size_t log_size() const { return content().game_log.borrow()->entries.size(); }
    std::uint32_t coins() const { return content().game.borrow()->coins; }
    std::u32string letters(const std::vector<std::size_t>& cells) const {
        std::u32string out;
        const auto world = content().world.borrow();
        for (std::size_t cell : cells) {
            if (auto c = world->letter(cell).as_letter()) out.push_back(*c);
        }
        return out;
    }
    void select(const std::vector<std::size_t>& cells) {
        content().selection.borrow_mut()->set_selection_ordered(cells);
    }

    // The views of the tree in pre-order, with their type names.
    std::vector<std::pair<zelkor::canvas::ViewId, std::string>> views() const {
        std::vector<std::pair<zelkor::canvas::ViewId, std::string>> out;
        std::function<void(zelkor::canvas::ViewId)> walk = [&](zelkor::canvas::ViewId id) {
            const auto* view = tree.get_view(id);
            out.emplace_back(id, view ? std::string(view->type_name()) : std::string());
            for (auto child : tree.children(id)) walk(child);
        };
        walk(root_);
        return out;
    }

    // A left click in the middle of the view.
    void click_view(zelkor::canvas::ViewId id) {
        const auto info = tree.get_absolute_view_info(id);
        ASSERT_TRUE(info);
        const zelkor::canvas::Point p{info->x + info->width / 2, info->y + info->height / 2};
        tree.handle_mouse_move(p.x, p.y);
        tree.handle_mouse_input(true, zelkor::canvas::MouseButton::left(), false, false, false,
                                false);
        tree.handle_mouse_input(false, zelkor::canvas::MouseButton::left(), false, false, false,
                                false);
        frame();
    }

    TempFolder home_;
    std::optional<std::string> old_home_;
    std::uint32_t level_;
    std::uint64_t seed_;
    std::unique_ptr<TessaglobeContent> content_;
    zelkor::canvas::ViewTree tree;
    zelkor::canvas::FrameDriver driver{tree};
    zelkor::canvas::ImmediateRenderer recorder;
    zelkor::canvas::ViewId root_;
    std::shared_ptr<GameHandlers> handlers;
};

}  // namespace tessaglobe::app::testing
