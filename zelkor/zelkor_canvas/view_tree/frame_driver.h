#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_tree/cursor_shape.h"
#include "zelkor/zelkor_canvas/view_tree/event_result.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/transaction.h"
#include "zelkor/zelkor_canvas/view_tree/view_event.h"

// One frame of a view tree, in its fixed order: the reactive flush, the tree's structural
// flush, the bridge's drains, layout, the sequence runner, painting, the stable actions and
// the end-of-frame reset. The application shell and the headless tests call the same entry
// points, so there is one copy of the order.
namespace zelkor::canvas {

class ViewTree;

// Takes one capture (a Screenshot or Zelkshot action) of the frame just presented; an error
// text when it failed.
using CaptureFunction = std::function<std::expected<void, std::string>(const StableAction&)>;

class FrameDriver {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // What the driver cannot do itself, and the steps a caller may put in place of the tree's
    // own; every hook may be left empty.
    struct Hooks {
        // Advances the SemOp sequence runner by one step, once a frame has been presented.
        std::function<void(FrameDriver&)> advance_sequence;
        // Whether a sequence runs: its queued actions then run without waiting for stability.
        std::function<bool()> has_active_sequence;
        // Runs one SemOp action, or one sequence step that is a SemOp.
        std::function<void(FrameDriver&, const StableAction&)> execute_semop;
        // Offered every stable action with the capture of the frame `run_stable_actions` was
        // given (empty when it was given none); takes screenshots and zelkshots and answers
        // true for them, false for every other kind.
        std::function<bool(FrameDriver&, const StableAction&, const CaptureFunction&)> capture;
        // In place of the tree's painting pass; the surface size is in physical pixels.
        std::function<void(ViewTree&, ImmediateRenderer&, std::uint32_t, std::uint32_t)> paint;
        // In place of `deliver_to_tree`'s routing into the tree.
        std::function<void(ViewTree&, const ViewEvent&)> deliver_event;
        // In place of the tree's command dispatch.
        std::function<EventResult(ViewTree&, CommandId)> dispatch_command;

        // Takes every hook `overrides` sets and keeps its own for the rest; a new hook is
        // added here as well as above.
        void override_with(const Hooks& overrides) {
            const auto take = [](auto& hook, const auto& with) {
                if (with) hook = with;
            };
            take(advance_sequence, overrides.advance_sequence);
            take(has_active_sequence, overrides.has_active_sequence);
            take(execute_semop, overrides.execute_semop);
            take(capture, overrides.capture);
            take(paint, overrides.paint);
            take(deliver_event, overrides.deliver_event);
            take(dispatch_command, overrides.dispatch_command);
        }
    };

    // Installs the bridge's hooks and callbacks and points the bridge at the tree; the tree
    // must stay at its address while the driver lives. Without a clock the driver reads the
    // steady clock.
    explicit FrameDriver(ViewTree& tree, Clock clock = {});
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    void set_hooks(Hooks hooks) { hooks_ = std::move(hooks); }
    const Hooks& hooks() const { return hooks_; }
    // The window's size in logical pixels, used by the layout step.
    void set_viewport(float width, float height);
    // Asks the next layout step to run even when nothing is marked.
    void request_layout() { layout_requested_ = true; }

    // ---- The frame, in order ----

