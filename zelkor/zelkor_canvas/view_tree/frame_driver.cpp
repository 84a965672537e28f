/*
 * Runs one frame of a view tree application in a fixed order. begin_frame stamps the frame, and
 * drain flushes reactive updates, structural effects and the view, layout, paint and command
 * queues. layout recomputes only when something asks for it, and advance_sequence and paint may go
 * through hooks. run_stable_actions handles SemOps, captures and exits once the system is stable,
 * and end_frame marks the first frame as presented. Between frames, route_event tries command
 * chords before the tree. The driver registers itself in the UI context so that frame_clock_now
 * reads its clock.
 */
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/repaint_flag.h"
#include "zelkor/zelkor_canvas/view_tree/input_hold.h"
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/reduced_image.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/pending_updates.h"

namespace zelkor::canvas {

namespace {

// The driver whose clock `frame_clock_now` reads.
struct FrameClockSlot {
    // Null until a driver is constructed and again after that driver is destroyed; frame_clock_now
    // then falls back to the steady clock.
    const FrameDriver* driver = nullptr;
};

}  // namespace

FrameDriver::FrameDriver(ViewTree& tree, Clock clock)
    : tree_(tree), clock_(std::move(clock)), commands_(CommandRegistry::with_standard_commands()) {
    initialize_reactive_bridge();
    init_transaction_callbacks();
    set_view_tree(&tree_);
    // A later driver overwrites the slot, so frame_clock_now reads the clock of the most recently
    // constructed driver.
    ui_context().part<FrameClockSlot>().driver = this;
}

FrameDriver::~FrameDriver() {
    // Its clock may read the state of an owner that goes with it.
    if (!ui_context_installed()) return;
    FrameClockSlot& slot = ui_context().part<FrameClockSlot>();
    // The slot is only cleared when no later driver has taken it over.
    if (slot.driver == this) slot.driver = nullptr;
}

std::chrono::steady_clock::time_point frame_clock_now() {
    if (ui_context_installed()) {
        if (const FrameDriver* driver = ui_context().part<FrameClockSlot>().driver) {
            return driver->now();
        }
    }
    return std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point FrameDriver::now() const {
    // An empty clock means real time. A set clock is what every frame_clock_now reader sees while
    // this driver holds the slot.
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void FrameDriver::set_viewport(float width, float height) {
    viewport_width_ = width;
    viewport_height_ = height;
}

void FrameDriver::begin_frame() {
    // should_exit compares this counter with the scheduled exit frame.
    ++frame_;
    frame_started_at_ = now();
    forget_reduced_image();
}

std::size_t FrameDriver::drain() {
    UiContext& ui = ui_context();
    reactive::flush_sync();
    // drain returns only this structural count. The queues below run in the listed order, so
    // commands see the views, layout and paint queues already processed.
    const std::size_t structural = tree_.flush_structural_effects_scoped();
    if (structural > 0) report_structural_effects_ran(ui, structural);
    // A menu or dialog closed by that flush gives the keyboard back before queued commands
    // (an Edit menu's Undo) are dispatched.
    tree_.settle_focus();
    process_pending_view_updates(ui);
    process_layout_invalidation_queue(ui);
    process_paint_invalidation_queue(ui);
    process_global_repaint_flag(ui);
    process_command_dispatch_queue(ui);
    process_native_menu_actions(ui);
    return structural;
}

void FrameDriver::layout() {
    const auto [width, height] = tree_.viewport_size();
    // The tree's own viewport size is compared with the size set through set_viewport. Any
    // difference forces a layout at the set size.
    const bool resized = width != viewport_width_ || height != viewport_height_;
    if (layout_requested_ || resized || tree_.force_layout() || tree_.any_needs_layout()) {
        // Without a root there is nothing to lay out, but the request flag is still cleared.
        if (tree_.root()) tree_.compute_layout(viewport_width_, viewport_height_);
        layout_requested_ = false;
    }
    // Pending layout marks are dropped even in frames where no layout ran.
    clear_all_pending_layout();
}

void FrameDriver::advance_sequence() {
    // Sequences only advance once a frame has been presented; without the hook nothing advances.
    if (!first_frame_presented_) return;
    if (hooks_.advance_sequence) hooks_.advance_sequence(*this);
}

void FrameDriver::paint(ImmediateRenderer& renderer, std::uint32_t surface_width,
                        std::uint32_t surface_height, gpu::Device* device,
                        const gpu::Queue* queue) {
    // A paint hook replaces the tree's own paint and receives no device or queue.
    if (hooks_.paint) {
        hooks_.paint(tree_, renderer, surface_width, surface_height);
    } else {
        tree_.paint(renderer, device, queue, surface_width, surface_height);
    }
}

namespace {

// A SemOp action, or a sequence step that runs a SemOp (wait steps are the sequence runner's).
bool is_semop(const StableAction& action) {
    if (std::holds_alternative<StableAction::ExecuteSemOp>(action.kind)) return true;
    const auto* step = std::get_if<StableAction::RunSequenceStep>(&action.kind);
    return step && std::holds_alternative<SequenceStep::Execute>(step->step.kind);
}

}  // namespace

bool FrameDriver::offer_capture(const StableAction& action, const CaptureFunction& capture) {
    // False when no capture hook is set, so the action stays with the caller.
    return hooks_.capture && hooks_.capture(*this, action, capture);
}

void FrameDriver::schedule_exit(std::uint64_t frame) {
    // The earliest requested frame wins. Example: scheduling 10 and then 12 keeps 10, while a
    // later request for 8 moves the exit to 8.
    if (!exit_at_frame_ || frame < *exit_at_frame_) exit_at_frame_ = frame;
}

bool FrameDriver::should_exit() const {
    // Example: with an exit at frame 5, this turns true once begin_frame has counted frame 5, and
    // never before the first frame has been presented.
    return first_frame_presented_ && exit_at_frame_ && frame_ >= *exit_at_frame_;
}

std::size_t FrameDriver::run_stable_actions(const CaptureFunction& capture) {
    if (!first_frame_presented_ || !has_pending_stable_actions()) return 0;
    const bool sequence = hooks_.has_active_sequence && hooks_.has_active_sequence();
    // Nothing runs while the system is unstable, unless a sequence is active.
    if (!is_system_stable() && !sequence) return 0;
    // The whole queue is taken at once. The actions then go through three passes: SemOps,
    // captures, and finally exits.
    std::vector<StableAction> actions = take_pending_stable_actions();

    bool semop_ran = false;
    // SemOps run first, in queue order. Without an executor, each one is logged and dropped.
    for (const StableAction& action : actions) {
        if (!is_semop(action)) continue;
        if (hooks_.execute_semop) {
            hooks_.execute_semop(*this, action);
            semop_ran = true;
        } else {
            log::warn("[FrameDriver] No SemOp executor; the SemOp is dropped");
        }
    }

    // A capture never takes a frame that shows a reduced image: it waits for the next frame,
    // which views paint full while it is pending.
    const auto deferred = [](const StableAction& action) {
        return is_capture(action) && frame_has_reduced_image();
    };
    // Marks actions that were captured or deferred, so that the exit pass skips them.
    std::vector<bool> taken(actions.size(), false);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (deferred(actions[i])) {
            queue_stable_action(actions[i]);
            taken[i] = true;
        } else {
            taken[i] = offer_capture(actions[i], capture);
        }
    }

    // What the SemOps and captures queued (a SemOp's screenshot, a finished sequence's exit)
    // is captured in this frame when it can be, and otherwise waits for a later one.
    for (StableAction& later : take_pending_stable_actions()) {
        if (deferred(later) || !offer_capture(later, capture))
            queue_stable_action(std::move(later));
    }

    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (taken[i]) continue;
        StableAction& action = actions[i];
        const bool exit = std::holds_alternative<StableAction::Exit>(action.kind);
        // When a SemOp ran, every untaken action other than a SemOp or a sequence step is queued
        // again, exits included, so it is retried in a later frame.
        if (semop_ran) {
            // The SemOps have run; an exit waits until the state they changed has settled.
            const bool step = std::holds_alternative<StableAction::RunSequenceStep>(action.kind);
            if (!step && !std::holds_alternative<StableAction::ExecuteSemOp>(action.kind)) {
                queue_stable_action(std::move(action));
            }
        } else if (exit) {
            // Example: an exit handled in frame 7 schedules frame 8, so should_exit becomes true
            // once frame 8 has begun.
            schedule_exit(frame_ + 1);
            // A failure asked for by one exit is not hidden by a later one.
            exit_status_ = std::max(exit_status_, std::get<StableAction::Exit>(action.kind).status);
        }
    }
    // Counts every action taken from the queue, including those queued again.
    return actions.size();
}

bool FrameDriver::has_pending_work() const {
    // Any queued update, invalidation or command, a layout need, an exit request, a stable action
    // or an active sequence counts as work.
    return reactive::has_pending_updates() || pending_view_update_count() > 0 ||
           pending_layout_invalidation_count() > 0 || pending_paint_invalidation_count() > 0 ||
           pending_command_count() > 0 || base::global_repaint_requested() || layout_requested_ ||
           tree_.force_layout() || tree_.any_needs_layout() || exit_requested() ||
           has_pending_stable_actions() ||
           (hooks_.has_active_sequence && hooks_.has_active_sequence());
}

void FrameDriver::end_frame() {
    // Resets the structural-effect count reported during drain, so each frame reports its own.
    reset_structural_effects_counter(ui_context());
    first_frame_presented_ = true;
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

EventResult FrameDriver::route_event(const ViewEvent& event) {
    if (const auto* key = std::get_if<view_event::KeyDown>(&event); key && key->cmd) {
        // Only Cmd chords are tried as commands. Any chord outcome other than None consumes the
        // key. Otherwise the event goes to the tree and NotHandled is returned, whatever the tree
        // did with it.
        if (route_command_chord(*key) != ChordOutcome::None) return EventResult::Handled;
    }
    deliver_to_tree(event);
    return EventResult::NotHandled;
}

EventResult FrameDriver::dispatch_command_guarded(CommandId command) {
    try {
        return hooks_.dispatch_command ? hooks_.dispatch_command(tree_, command)
                                       : tree_.dispatch_command(command);
    } catch (const std::exception& e) {
        log::error("[ViewTreeApp] PANIC during command dispatch: {}",
                   base::debug(std::string_view(e.what())));
    } catch (...) {
        log::error("[ViewTreeApp] PANIC during command dispatch: Any {{ .. }}");
    }
    return EventResult::NotHandled;
}

FrameDriver::ChordOutcome FrameDriver::route_command_chord(const view_event::KeyDown& key) {
    // While player input is held, chords are treated neither as commands nor as menu shortcuts.
    if (player_input_held()) return ChordOutcome::None;
    const Modifiers modifiers{key.shift, key.ctrl, key.alt, key.cmd};
    if (auto command = commands_.command_for_key(key.key, modifiers)) {
        // Quit is never dispatched to the tree or to a dispatch hook.
        if (*command == command_ids::FILE_QUIT) {
            log::info("[ViewTreeApp] QUIT command detected, scheduling exit");
            // Between frames: the loop ends right after the next one.
            schedule_exit(frame_);
            return ChordOutcome::Quit;
        }
        if (dispatch_command_guarded(*command) == EventResult::Handled) {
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

std::optional<CursorShape> FrameDriver::take_cursor_request() {
    return tree_.take_cursor_request();
}

void FrameDriver::deliver_to_tree(const ViewEvent& event) {
    // Held player input is dropped before any hook sees it; other events still pass through.
    if (player_input_held() && is_player_input(event)) return;
    // A delivery hook replaces all of the routing below.
    if (hooks_.deliver_event) {
        hooks_.deliver_event(tree_, event);
        return;
    }
    if (const auto* move = std::get_if<view_event::MouseMove>(&event)) {
        tree_.handle_mouse_move(move->x, move->y);
    } else if (const auto* down = std::get_if<view_event::MouseDown>(&event)) {
        tree_.handle_mouse_input(true, down->button, down->x, down->y, down->shift, down->ctrl,
                                 down->alt, down->cmd);
    } else if (const auto* up = std::get_if<view_event::MouseUp>(&event)) {
        tree_.handle_mouse_input(false, up->button, up->x, up->y, up->shift, up->ctrl, up->alt,
                                 up->cmd);
    } else if (std::holds_alternative<view_event::Click>(event)) {
        // The release that ends a press already clicked the pressed view; the platform's click
        // after a touch tap would click it a second time.
    } else {
        tree_.dispatch_event(event);
    }
}

}  // namespace zelkor::canvas
