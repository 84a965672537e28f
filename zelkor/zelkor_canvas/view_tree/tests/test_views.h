/*
 * Provides small views for the tree's tests. `TestView` answers every layout and event query
 * straight from a public field. Its `create_state` builds a `JournalState`, which appends a
 * "mount", "update" or "unmount" line with the view's name and id to a shared journal and then
 * runs an optional hook. Helpers build leaves, named views and flex containers with row or column
 * layouts, and install reactive hooks that do nothing.
 */
#pragma once

// Small views for the tree's tests: a description whose every answer is a field, and a state
// that records its lifecycle calls into a shared journal.

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/flex_layout.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::canvas::testing {

using Journal = std::shared_ptr<std::vector<std::string>>;

// An empty function is skipped, so a default `Hooks` only journals.
struct Hooks {
    std::function<void(ViewContext&)> on_mount;
    std::function<void(ViewContext&)> on_update;
    std::function<void(ViewContext&)> on_unmount;
};

class JournalState : public ViewState {
public:
    // With a null journal nothing is recorded, though the hooks still run.
    JournalState(std::string name, Journal journal, Hooks hooks)
        : name_(std::move(name)), journal_(std::move(journal)), hooks_(std::move(hooks)) {}

    void on_mount(ViewContext& ctx) override {
        // The entry is written before the hook runs, so the journal shows this call ahead of
        // anything the hook sets off.
        record("mount", ctx);
        if (hooks_.on_mount) hooks_.on_mount(ctx);
    }
    void on_update(ViewContext& ctx) override {
        record("update", ctx);
        if (hooks_.on_update) hooks_.on_update(ctx);
    }
    void on_unmount(ViewContext& ctx) override {
        record("unmount", ctx);
        if (hooks_.on_unmount) hooks_.on_unmount(ctx);
    }
    EventResult on_event(const ViewEvent&, ViewContext&) override {
        return EventResult::NotHandled;
    }
    void record_render_ops(PaintContext&) override {}

private:
    void record(const char* what, ViewContext& ctx) {
        // An entry is the call, the name and the view id separated by spaces, so tests can match
        // it by prefix, as in "unmount y".
        if (journal_) journal_->push_back(fmt::format("{} {} {}", what, name_, ctx.view_id));
    }

    std::string name_;
    Journal journal_;
    Hooks hooks_;
};

// A view whose answers are its fields.
struct TestView : View {
    std::string name = "TestView";
    Journal journal;
    Hooks hooks;
    reactive::MaybeReadSignal<float> width = 0.0f;
    reactive::MaybeReadSignal<float> height = 0.0f;
    float grow = 0.0f;
    float shrink = 1.0f;
    std::optional<float> min_w;
    std::optional<float> min_h;
    std::optional<float> base;
    std::uint8_t align = 0;
    // When empty, `layout_algorithm` answers null.
    std::function<std::unique_ptr<LayoutAlgorithm>()> algorithm;
    EventConfig events;
    std::optional<EventConfig> embedded;

    // Each state gets its own copy of the name and hooks, while the journal pointer is shared by
    // every state made from this view.
    std::unique_ptr<ViewState> create_state() const override {
        return std::make_unique<JournalState>(name, journal, hooks);
    }
    std::string_view type_name() const override { return name; }
    reactive::MaybeReadSignal<float> intrinsic_width() const override { return width; }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return height; }
    std::optional<float> min_width() const override { return min_w; }
    std::optional<float> min_height() const override { return min_h; }
    float flex_grow() const override { return grow; }
    float flex_shrink() const override { return shrink; }
    std::optional<float> baseline() const override { return base; }
    std::uint8_t align_self() const override { return align; }
    std::unique_ptr<LayoutAlgorithm> layout_algorithm() const override {
        return algorithm ? algorithm() : nullptr;
    }
    EventConfig event_config() const override { return events; }
    std::optional<EventConfig> embedded_content_event_config() const override { return embedded; }
};

inline std::unique_ptr<TestView> leaf(float w, float h) {
    auto v = std::make_unique<TestView>();
    v->name = "Leaf";
    // Fixed intrinsic width and height; every other field keeps its default, including grow 0 and
    // shrink 1.
    v->width = w;
    v->height = h;
    return v;
}

inline std::unique_ptr<TestView> named(std::string name, Journal journal, Hooks hooks = {}) {
    auto v = std::make_unique<TestView>();
    v->name = std::move(name);
    v->journal = std::move(journal);
    v->hooks = std::move(hooks);
    return v;
}

inline std::unique_ptr<TestView> flex_container(FlexLayout flex) {
    auto v = std::make_unique<TestView>();
    v->name = "Flex";
    // The layout is captured by value, so each call hands out a fresh copy and later changes to
    // `flex` do not reach the container.
    v->algorithm = [flex] { return std::make_unique<FlexLayout>(flex); };
    return v;
}

inline FlexLayout row(float gap = 0.0f) {
    FlexLayout f;
    f.gap = gap;
    f.direction = FlexDirection::Row;
    return f;
}

inline FlexLayout column(float gap = 0.0f) {
    // Built from `row` so the gap is set in one place; only the direction differs.
    FlexLayout f = row(gap);
    f.direction = FlexDirection::Column;
    return f;
}

// The runtime stops a write or a flush that has no view layer to tell; the bridge installs
// the real hooks, these tests only need them present.
inline void install_quiet_view_hooks() {
    // Read tracking is cleared, queued updates are discarded and processing view updates does
    // nothing.
    reactive::set_track_read_hook(nullptr);
    reactive::set_queue_updates_hook([](reactive::SignalId) {});
    reactive::set_process_view_updates_hook([] {});
}

}  // namespace zelkor::canvas::testing
