/*
 * Runs a push button from construction to painting. ButtonState copies the view's signals and
 * style when it is built, and registers effects on mount so that reactive changes reach on_update.
 * Its event handler turns mouse and activation-key events into a visual state and into clicks, and
 * record_render_ops paints the background, border, icon, label and mnemonic underline. emit_output
 * sends each click to the output list, the click callback and the click signal, in that order. The
 * hovered, pressed, key-pressed and focused flags are the state that events change, and derive()
 * turns them into the one visual state that painting shows.
 */
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/utf8.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/types.h"
#include "zelkor/zelkor_canvas/view_tree/paint_context.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

namespace zelkor::canvas {
namespace {

bool is_activation_key(KeyCode key) {
    return key == KeyCode::Enter || key == KeyCode::Space;
}

bool is_left(const view_event::MouseButtonEvent& e) {
    return e.button.kind() == MouseButton::Kind::Left;
}

// Scales only the alpha and leaves the colour channels as they are; for example, a = 0.8 at
// opacity 0.5 gives 0.4.
Color times_opacity(Color c, float opacity) {
    c.a *= opacity;
    return c;
}

// Counts code points by stepping over the length of each UTF-8 sequence, so a two-byte character
// counts as one. The mnemonic index is compared against this count, not against the byte size.
std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); at += base::utf8::decode_at(text, at).length) ++n;
    return n;
}

// The x where the glyph for character `index` starts on the layout's first line, or the end of
// the line when no glyph is that far.
float glyph_edge(const TextLayout& layout, std::uint64_t index) {
    // With no line, or no glyph on the first line, both edges of an underline come out as 0, so it
    // has no width.
    if (layout.lines.empty() || layout.lines.front().glyphs.empty()) return 0.0f;
    const std::vector<GlyphInfo>& glyphs = layout.lines.front().glyphs;
    // Glyphs are scanned in line order, and the first one whose index reaches `index` supplies the
    // edge.
    for (const GlyphInfo& g : glyphs) {
        if (g.index >= index) return g.x;
    }
    // Past the last glyph the edge is the line's right end (its x plus its advance). The right
    // edge of an underline under the last character lands here.
    return glyphs.back().x + glyphs.back().advance_width;
}

}  // namespace

// Text and enabled are kept read-only. The font size falls back to BUTTON_DEFAULT_FONT_SIZE when
// the style has none. The first visual state is Idle or Disabled, depending on the enabled flag's
// value at construction.
ButtonState::ButtonState(const ButtonView& view)
    : text_(view.text.read_only()),
      icon_(view.icon),
      output_(view.output),
      style_(view.style),
      style_signal_(view.style_signal),
      enabled_(view.enabled.read_only()),
      gradient_(view.gradient),
      click_signal_(view.click_signal),
      on_click_(view.on_click),
      hover_signal_(view.hover_signal),
      active_signal_(view.active_signal),
      text_metrics_(view.text_metrics),
      mnemonic_index_(view.mnemonic_index),
      label_font_size_(view.style.font_size.value_or(BUTTON_DEFAULT_FONT_SIZE)),
      icon_size_(BUTTON_ICON_SIZE),
      icon_position_(view.icon_position),
      visual_state_(enabled_.get() ? ButtonVisualState::Idle : ButtonVisualState::Disabled) {}

// A button that goes away takes its effects with it, so widgets that come and go leave no
// live effects behind. Disposing twice is harmless.
ButtonState::~ButtonState() {
    dispose_effects();
}

void ButtonState::dispose_effects() {
    // Clearing the list after disposing is what makes a second call (unmount, then the destructor)
    // do nothing.
    for (reactive::EffectId id : effects_) reactive::dispose_effect(id);
    effects_.clear();
}

// The effects run once here, while the tree has made this button its current view: their
// tracked reads make the button depend on the pressed override, the enabled flag and the style
// signal, so that a change of any of them brings on_update and a repaint.
void ButtonState::on_mount(ViewContext&) {
    if (active_signal_) {
        effects_.push_back(
            reactive::create_effect_with_kind([active = *active_signal_] { (void)active.get(); }));
    }
    // A constant enabled flag is not read, so for it the effect tracks nothing.
    effects_.push_back(reactive::create_effect_with_kind([enabled = enabled_] {
        if (!enabled.is_constant()) (void)enabled.get();
    }));
    if (style_signal_) {
        effects_.push_back(
            reactive::create_effect_with_kind([style = *style_signal_] { (void)style.get(); }));
    }
}

