/*
 * Builds the game screen once. It first registers the content's overlay handles with their
 * managers, then makes the UI signals from the key bindings and a single GameHandlers that every
 * callback of the screen reaches. Last it assembles the board, the word row, the tutorial sidebar
 * slot and the Actions column into one outer row. The board view's own callbacks hold the handlers
 * strongly, while the buttons reach them through a weak pointer, so a click after the handlers are
 * gone does nothing. Captions, enabled flags and the word are signals, so refresh_ui changes what
 * the screen shows without touching these views.
 */
#include "game/tessaglobe_app/content/game_screen.h"

#include <utility>

#include "game/tessaglobe_app/content/tutorial_sidebar.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"
#include "zelkor/zelkor_scene3d/view/scene_graph_view.h"

namespace tessaglobe::app {

namespace {

using zelkor::canvas::Background;
using zelkor::canvas::ButtonPreset;
using zelkor::canvas::ButtonStyle;
using zelkor::canvas::Color;
using zelkor::canvas::DUDContainerView;
using zelkor::canvas::MomentaryButtonBuilder;
using zelkor::canvas::View;

// Moves a builder's finished view onto the heap behind a View pointer; decay_t strips the
// reference, so an lvalue argument is copied into a value of its own type rather than a reference
// type.
template <typename V>
std::unique_ptr<View> boxed(V&& view) {
    return std::make_unique<std::decay_t<V>>(std::forward<V>(view));
}

// A Secondary-preset button whose caption and enabled state follow the given signals, so the cost
// captions and coin checks that refresh_ui writes show up without rebuilding the button.
std::unique_ptr<View> action_button(zelkor::reactive::RwSignal<std::string> caption,
                                    zelkor::reactive::RwSignal<bool> enabled,
                                    std::function<void()> on_click) {
    return boxed(MomentaryButtonBuilder(std::move(caption))
                     .style_preset(ButtonPreset::Secondary)
                     .enabled(std::move(enabled))
                     .on_click(std::move(on_click))
                     .build());
}

// Used both for the label's text and for the word row's fixed height below, so changing it resizes
// the row as well.
constexpr float WORD_FONT_SIZE = 50.0f;
constexpr float WORD_ROW_TOP = 4.0f;
constexpr float WORD_ROW_BOTTOM = 12.0f;
constexpr float WORD_ROW_SIDE = 8.0f;

}  // namespace

// Each state has its own green: hover is lighter than idle, pressed is darker, and focused keeps
// the idle fill with the hover border; the text is white in every state.
ButtonStyle play_button_style() {
    ButtonStyle style;
    style.font_size = 20.0f;
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    style.idle_background = Background::solid({0.15f, 0.55f, 0.25f, 1.0f});
    style.idle_border_color = {0.1f, 0.45f, 0.2f, 1.0f};
    style.idle_text_color = white;
    style.hover_background = Background::solid({0.2f, 0.65f, 0.3f, 1.0f});
    style.hover_border_color = {0.15f, 0.55f, 0.25f, 1.0f};
    style.hover_text_color = white;
    style.pressed_background = Background::solid({0.1f, 0.45f, 0.2f, 1.0f});
    style.pressed_border_color = {0.08f, 0.35f, 0.15f, 1.0f};
    style.pressed_text_color = white;
    style.focused_background = Background::solid({0.15f, 0.55f, 0.25f, 1.0f});
    style.focused_border_color = {0.2f, 0.65f, 0.3f, 1.0f};
    style.focused_text_color = white;
    return style;
}

GameScreen build_game_screen(const TessaglobeContent& content) {
    // The overlays appear at the next structural flush, over the board view whose bounds the
    // viewport cell carries.
    HudManager::init(content.hud);
    ScoreScrollManager::init(content.score_scroll);
    TokenDockManager::init(content.token_dock);
    CameraToolbarManager::init(content.camera_toolbar);
    // The signals take the key bindings so that the tile actions' captions can show each action's
    // key.
    UiSignals ui = UiSignals::create(content.key_bindings);
    // A shared pointer because the board's callbacks and the returned GameScreen each keep a copy;
    // the handlers live as long as either of them.
    auto handlers = std::make_shared<GameHandlers>(content, ui, HighlightMaterials::create());
    std::weak_ptr<GameHandlers> weak = handlers;
    // Wraps a body that takes GameHandlers& into a no-argument click callback. It locks the weak
    // pointer at every click and skips the body once the handlers are gone, so the buttons never
    // keep them alive.
    const auto with = [weak](auto body) {
        return [weak, body] {
            if (auto h = weak.lock()) body(*h);
        };
    };

    // Each mouse and key event goes to the handlers, and handlers->tick() runs once before every
    // render of the scene.
    auto board = zelkor::scene3d::SceneGraphView(content.scene, true, false)
                     .with_min_distance(1.25f)
                     .with_viewport_absolute_bounds(content.viewport)
                     .with_on_mouse_event([handlers](const zelkor::scene3d::MouseEvent& event) {
                         // The handlers' result goes back to the view, so the handlers decide
                         // whether the board consumed the event.
                         return handlers->on_mouse(event);
                     })
                     .with_on_key_event([handlers](zelkor::canvas::KeyCode key, bool shift,
                                                   bool ctrl, bool alt, bool cmd) {
                         return handlers->on_key(key, shift, ctrl, alt, cmd);
                     })
                     .with_on_before_render(
                         [handlers](const zelkor::scene3d::SharedScene&) { handlers->tick(); })
                     // Ctrl+Z and the Edit menu reach the game's history wherever the focus
                     // sits: the board is the window's home view.
                     .with_keyboard_home()
                     .with_focus_commands({{zelkor::canvas::command_ids::EDIT_UNDO, ui.can_undo},
                                           {zelkor::canvas::command_ids::EDIT_REDO, ui.can_redo}},
                                          [handlers](const zelkor::canvas::CommandId& id) {
                                              // Only undo and redo are registered, so any id other
                                              // than undo is treated as redo. Both always report
                                              // Handled, and their enabled states follow
                                              // ui.can_undo and ui.can_redo, which
                                              // refresh_history_flags keeps current.
                                              if (id == zelkor::canvas::command_ids::EDIT_UNDO) {
                                                  handlers->undo();
                                              } else {
                                                  handlers->redo();
                                              }
                                              return zelkor::canvas::EventResult::Handled;
                                          });

    // Follows ui.word. Together with the row's fixed intrinsic width set below, truncate makes a
    // long word end in an ellipsis instead of widening the row.
    auto word_label = zelkor::label::LabelBuilder(ui.word)
                          .font_size(WORD_FONT_SIZE)
                          .size(zelkor::label::LabelSize::Medium)
                          .align(zelkor::label::TextAlign::Center)
                          .flex_grow(1.0f)
                          .truncate()
                          .build();

    // Play has its own green style instead of a preset, and it is enabled only while ui.word_valid
    // holds, which refresh_ui sets from the dictionary check.
    auto play = MomentaryButtonBuilder(std::string("Play"))
                    .style(play_button_style())
                    .enabled(ui.word_valid)
                    .on_click(with([](GameHandlers& h) { h.play_word(); }))
                    .build();
    // Each tile action passes its own WordActionKind to run_tile_action; its caption and enabled
    // flag come from the signals that refresh_ui updates.
    auto swap_ends =
        action_button(ui.swap_ends_label, ui.swap_ends_enabled,
                      with([](GameHandlers& h) { h.run_tile_action(WordActionKind::SwapEnds); }));
    auto reverse =
        action_button(ui.reverse_label, ui.reverse_enabled,
                      with([](GameHandlers& h) { h.run_tile_action(WordActionKind::Reverse); }));
    auto cycle_forward = action_button(
        ui.cycle_forward_label, ui.cycle_forward_enabled,
        with([](GameHandlers& h) { h.run_tile_action(WordActionKind::CycleForward); }));
    auto cycle_backward = action_button(
        ui.cycle_backward_label, ui.cycle_backward_enabled,
        with([](GameHandlers& h) { h.run_tile_action(WordActionKind::CycleBackward); }));
    auto randomize =
        action_button(ui.randomize_label, ui.randomize_enabled,
                      with([](GameHandlers& h) { h.run_tile_action(WordActionKind::Randomize); }));
    // Done and Screenshot have no enabled signal, so both stay clickable at all times.
    auto done = MomentaryButtonBuilder(std::string("Done"))
                    .style_preset(ButtonPreset::Primary)
                    .on_click(with([](GameHandlers& h) { h.end_game_with_confirmation(); }))
                    .build();
    auto screenshot = MomentaryButtonBuilder(std::string("Screenshot"))
                          .style_preset(ButtonPreset::Secondary)
                          .on_click(with([](GameHandlers& h) { h.take_screenshot(); }))
                          .build();

    // A row with an 8 px gap between its children, holding only the word label.
    auto word_row = DUDContainerView::row(8.0f);
    word_row.padding = {.top = WORD_ROW_TOP,
                        .right = WORD_ROW_SIDE,
                        .bottom = WORD_ROW_BOTTOM,
                        .left = WORD_ROW_SIDE};
    // One whole line of the 50 px word even while nothing is selected, so the board does not
    // jump when the first tile is picked. The line is the label's own: its size's line-height
    // factor puts room above and below the glyphs, and a row cut to the bare font size clips
    // the letters' lower part and makes the label complain at every layout.
    word_row.intrinsic_height_value =
        WORD_ROW_TOP +
        WORD_FONT_SIZE *
            zelkor::label::size_line_height(
                zelkor::canvas::view_tree::theme::view_tree_theme_or_init().get_untracked(),
                zelkor::label::LabelSize::Medium) +
        WORD_ROW_BOTTOM;
    // Nor does the row widen with the word: it is measured at its padding alone and stretched
    // to the board column, which takes its width from the window. A chain longer than the board
    // is wide ends in "…" instead of pushing the board and the Actions column past the window's
    // right edge.
    word_row.intrinsic_width_value = WORD_ROW_SIDE * 2.0f;
    // Grows and shrinks with the outer row, so it takes whatever width the sidebar slot and the
    // 200-wide Actions column leave over.
    auto board_column = DUDContainerView::column(0.0f);
    board_column.flex_grow_factor = 1.0f;
    board_column.flex_shrink_factor = 1.0f;

    // Grows inside the Actions column and so pushes Done, Screenshot and Play down to its bottom.
    auto spacer = DUDContainerView::column(0.0f);
    spacer.flex_grow_factor = 1.0f;
    // Its intrinsic width of 200 is the Actions width that MIN_WINDOW_WIDTH is reckoned with, and
    // it has 8 px of padding on every side.
    auto actions = DUDContainerView::column(8.0f).with_intrinsic_width(200.0f);
    actions.padding = {.top = 8.0f, .right = 8.0f, .bottom = 8.0f, .left = 8.0f};

    // Grows and shrinks so that the screen takes the content area's free space.
    auto outer = DUDContainerView::row(0.0f);
    outer.flex_grow_factor = 1.0f;
    outer.flex_shrink_factor = 1.0f;

    // The order of the children sets the layout: from left to right the board column, the sidebar
    // slot and Actions, and inside the column the board sits above the word row.
    std::unique_ptr<View> view = boxed(
        std::move(outer)
            .with_child(std::move(board_column)
                            .with_child(std::move(board))
                            .with_child(std::move(word_row).with_child(std::move(word_label))))
            // Empty unless a tutorial shows its sidebar, which then narrows the board.
            .with_child(build_tutorial_sidebar_slot(*content.tutorial_sidebar))
            .with_child(std::move(actions)
                            .with_child(zelkor::label::LabelBuilder(std::string("Actions"))
                                            .size(zelkor::label::LabelSize::Medium)
                                            .align(zelkor::label::TextAlign::Center)
                                            .build())
                            .with_child(std::move(swap_ends))
                            .with_child(std::move(reverse))
                            .with_child(std::move(cycle_forward))
                            .with_child(std::move(cycle_backward))
                            .with_child(std::move(randomize))
                            .with_child(std::move(spacer))
                            .with_child(std::move(done))
                            .with_child(std::move(screenshot))
                            .with_child(std::move(play))));
    // The handlers move into the record only after every view has taken its copy or weak
    // reference, so the buttons' weak pointers lock as long as this pointer or the board's copies
    // live.
    return GameScreen{std::move(handlers), std::move(view)};
}

}  // namespace tessaglobe::app
