#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"

#include <algorithm>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::canvas {

FrameDriver::FrameDriver(ViewTree& tree, Clock clock)
    : tree_(tree), clock_(std::move(clock)), commands_(CommandRegistry::with_standard_commands()) {
    initialize_reactive_bridge();
    init_transaction_callbacks();
    set_view_tree(&tree_);
}

std::chrono::steady_clock::time_point FrameDriver::now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void FrameDriver::set_viewport(float width, float height) {
    viewport_width_ = width;
    viewport_height_ = height;
}

void FrameDriver::begin_frame() {
    ++frame_;
    frame_started_at_ = now();
}

std::size_t FrameDriver::drain() {
    reactive::flush_sync();
    const std::size_t structural = tree_.flush_structural_effects_scoped();
    if (structural > 0) report_structural_effects_ran(structural);
    process_pending_view_updates();
    process_layout_invalidation_queue();
    process_paint_invalidation_queue();
    process_global_repaint_flag();
    process_command_dispatch_queue();
    if (hooks_.native_menu_actions) hooks_.native_menu_actions();
    return structural;
}

void FrameDriver::layout() {
    const auto [width, height] = tree_.viewport_size();
    const bool resized = width != viewport_width_ || height != viewport_height_;
    if (layout_requested_ || resized || tree_.force_layout() || tree_.any_needs_layout()) {
        if (tree_.root()) tree_.compute_layout(viewport_width_, viewport_height_);
        layout_requested_ = false;
    }
    clear_all_pending_layout();
}

void FrameDriver::advance_sequence() {
    if (frame_ < 2) return;
    if (hooks_.advance_sequence) hooks_.advance_sequence(*this);
}

void FrameDriver::paint(ImmediateRenderer& renderer, std::uint32_t surface_width,
                        std::uint32_t surface_height, gpu::Device* device, const gpu::Queue* queue) {
    tree_.paint(renderer, device, queue, surface_width, surface_height);
}

std::size_t FrameDriver::run_stable_actions() {
    if (frame_ < 2 || !has_pending_stable_actions()) return 0;
    const bool sequence = hooks_.has_active_sequence && hooks_.has_active_sequence();
    if (!is_system_stable() && !sequence) return 0;
    const std::vector<StableAction> actions = take_pending_stable_actions();
    for (const StableAction& action : actions) {
        if (const auto* exit = std::get_if<StableAction::Exit>(&action.kind)) {
            exit_requested_ = true;
            // A failure asked for by one exit is not hidden by a later one.
            exit_status_ = std::max(exit_status_, exit->status);
        } else if (hooks_.perform_stable_action) {
            hooks_.perform_stable_action(*this, action);
        } else {
            log::warn("[FrameDriver] No handler for a stable action; it is dropped");
        }
    }
    return actions.size();
}

void FrameDriver::end_frame() {
    reset_structural_effects_counter();
}

void FrameDriver::run_frame(ImmediateRenderer& renderer, std::uint32_t surface_width,
                            std::uint32_t surface_height) {
    begin_frame();
    drain();
    layout();
    advance_sequence();
    paint(renderer, surface_width, surface_height);
    run_stable_actions();
    end_frame();
}

bool FrameDriver::route_event(const ViewEvent& event) {
    if (const auto* key = std::get_if<view_event::KeyDown>(&event); key && key->cmd) {
        if (route_command_chord(*key) != ChordOutcome::None) return false;
    }
    deliver_to_tree(event);
    return true;
}

FrameDriver::ChordOutcome FrameDriver::route_command_chord(
    const view_event::KeyDown& key, const std::function<bool(CommandId)>& dispatch) {
    const Modifiers modifiers{key.shift, key.ctrl, key.alt, key.cmd};
    if (auto command = commands_.command_for_key(key.key, modifiers)) {
        if (*command == command_ids::FILE_QUIT) {
            log::info("[ViewTreeApp] QUIT command detected, scheduling exit");
            exit_requested_ = true;
            return ChordOutcome::Quit;
        }
        const bool handled = dispatch ? dispatch(*command) : tree_.dispatch_command(*command);
        if (handled) {
            log::info("[ViewTreeApp] Command {} handled, skipping normal KeyDown routing",
                      display(*command));
            return ChordOutcome::Handled;
        }
    }
    if (try_dispatch_menu_shortcut(key.key, key.shift, key.ctrl, key.alt, key.cmd)) {
        return ChordOutcome::MenuShortcut;
    }
    return ChordOutcome::None;
}

void FrameDriver::deliver_to_tree(const ViewEvent& event) {
    if (const auto* move = std::get_if<view_event::MouseMove>(&event)) {
        tree_.handle_mouse_move(move->x, move->y);
    } else if (const auto* down = std::get_if<view_event::MouseDown>(&event)) {
        tree_.handle_mouse_input(true, down->button, down->shift, down->ctrl, down->alt, down->cmd);
    } else if (const auto* up = std::get_if<view_event::MouseUp>(&event)) {
        tree_.handle_mouse_input(false, up->button, up->shift, up->ctrl, up->alt, up->cmd);
    } else {
        tree_.dispatch_event(event);
    }
}

}  // namespace zelkor::canvas
