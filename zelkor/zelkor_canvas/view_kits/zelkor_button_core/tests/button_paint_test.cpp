/*
 * Checks what a momentary button paints and how large it asks to be, for each look, icon position
 * and style. Each test builds buttons with the builders, mounts them in the fixture's row, runs
 * frames and reads the immediate renderer's recorded commands; `painted` moves those commands into
 * one button's own coordinates. Pointer, key-free focus changes and enabled signals move a button
 * between looks. Expected values come from `ButtonStyle::to_visual_state`, measured text runs and
 * `legible_disabled_text`, so they track the style rather than fixed colours. `show` must run
 * before `painted`, and `frame` must run after any state change for the commands to reflect it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/tests/button_fixture.h"

namespace zelkor::canvas {
namespace {

using button_testing::ButtonTree;
using enum ButtonVisualState;

// Scales only alpha, as a look's opacity does to each painted colour; {1, 0, 0, 0.5} at 0.6 gives
// alpha 0.3.
Color times(Color c, float o) {
    return {c.r, c.g, c.b, c.a * o};
}

// Clips and layer boundaries that the tree records around every frame.
bool is_bookkeeping(const RenderCommand& c) {
    // Filtering these out lets tests compare only the commands a button itself emits, in their
    // order.
    return std::holds_alternative<commands::PushClip>(c) ||
           std::holds_alternative<commands::PopClip>(c) ||
           std::holds_alternative<commands::LayerBoundary>(c);
}

// Adds command extraction and text measurement to the button row fixture.
class ButtonPaint : public ButtonTree {
protected:
    // The frame's commands with positions moved into the view's own coordinates.
    std::vector<RenderCommand> painted(ViewId id) {
        // The absolute origin includes the row's 10 px padding, so subtracting it makes a button's
        // own top-left read as 0, 0.
        const auto info = *tree.get_absolute_view_info(id);
        std::vector<RenderCommand> out;
        // Each command is copied, so shifting it leaves the renderer's log untouched for later
        // calls.
        for (RenderCommand c : renderer.commands()) {
            if (is_bookkeeping(c)) continue;
            std::visit(
                [&](auto& cmd) {
                    // Only command kinds with both x and y members are shifted; any other kind is
                    // kept unchanged.
                    if constexpr (requires {
                                      cmd.x;
                                      cmd.y;
                                  }) {
                        cmd.x -= info.x;
                        cmd.y -= info.y;
                    }
                },
                c);
            out.push_back(std::move(c));
        }
        return out;
    }
    // The label's laid-out run, measured as the button measures it.
    MeasuredTextRun run_of(const std::string& text, const ButtonStyle& style = {}) {
        // The 14 pt fallback and 1.2 line factor match how buttons treat an unset font size; 14 ×
        // 1.2 gives the 16.8 line height used in the size tests.
        return metrics.measure_run(
            text, SizedFontSpec{style.font, style.font_size.value_or(14), 1.2f}, std::nullopt);
    }

    // Measures through the shared font system so widths agree with what the buttons measure.
    TextMetrics metrics{SHARED_FONT_SYSTEM()};
};

// On a kind mismatch the failure is recorded with the variant index, and a static default command
// is returned so the caller never dereferences null and the test keeps going.
template <typename C>
const C& as(const RenderCommand& c) {
    const C* cmd = std::get_if<C>(&c);
    EXPECT_NE(cmd, nullptr) << "command kind " << c.index();
    static const C empty{};
    return cmd ? *cmd : empty;
}

// Background and border, label and access-key underline of a primary button in each of its
// five looks, with the disabled opacity on everything it paints.
TEST_F(ButtonPaint, EachLookPaintsItsFillBorderLabelAndUnderline) {
    // A signal so the same mounted button can later be switched to the disabled look.
    auto enabled = reactive::create_signal(true);
    ButtonView view =
        MomentaryButtonBuilder("File").style_preset(ButtonPreset::Primary).enabled(enabled).build();
    // Index 0 asks for an access-key underline under the first glyph, the "F".
    view.mnemonic_index = 0;
    const ViewId id = show({std::move(view)})[0];
    const Rect box = bounds(id);
    const MeasuredTextRun run = run_of("File");
    const float tw = run.layout->bounds.width, th = run.layout->bounds.height;
    const auto& glyphs = run.layout->lines.at(0).glyphs;
    // Expectations come from the primary preset, the one the builder was given.
    const ButtonStyle style = ButtonStyle::primary();

    // Runs a frame first, since looks only reach the renderer on paint; then expects exactly
    // fill-and-border, label and underline.
    const auto check = [&](ButtonVisualState look) {
        SCOPED_TRACE(int(look));
        frame();
        ASSERT_EQ(state(id).visual_state(), look);
        const std::vector<RenderCommand> cmds = painted(id);
        ASSERT_EQ(cmds.size(), 3u);
        const ButtonVisuals v = style.to_visual_state(look);
        const float o = v.opacity;
        const auto& rect = as<commands::DrawRoundedRect>(cmds[0]);
        EXPECT_EQ(rect.x, 0);
        EXPECT_EQ(rect.y, 0);
        EXPECT_EQ(rect.width, box.width);
        EXPECT_EQ(rect.height, box.height);
        EXPECT_EQ(rect.fill_color, times(v.background.as<Background::Solid>()->color, o));
        EXPECT_EQ(rect.border_color, times(v.border_color, o));
        EXPECT_EQ(rect.border_width, v.border_width);
        // 0.25 × half the shorter side, or 16 × 0.25 when that is more.
        const float radius = std::fmax(0.25f * std::fmin(box.width, box.height) / 2, 4.0f);
        EXPECT_FLOAT_EQ(rect.radius_top_left, radius);
        EXPECT_FLOAT_EQ(rect.radius_bottom_right, radius);
        EXPECT_EQ(rect.shadow_color, TRANSPARENT);
        const auto& text = as<commands::DrawTextRun>(cmds[1]);
        // A disabled label is kept clear of its fill as the two show over the window.
        const auto& window = view_tree::theme::view_tree_theme_or_init().get().semantic.background;
        // The disabled label is checked against the window background as an opaque surface,
        // because its contrast is judged as the fill and label show over it.
        EXPECT_EQ(text.color, look == Disabled
                                  ? legible_disabled_text(
                                        v.text_color, v.background.as<Background::Solid>()->color,
                                        o, Color{window.r, window.g, window.b, 1})
                                  : times(v.text_color, o));
        // The label is centred on both axes inside the box.
        EXPECT_FLOAT_EQ(text.x, (box.width - tw) / 2);
        EXPECT_FLOAT_EQ(text.y, (box.height - th) / 2);
        const auto& underline = as<commands::DrawRect>(cmds[2]);
        EXPECT_FLOAT_EQ(underline.x, text.x + glyphs[0].x);
        // The underline sits 2 px above the bottom of the label's bounds.
        EXPECT_FLOAT_EQ(underline.y, text.y + th - 2);
        // The width spans from the first glyph's start to the second's, the advance of "F".
        EXPECT_FLOAT_EQ(underline.width, glyphs[1].x - glyphs[0].x);
        EXPECT_EQ(underline.height, 1.5f);
        EXPECT_EQ(underline.color, text.color);
    };
    check(Idle);
    // Hover comes from pointer position alone, with no button held.
    move_into(id);
    check(Hover);
    press();
    check(Pressed);
    // After the release the button stays focused, so moving the pointer to a point outside it ends
    // hover and leaves the focus look.
    release();
    move_to(1, 199);
    check(Focused);
    // Disabling is checked last: it must take over even though the button still holds focus.
    enabled.set(false);
    check(Disabled);
}

// A focus frame that takes the focus without a Blur to the button that had it (as a dialog's
// does) leaves that button's own flag set; only the button the tree has focused paints the
// focus look with its ring.
TEST_F(ButtonPaint, OnlyTheFocusedButtonShowsTheFocusRing) {
    // Two identical primary buttons, so only focus can make their paint differ.
    const std::vector<ViewId> ids =
        show({MomentaryButtonBuilder("One").style_preset(ButtonPreset::Primary).build(),
              MomentaryButtonBuilder("Two").style_preset(ButtonPreset::Primary).build()});
    // The focus look draws a wider border than the idle look: that border is the ring.
    const float idle = ButtonStyle::primary().to_visual_state(Idle).border_width;
    // For each button, the last rounded rect at its window origin gives the border width; a width
    // above the idle one counts as a ring.
    const auto rings = [&] {
        frame();
        std::vector<bool> out;
        for (ViewId id : ids) {
            const auto info = *tree.get_absolute_view_info(id);
            float width = 0;
            for (const RenderCommand& c : renderer.commands()) {
                const auto* rect = std::get_if<commands::DrawRoundedRect>(&c);
                // Compared in window coordinates, since these commands are not shifted by
                // `painted`.
                if (rect && rect->x == info.x && rect->y == info.y) width = rect->border_width;
            }
            out.push_back(width > idle);
        }
        return out;
    };
    ASSERT_TRUE(tree.set_focus(ids[0]));
    EXPECT_EQ(rings(), (std::vector<bool>{true, false}));
    // Focus moves to the second button without a Blur reaching the first.
    tree.push_focus_frame(ids[1], ids[1], FocusFrameConfig{});
    EXPECT_EQ(tree.focused(), ids[1]);
    EXPECT_EQ(rings(), (std::vector<bool>{false, true}));
    // No frame lies below: the focus rests nowhere, and the first button, never blurred, still
    // shows no ring.
    tree.pop_focus_frame(ids[1]);
    EXPECT_EQ(tree.focused(), std::nullopt);
    EXPECT_EQ(rings(), (std::vector<bool>{false, false}));
    ASSERT_TRUE(tree.set_focus(ids[0]));
    EXPECT_EQ(rings(), (std::vector<bool>{true, false}));
    tree.set_focus(std::nullopt);
    EXPECT_EQ(rings(), (std::vector<bool>{false, false}));
}

// The neutral look's disabled label (the game's Play button keeps it) in each built-in pack:
// drawn clear of its fill as the two show over the pack's window.
TEST_F(ButtonPaint, ADisabledLabelReadsInEveryPack) {
    // No preset, so the neutral `ButtonStyle{}` disabled look is painted in each pack.
    const ViewId id = show({MomentaryButtonBuilder("Play").enabled(false).build()})[0];
    // Source-over onto an opaque colour, result opaque; {1, 1, 1, 0.5} over black gives 0.5 grey.
    const auto over = [](Color top, Color below) {
        return Color{top.r * top.a + below.r * (1 - top.a), top.g * top.a + below.g * (1 - top.a),
                     top.b * top.a + below.b * (1 - top.a), 1};
    };
    for (const char* pack : {"light", "dark", "deep_purple"}) {
        SCOPED_TRACE(pack);
        button_testing::use_pack(pack);
        // An ASSERT inside `use_pack` only leaves that helper, so the test must stop here itself.
        if (::testing::Test::HasFatalFailure()) return;
        frame();
        const auto cmds = painted(id);
        ASSERT_GE(cmds.size(), 2u);
        const auto& window = view_tree::theme::view_tree_theme_or_init().get().semantic.background;
        const Color fill = over(as<commands::DrawRoundedRect>(cmds[0]).fill_color,
                                Color{window.r, window.g, window.b, 1});
        const Color label = over(as<commands::DrawTextRun>(cmds[1]).color, fill);
        // The 0.01 slack allows for rounding between the colour the button computed and this
        // recomposition.
        EXPECT_GE(std::abs(luminance(label) - luminance(fill)), MIN_DISABLED_TEXT_CONTRAST - 0.01f);
    }
}

// An index of 4 on "File" lies past the last glyph, so no underline; an icon shown without text
// paints no label, so its index 0 draws nothing either.
TEST_F(ButtonPaint, NoUnderlineBeyondTheLabelAndNoLabelWithoutText) {
    ButtonView beyond = MomentaryButtonBuilder("File").build();
    beyond.mnemonic_index = 4;
    ButtonView icon_only = MomentaryButtonBuilder("Hidden")
                               .icon(IconId::from("heroicons-outline:star"))
                               .icon_position(IconPosition::WithoutText)
                               .build();
    icon_only.mnemonic_index = 0;
    const std::vector<ViewId> ids = show({std::move(beyond), std::move(icon_only)});
    std::vector<std::size_t> kinds;
    for (const RenderCommand& c : renderer.commands()) {
        if (!is_bookkeeping(c)) kinds.push_back(c.index());
    }
    // Indices of the command kinds within the render command variant: rounded rect, text run and
    // SVG icon.
    const std::size_t rect = 3, run = 5, icon = 7;
    EXPECT_EQ(kinds, (std::vector<std::size_t>{rect, run, rect, icon}));
}

// Intrinsic sizes from the label, the icon and the style; the row lays each button out at
// exactly that size.
TEST_F(ButtonPaint, IntrinsicSizesFollowLabelIconAndStyle) {
    // Measured once and reused in the expected sizes below.
    const float tw = run_of("Play word").layout->bounds.width;
    const float th = run_of("Play word").layout->bounds.height;
    // Zero minimums so the icon cases show the content size with nothing raised to a floor.
    ButtonStyle open;
    open.min_width = 0;
    open.min_height = 0;
    struct Case {
        const char* name;
        ButtonView view;
        float width, height;
    };
    const auto with = [](ButtonView v, auto change) {
        change(v);
        return v;
    };
    std::vector<Case> cases;
    // With no text the height is still one line: 2 × 8 padding + 16.8 = 32.8, above the 32
    // minimum; the width falls back to the 60 minimum.
    cases.push_back({"empty", ButtonView{}, 60, 32.8f});
    // 32 is twice the 16 horizontal padding and 16 twice the 8 vertical padding.
    cases.push_back({"label", MomentaryButtonBuilder("Play word").build(),
                     std::fmax(60.0f, 32 + tw), std::fmax(32.0f, 16 + th)});
    // 22 is the 16 px icon plus a 6 px gap along the row; the height takes the taller of label and
    // icon.
    cases.push_back({"icon before",
                     MomentaryButtonBuilder("Play word")
                         .icon(IconId::from("heroicons-outline:star"))
                         .style(open)
                         .build(),
                     32 + tw + 22, 16 + std::fmax(th, 16.0f)});
    cases.push_back({"icon above",
                     MomentaryButtonBuilder("Play word")
                         .icon(IconId::from("heroicons-outline:star"))
                         .icon_position(IconPosition::AboveText)
                         .style(open)
                         .build(),
                     32 + std::fmax(tw, 16.0f), 16 + th + 22});
    // Only the icon counts: 32 + 16 wide and 16 + 16 tall, whatever the text.
    cases.push_back({"icon alone",
                     MomentaryButtonBuilder("Play word")
                         .icon(IconId::from("heroicons-outline:star"))
                         .icon_position(IconPosition::WithoutText)
                         .style(open)
                         .build(),
                     48, 32});
    // The empty label adds no width, but the height still keeps one 16.8 line.
    cases.push_back({"icon, empty label",
                     MomentaryButtonBuilder("")
                         .icon(IconId::from("heroicons-outline:star"))
                         .style(open)
                         .build(),
                     48, 32.8f});
    // Stacked vertically, the empty line and the icon both count, with no gap added: 16 + 16.8 +
    // 16.
    cases.push_back({"icon, empty label, below",
                     MomentaryButtonBuilder("")
                         .icon(IconId::from("heroicons-outline:star"))
                         .icon_position(IconPosition::BelowText)
                         .style(open)
                         .build(),
                     48, 16 + 16.8f + 16});
    cases.push_back({"icon only preset",
                     MomentaryButtonBuilder("")
                         .icon(IconId::from("heroicons-outline:star"))
                         .style_preset(ButtonPreset::IconOnly)
                         .build(),
                     28, 8 + 1.2f * 18});  // the empty label counts at the preset's 18 pt
    // A view with no text measurer but some text is estimated, giving the same size as the empty
    // case and logging two warnings.
    cases.push_back({"no measurer",
                     with(ButtonView{}, [](ButtonView& v) { v.text = std::string("OK"); }), 60,
                     32.8f});

    std::vector<ButtonView> views;
    for (Case& c : cases) {
        const ButtonView& v = c.view;
        SCOPED_TRACE(c.name);
        // Collects the log records raised by the two intrinsic queries below.
        log::Capture capture;
        EXPECT_FLOAT_EQ(v.intrinsic_width().get_untracked(), c.width);
        EXPECT_FLOAT_EQ(v.intrinsic_height().get_untracked(), c.height);
        // Estimation happens only when there is text to measure and no measurer to measure it.
        const bool estimated = !v.text_metrics && !v.text.get_untracked().empty();
        EXPECT_EQ(capture.records().size(), estimated ? 2u : 0u);
        if (estimated) {
            EXPECT_TRUE(capture.contains(log::Level::Warn, "using approximate width calculation"));
            EXPECT_TRUE(capture.contains(log::Level::Warn, "using approximate height calculation"));
        }
        // A zero shrink keeps the row from squeezing any button below its intrinsic size.
        EXPECT_EQ(v.flex_shrink(), 0.0f);
        const float fs = v.style.font_size.value_or(14);
        // The baseline is centred in the taller of the minimum height and padding plus one line;
        // for the default 14 pt that is max(32, 16 + 16.8) = 32.8.
        EXPECT_FLOAT_EQ(*v.baseline(), compute_centered_text_baseline(
                                           {v.style.font, fs, 1.2f},
                                           std::fmax(v.style.min_height,
                                                     2 * v.style.padding_vertical + 1.2f * fs)));
        views.push_back(std::move(c.view));
    }
    // Drops the last case, so `ids` lines up with `cases` minus that one.
    views.pop_back();  // painting a label without a measurer is a broken invariant
    const std::vector<ViewId> ids = show(std::move(views));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_FLOAT_EQ(bounds(ids[i]).width, cases[i].width);
        EXPECT_FLOAT_EQ(bounds(ids[i]).height, cases[i].height);
    }
}

// Where the icon and the label go for each icon position, and for the left-aligned labels of
// dropdown fields and menu-bar titles.
TEST_F(ButtonPaint, IconAndLabelPlacement) {
    const MeasuredTextRun run = run_of("Save");
    const float tw = run.layout->bounds.width, th = run.layout->bounds.height;
    ButtonStyle big;
    big.min_width = 200;
    big.min_height = 100;
    const float W = 200, H = 100;
    struct Case {
        IconPosition position;
        Point icon, label;
    };
    // The icon and the label form one group centred in the 200 × 100 box. Across, the group is tw
    // + 22 wide, so before-text puts the icon at its start and the label 22 later; icon y 42 is
    // (100 − 16) / 2. Stacked, the group is th + 22 tall and the icon x 92 is (200 − 16) / 2.
    const Case cases[] = {
        {IconPosition::BeforeText, {(W - tw - 22) / 2, 42}, {(W - tw - 22) / 2 + 22, (H - th) / 2}},
        {IconPosition::AfterText,
         {(W - tw - 22) / 2 + tw + 6, 42},
         {(W - tw - 22) / 2, (H - th) / 2}},
        {IconPosition::AboveText, {92, (H - 22 - th) / 2}, {(W - tw) / 2, (H - 22 - th) / 2 + 22}},
        {IconPosition::BelowText,
         {92, (H - 22 - th) / 2 + th + 6},
         {(W - tw) / 2, (H - 22 - th) / 2}},
    };
    std::vector<ButtonView> views;
    for (const Case& c : cases) {
        views.push_back(MomentaryButtonBuilder("Save")
                            .icon(IconId::from("heroicons-outline:star"))
                            .icon_position(c.position)
                            .style(big)
                            .build());
    }
    // A dropdown field with an icon set to above, to show its placement ignores the position.
    ButtonStyle field = ButtonStyle::dropdown_field();
    field.min_width = 200;
    field.min_height = 100;
    views.push_back(MomentaryButtonBuilder("Save")
                        .icon(IconId::from("feather:chevron-down"))
                        .icon_position(IconPosition::AboveText)
                        .style(field)
                        .build());
    // A menu-bar title without icon, to check its left-aligned label.
    ButtonStyle bar = ButtonStyle::menu_bar();
    bar.min_width = 200;
    bar.min_height = 100;
    views.push_back(MomentaryButtonBuilder("Save").style(bar).build());
    // An icon with an empty label in the large neutral style.
    views.push_back(
        MomentaryButtonBuilder("").icon(IconId::from("heroicons-outline:star")).style(big).build());
    const std::vector<ViewId> ids = show(std::move(views));

    // Shifted into one button's coordinates, commands of its neighbours land outside 0..W, since
    // each button is at least 200 wide, and are ignored.
    const auto icon_and_label = [&](ViewId id) {
        std::optional<Point> icon, label;
        for (const RenderCommand& c : painted(id)) {
            if (const auto* i = std::get_if<commands::DrawSvgIcon>(&c)) {
                if (i->x >= 0 && i->x < W) icon = Point{i->x, i->y};
            } else if (const auto* t = std::get_if<commands::DrawTextRun>(&c)) {
                if (t->x >= 0 && t->x < W) label = Point{t->x, t->y};
            }
        }
        return std::pair{icon, label};
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(int(cases[i].position));
        auto [icon, label] = icon_and_label(ids[i]);
        ASSERT_TRUE(icon && label);
        EXPECT_FLOAT_EQ(icon->x, cases[i].icon.x);
        EXPECT_FLOAT_EQ(icon->y, cases[i].icon.y);
        EXPECT_FLOAT_EQ(label->x, cases[i].label.x);
        EXPECT_FLOAT_EQ(label->y, cases[i].label.y);
    }
    auto [field_icon, field_label] = icon_and_label(ids[4]);
    // 12 is the field's leading and trailing padding and 16 the icon size.
    EXPECT_EQ(field_icon, (Point{W - 12 - 16, 42}));  // trailing, whatever the position says
    EXPECT_EQ(field_label->x, 12);
    const MeasuredTextRun bar_run = run_of("Save", bar);
    // The menu-bar title starts at its 8 px padding and is centred vertically.
    EXPECT_EQ(icon_and_label(ids[5]).second, (Point{8, (H - bar_run.layout->bounds.height) / 2}));
    // An empty label still reserves the gap: the icon sits 3 to the left of centre.
    EXPECT_EQ(icon_and_label(ids[6]).first, (Point{W / 2 - 8 - 3, 42}));
}

// 12.5 is half the shorter side, 50, times a roundness of 0.25, and is larger than 16 × 0.25 = 4.
TEST_F(ButtonPaint, CornersScaleWithTheButton) {
    ButtonStyle big = ButtonStyle::secondary();
    big.min_width = 200;
    big.min_height = 100;
    const ViewId id = show({MomentaryButtonBuilder("").style(big).build()})[0];
    const auto rect = as<commands::DrawRoundedRect>(painted(id).at(0));
    EXPECT_EQ(rect.radius_top_left, 12.5f);
    EXPECT_EQ(rect.radius_bottom_left, 12.5f);
}

// A gradient is painted as an image, tinted white on hover; the disabled look dims the border
// and the label but not the image.
TEST_F(ButtonPaint, GradientsTakeHoverTintsAndStayUndimmed) {
    auto enabled = reactive::create_signal(true);
    // Red to blue, so the gradient image is never a flat fill.
    Gradient ramp = Gradient::linear(0, {{Color{1, 0, 0, 1}, 0}, {Color{0, 0, 1, 1}, 1}});
    const ViewId id =
        show({MomentaryButtonBuilder("Go").enabled(enabled).gradient(ramp).build()})[0];
    const auto kinds_and_rects = [&] {
        std::vector<std::size_t> kinds;
        std::vector<commands::DrawRoundedRect> rects;
        std::vector<std::vector<std::uint8_t>> images;
        for (const RenderCommand& c : painted(id)) {
            kinds.push_back(c.index());
            if (const auto* r = std::get_if<commands::DrawRoundedRect>(&c)) rects.push_back(*r);
            if (const auto* i = std::get_if<commands::DrawImage>(&c)) images.push_back(i->pixels);
        }
        return std::tuple{kinds, rects, images};
    };
    const auto [idle_kinds, idle_rects, idle_images] = kinds_and_rects();
    // With a gradient the image carries the fill, so the rounded rect after it only draws the
    // border.
    EXPECT_EQ(idle_kinds, (std::vector<std::size_t>{8, 3, 5}));  // image, border, label
    EXPECT_EQ(idle_rects[0].fill_color, TRANSPARENT);
    EXPECT_EQ(idle_rects[0].border_width, 1.0f);

    // Hover adds a translucent white rect over the image before the border.
    move_into(id);
    frame();
    const auto [hover_kinds, hover_rects, hover_images] = kinds_and_rects();
    ASSERT_EQ(hover_rects.size(), 2u);  // the tint over the image, then the border
    EXPECT_EQ(hover_rects[0].fill_color, (Color{1, 1, 1, 0.12f}));

    // Moving out first keeps hover from mixing into the disabled frame.
    move_to(1, 199);
    enabled.set(false);
    frame();
    const auto [off_kinds, off_rects, off_images] = kinds_and_rects();
    // Identical pixels show the disabled opacity is not applied to the image.
    EXPECT_EQ(off_images, idle_images);
    // No preset was set, so the neutral disabled border at the neutral 0.6 opacity is expected.
    EXPECT_EQ(off_rects.at(0).border_color, times(ButtonStyle{}.disabled_border_color, 0.6f));
}

}  // namespace
}  // namespace zelkor::canvas
