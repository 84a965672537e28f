#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <variant>
#include <vector>

#include "zelkor/zelkor_base/shared_cell.h"
#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/commands/key_code.h"
#include "zelkor/zelkor_canvas/view_tree/event_result.h"
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/signal.h"
#include "zelkor/zelkor_scene3d/picking.h"
#include "zelkor/zelkor_scene3d/scene_graph.h"

// A shared SceneGraph in the view tree: painted through the view's own SceneRenderer into a
// texture that the 2D renderer composites at the view's place, and driven by mouse, wheel and
// keys as camera gestures (orbit and free-look drags, panning, wheel zoom, framing the scene,
// focusing on a clicked node, cycling the render debug mode).
//
// An application hooks in through callbacks: it is offered left presses before the view uses
// them, receives the keys the view does not use, and runs code on the shared scene before
// every render. Callbacks are called with the scene not borrowed, so they may borrow it.
namespace zelkor::scene3d {

// Known to the view's source only, so that the many files that build scene views do not
// depend on the renderer's declarations; readers of `renderer()` include its header.
class SceneRenderer;

using SharedScene = base::SharedCell<SceneGraph>;

// What the mouse callback is offered. Positions are logical pixels from the view's top-left;
// width and height the view's size at its last paint.
namespace scene_mouse {
struct Press {
    canvas::MouseButton button;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool cmd = false;
};
// Carries the modifiers of the press that started the drag.
struct Move {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool cmd = false;
};
struct Release {
    canvas::MouseButton button;
    float x = 0.0f;
    float y = 0.0f;
};
}  // namespace scene_mouse
using MouseEvent = std::variant<scene_mouse::Press, scene_mouse::Move, scene_mouse::Release>;

// Whether the application took a press (and the drag that follows it).
enum class MouseResponse : std::uint8_t { Declined, Taken };
// Whether the application used a key.
enum class KeyResponse : std::uint8_t { Unused, Used };

class SceneGraphView : public canvas::View {
public:
    using NodeClickCallback = std::function<void(std::optional<PickHit>)>;
    using BeforeRenderCallback = std::function<void(const SharedScene&)>;
    using MouseCallback = std::function<MouseResponse(const MouseEvent&)>;
    using KeyCallback =
        std::function<KeyResponse(canvas::KeyCode key, bool shift, bool ctrl, bool alt, bool cmd)>;
    // Handled when the application carried out a command offered to the focused view.
    using CommandCallback = std::function<canvas::EventResult(const canvas::CommandId&)>;
    // A command the view answers while it has the focus, and whether it can run now (an Edit
    // menu's item follows it).
    struct FocusCommand {
        canvas::CommandId id;
        reactive::MaybeReadSignal<bool> enabled{true};
    };

    // Everything the view and its state share.
    struct Options {
        explicit Options(SharedScene shown) : scene(std::move(shown)) {}

        SharedScene scene;
        std::optional<float> min_distance;
        std::shared_ptr<NodeClickCallback> on_node_click;
        std::shared_ptr<BeforeRenderCallback> on_before_render;
        std::shared_ptr<MouseCallback> on_mouse_event;
        std::shared_ptr<KeyCallback> on_key_event;
        std::optional<reactive::RwSignal<std::size_t>> debug_mode_signal;
        std::shared_ptr<base::SharedCell<std::set<canvas::KeyCode>>> pressed_keys;
        std::shared_ptr<base::SharedCell<canvas::Rect>> viewport_bounds;
        // Commands (edit.undo, say) the view answers while it has the focus.
        std::vector<FocusCommand> focus_commands;
        std::shared_ptr<CommandCallback> on_command;
        // The tree's home view once mounted: the keyboard comes back to it (see
        // `ViewTree::set_home_view`).
        bool keyboard_home = false;
        // The game offers presses to its mouse callback and has panning off.
        bool offer_presses = false;
        bool pan_enabled = false;
    };

    SceneGraphView(SharedScene scene, bool offer_presses, bool pan_enabled);