// Reads the click signal, the enabled flag and the pressed override so that they stay tracked,
// then re-derives the visual state with the enabled flag counted.
void ButtonState::on_update(ViewContext&) {
    if (click_signal_) (void)click_signal_->get();
    (void)enabled_.get();
    if (active_signal_) (void)active_signal_->get();
    derive(true);
}

void ButtonState::on_unmount(ViewContext&) {
    dispose_effects();
}

// The order of the checks is Disabled, then Pressed (from the override, the mouse or a key), then
// Hover, then Focused, and otherwise Idle; a button both hovered and focused shows Hover. With
// with_enabled false, the enabled flag is not read and Disabled is never chosen.
void ButtonState::derive(bool with_enabled) {
    ButtonVisualState next = ButtonVisualState::Idle;
    if (with_enabled && !enabled_.get()) {
        next = ButtonVisualState::Disabled;
    } else if ((active_signal_ && active_signal_->get()) || pressed_ || key_pressed_) {
        next = ButtonVisualState::Pressed;
    } else if (hovered_) {
        next = ButtonVisualState::Hover;
    } else if (focused_) {
        next = ButtonVisualState::Focused;
    }
    if (next != visual_state_) visual_state_ = next;
}

void ButtonState::update_interaction_state() {
    derive(false);
}

// Only a real change is mirrored to hover_signal_, so repeated enters set it once.
void ButtonState::set_hover(bool value) {
    if (value == hovered_) return;
    hovered_ = value;
    if (hover_signal_) hover_signal_->set(value);
}

// output_ may hold a writable signal, a plain list or a memo. Only the writable signal gets a Unit
// appended; the other two only log a warning.
void ButtonState::emit_output() {
    if (output_) {
        std::visit(
            [](const auto& target) {
                using Target = std::decay_t<decltype(target)>;
                if constexpr (std::is_same_v<Target, reactive::RwSignal<ClickList>>) {
                    target.update([](ClickList& list) { list.push_back(Unit{}); });
                } else if constexpr (std::is_same_v<Target, ClickList>) {
                    log::warn("[Button] Cannot emit to inert signal");
                } else {
                    log::warn("[Button] Cannot emit to memo signal");
                }
            },
            output_->variant());
    }
    // The callback runs only when the wrapper is set and holds a callable.
    if (on_click_ && *on_click_) (*on_click_)(Unit{});
    if (click_signal_) {
        // The click signal is set and followed by a synchronous flush, so readers of the click see
        // it before the event handler returns.
        click_signal_->set(Unit{});
        reactive::flush_sync();
    }
}

EventResult ButtonState::on_event(const ViewEvent& event, ViewContext&) {
    // The flag is read once for the whole event. MouseLeave, Focus and Blur are handled even while
    // disabled, so their flags can still be cleared.
    const bool enabled = enabled_.get();
    return std::visit(
        [&](const auto& e) -> EventResult {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, view_event::MouseEnter>) {
                if (!enabled) return EventResult::NotHandled;
                set_hover(true);
                derive(true);
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, view_event::MouseLeave>) {
                // Leaving cancels a press: coming back does not restore it.
                set_hover(false);
                pressed_ = false;
                derive(true);
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, view_event::MouseDown>) {
                // Only the left button starts a press; any other button falls through as not
                // handled.
                if (!enabled || !is_left(e)) return EventResult::NotHandled;
                pressed_ = true;
                derive(true);
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, view_event::MouseUp>) {
                // A release counts as a click only after a MouseDown on this button that no
                // MouseLeave cancelled since.
                if (!enabled || !is_left(e) || !pressed_) return EventResult::NotHandled;
                pressed_ = false;
                // The state is re-derived before the click is emitted, so it is no longer Pressed
                // when the callbacks run.
                derive(true);
                emit_output();
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, view_event::KeyDown>) {
                if (!enabled || !is_activation_key(e.key)) return EventResult::NotHandled;
                if (!key_pressed_) {  // a held key repeats its key-down: one click only
                    key_pressed_ = true;
                    update_interaction_state();
                }
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, view_event::KeyUp>) {
                if (!enabled || !is_activation_key(e.key)) return EventResult::NotHandled;
                // A key-up without its key-down, for example after a Blur cleared key_pressed_, is
                // swallowed without a click.
                if (key_pressed_) {
                    key_pressed_ = false;
                    update_interaction_state();
                    emit_output();
                }
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, view_event::Focus>) {
                focused_ = true;
                derive(true);
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, view_event::Blur>) {
                // Losing the focus cancels a held activation key.
                key_pressed_ = false;
                focused_ = false;
                derive(true);
                return EventResult::Handled;
            } else {
                return EventResult::NotHandled;
            }
        },
        event);
}

