/*
 * Puts a shared 3D scene into the view tree: it renders the scene into a texture each paint and
 * turns mouse, wheel, key and command events into camera changes or application callbacks.
 * `SceneGraphView` is an immutable description whose chained builders fill one `Options`;
 * `create_state` copies it into the `SceneGraphViewState` that lives while the view is mounted. In
 * the state, `record_render_ops` creates the `SceneRenderer` lazily and picks a frame purpose from
 * drag and capture state. `on_event` sends each event to one handler, which borrows the scene only
 * briefly, so callbacks run with it unborrowed. A camera drag goes through `start_drag`,
 * `on_mouse_move` and `on_mouse_up`, which moves the camera relative to the recorded start.
 */
#include "zelkor/zelkor_scene3d/view/scene_graph_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zelkor/zelkor_base/animation_frame.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/reduced_image.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_scene3d/coded_clay.h"
#include "zelkor/zelkor_scene3d/renderer/scene_renderer.h"

namespace zelkor::scene3d {

namespace ve = canvas::view_event;
using canvas::EventResult;
using canvas::KeyCode;
using canvas::MouseButton;

namespace {

// Lower bound for the orbit distance in `on_wheel` when no `min_distance` was set.
constexpr float DEFAULT_MIN_DISTANCE = 0.1f;
// A press and release closer than this in both axes is a click, not a drag.
constexpr float CLICK_SLOP = 3.0f;

// Compares only the button's kind, so any left button matches `Kind::Left`, whatever else the
// value carries.
bool is_button(const MouseButton& button, MouseButton::Kind kind) {
    return button.kind() == kind;
}

}  // namespace

// ---- The description ----

SceneGraphView::SceneGraphView(SharedScene scene, bool offer_presses, bool pan_enabled)
    : options_(std::move(scene)) {
    // `Options` takes only the scene in its constructor, so the two switches are set afterwards.
    options_.offer_presses = offer_presses;
    options_.pan_enabled = pan_enabled;
}

// The builders are rvalue-qualified: each one edits `options_` and moves the whole description
// out, so a chain like `SceneGraphView(...).with_a().with_b()` carries one `Options` through
// without copying it. The moved-from object is not used again.
SceneGraphView SceneGraphView::with_min_distance(float distance) && {
    options_.min_distance = distance;
    return std::move(*this);
}
// Callbacks are held through `shared_ptr`, so the description's `Options` and the state's copy
// made in `create_state` call the same function object.
SceneGraphView SceneGraphView::with_on_node_click(NodeClickCallback callback) && {
    options_.on_node_click = std::make_shared<NodeClickCallback>(std::move(callback));
    return std::move(*this);
}
SceneGraphView SceneGraphView::with_on_before_render(BeforeRenderCallback callback) && {
    options_.on_before_render = std::make_shared<BeforeRenderCallback>(std::move(callback));
    return std::move(*this);
}
SceneGraphView SceneGraphView::with_on_mouse_event(MouseCallback callback) && {
    options_.on_mouse_event = std::make_shared<MouseCallback>(std::move(callback));
    return std::move(*this);
}
SceneGraphView SceneGraphView::with_on_key_event(KeyCallback callback) && {
    options_.on_key_event = std::make_shared<KeyCallback>(std::move(callback));
    return std::move(*this);
}
// Assigning engages the optional; `on_key_down` publishes only when it is engaged.
SceneGraphView SceneGraphView::with_debug_mode_signal(reactive::RwSignal<std::size_t> signal) && {
    options_.debug_mode_signal = signal;
    return std::move(*this);
}
SceneGraphView SceneGraphView::with_pressed_keys(
    std::shared_ptr<base::SharedCell<std::set<KeyCode>>> keys) && {
    options_.pressed_keys = std::move(keys);
    return std::move(*this);
}
// Commands and their callback are set together, because `on_command` answers nothing without the
// callback.
SceneGraphView SceneGraphView::with_focus_commands(std::vector<FocusCommand> commands,
                                                   CommandCallback callback) && {
    options_.focus_commands = std::move(commands);
    options_.on_command = std::make_shared<CommandCallback>(std::move(callback));
    return std::move(*this);
}
SceneGraphView SceneGraphView::with_keyboard_home() && {
    options_.keyboard_home = true;
    return std::move(*this);
}
SceneGraphView SceneGraphView::with_viewport_absolute_bounds(
    std::shared_ptr<base::SharedCell<canvas::Rect>> bounds) && {
    options_.viewport_bounds = std::move(bounds);
    return std::move(*this);
}

// The state gets its own copy of `Options`; the scene handle and the callback pointers in it still
// refer to the objects the description holds.
std::unique_ptr<canvas::ViewState> SceneGraphView::create_state() const {
    return std::make_unique<SceneGraphViewState>(options_);
}

// Mouse, keyboard, focus and hover events all reach the view, and it can take the focus.
canvas::EventConfig SceneGraphView::event_config() const {
    canvas::EventConfig config;
    config.mask.mouse = true;
    config.mask.keyboard = true;
    config.mask.focus = true;
    config.mask.hover = true;
    config.focusable = true;
    // A view that answers commands must become the command target when it takes the focus.
    config.focus_protocol = !options_.focus_commands.empty();
    return config;
}

// Maps the scene's mode to the published number. The enumerators run Normal, Flat, Wireframe,
// Clay, CodedClay as 0 to 4, and `on_key_down` steps through them in that order, so pressing Z
// repeatedly from Normal publishes 1, 0, 3, 4, 2. The return after the switch covers a value
// outside the named enumerators.
std::size_t published_debug_mode(RenderDebugMode mode) {
    switch (mode) {
        case RenderDebugMode::Normal:
            return 2;
        case RenderDebugMode::Flat:
            return 1;
        case RenderDebugMode::Wireframe:
            return 0;
        case RenderDebugMode::Clay:
            return 3;
        case RenderDebugMode::CodedClay:
            return 4;
    }
    return 2;
}

// ---- The live state ----

SceneGraphViewState::SceneGraphViewState(SceneGraphView::Options options)
    : options_(std::move(options)) {}

// Defined here rather than in the header because `renderer_` is a `unique_ptr` to `SceneRenderer`,
// which the header only declares; `unique_ptr` needs the complete type where it is destroyed.
SceneGraphViewState::~SceneGraphViewState() = default;

void SceneGraphViewState::on_mount(canvas::ViewContext& ctx) {
    // Becomes home only once mounted, because the tree needs the view's id.
    if (options_.keyboard_home) ctx.tree.set_home_view(ctx.view_id);
}

// Each paint runs the same steps in order. It records the size and bounds, runs the before-render
// callback and applies coded-clay colours. Then, only with a GPU device, it creates or resizes the
// renderer, renders with a purpose and draws the resulting texture over the view's whole
// rectangle.
void SceneGraphViewState::record_render_ops(canvas::PaintContext& paint) {
    const auto [width, height] = paint.size;
    // Turns a logical size into a texture size of at least one pixel: 0.4 or 0 becomes 1, 200.0
    // becomes 200. Values at the top of the `uint32_t` range saturate instead of going through an
    // out-of-range float-to-integer conversion.
    const auto pixels = [](float v) {
        const float clamped = std::max(v, 1.0f);
        return clamped >= 4294967295.0f ? std::numeric_limits<std::uint32_t>::max()
                                        : static_cast<std::uint32_t>(clamped);
    };
    const std::uint32_t width_px = pixels(width);
    const std::uint32_t height_px = pixels(height);
    // The unrounded logical size; picking and the mouse callback's `width`/`height` use it between
    // paints.
    last_size_ = {width, height};
    if (options_.viewport_bounds) {
        options_.viewport_bounds->set(
            {paint.absolute_position.x, paint.absolute_position.y, width, height});
    }
    // Called before any borrow is taken here, so the callback may borrow the scene mutably.
    if (options_.on_before_render) (*options_.on_before_render)(options_.scene);
    {
        // The mutable borrow is scoped so that it ends before `render` takes a shared borrow. It
        // runs after the callback, so it sees any mode change the callback made.
        auto scene = options_.scene.borrow_mut();
        if (scene->settings.render_debug_mode == RenderDebugMode::CodedClay) {
            apply_coded_clay_colors(*scene);
        }
    }
    // Without a GPU (a frame painted for layout only) there is nothing to render into.
    if (!paint.device) return;
    // The renderer is created on the first paint that has a device, sized from that paint.
    if (!renderer_) {
        // The window surface's format, which the 2D renderer draws into: the scene's image
        // composites without conversion.
        renderer_ = std::make_unique<SceneRenderer>(*paint.device, canvas::gpu::Surface::FORMAT,
                                                    width_px, height_px);
    }
    // Runs on every paint, so a layout change reaches the renderer before it draws.
    renderer_->resize(*paint.device, width_px, height_px);
    // Asked after the before-render callback, which may itself ask for a capture (a tutorial
    // frame).
    const bool held = drag_held();
    // A held drag asks for a gesture frame; a pending capture overrides both other purposes.
    FramePurpose purpose = held ? FramePurpose::Gesture : FramePurpose::Display;
    if (canvas::capture_pending()) purpose = FramePurpose::Capture;
    std::shared_ptr<gpu::TextureView> view;
    {
        auto scene = options_.scene.borrow();
        view = renderer_->render(*scene, *paint.device, purpose);
    }
    if (renderer_->owes_full_image()) {
        // Marks the current frame as showing a reduced image, which a pending capture checks
        // before taking it.
        canvas::note_reduced_image();
        // Nothing may change before the next frame, which then draws the still scene full:
        // ask for it. While a drag holds, that frame waits for the release.
        if (!held) base::request_animation_frame();
    }
    // Drawn at the view's local origin with its logical size, not its pixel size, so the 2D
    // renderer scales the texture.
    paint.renderer.draw_texture_view(std::move(view), 0.0f, 0.0f, width, height);
}

// Keeps the optional key set in step with this view's key events. `ShiftLeft` follows the shift
// modifier flag of every key event, not just shift's own key events. A blur empties the set, so it
// only holds keys pressed since the view last took the focus.
void SceneGraphViewState::track_pressed_keys(const canvas::ViewEvent& event) {
    if (!options_.pressed_keys) return;
    auto keys = options_.pressed_keys->borrow_mut();
    if (const auto* down = std::get_if<ve::KeyDown>(&event)) {
        keys->insert(down->key);
        if (down->shift) {
            keys->insert(KeyCode::ShiftLeft);
        } else {
            keys->erase(KeyCode::ShiftLeft);
        }
    } else if (const auto* up = std::get_if<ve::KeyUp>(&event)) {
        keys->erase(up->key);
        if (!up->shift) keys->erase(KeyCode::ShiftLeft);
    } else if (std::holds_alternative<ve::Blur>(event)) {
        keys->clear();
    }
}

// Key tracking runs first for every event, whatever the handler then returns. A Space key-up is
// taken and clears `space_held_`; other key-ups and all unlisted events are NotHandled.
EventResult SceneGraphViewState::on_event(const canvas::ViewEvent& event,
                                          canvas::ViewContext& ctx) {
    track_pressed_keys(event);
    EventResult result = EventResult::NotHandled;
    if (const auto* down = std::get_if<ve::KeyDown>(&event)) {
        result = on_key_down(*down);
    } else if (const auto* up = std::get_if<ve::KeyUp>(&event)) {
        if (up->key == KeyCode::Space) {
            space_held_ = false;
            result = EventResult::Handled;
        }
    } else if (const auto* press = std::get_if<ve::MouseDown>(&event)) {
        result = on_mouse_down(*press, ctx);
    } else if (const auto* move = std::get_if<ve::MouseMove>(&event)) {
        result = on_mouse_move(move->x, move->y);
    } else if (const auto* release = std::get_if<ve::MouseUp>(&event)) {
        result = on_mouse_up(*release, ctx);
    } else if (const auto* wheel = std::get_if<ve::MouseWheel>(&event)) {
        result = on_wheel(wheel->delta_y);
    } else if (const auto* command = std::get_if<ve::Command>(&event)) {
        result = on_command(command->id);
    }
    return result;
}

// Commands are matched by their text. An unknown id passes on. A listed command whose signal reads
// false is taken and does nothing. Otherwise the callback's own result is returned.
// `get_untracked` reads the signal without subscribing the caller.
EventResult SceneGraphViewState::on_command(const canvas::CommandId& id) {
    if (!options_.on_command) return EventResult::NotHandled;
    const auto& listed = options_.focus_commands;
    const auto it = std::find_if(
        listed.begin(), listed.end(),
        [&](const SceneGraphView::FocusCommand& c) { return c.id.text() == id.text(); });
    // A command that cannot run now is still this view's: it is taken and does nothing.
    if (it == listed.end()) return EventResult::NotHandled;
    if (!it->enabled.get_untracked()) return EventResult::Handled;
    return (*options_.on_command)(id);
}

// The view acts as a command provider only when it lists commands, matching `focus_protocol` in
// `event_config`.
const canvas::FocusCommandProvider* SceneGraphViewState::as_focus_command_provider() const {
    return options_.focus_commands.empty() ? nullptr : this;
}

canvas::FocusCommandProvider* SceneGraphViewState::as_focus_command_provider_mut() {
    return options_.focus_commands.empty() ? nullptr : this;
}

std::vector<canvas::CommandId> SceneGraphViewState::supported_commands() const {
    std::vector<canvas::CommandId> ids;
    for (const SceneGraphView::FocusCommand& c : options_.focus_commands) ids.push_back(c.id);
    return ids;
}

// Returns the first listed entry with the same text, or nothing when the id is not this view's.
std::optional<reactive::MaybeReadSignal<bool>> SceneGraphViewState::command_enabled(
    canvas::CommandId id) const {
    for (const SceneGraphView::FocusCommand& c : options_.focus_commands) {
        if (c.id.text() == id.text()) return c.enabled;
    }
    return std::nullopt;
}

// Plain Z, Space and Home are always taken and never reach the key callback. Any other key, Z with
// a modifier included, goes to the callback, and is Handled only when the callback answers `Used`.
EventResult SceneGraphViewState::on_key_down(const ve::KeyDown& key) {
    const bool modifiers = key.shift || key.ctrl || key.alt || key.cmd;
    if (key.key == KeyCode::KeyZ && !modifiers) {
        RenderDebugMode next = RenderDebugMode::Normal;
        {
            auto scene = options_.scene.borrow_mut();
            // Cycles by the enum's underlying value: 0 to 3 step up by one, 4 (CodedClay) wraps to
            // Normal.
            const auto current = static_cast<std::uint8_t>(scene->settings.render_debug_mode);
            next =
                current < 4 ? static_cast<RenderDebugMode>(current + 1) : RenderDebugMode::Normal;
            scene->settings.render_debug_mode = next;
        }
        // Published after the scene's borrow has ended.
        if (options_.debug_mode_signal) options_.debug_mode_signal->set(published_debug_mode(next));
        return EventResult::Handled;
    }
    if (key.key == KeyCode::Space) {
        space_held_ = true;
        return EventResult::Handled;
    }
    if (key.key == KeyCode::Home) {
        frame_scene();
        return EventResult::Handled;
    }
    if (options_.on_key_event && (*options_.on_key_event)(key.key, key.shift, key.ctrl, key.alt,
                                                          key.cmd) == KeyResponse::Used) {
        return EventResult::Handled;
    }
    return EventResult::NotHandled;
}

// Replaces whatever camera mode was set, Free or Matrix included, with an orbit around the centre
// of the scene's bounding box. Its distance is 1.5 times the box's largest side: a 2 by 4 by 2 box
// gives extent 4 and distance 6.
void SceneGraphViewState::frame_scene() {
    auto scene = options_.scene.borrow_mut();
    const Aabb box = compute_scene_aabb(*scene);
    const Vec3 size = box.max - box.min;
    const float extent = std::max({size.x, size.y, size.z});
    scene->camera_mut().mode = camera_mode::Orbit{.yaw = 0.6f,
                                                  .pitch = 0.5f,
                                                  .distance = 1.5f * extent,
                                                  .target = (box.min + box.max) * 0.5f};
}

// Records the drag kind, the pointer position and the camera's yaw, pitch and point (orbit target
// or free position). `on_mouse_move` computes every step from these. A camera in neither mode
// leaves the previous start values. The capture lasts until `on_mouse_up` releases it.
void SceneGraphViewState::start_drag(Drag mode, float x, float y, canvas::ViewContext& ctx) {
    auto scene = options_.scene.borrow();
    const Camera& camera = scene->camera();
    drag_ = mode;
    start_x_ = x;
    start_y_ = y;
    if (const auto* orbit = std::get_if<camera_mode::Orbit>(&camera.mode)) {
        start_yaw_ = orbit->yaw;
        start_pitch_ = orbit->pitch;
        start_point_ = orbit->target;
    } else if (const auto* free = std::get_if<camera_mode::Free>(&camera.mode)) {
        start_yaw_ = free->yaw;
        start_pitch_ = free->pitch;
        start_point_ = free->position;
    }
    ctx.tree.capture_mouse(ctx.view_id);
}

// A left press is first offered to the application when `offer_presses` is on and a mouse callback
// exists; `Taken` starts an application drag. Otherwise a left press orbits, or pans while Space
// is held and panning is on. Right and middle presses pan only when panning is on. A Matrix camera
// is never dragged.
EventResult SceneGraphViewState::on_mouse_down(const ve::MouseDown& press,
                                               canvas::ViewContext& ctx) {
    const bool left = is_button(press.button, MouseButton::Kind::Left);
    if (left) {
        if (options_.offer_presses && options_.on_mouse_event) {
            const MouseEvent offered = scene_mouse::Press{
                press.button, press.x,    press.y,   last_size_.first, last_size_.second,
                press.shift,  press.ctrl, press.alt, press.cmd};
            if ((*options_.on_mouse_event)(offered) == MouseResponse::Taken) {
                app_drag_ = true;
                // The `Move` template keeps the press's modifiers; position and size are zero here
                // and filled on each move.
                app_drag_modifiers_ = {0, 0, 0, 0, press.shift, press.ctrl, press.alt, press.cmd};
                ctx.tree.capture_mouse(ctx.view_id);
                return EventResult::Handled;
            }
        }
        bool matrix = false;
        {
            auto scene = options_.scene.borrow();
            matrix = std::holds_alternative<camera_mode::Matrix>(scene->camera().mode);
        }
        if (matrix) return EventResult::NotHandled;
        start_drag(space_held_ && options_.pan_enabled ? Drag::Pan : Drag::Orbit, press.x, press.y,
                   ctx);
        return EventResult::Handled;
    }
    if (is_button(press.button, MouseButton::Kind::Right) ||
        is_button(press.button, MouseButton::Kind::Middle)) {
        if (!options_.pan_enabled) return EventResult::NotHandled;
        bool matrix = false;
        {
            auto scene = options_.scene.borrow();
            matrix = std::holds_alternative<camera_mode::Matrix>(scene->camera().mode);
        }
        if (matrix) return EventResult::NotHandled;
        start_drag(Drag::Pan, press.x, press.y, ctx);
        return EventResult::Handled;
    }
    return EventResult::NotHandled;
}

// During an application drag every move goes to the callback, whose answer is ignored. Without a
// drag a move is NotHandled. An orbit drag turns by 0.01 radian per pixel for an orbit camera and
// 0.005 for a free one: 100 pixels to the right lowers the yaw by 1.0. `clamp_angles` keeps the
// pitch inside its limit.
EventResult SceneGraphViewState::on_mouse_move(float x, float y) {
    if (app_drag_) {
        scene_mouse::Move move = app_drag_modifiers_;
        move.x = x;
        move.y = y;
        move.width = last_size_.first;
        move.height = last_size_.second;
        if (options_.on_mouse_event) (*options_.on_mouse_event)(move);
        return EventResult::Handled;
    }
    if (drag_ == Drag::None) return EventResult::NotHandled;
    const float dx = x - start_x_;
    const float dy = y - start_y_;
    auto scene = options_.scene.borrow_mut();
    Camera& camera = scene->camera_mut();
    // Angles and offsets come from the start of the drag, so no rounding accumulates.
    if (drag_ == Drag::Orbit) {
        if (auto* orbit = std::get_if<camera_mode::Orbit>(&camera.mode)) {
            orbit->yaw = start_yaw_ - 0.01f * dx;
            orbit->pitch = start_pitch_ + 0.01f * dy;
        } else if (auto* free = std::get_if<camera_mode::Free>(&camera.mode)) {
            free->yaw = start_yaw_ - 0.005f * dx;
            free->pitch = start_pitch_ + 0.005f * dy;
        }
        camera.clamp_angles();
        return EventResult::Handled;
    }
    // Pan offset along the camera's horizontal right vector and its up vector for the current
    // angles. Dragging right moves the point left, so the scene follows the pointer.
    const auto offset = [&](float yaw, float pitch, float scale) {
        const Vec3 right{std::cos(yaw), 0.0f, -std::sin(yaw)};
        const Vec3 up{std::sin(yaw) * std::sin(pitch), std::cos(pitch),
                      std::cos(yaw) * std::sin(pitch)};
        return (right * -dx + up * dy) * scale;
    };
    if (auto* orbit = std::get_if<camera_mode::Orbit>(&camera.mode)) {
        // Scaled by the orbit distance, so a pan covers the same part of the view at any zoom:
        // distance 5 and 50 pixels give 0.5 units.
        orbit->target = start_point_ + offset(orbit->yaw, orbit->pitch, 0.002f * orbit->distance);
    } else if (auto* free = std::get_if<camera_mode::Free>(&camera.mode)) {
        free->position = start_point_ + offset(free->yaw, free->pitch, 0.01f);
    }
    return EventResult::Handled;
}

// Moves an orbit camera's target to the clicked node: to the centre of its mesh's bounding box in
// world space, or to its world translation when it has no mesh or no vertices. A miss, an unknown
// node or a non-orbit camera changes nothing.
void SceneGraphViewState::focus_on_pick(float x, float y) {
    std::optional<Vec3> point;
    {
        auto scene = options_.scene.borrow();
        const auto hit = pick(*scene, x, y, last_size_.first, last_size_.second);
        if (!hit) return;
        const SceneNode* node = scene->find_node(hit->node);
        if (!node) return;
        const Mat4 world = scene->world_transform(node->id);
        const auto* mesh = std::get_if<node_content::Mesh>(&node->content);
        if (mesh && mesh->mesh && !mesh->mesh->vertices.empty()) {
            const Aabb box = Aabb::from_mesh(mesh->mesh->vertices);
            point = Mat4::transform_point(world, (box.min + box.max) * 0.5f);
        } else {
            point = world.translation_part();
        }
    }
    // The shared borrow above has ended, so this mutable borrow does not overlap it.
    auto scene = options_.scene.borrow_mut();
    if (auto* orbit = std::get_if<camera_mode::Orbit>(&scene->camera_mut().mode)) {
        orbit->target = *point;
    }
}

// Only a camera drag can be a click: the release must lie less than `CLICK_SLOP` from the press in
// both axes. A release at (102, 72) after a press at (100, 70) is a click; one at (103, 70) is
// not. Every branch that ends a drag releases the mouse and asks for a still frame.
EventResult SceneGraphViewState::on_mouse_up(const ve::MouseUp& release, canvas::ViewContext& ctx) {
    const bool was_click = drag_ != Drag::None && std::fabs(release.x - start_x_) < CLICK_SLOP &&
                           std::fabs(release.y - start_y_) < CLICK_SLOP;
    if (is_button(release.button, MouseButton::Kind::Left)) {
        if (app_drag_) {
            if (options_.on_mouse_event) {
                (*options_.on_mouse_event)(
                    scene_mouse::Release{release.button, release.x, release.y});
            }
            app_drag_ = false;
            ctx.tree.release_mouse();
            ask_for_still_image();
            return EventResult::Handled;
        }
        // A click on empty space still reaches the callback, with an empty hit. The callback runs
        // after the scene's borrow has ended.
        if (was_click && options_.on_node_click) {
            std::optional<PickHit> hit;
            {
                auto scene = options_.scene.borrow();
                hit = pick(*scene, release.x, release.y, last_size_.first, last_size_.second);
            }
            (*options_.on_node_click)(hit);
        }
        drag_ = Drag::None;
        ctx.tree.release_mouse();
        ask_for_still_image();
        return EventResult::Handled;
    }
    if (is_button(release.button, MouseButton::Kind::Right)) {
        // With panning off a right press was never taken, so its release is not either.
        if (!options_.pan_enabled) return EventResult::NotHandled;
        if (was_click) focus_on_pick(release.x, release.y);
        drag_ = Drag::None;
        ctx.tree.release_mouse();
        ask_for_still_image();
        return EventResult::Handled;
    }
    if (is_button(release.button, MouseButton::Kind::Middle) && options_.pan_enabled) {
        drag_ = Drag::None;
        ctx.tree.release_mouse();
        ask_for_still_image();
        return EventResult::Handled;
    }
    return EventResult::NotHandled;
}

// Requests a frame only when a renderer exists and its last image was reduced.
void SceneGraphViewState::ask_for_still_image() const {
    if (renderer_ && renderer_->owes_full_image()) base::request_animation_frame();
}

EventResult SceneGraphViewState::on_wheel(float delta_y) {
    auto scene = options_.scene.borrow_mut();
    Camera& camera = scene->camera_mut();
    const float floor = options_.min_distance.value_or(DEFAULT_MIN_DISTANCE);
    if (auto* orbit = std::get_if<camera_mode::Orbit>(&camera.mode)) {
        // A far plane below 1.25 x the floor would put the clamp's bounds the wrong way round;
        // the floor then wins.
        const float ceiling = std::max(0.8f * camera.far, floor);
        orbit->distance = std::clamp(orbit->distance * (1.0f - 0.01f * delta_y), floor, ceiling);
    } else if (auto* free = std::get_if<camera_mode::Free>(&camera.mode)) {
        const Vec3 direction{-std::sin(free->yaw) * std::cos(free->pitch), std::sin(free->pitch),
                             -std::cos(free->yaw) * std::cos(free->pitch)};
        free->position = free->position + direction * (0.05f * delta_y);
    }
    return EventResult::Handled;
}

}  // namespace zelkor::scene3d