    // Starts a frame: counts it and notes its time.
    void begin_frame();
    // The reactive flush, the structural flush, the focus settled on the tree's home view when
    // nothing holds it, and the drains of the UI context's queues: the bridge's, then the native
    // menu's action. Returns how many structural effects ran.
    std::size_t drain();
    // Lays the tree out when needed; always ends the transactions' pending-layout marks. The
    // only place a frame lays the tree out: input and resizes leave it to this step.
    void layout();
    // Once a frame has been presented.
    void advance_sequence();
    void paint(ImmediateRenderer& renderer, std::uint32_t surface_width,
               std::uint32_t surface_height, gpu::Device* device = nullptr,
               const gpu::Queue* queue = nullptr);
    // Once a frame has been presented: the queued actions, when the system is stable or a
    // sequence runs. SemOps run first, then every action is offered to the capture hook.
    // Actions queued meanwhile are offered to it too, and queued again when it declines them.
    // Of the first actions it declined: after a SemOp ran, SemOps and sequence steps are done
    // and the rest (an exit) waits for a later frame; otherwise an exit ends the run after the
    // next frame and the rest is dropped. Returns how many actions were taken from the queue.
    // `capture` reads the frame just presented; the shell passes it for this call alone.
    std::size_t run_stable_actions(const CaptureFunction& capture = {});
    // Ends the frame; the shell calls it once the frame is on screen.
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
    // tree's commands and the menu shortcuts; everything else to `deliver_to_tree`. Handled
    // when a chord ended the event, NotHandled when it went on to the tree. While the player's
    // input is held (input_hold.h) the chords and the tree get none of it.
    EventResult route_event(const ViewEvent& event);
    // The chord steps alone. A failure thrown while a view handles the command is logged and
    // counts as not handled.
    ChordOutcome route_command_chord(const view_event::KeyDown& key);
    // Mouse moves and buttons to hit testing at the event's own position, every other event to
    // the tree's event dispatch; none of them lays the tree out. A click is not passed on: the
    // tree makes its own when a release ends a press on the same view.
    void deliver_to_tree(const ViewEvent& event);
    // The tree's pending pointer shape, taken (leaving none) for the platform after a pointer
    // move.
    std::optional<CursorShape> take_cursor_request();

    // ---- State ----

    ViewTree& tree() { return tree_; }
    std::chrono::steady_clock::time_point now() const;
    std::chrono::steady_clock::time_point frame_started_at() const { return frame_started_at_; }
    // Frames begun so far, the current one included.
    std::uint64_t frame_number() const { return frame_; }
    bool first_frame_presented() const { return first_frame_presented_; }
    // The frame number at or after which the run ends: the quit chord, between frames, ends it
    // after the next frame; an Exit action, during a frame, after the following one.
    std::optional<std::uint64_t> exit_at_frame() const { return exit_at_frame_; }
    bool exit_requested() const { return exit_at_frame_.has_value(); }
    // An exit is scheduled and due, once a frame has been presented.
    bool should_exit() const;
    // The highest status the Exit actions taken so far asked for; 0 without any.
    int exit_status() const { return exit_status_; }
    // Whether the next frame has work to do: written signals or pending effects, queued view
    // updates, invalidations or commands, a global repaint, a requested or marked layout,
    // stable actions waiting or a running sequence. Without any, that frame would paint the
    // last one again.
    bool has_pending_work() const;

private:
    // An earlier exit is kept: a later request never postpones it.
    void schedule_exit(std::uint64_t frame);
    bool offer_capture(const StableAction& action, const CaptureFunction& capture);
    EventResult dispatch_command_guarded(CommandId command);

    ViewTree& tree_;
    Clock clock_;
    Hooks hooks_;
    CommandRegistry commands_;
    std::chrono::steady_clock::time_point frame_started_at_{};
    std::uint64_t frame_ = 0;
    float viewport_width_ = 0.0f;
    float viewport_height_ = 0.0f;
    std::optional<std::uint64_t> exit_at_frame_;
    bool layout_requested_ = false;
    bool first_frame_presented_ = false;
    int exit_status_ = 0;
};

// The instant the code run in a frame reads as "now" (how long a panel has been shown, how far
// a fade has gone): the clock of the frame driver made last on this thread's UI context, while
// it lives; the steady clock without one. A driver run on a test clock thus moves that code
// with its frames, and the application's driver reads the steady clock.
std::chrono::steady_clock::time_point frame_clock_now();

}  // namespace zelkor::canvas