// Paints in local coordinates, from (0, 0) to (w, h).
void ButtonState::record_render_ops(PaintContext& paint) {
    ImmediateRenderer& r = paint.renderer;
    const float w = paint.local_bounds.width;
    const float h = paint.local_bounds.height;

    if (click_signal_) (void)click_signal_->get();
    // The focus look (its ring) belongs to the one view the tree has focused. The state learns
    // of focus moves through Focus and Blur events, and a move that hands the focus on without
    // a Blur (a dialog's focus frame taking it) would otherwise leave a second ring behind.
    const ButtonVisualState shown =
        visual_state_ == ButtonVisualState::Focused && paint.tree.focused() != paint.view_id
            ? ButtonVisualState::Idle
            : visual_state_;
    // When a style signal is present it supplies the colours in place of the fixed style. The
    // shape and padding below still come from style_.
    ButtonVisuals visuals =
        style_signal_ ? style_signal_->get().to_visual_state(shown) : style_.to_visual_state(shown);
    // A gradient replaces whatever background the look gave, with a hover or pressed overlay
    // nested over it.
    if (gradient_) {
        Background fill = Background::gradient(gradient_->get());
        if (shown == ButtonVisualState::Hover) {
            fill = Background::nested(std::move(fill), BUTTON_GRADIENT_HOVER_OVERLAY);
        } else if (shown == ButtonVisualState::Pressed) {
            fill = Background::nested(std::move(fill), BUTTON_GRADIENT_PRESSED_OVERLAY);
        }
        visuals.background = std::move(fill);
    }

    // The shape scales with the button; the border never comes out sharper than the look asks.
    std::array<float, 4> radii{};
    std::array<float, 4> border_radii{};
    // Roundness is a fraction of half the shorter side: 0.5 on a 100 × 30 button gives 7.5 per
    // corner. A corner override replaces the roundness for its own corner.
    const float half_side = std::fmin(w, h) * 0.5f;
    for (std::size_t i = 0; i < 4; ++i) {
        radii[i] = style_.corner_overrides[i].value_or(style_.corner_roundness) * half_side;
        // The border radius is the larger of the shape radius and the look's radius (16 ×
        // roundness). For example, roundness 0.25 on a 20 px tall button gives max(2.5, 4) = 4.
        border_radii[i] = std::fmax(radii[i], visuals.corner_radii[i]);
    }

    const float o = visuals.opacity;
    // Glass and texture backgrounds paint themselves; any other background is drawn as a single
    // rounded rect.
    const bool textured = visuals.background.as<Background::Glass>() != nullptr ||
                          visuals.background.requires_texture();
    if (textured) {
        // Images are not dimmed: only the border and the content take the opacity.
        visuals.background.paint(r, Bounds{{0, 0}, {w, h}},
                                 CornerRadii{radii[0], radii[1], radii[2], radii[3]});
        if (visuals.has_border) {
            r.draw_rect_with_custom_corners(TRANSPARENT, times_opacity(visuals.border_color, o),
                                            TRANSPARENT, 0, 0, w, h, border_radii[0],
                                            border_radii[1], border_radii[2], border_radii[3],
                                            visuals.border_width, 0, 0, 0, 0);
        }
    } else {
        // A background that is neither solid nor textured (such as none) gives a transparent fill.
        // With a border, the fill uses the border radii so that both share one outline.
        const auto* solid = visuals.background.as<Background::Solid>();
        const Color fill = solid ? times_opacity(solid->color, o) : TRANSPARENT;
        const auto& rr = visuals.has_border ? border_radii : radii;
        r.draw_rect_with_custom_corners(
            fill, visuals.has_border ? times_opacity(visuals.border_color, o) : TRANSPARENT,
            TRANSPARENT, 0, 0, w, h, rr[0], rr[1], rr[2], rr[3],
            visuals.has_border ? visuals.border_width : 0.0f, 0, 0, 0, 0);
    }

    // The label and the icon share this colour.
    Color c = times_opacity(visuals.text_color, o);
    // A disabled label on a plain background is re-coloured for contrast against its fill laid
    // over the window background, made opaque.
    if (shown == ButtonVisualState::Disabled && !textured) {
        const auto* solid = visuals.background.as<Background::Solid>();
        const auto& window = paint.theme.semantic.background;
        c = legible_disabled_text(visuals.text_color,
                                  solid ? std::optional<Color>(solid->color) : std::nullopt, o,
                                  Color{window.r, window.g, window.b, 1.0f});
    }

    const std::string label = text_.get();
    std::optional<MeasuredTextRun> run;
    float tw = 0.0f, th = 0.0f;
    // An empty label is never measured, so its size stays 0 and only the icon is laid out. The
    // measurer is required only for a non-empty label.
    if (!label.empty()) {
        base::check(text_metrics_ != nullptr,
                    "[Button] text_metrics is required for text rendering");
        run = text_metrics_->measure_run(
            label, SizedFontSpec{style_.font, label_font_size_, BUTTON_LINE_HEIGHT}, std::nullopt);
        tw = run->layout->bounds.width;
        th = run->layout->bounds.height;
    }
    const IconId icon = icon_.get();

    const float s = icon_size_;
    const float gap = BUTTON_ICON_GAP;
    const float ph = style_.padding_horizontal;
    // Without an icon, the label is centred both ways; for example, a 40 px wide label in a 100 px
    // wide button starts at x = 30.
    Point label_at{(w - tw) / 2.0f, (h - th) / 2.0f};
    std::optional<Point> icon_at;
    if (icon.has_icon()) {
        // A trailing icon sits at the right padding edge and the label moves to the left padding
        // edge, whatever icon_position_ says.
        if (style_.trailing_icon) {
            icon_at = Point{w - ph - s, (h - s) / 2.0f};
            label_at = {ph, (h - th) / 2.0f};
        } else {
            switch (icon_position_) {
                case IconPosition::BeforeText: {
                    // Icon, gap and label are centred as one row. With w = 100, tw = 40, s = 16
                    // and a gap of 4, left is 20, so the icon starts at 20 and the label at 40.
                    const float left = (w - (tw + s + gap)) / 2.0f;
                    icon_at = Point{left, (h - s) / 2.0f};
                    label_at = {left + s + gap, (h - th) / 2.0f};
                    break;
                }
                case IconPosition::AfterText: {
                    const float left = (w - (tw + gap + s)) / 2.0f;
                    icon_at = Point{left + tw + gap, (h - s) / 2.0f};
                    label_at = {left, (h - th) / 2.0f};
                    break;
                }
                // The stacked cases centre the column of icon, gap and label vertically, and
                // centre each part horizontally.
                case IconPosition::AboveText: {
                    const float top = (h - (s + gap + th)) / 2.0f;
                    icon_at = Point{(w - s) / 2.0f, top};
                    label_at = {(w - tw) / 2.0f, top + s + gap};
                    break;
                }
                case IconPosition::BelowText: {
                    const float top = (h - (th + gap + s)) / 2.0f;
                    icon_at = Point{(w - s) / 2.0f, top + th + gap};
                    label_at = {(w - tw) / 2.0f, top};
                    break;
                }
                // Only the icon is placed here; the label is not painted in this case.
                case IconPosition::WithoutText:
                    icon_at = Point{(w - s) / 2.0f, (h - s) / 2.0f};
                    break;
            }
        }
        // The icon is drawn in the label colour, before the label.
        r.draw_svg_icon(*icon.name, c, icon_at->x, icon_at->y, s);
    } else if (style_.theme_binding.is<ButtonThemeBinding::MenuBarTokens>() ||
               style_.trailing_icon) {
        label_at.x = ph;  // menu-bar titles and dropdown fields read from the leading edge
    }

    // The label is skipped when there is no measured run, or when the icon is shown on its own.
    const bool label_shown =
        run && !(icon.has_icon() && icon_position_ == IconPosition::WithoutText);
    if (!label_shown) return;
    r.draw_text_run(*run, c, label_at.x, label_at.y);

    // The underline is drawn only for an index inside the label's characters. It spans from that
    // character's glyph edge to the next one's, just below the text; index 0 of "Open" runs from
    // the start of O to the start of p.
    if (mnemonic_index_ && *mnemonic_index_ < char_count(label)) {
        const float x1 = glyph_edge(*run->layout, *mnemonic_index_);
        const float x2 = glyph_edge(*run->layout, *mnemonic_index_ + 1);
        r.draw_rect(c, label_at.x + x1, label_at.y + th + BUTTON_UNDERLINE_OFFSET, x2 - x1,
                    BUTTON_UNDERLINE_THICKNESS);
    }
}

}  // namespace zelkor::canvas
