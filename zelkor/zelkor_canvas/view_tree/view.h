#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/semops/semop.h"
#include "zelkor/zelkor_canvas/semops/semop_descriptor.h"
#include "zelkor/zelkor_canvas/semops/semop_result.h"
#include "zelkor/zelkor_canvas/view_tree/cursor_shape.h"
#include "zelkor/zelkor_canvas/view_tree/event_result.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/view_event.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

// Every node of the view tree is a pair: an immutable description (`View`) that the tree owns
// from the moment it is inserted, and the live state (`ViewState`) that the description
// creates once. The tree calls both; nothing else holds them.
namespace zelkor::canvas {

class ViewTree;
class ViewState;
class FocusCommandProvider;  // the command side of focus
struct PaintContext;         // what a state records its drawing with

// Which events reach a view's state, and how it takes part in focus.
struct EventMask {
    bool mouse = false;     // move, down, up, click, wheel, touch; hit-testable
    bool keyboard = false;  // key down and up, character input, commands
    bool focus = false;     // focus, blur, background focus, restore focus
    bool hover = false;     // enter and leave; hit-testable
    bool extra = false;     // free for views; the tree never reads it
    friend bool operator==(const EventMask&, const EventMask&) = default;
};

struct EventConfig {
    EventMask mask;
    bool focusable = false;
    // Focusing runs the full protocol (events, frames, command provider) rather than only
    // recording the view as focused.
    bool focus_protocol = false;
    bool tab_stop = false;
    friend bool operator==(const EventConfig&, const EventConfig&) = default;
};

struct FocusFrameConfig {
    bool background_focus = false;
    bool escape_to_anchor = false;
    bool enter_to_anchor = false;
    bool commands_fall_through = false;
    friend bool operator==(const FocusFrameConfig&, const FocusFrameConfig&) = default;
};

// Stacking layer of floating overlays: higher is above lower, the main tree below them all.
// A modal dialog's backdrop and panel lie above every other overlay an application floats
// (the game's go up to 500), so the backdrop dims all of them: overlays that share a layer
// share a render pass, and within a pass text is drawn after shapes, so a backdrop on the same
// layer as a text overlay would not cover that text.
enum class Layer : std::uint16_t { Overlay = 100, InputIndicator = 500, Modal = 550, Max = 600 };

// How a floating overlay leaves: 0 never by the tree, 1 by a click outside, 2 by Escape, 3 both.
inline constexpr std::uint8_t DISMISS_NONE = 0;
inline constexpr std::uint8_t DISMISS_CLICK_OUTSIDE = 1;
inline constexpr std::uint8_t DISMISS_ESCAPE = 2;
inline constexpr std::uint8_t DISMISS_BOTH = 3;

// What an overlay view says about itself; the tree never reads it.
struct OverlayConfig {
    Layer layer = Layer::Overlay;
    std::uint8_t dismiss = DISMISS_BOTH;
};

// Named parameters of a view-specific operation.
using SemOpParams = std::map<std::string, nlohmann::json>;

// Lent to lifecycle hooks and event handlers: the view's own id and the tree. During the
// lifecycle hooks the tree's state table is in use, so hooks change the tree through
// structural effects rather than through operations that reach view states.
struct ViewContext {
    ViewId view_id;
    ViewTree& tree;
};

// The immutable description of a view.
class View {
public:
    virtual ~View() = default;

    std::type_index type_id() const { return typeid(*this); }

    virtual std::unique_ptr<ViewState> create_state() const = 0;
    // Names the view type in logs and path expressions ("DUDContainer").
    virtual std::string_view type_name() const = 0;

    virtual reactive::MaybeReadSignal<float> intrinsic_width() const { return 0.0f; }
    virtual reactive::MaybeReadSignal<float> intrinsic_height() const { return 0.0f; }
    virtual std::optional<float> min_width() const { return std::nullopt; }
    virtual std::optional<float> min_height() const { return std::nullopt; }
    virtual std::optional<float> ideal_width() const { return std::nullopt; }
    virtual std::optional<float> ideal_height() const { return std::nullopt; }
    virtual float flex_shrink() const { return 1.0f; }
    virtual float flex_grow() const { return 0.0f; }
    // Distance from the view's top to its text baseline.
    virtual std::optional<float> baseline() const { return std::nullopt; }
    // The view's own cross-axis alignment in a flex line (an `AlignSelf` byte; 0 is Auto).
    virtual std::uint8_t align_self() const { return 0; }
    // A new algorithm for this view; the tree asks once and keeps it.
    virtual std::unique_ptr<LayoutAlgorithm> layout_algorithm() const { return nullptr; }
    virtual bool allows_overflow() const { return false; }
    virtual bool wants_events() const { return false; }
    virtual EventConfig event_config() const { return {}; }
    // What content embedded in the view needs; checked once, when the view is created.
    virtual std::optional<EventConfig> embedded_content_event_config() const {
        return std::nullopt;
    }
    virtual std::optional<OverlayConfig> overlay_config() const { return std::nullopt; }
    virtual bool paints_children() const { return false; }
    // Children's origin is moved by the translation and their coordinates scaled; hit testing
    // and absolute geometry apply these, painting does not.
    virtual float transform_scale() const { return 1.0f; }
    virtual Point transform_translate() const { return {}; }
    virtual std::optional<FocusFrameConfig> focus_frame_config() const { return std::nullopt; }
    // The pointer's shape over the view; none leaves it to the view's ancestors (and the
    // default arrow over views that none of them shapes).
    virtual std::optional<CursorShape> cursor() const { return std::nullopt; }

