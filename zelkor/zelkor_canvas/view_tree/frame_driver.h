#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/render/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/view_event.h"

// One frame of a view tree, in its fixed order: the reactive flush, the tree's structural
// flush, the bridge's drains, layout, the sequence runner, painting, the stable actions and
// the end-of-frame reset. The application shell and the headless tests call the same entry
// points, so there is one copy of the order.
namespace zelkor::canvas {

class ViewTree;

class FrameDriver {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // What the driver cannot do itself; every hook may be left empty.
    struct Hooks {
        // The native menu's pending actions, after the drains.
        std::function<void()> native_menu_actions;
        // Advances the SemOp sequence runner by one step, from the second frame on.
        std::function<void(FrameDriver&)> advance_sequence;
        // Whether a sequence runs: its queued actions then run without waiting for stability.
        std::function<bool()> has_active_sequence;
        // Performs one stable action other than Exit (SemOps, sequence steps, captures).
        std::function<void(FrameDriver&, const StableAction&)> perform_stable_action;
    };

    // Installs the bridge's hooks and callbacks and points the bridge at the tree; the tree
    // must stay at its address while the driver lives. Without a clock the driver reads the
    // steady clock.
    explicit FrameDriver(ViewTree& tree, Clock clock = {});
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    void set_hooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // The window's size in logical pixels, used by layout and hit testing.
    void set_viewport(float width, float height);
    // Asks the next layout step to run even when nothing is marked.
    void request_layout() { layout_requested_ = true; }

    // ---- The frame, in order ----

    // Starts a frame: counts it and notes its time.
    void begin_frame();
    // The reactive flush, the structural flush and the bridge's drains, then the native menu
    // actions. Returns how many structural effects ran.
    std::size_t drain();
    // Lays the tree out when needed; always ends the transactions' pending-layout marks.
    void layout();
    // From the second frame on.
    void advance_sequence();
    void paint(ImmediateRenderer& renderer, std::uint32_t surface_width,
               std::uint32_t surface_height, gpu::Device* device = nullptr,
               const gpu::Queue* queue = nullptr);
    // From the second frame on: the queued actions, when the system is stable or a sequence
    // runs. Returns how many were taken.
    std::size_t run_stable_actions();
    void end_frame();

    // All of the above, for a frame without a GPU.
    void run_frame(ImmediateRenderer& renderer, std::uint32_t surface_width,
                   std::uint32_t surface_height);

    // ---- Input ----

    // What became of a key press made with the Command key held.
    enum class ChordOutcome : std::uint8_t {
        Quit,          // the quit chord: the exit is scheduled
        Handled,       // a bound command that a view handled
        MenuShortcut,  // a registered menu shortcut ran
        None,          // nothing took it: the key goes on to the tree
    };

    // Routes one converted window event: Command-key chords to the standard commands, the
    // tree's commands and the menu shortcuts; everything else to `deliver_to_tree`. Returns
    // false when a chord ended the event.
    bool route_event(const ViewEvent& event);
    // The chord steps alone. `dispatch` offers a bound command to the tree; without it the
    // tree's own command dispatch is used.
    ChordOutcome route_command_chord(const view_event::KeyDown& key,
                                     const std::function<bool(CommandId)>& dispatch = {});
    // Mouse moves and buttons to hit testing, every other event to the tree's event dispatch.
    void deliver_to_tree(const ViewEvent& event);

    // ---- State ----

    ViewTree& tree() { return tree_; }
    std::chrono::steady_clock::time_point now() const;
    std::chrono::steady_clock::time_point frame_started_at() const { return frame_started_at_; }
    std::uint64_t frame_number() const { return frame_; }
    // Set by the quit chord and by an Exit action; the application ends after the next frame.
    bool exit_requested() const { return exit_requested_; }
    // The highest status the Exit actions taken so far asked for; 0 without any.
    int exit_status() const { return exit_status_; }

private:
    ViewTree& tree_;
    Clock clock_;
    Hooks hooks_;
    CommandRegistry commands_;
    std::chrono::steady_clock::time_point frame_started_at_{};
    std::uint64_t frame_ = 0;
    float viewport_width_ = 0.0f;
    float viewport_height_ = 0.0f;
    bool layout_requested_ = false;
    bool exit_requested_ = false;
    int exit_status_ = 0;
};

}  // namespace zelkor::canvas
