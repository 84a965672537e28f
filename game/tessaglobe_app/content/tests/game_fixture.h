#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
#include "game/tessaglobe_app/content/tests/game_test_support.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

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

    const TessaglobeContent& content() const { return handlers->content(); }
    const UiSignals& ui() const { return handlers->ui(); }

    // Stops the frame driver's clock where it stands: what the game reads as now in a frame and
    // in its handlers (the score panels' ages) then moves only by `advance_clock`, however
    // long the frames take to draw.
    void stop_clock() { stopped_at_ = std::chrono::steady_clock::now(); }
    void advance_clock(std::chrono::steady_clock::duration by) {
        if (!stopped_at_) stop_clock();
        *stopped_at_ += by;
    }

    void frame() {
        recorder.take_commands();
        recorder.clear_frame_resources();
        driver.run_frame(recorder, static_cast<std::uint32_t>(WINDOW_W),
                         static_cast<std::uint32_t>(WINDOW_H));
    }

    zelkor::canvas::Point cell_point(std::size_t cell, float toward_corner = 0.0f) const {
        return project_cell(content(), cell, toward_corner);
    }
    bool on_screen(std::size_t cell) const { return cell_faces_camera(content(), cell); }

    void press(zelkor::canvas::Point p, bool shift = false, bool ctrl = false, bool alt = false) {
        press_left(tree, p, shift, ctrl, alt);
    }
    void move_to(zelkor::canvas::Point p) { tree.handle_mouse_move(p.x, p.y); }
    void release() { release_left(tree); }
    std::vector<std::size_t> visible_chain(std::size_t length) const {
        return testing::visible_chain(content(), length);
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
        for (zelkor::canvas::ViewId id : views_under(tree, root_)) {
            const auto* view = tree.get_view(id);
            out.emplace_back(id, view ? std::string(view->type_name()) : std::string());
        }
        return out;
    }

    // A left click in the middle of the view.
    void click_view(zelkor::canvas::ViewId id) {
        press(centre_of(tree, id));
        release();
        frame();
    }

    TemporaryHome home_;
    std::uint32_t level_;
    std::uint64_t seed_;
    std::unique_ptr<TessaglobeContent> content_;
    zelkor::canvas::ViewTree tree;
    // The steady clock until a case stops it.
    std::optional<std::chrono::steady_clock::time_point> stopped_at_;
    zelkor::canvas::FrameDriver driver{
        tree, [this] { return stopped_at_.value_or(std::chrono::steady_clock::now()); }};
    zelkor::canvas::ImmediateRenderer recorder;
    zelkor::canvas::ViewId root_;
    std::shared_ptr<GameHandlers> handlers;
};

}  // namespace tessaglobe::app::testing
