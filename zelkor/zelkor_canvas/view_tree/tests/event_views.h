/*
 * Test views and a fixture for driving a ViewTree through a FrameDriver. An EventView is a plain
 * description of a view. Each EventState it creates gets its own copy of the view's Behaviour,
 * then appends lines of the form "name what" to the shared Log as it is updated, unmounted, sent
 * events or painted. The state answers questions about consumption and focus commands from that
 * copy. MotionFixture owns the tree, the driver and the journal, places views with explicit
 * bounds, and feeds synthetic pointer and key events through the driver. A test then compares
 * take_log() with the expected sequence; because all views share one journal, its order is the
 * order of calls across views.
 */
#pragma once

// Views for the tests of the tree in motion: each records the events, paints and hooks it
// receives into a shared journal, and its answers (event configuration, frame configuration,
// consumption, commands) are fields.

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/simple_layouts.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas::testing {

using Log = std::shared_ptr<std::vector<std::string>>;

// The short name of an event kind, as the journal shows it.
inline std::string event_name(const ViewEvent& event) {
    // Commands show their id text so tests can tell them apart; every other kind falls back to the
    // library's kind name. This string is also what Behaviour::consumes is matched against.
    if (const auto* c = std::get_if<view_event::Command>(&event)) {
        return fmt::format("Command({})", c->id.text());
    }
    return std::string(event_kind_name(event));
}

// Everything an EventState answers with. Each created state receives its own copy, so changing a
// view's behaviour after create_state does not reach existing states, while all copies share one
// log pointer.
struct Behaviour {
    std::string name;
    // May be null, in which case note() drops every line.
    Log log;
    // Event kinds (by journal name) the state consumes; everything else is passed on.
    std::set<std::string> consumes;
    std::vector<CommandId> commands;  // non-empty: the state provides focus commands
    // The same answer is returned for every command id, whichever one is asked.
    std::optional<reactive::MaybeReadSignal<bool>> enabled;
    // Optional hooks run after the state has written its own journal line, so anything a hook logs
    // appears after it; an empty function is skipped.
    std::function<void(const ViewEvent&, ViewContext&)> on_event;
    std::function<void(ViewContext&)> on_mount;
    std::function<void(ViewContext&)> on_update;
    // When set, each paint logs the effective locale and the current paint theme's name, each
    // shown as "none" when absent.
    bool log_paint = false;
};

class EventState : public ViewState, public FocusCommandProvider {
public:
    explicit EventState(Behaviour b) : b_(std::move(b)) {}

    // Mounting writes no journal line; only the hook runs, if one is set.
    void on_mount(ViewContext& ctx) override {
        if (b_.on_mount) b_.on_mount(ctx);
    }
    void on_update(ViewContext& ctx) override {
        note("update");
        if (b_.on_update) b_.on_update(ctx);
    }
    void on_unmount(ViewContext&) override { note("unmount"); }
    // Notes the event before calling the hook, then reports Handled when the event's journal name
    // or the wildcard "*" is in consumes. For example, consumes {"*"} swallows every event, while
    // {"MouseDown"} swallows only that kind.
    EventResult on_event(const ViewEvent& event, ViewContext& ctx) override {
        const std::string kind = event_name(event);
        note(kind);
        if (b_.on_event) b_.on_event(event, ctx);
        return b_.consumes.contains(kind) || b_.consumes.contains("*") ? EventResult::Handled
                                                                       : EventResult::NotHandled;
    }
    // The state offers itself as a provider only when it lists at least one command; otherwise it
    // is no provider at all.
    const FocusCommandProvider* as_focus_command_provider() const override {
        return b_.commands.empty() ? nullptr : this;
    }
    void record_render_ops(PaintContext& paint) override {
        if (b_.log_paint) {
            const auto theme = get_current_paint_theme();
            note(fmt::format("paint {} {}", current_effective_locale().value_or("none"),
                             theme ? theme->name : "none"));
        }
        // The view's name length as the colour's red channel: enough to tell views apart.
        paint.renderer.draw_rect(Color{static_cast<float>(b_.name.size()), 0, 0, 1}, 0, 0,
                                 paint.size.width, paint.size.height);
    }
    std::vector<CommandId> supported_commands() const override { return b_.commands; }
    std::optional<reactive::MaybeReadSignal<bool>> command_enabled(CommandId) const override {
        return b_.enabled;
    }

private:
    // Lines read "<name> <what>", e.g. "editor unmount"; nothing is recorded without a log.
    void note(const std::string& what) {
        if (b_.log) b_.log->push_back(fmt::format("{} {}", b_.name, what));
    }

    Behaviour b_;
};

// Each field maps one to one onto a View override, so a test configures a view by assigning fields
// before handing it to the tree.
struct EventView : View {
    Behaviour behaviour;
    EventConfig events;
    std::optional<FocusFrameConfig> frame;
    bool overflow = false;
    float scale = 1.0f;
    Point translate;
    std::optional<CursorShape> pointer;

    // Copies behaviour at creation time, so a state reflects the field values as they were when it
    // was made.
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<EventState>(behaviour);
    }
    // Returns a view into behaviour.name, which is valid only while this view lives.
    std::string_view type_name() const override { return behaviour.name; }
    EventConfig event_config() const override { return events; }
    std::optional<FocusFrameConfig> focus_frame_config() const override { return frame; }
    bool allows_overflow() const override { return overflow; }
    // Children keep the bounds the tests give them.
    std::unique_ptr<LayoutAlgorithm> layout_algorithm() const override {
        return std::make_unique<ManualLayout>();
    }
    float transform_scale() const override { return scale; }
    Point transform_translate() const override { return translate; }
    std::optional<CursorShape> cursor() const override { return pointer; }
};