    // Wheel-zoom floor of an orbit camera; 0.1 when not set.
    SceneGraphView with_min_distance(float distance) &&;
    SceneGraphView with_on_node_click(NodeClickCallback callback) &&;
    SceneGraphView with_on_before_render(BeforeRenderCallback callback) &&;
    SceneGraphView with_on_mouse_event(MouseCallback callback) &&;
    SceneGraphView with_on_key_event(KeyCallback callback) &&;
    // Receives the published debug mode whenever Z cycles it.
    SceneGraphView with_debug_mode_signal(reactive::RwSignal<std::size_t> signal) &&;
    // Kept up to date with the keys held while the view has focus.
    SceneGraphView with_pressed_keys(
        std::shared_ptr<base::SharedCell<std::set<canvas::KeyCode>>> keys) &&;
    // Makes the focused view the provider of the commands: their key chords and menu items
    // reach the callback instead of passing the view by.
    SceneGraphView with_focus_commands(std::vector<FocusCommand> commands,
                                       CommandCallback callback) &&;
    // Makes the view its tree's home view: the focus starts on it and comes back to it, and the
    // keys and commands that the focused view leaves unused reach it.
    SceneGraphView with_keyboard_home() &&;
    // Receives the view's absolute bounds on every paint.
    SceneGraphView with_viewport_absolute_bounds(
        std::shared_ptr<base::SharedCell<canvas::Rect>> bounds) &&;

    const Options& options() const { return options_; }

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "SceneGraphView"; }
    float flex_grow() const override { return 1.0f; }
    float flex_shrink() const override { return 1.0f; }
    bool wants_events() const override { return true; }
    canvas::EventConfig event_config() const override;

private:
    Options options_;
};

// The render debug mode that Z publishes for a scene mode: the cycle's first two modes swap
// places with the wireframe.
std::size_t published_debug_mode(RenderDebugMode mode);

class SceneGraphViewState : public canvas::ViewState, public canvas::FocusCommandProvider {
public:
    enum class Drag : std::uint8_t { None, Orbit, Pan };

    explicit SceneGraphViewState(SceneGraphView::Options options);
    ~SceneGraphViewState() override;

    void on_mount(canvas::ViewContext& ctx) override;
    canvas::EventResult on_event(const canvas::ViewEvent& event, canvas::ViewContext& ctx) override;
    void record_render_ops(canvas::PaintContext& paint) override;
    const canvas::FocusCommandProvider* as_focus_command_provider() const override;
    canvas::FocusCommandProvider* as_focus_command_provider_mut() override;
    std::vector<canvas::CommandId> supported_commands() const override;
    std::optional<reactive::MaybeReadSignal<bool>> command_enabled(
        canvas::CommandId id) const override;

    Drag drag() const { return drag_; }
    bool space_held() const { return space_held_; }
    std::pair<float, float> last_size() const { return last_size_; }
    // Null before the first paint with a GPU device.
    const SceneRenderer* renderer() const { return renderer_.get(); }

private:
    canvas::EventResult on_key_down(const canvas::view_event::KeyDown& key);
    canvas::EventResult on_mouse_down(const canvas::view_event::MouseDown& press,
                                      canvas::ViewContext& ctx);
    canvas::EventResult on_mouse_move(float x, float y);
    canvas::EventResult on_mouse_up(const canvas::view_event::MouseUp& release,
                                    canvas::ViewContext& ctx);
    canvas::EventResult on_wheel(float delta_y);
    canvas::EventResult on_command(const canvas::CommandId& id);
    void track_pressed_keys(const canvas::ViewEvent& event);
    void start_drag(Drag mode, float x, float y, canvas::ViewContext& ctx);
    void frame_scene();
    void focus_on_pick(float x, float y);
    // A press on the view holds a drag (the camera's or the application's) until its release.
    bool drag_held() const { return drag_ != Drag::None || app_drag_; }
    // At a drag's end: a still scene shown reduced while the drag held is drawn full next.
    void ask_for_still_image() const;

    SceneGraphView::Options options_;
    Drag drag_ = Drag::None;
    float start_x_ = 0.0f;
    float start_y_ = 0.0f;
    Vec3 start_point_;
    float start_yaw_ = 0.0f;
    float start_pitch_ = 0.0f;
    std::unique_ptr<SceneRenderer> renderer_;
    std::pair<float, float> last_size_{0.0f, 0.0f};
    bool space_held_ = false;
    bool app_drag_ = false;
    scene_mouse::Move app_drag_modifiers_;
};

}  // namespace zelkor::scene3d