    // The description as its concrete type, or null.
    template <typename T>
    const T* as() const {
        return dynamic_cast<const T*>(this);
    }
};

// The live state of a mounted view.
class ViewState {
public:
    virtual ~ViewState() = default;

    std::type_index type_id() const { return typeid(*this); }

    virtual void on_mount(ViewContext& ctx) = 0;
    virtual void on_update(ViewContext&) {}
    virtual void on_unmount(ViewContext&) {}
    virtual void on_floating(ViewContext&) {}
    virtual void on_visibility_changed(bool) {}
    // NotHandled passes the event on to the parent view.
    virtual EventResult on_event(const ViewEvent& event, ViewContext& ctx) = 0;
    virtual bool can_execute_command(const CommandId&) const { return false; }
    virtual const FocusCommandProvider* as_focus_command_provider() const { return nullptr; }
    virtual FocusCommandProvider* as_focus_command_provider_mut() { return nullptr; }
    virtual void record_render_ops(PaintContext& paint) = 0;
    // The operations the view offers beyond the universal ones.
    virtual std::vector<SemOpDescriptor> supported_semops() const { return {}; }
    virtual SemOpResult execute_semop(const SemOp& op) {
        return SemOpResult::unsupported(op.name());
    }
    virtual SemOpResult execute_local_semop(std::string_view name, const SemOpParams&) {
        return SemOpResult::unsupported(name);
    }

    template <typename T>
    T* as() {
        return dynamic_cast<T*>(this);
    }
    template <typename T>
    const T* as() const {
        return dynamic_cast<const T*>(this);
    }
};

// Where a view stands in its life; kept by the tree per view.
struct ViewLifecycleState {
    // Created or placed in the tree; no parent for a root or a not yet attached view.
    struct Attached {
        std::optional<ViewId> parent;
    };
    // Hidden from hit testing, focus and painting until resumed; keeps the state it left.
    struct Suspended {
        std::unique_ptr<ViewLifecycleState> previous;
        std::uint8_t reason = 1;
    };
    // A floating overlay outside the parent-child tree.
    struct Floating {
        std::uint8_t dismiss = DISMISS_NONE;
        std::uint8_t visible = 1;
        Layer layer = Layer::Overlay;
        std::optional<ViewId> anchor;
    };
    // Terminal: the id stays invalid.
    struct Destroyed {};

    std::variant<Attached, Suspended, Floating, Destroyed> state;

    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(state);
    }
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&state);
    }
    template <typename T>
    T* get() {
        return std::get_if<T>(&state);
    }
    // "Attached", "Suspended", "Floating", "Destroyed".
    std::string_view name() const;
};

// An illegal lifecycle request.
struct StateTransitionError {
    enum class Kind : std::uint8_t {
        ViewNotFound,
        AlreadySuspended,
        NotSuspended,
        ViewDestroyed,
        AlreadyFloating,
        ParentNotFound,
        AnchorNotFound,
        CircularParent,
        InvalidTransition,
    };

    Kind kind = Kind::ViewNotFound;
    ViewId view_id;         // the view (the anchor for AnchorNotFound)
    ViewId parent_id;       // CircularParent only
    std::string_view from;  // InvalidTransition only
    std::string_view to;    // InvalidTransition only

    static StateTransitionError simple(Kind kind, ViewId id) { return {kind, id, {}, {}, {}}; }
    static StateTransitionError circular_parent(ViewId view, ViewId parent) {
        return {Kind::CircularParent, view, parent, {}, {}};
    }
    static StateTransitionError invalid_transition(ViewId view, std::string_view from,
                                                   std::string_view to) {
        return {Kind::InvalidTransition, view, {}, from, to};
    }

    friend bool operator==(const StateTransitionError&, const StateTransitionError&) = default;
};

// AlreadyFloating(ViewId(4v1)), CircularParent { view_id: ViewId(2v1), parent_id: ViewId(3v1) },
// InvalidTransition { view_id: ViewId(4v3), from: "Destroyed", to: "Destroyed (already destroyed)"
// }
std::string debug(const StateTransitionError& error);

}  // namespace zelkor::canvas

template <>
struct fmt::formatter<zelkor::canvas::StateTransitionError> : fmt::formatter<std::string> {
    auto format(const zelkor::canvas::StateTransitionError& e, format_context& ctx) const {
        return fmt::formatter<std::string>::format(zelkor::canvas::debug(e), ctx);
    }
};