// Mouse and hover delivery only; there is no keyboard or focus.
inline EventConfig mouse_events() {
    EventConfig c;
    c.mask.mouse = true;
    c.mask.hover = true;
    return c;
}

// Takes the focus on a click and through Tab, with the full protocol.
inline EventConfig focus_events() {
    // Starts from mouse_events so that the click which focuses the view is also delivered to it.
    EventConfig c = mouse_events();
    c.mask.keyboard = true;
    c.mask.focus = true;
    c.focusable = true;
    c.focus_protocol = true;
    c.tab_stop = true;
    return c;
}

// A tree, its frame driver and a shared journal; views are placed with explicit bounds.
class MotionFixture {
public:
    // The driver is built on tree, which is declared before it and so is already constructed. The
    // test theme is installed process-wide, and the viewport matches root's default bounds of 400
    // by 300.
    MotionFixture() : driver(tree) {
        view_tree::theme::set_view_tree_theme(view_tree::theme::create_minimal_test_theme());
        driver.set_viewport(400, 300);
    }

    // The view is not yet in a tree; it logs to the fixture's journal and gets an empty
    // EventConfig unless one is passed.
    std::unique_ptr<EventView> make(const std::string& name, EventConfig events = {}) {
        auto v = std::make_unique<EventView>();
        v->behaviour.name = name;
        v->behaviour.log = log;
        v->events = events;
        return v;
    }

    // set_root and the bounds come before mount, so the root is in place by the time it mounts.
    ViewId root(std::unique_ptr<EventView> view, Rect bounds = {0, 0, 400, 300}) {
        const ViewId id = tree.create_view(std::move(view));
        tree.set_root(id);
        tree.set_view_bounds(id, bounds);
        tree.mount(id);
        return id;
    }

    ViewId child(ViewId parent, std::unique_ptr<EventView> view, Rect bounds) {
        return tree.create_child_view_with_bounds(parent, std::move(view), bounds);
    }

    // Creates the view as an overlay at the given layer, optionally anchored, with DISMISS_BOTH by
    // default; its bounds are set after creation.
    ViewId overlay(std::unique_ptr<EventView> view, Rect bounds, Layer layer = Layer::Overlay,
                   std::optional<ViewId> anchor = std::nullopt,
                   std::uint8_t dismiss = DISMISS_BOTH) {
        const ViewId id =
            tree.create_overlay_view_with_anchor(std::move(view), layer, anchor, dismiss);
        tree.set_view_bounds(id, bounds);
        return id;
    }

    // Buttons carry the pointer's last position, as the platform's do.
    void move(float x, float y) {
        // pointer is stored before routing so that a later press or release uses these
        // coordinates.
        pointer = {x, y};
        driver.route_event(view_event::MouseMove{x, y});
    }
    void press(MouseButton button = MouseButton::left()) {
        driver.route_event(view_event::MouseDown{{button, pointer.x, pointer.y}});
    }
    void release(MouseButton button = MouseButton::left()) {
        driver.route_event(view_event::MouseUp{{button, pointer.x, pointer.y}});
    }
    // Move, press and release, in that order, all at (x, y).
    void click_at(float x, float y) {
        move(x, y);
        press();
        release();
    }
    // Routes a single KeyDown with no matching KeyUp and returns the driver's verdict.
    EventResult key(KeyCode code, bool shift = false, bool cmd = false) {
        view_event::KeyDown down;
        down.key = code;
        down.shift = shift;
        down.cmd = cmd;
        return driver.route_event(down);
    }
    // Returns the lines so far and leaves the journal empty, so each check sees only what happened
    // since the previous take.
    std::vector<std::string> take_log() { return std::exchange(*log, {}); }

    Log log = std::make_shared<std::vector<std::string>>();
    Point pointer;
    // tree must stay declared before driver: the driver is constructed from it, and it is
    // destroyed after the driver.
    ViewTree tree;
    FrameDriver driver;
};

}  // namespace zelkor::canvas::testing
