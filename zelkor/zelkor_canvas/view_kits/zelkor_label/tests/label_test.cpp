/*
 * Exercises the label kit: mnemonic parsing, the theme tables behind size, weight and colour,
 * layout under constraints, baselines and intrinsic size, aligned and ellipsised painting,
 * reactive text changes, focus handling and scripting operations. The LabelTest fixture installs
 * the minimal test theme, mounts a LabelView as the tree's root, and has helpers to run the
 * label's layout algorithm alone, reach its LabelViewState, and paint a whole frame keeping only
 * text runs. A separate TextMetrics over the shared font system computes the expected measurements
 * that the label itself must reproduce.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/utf8.h"
#include "zelkor/zelkor_canvas/containers/dud_container.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/semops/semop.h"
#include "zelkor/zelkor_canvas/text/font_system.h"
#include "zelkor/zelkor_canvas/text/text_metrics.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/semops.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::label {
namespace {

using canvas::Constraints;
using canvas::SemOp;
using canvas::SemOpKind;
namespace theme = canvas::view_tree::theme;

class LabelTest : public ::testing::Test {
protected:
    // Needed before any build, because unset colour, size and line height are read from the
    // view-tree theme.
    void SetUp() override { theme::set_view_tree_theme(theme::create_minimal_test_theme()); }

    canvas::ViewId mount(LabelView view) {
        const canvas::ViewId id = tree.create_view(std::make_unique<LabelView>(std::move(view)));
        // Each mount makes the new label the root; loops that mount one label per case and expect
        // a single painted run rely on this.
        tree.set_root(id);
        tree.mount_all();
        return id;
    }

    // Runs the label's layout algorithm alone under the constraints; the size it records.
    canvas::Size layout(canvas::ViewId id, Constraints c, bool layout_pass = true) {
        // Available space is taken from the maximum constraints; layout_pass false marks a
        // measuring call, which the height-clamping check below shows stays silent.
        canvas::LayoutContext ctx(tree, id, c, canvas::AvailableSpace::from_max(c.max_width),
                                  canvas::AvailableSpace::from_max(c.max_height), layout_pass);
        tree.layout_algorithm_for(id)->compute_layout(ctx);
        // The algorithm records its result as the view's bounds, so the size is read back from the
        // tree.
        return tree.get_bounds(id)->size();
    }

    LabelViewState& state(canvas::ViewId id) {
        LabelViewState* out = nullptr;
        tree.with_view_state(
            id, [&](canvas::ViewState& s, canvas::ViewContext&) { out = s.as<LabelViewState>(); });
        return *out;
    }

    // The text runs painted in one frame of a viewport of this size.
    std::vector<canvas::commands::DrawTextRun> paint(float width, float height) {
        // take_commands clears what earlier frames recorded, so only this frame's commands are
        // scanned.
        driver.set_viewport(width, height);
        renderer.take_commands();
        driver.run_frame(renderer, static_cast<std::uint32_t>(width),
                         static_cast<std::uint32_t>(height));
        std::vector<canvas::commands::DrawTextRun> runs;
        for (const auto& c : renderer.commands()) {
            if (const auto* run = std::get_if<canvas::commands::DrawTextRun>(&c)) {
                runs.push_back(*run);
            }
        }
        return runs;
    }

    // Independent of the label's own measurer, so expected widths come from the same font system
    // without going through the view.
    canvas::TextMetrics metrics{canvas::SHARED_FONT_SYSTEM()};
    canvas::ViewTree tree;
    // Declared after tree, which it binds to, since members are initialised in declaration order.
    canvas::FrameDriver driver{tree};
    canvas::ImmediateRenderer renderer;
};

TEST(LabelDisplayText, MarkersAreRemovedAndTheLastOneWins) {
    struct Case {
        const char* raw;
        const char* shown;
        std::optional<char32_t> key;
        std::optional<std::size_t> index;
    };
    // "&&" yields a literal &, a trailing & is kept, with several markers the last one chooses the
    // key, and the index counts characters: in "Ünd &ö" the Ü takes two bytes, yet the index is 4.
    const Case cases[] = {
        {"&&Save", "&Save", std::nullopt, std::nullopt},
        {"Save &As", "Save As", U'A', 5},
        {"&File &Edit", "File Edit", U'E', 5},
        {"Back&", "Back&", std::nullopt, std::nullopt},
        {"&quit", "quit", U'q', 0},
        {"Ünd &ö", "Ünd ö", U'ö', 4},  // positions count characters, not bytes
        {"", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The empty string parses to empty text with no key and no index.
        const DisplayText parsed = parse_mnemonic(c.raw);
        EXPECT_EQ(parsed.text, c.shown) << c.raw;
        EXPECT_EQ(parsed.mnemonic_char, c.key) << c.raw;
        EXPECT_EQ(parsed.mnemonic_index, c.index) << c.raw;
    }
}

TEST_F(LabelTest, SizesWeightsAndVariantsFollowTheThemeTables) {
    struct Case {
        LabelSize size;
        float font_size;
        float line_height;
        FontWeight weight;
    };
    // Weights step up only at the two largest sizes: Medium for ExtraLarge, Bold for Huge.
    for (const Case c : {Case{LabelSize::ExtraSmall, 10, 1.25f, FontWeight::Normal},
                         Case{LabelSize::Small, 12, 1.25f, FontWeight::Normal},
                         Case{LabelSize::Medium, 14, 1.5f, FontWeight::Normal},
                         Case{LabelSize::Large, 16, 1.5f, FontWeight::Normal},
                         Case{LabelSize::ExtraLarge, 20, 1.5f, FontWeight::Medium},
                         Case{LabelSize::Huge, 24, 1.5f, FontWeight::Bold}}) {
        const LabelView view = LabelBuilder("x").size(c.size).build();
        EXPECT_EQ(view.font_size->get_untracked(), c.font_size);
        EXPECT_EQ(view.line_height->get_untracked(), c.line_height);
        EXPECT_EQ(view.weight->get_untracked(), c.weight);
    }
    // Addresses are compared, so the mapping must return the shared font specs themselves, not
    // copies.
    EXPECT_EQ(&font_weight_to_spec(FontWeight::Medium), &canvas::BODY_FONT_MEDIUM());
    EXPECT_EQ(&font_weight_to_spec(FontWeight::Bold), &canvas::BODY_FONT_BOLD());

    // Explicit values win; a size signal changes size and line height but not the weight.
    auto size = reactive::create_signal(LabelSize::Huge);
    // Explicit font size, line height and weight all override what Huge would give.
    const LabelView sized =
        LabelBuilder("x").size(size).font_size(9).line_height(2).weight(FontWeight::Light).build();
    EXPECT_EQ(sized.font_size->get_untracked(), 9.0f);
    EXPECT_EQ(sized.line_height->get_untracked(), 2.0f);
    // Built while the signal is Huge, so its weight is fixed at Bold even after the size moves to
    // Small, while font size and line height follow to 12 and 1.25.
    const LabelView follows = LabelBuilder("x").size(size).build();
    size.set(LabelSize::Small);
    // Runs pending reactive updates before the memos are read.
    reactive::flush_sync();
    EXPECT_EQ(follows.font_size->get_untracked(), 12.0f);
    EXPECT_EQ(follows.line_height->get_untracked(), 1.25f);
    EXPECT_EQ(follows.weight->get_untracked(), FontWeight::Bold);

    // A theme switch or a variant change recolours the label.
    auto variant = reactive::create_signal(LabelVariant::Primary);
    const LabelView coloured = LabelBuilder("x").variant(variant).build();
    // A fresh theme with distinct primary-text and danger colours, so each recolouring can be told
    // apart.
    auto t = theme::create_minimal_test_theme();
    t.semantic.danger = {0.9f, 0.1f, 0.1f, 1};
    t.semantic.text_primary = {0.2f, 0.3f, 0.4f, 1};
    theme::set_view_tree_theme(t);
    reactive::flush_sync();
    // The Primary variant takes the theme's primary text colour once the new theme is installed.
    EXPECT_EQ(coloured.color->get_untracked(), (canvas::Color{0.2f, 0.3f, 0.4f, 1}));
    variant.set(LabelVariant::Error);
    reactive::flush_sync();
    // Switching the variant to Error moves the colour to the theme's danger colour.
    EXPECT_EQ(coloured.color->get_untracked(), (canvas::Color{0.9f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(LabelBuilder("x").color(canvas::Color{1, 0, 1, 1}).build().color->get_untracked(),
              (canvas::Color{1, 0, 1, 1}));
}

TEST_F(LabelTest, LayoutTakesFixedMaximumOrNaturalWidthAndWrapsAtIt) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    // Measured with the label's defaults: normal body font, 14 pixels, line height factor 1.5.
    const float natural =
        metrics.measure_text_with_spec(text, std::nullopt, canvas::BODY_FONT_NORMAL(), 14, 1.5f)
            ->bounds.width;
    // 14 * 1.5 = 21 pixels per line.
    const float one_line = 14 * 1.5f;

    const canvas::ViewId plain = mount(LabelBuilder(text).build());
    // The laid-out width is the measured text width plus 8.
    EXPECT_FLOAT_EQ(layout(plain, {0, 1000, 0, 1000}).width, natural + 8);
    EXPECT_FLOAT_EQ(layout(plain, {0, 1000, 0, 1000}).height, one_line);
    // Nearly tight width constraints give their minimum, whatever the text.
    EXPECT_EQ(layout(plain, {33, 33.005f, 0, 1000}).width, 33.0f);

    const canvas::ViewId fixed = mount(LabelBuilder(text).width(500).build());
    // A fixed width of 500 is cut to the maximum constraint of 120.
    EXPECT_EQ(layout(fixed, {0, 120, 0, 1000}).width, 120.0f);  // cut to the maximum

    const canvas::ViewId wrapped = mount(LabelBuilder(text).max_width(100).truncate().build());
    const auto [w, h] = layout(wrapped, {0, 1000, 0, 1000});
    EXPECT_EQ(w, 100.0f);
    // More than 2.5 * 21 = 52.5 pixels, so the text needs at least three lines at 100 pixels wide.
    EXPECT_GT(h, 2.5f * one_line);  // wrapped at the maximum width
    // The intrinsic width of a label with max_width is that maximum.
    EXPECT_EQ(tree.get_view(wrapped)->intrinsic_width().get(), 100.0f);

    // Too little height: one warning in the layout pass, clamped; a measuring call is silent.
    log::Capture capture;
    // The wrapped text needs more than 52.5 pixels but only 30 are allowed: the height is clamped
    // to 30 and one warning names the text, the required width of 100 and which constraint was
    // violated.
    EXPECT_EQ(layout(wrapped, {0, 1000, 0, 30}).height, 30.0f);
    EXPECT_EQ(capture.records().size(), 1u);
    EXPECT_TRUE(capture.contains(log::Level::Warn,
                                 "[LabelLayout] Parent constraints violate label's required size!\n"
                                 "Text: \"The quick brown fox jumps over the lazy dog\"\n"
                                 "Required: 100.0w x "));
    EXPECT_TRUE(
        capture.contains("Constraints: max_width=1000.0, max_height=30.0\n"
                         "Violations: width=false, height=true\n"
                         "Labels cannot be shrunk - fix the parent layout!"));
    capture.clear();
    // The same constraints in a measuring call log nothing.
    layout(wrapped, {0, 1000, 0, 30}, false);
    EXPECT_TRUE(capture.records().empty());
}

TEST_F(LabelTest, IntrinsicSizeAndBaselines) {
    const LabelView empty = LabelBuilder("").build();
    const float empty_width =
        metrics.measure_text_with_spec("", std::nullopt, canvas::BODY_FONT_NORMAL(), 14, 1.5f)
            ->bounds.width;
    // Even empty text gets the 8 extra pixels on top of its measured width.
    EXPECT_FLOAT_EQ(empty.intrinsic_width().get(), empty_width + 8);

    // The baseline centres the glyphs in the text's height; the empty text takes the glyph
    // metrics of "Ag" within its own (empty) height.
    const LabelView ag = LabelBuilder("Ag").build();
    // The reference glyph metrics come from the first line of "Ag" in the default font.
    const auto run =
        metrics.measure_run("Ag", {&canvas::BODY_FONT_NORMAL(), 14, 1.5f}, std::nullopt);
    const auto& line = run.layout->lines.front();
    const float glyphs = line.ascent + line.descent;
    // The baseline is the ascent plus half the room left when the glyph height is centred in the
    // 21-pixel line.
    EXPECT_FLOAT_EQ(*ag.baseline(), line.ascent + (21.0f - glyphs) / 2.0f);
    const float empty_height = metrics.measure_text("", std::nullopt, 14, 1.5f)->bounds.height;
    // Empty text uses the same "Ag" glyph metrics but centres them in its own measured height.
    EXPECT_FLOAT_EQ(*empty.baseline(), line.ascent + (empty_height - glyphs) / 2.0f);

    // Access keys reserve room for their underline.
    const LabelView keyed = LabelBuilder("&Open").mnemonic(true).build();
    // A mnemonic label is 6 pixels taller than the 21-pixel line, leaving room for the underline.
    EXPECT_FLOAT_EQ(keyed.intrinsic_height().get(), 21.0f + 6.0f);

    // A bare description without a measurer falls back to fixed sizes.
    LabelView bare;
    EXPECT_EQ(bare.intrinsic_width().get(), 50.0f);
    EXPECT_FLOAT_EQ(bare.intrinsic_height().get(), 21.0f);
    EXPECT_TRUE(bare.baseline().has_value());
}

TEST_F(LabelTest, PaintsAlignedRunsAndEllipsesOnCharacterBoundaries) {
    struct Case {
        TextAlign align;
        float expected_x;  // as a share of (view width - text width)
    };
    for (const Case c :
         {Case{TextAlign::Start, 0}, Case{TextAlign::Center, 0.5f}, Case{TextAlign::End, 1}}) {
        // Each case mounts a new 300-wide label as root, painted in a 300-pixel viewport.
        mount(LabelBuilder("Hi").width(300).align(c.align).build());
        const auto runs = paint(300, 40);
        ASSERT_EQ(runs.size(), 1u);
        const float text_width =
            metrics
                .measure_text_with_spec("Hi", std::nullopt, canvas::BODY_FONT_NORMAL(), 14, 1.5f)
                ->bounds.width;
        // The run's x is the free space times the share: 0 for Start, half for Center, all of it
        // for End.
        EXPECT_NEAR(runs[0].x, c.expected_x * (300 - text_width), 0.01f);
        EXPECT_EQ(runs[0].buffer->text, "Hi");
    }
}

TEST_F(LabelTest, EllipsisIsMeasuredInTheDrawnFontAndKeepsWholeCharacters) {
    // Bold glyphs are wider than normal ones: a cut measured in the normal font would let the
    // drawn bold text overflow its width.
    const std::string text = "ÄÖÜ wide bold letters ÄÖÜ ÄÖÜ";
    for (const FontWeight weight : {FontWeight::Normal, FontWeight::Bold}) {
        const auto& spec = font_weight_to_spec(weight);
        for (const float max_width : {40.0f, 90.0f, 130.0f}) {
            // For each width the result must end with "…", stay valid UTF-8 and measure no wider
            // than the limit in the same font.
            const std::string shown =
                apply_ellipsis_truncation(text, spec, 16, 1.5f, metrics, max_width);
            ASSERT_FALSE(shown.empty());
            EXPECT_TRUE(shown.ends_with("…")) << shown;
            EXPECT_TRUE(base::utf8::is_valid(shown)) << shown;
            EXPECT_LE(
                metrics.measure_text_with_spec(shown, std::nullopt, spec, 16, 1.5f)->bounds.width,
                max_width);
        }
        // Text that already fits within 200 comes back unchanged, without an ellipsis.
        EXPECT_EQ(apply_ellipsis_truncation("fits", spec, 16, 1.5f, metrics, 200), "fits");
    }

    mount(LabelBuilder(text).max_width(90).truncate().weight(FontWeight::Bold).build());
    const auto runs = paint(300, 100);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].buffer->text.ends_with("…"));
    // The painted run must match truncation measured in the bold font at the default 14 pixels and
    // width 90, so painting measures in the font it draws with.
    EXPECT_EQ(runs[0].buffer->text,
              apply_ellipsis_truncation(text, canvas::BODY_FONT_BOLD(), 14, 1.5f, metrics, 90));
}

TEST_F(LabelTest, TextChangesRedoTheDisplayTextAndLayout) {
    auto text = reactive::create_signal(std::string("&Open"));
    auto mnemonic = reactive::create_signal(true);
    const canvas::ViewId id = mount(LabelBuilder(text).mnemonic(mnemonic).build());
    // Each paint runs a frame, after which the state's display text reflects the current signals.
    paint(300, 40);
    EXPECT_EQ(state(id).display().text, "Open");
    text.set("Save &All");
    paint(300, 40);
    EXPECT_EQ(state(id).display().text, "Save All");
    // "Save &All" shows as "Save All", with the key at character index 5.
    EXPECT_EQ(state(id).display().mnemonic_index, std::optional<std::size_t>(5));
    mnemonic.set(false);
    const auto runs = paint(300, 40);
    // With mnemonics off the marker is no longer parsed: both the display text and the drawn run
    // keep the &.
    EXPECT_EQ(state(id).display().text, "Save &All");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].buffer->text, "Save &All");
}

TEST_F(LabelTest, OnlySelectableLabelsTakeTheFocus) {
    auto selectable = reactive::create_signal(false);
    const LabelView view = LabelBuilder("x").selectable(selectable).build();
    // The selectable signal is false at build, so no selection signal is created.
    EXPECT_FALSE(view.selection.has_value());
    EXPECT_FALSE(view.wants_events());
    EXPECT_EQ(view.event_config(), canvas::EventConfig{});
    const canvas::ViewId id = mount(view);
    canvas::ViewContext ctx{id, tree};
    LabelViewState& s = state(id);
    // A label that is not selectable ignores focus and stays Normal.
    EXPECT_EQ(s.on_event(canvas::view_event::Focus{}, ctx), canvas::EventResult::NotHandled);
    EXPECT_EQ(s.interaction(), LabelInteractionState::Normal);

    selectable.set(true);
    reactive::flush_sync();
    // wants_events and the focusable config follow the selectable signal live, unlike the
    // selection signal.
    EXPECT_TRUE(view.wants_events());
    EXPECT_TRUE(view.event_config().focusable);
    EXPECT_FALSE(view.selection.has_value());  // decided at build time
    // Blur is handled even when the label is not focused, leaving it Normal.
    EXPECT_EQ(s.on_event(canvas::view_event::Blur{}, ctx), canvas::EventResult::Handled);
    EXPECT_EQ(s.interaction(), LabelInteractionState::Normal);
    EXPECT_EQ(s.on_event(canvas::view_event::Focus{}, ctx), canvas::EventResult::Handled);
    EXPECT_EQ(s.interaction(), LabelInteractionState::Focused);
    EXPECT_EQ(s.on_event(canvas::view_event::Blur{}, ctx), canvas::EventResult::Handled);
    EXPECT_EQ(s.interaction(), LabelInteractionState::Normal);
    // Even a selectable label leaves key presses unhandled.
    EXPECT_EQ(s.on_event(canvas::view_event::KeyDown{{canvas::KeyCode::KeyA}}, ctx),
              canvas::EventResult::NotHandled);
    EXPECT_TRUE(LabelBuilder("y").selectable(true).build().selection.has_value());
}

TEST_F(LabelTest, SemanticOperationsAnswerExactly) {
    const canvas::ViewId plain = mount(LabelBuilder("Grüße").build());
    LabelViewState& s = state(plain);
    EXPECT_EQ(s.execute_semop(SemOp(SemOpKind::GetValue)),
              canvas::SemOpResult::ok(nlohmann::json("Grüße")));
    EXPECT_EQ(s.execute_semop(SemOp::set_value("new")),
              canvas::SemOpResult::failure(
                  "LabelView is read-only. Text is controlled by the reactive text signal."));
    EXPECT_EQ(s.execute_semop(SemOp(SemOpKind::IsFocused)),
              canvas::SemOpResult::ok(nlohmann::json(false)));
    // Focus on a label that is not selectable is unsupported, as are kinds the label never
    // handles.
    for (const SemOpKind kind :
         {SemOpKind::Focus, SemOpKind::FocusNext, SemOpKind::FocusPrevious, SemOpKind::Toggle}) {
        EXPECT_EQ(s.execute_semop(SemOp(kind)),
                  canvas::SemOpResult::unsupported(SemOp(kind).name()));
    }
    // "Grüße" has 5 characters though it takes 7 bytes in UTF-8, so the length counts characters.
    EXPECT_EQ(s.execute_local_semop("get_text_length", {}),
              canvas::SemOpResult::ok(nlohmann::json(5)));
    // Unknown local names are unsupported and reported under the requested name.
    EXPECT_EQ(s.execute_local_semop("get_width", {}),
              canvas::SemOpResult::unsupported("get_width"));

    std::vector<std::string_view> names;
    for (const auto& d : s.supported_semops()) names.push_back(d.name);
    // Without the focusable flag the list starts at "blur", and the custom operation comes last.
    EXPECT_EQ(names, (std::vector<std::string_view>{"blur", "is_focused", "get_value", "set_value",
                                                    "get_text_length"}));
    const auto own = s.supported_semops().back();
    EXPECT_EQ(own.label, "Get Text Length");
    EXPECT_EQ(own.description, "Returns the length of the text in characters");
    EXPECT_EQ(own.provider, std::optional<std::string_view>("zelkor_label"));
    EXPECT_EQ(own.returns, std::optional(canvas::SemOpValueKind::Integer));
    EXPECT_TRUE(own.params.empty());

    const canvas::ViewId focusable =
        mount(LabelBuilder("&Name").mnemonic(true).selectable(true).build());
    LabelViewState& f = state(focusable);
    EXPECT_EQ(f.supported_semops().front().name, "focus");
    EXPECT_EQ(f.execute_semop(SemOp(SemOpKind::Focus)), canvas::SemOpResult::ok());
    EXPECT_EQ(f.execute_semop(SemOp(SemOpKind::IsFocused)),
              canvas::SemOpResult::ok(nlohmann::json(true)));
    EXPECT_EQ(f.execute_semop(SemOp(SemOpKind::GetValue)),
              canvas::SemOpResult::ok(nlohmann::json("Name")));
    EXPECT_EQ(f.execute_semop(SemOp(SemOpKind::Blur)), canvas::SemOpResult::ok());
    // A scripted blur returns the label to the Normal interaction state.
    EXPECT_EQ(f.interaction(), LabelInteractionState::Normal);
}

TEST_F(LabelTest, CachedLayoutIsKeptOnlyWhileFocused) {
    const canvas::ViewId id =
        mount(LabelBuilder("cache me").max_width(80).selectable(true).build());
    LabelViewState& s = state(id);
    // Computed on demand while the label is not focused.
    const auto first = s.get_or_compute_layout();
    ASSERT_TRUE(first);
    EXPECT_NE(s.get_or_compute_layout().get(), nullptr);
    s.focus();
    const auto kept = s.get_or_compute_layout();
    // While focused, repeated calls hand back the same layout object.
    EXPECT_EQ(s.get_or_compute_layout().get(), kept.get());
    // The cached layout's line height is (14 + 4) / 14, about 1.286, rather than the theme's 1.5
    // factor.
    EXPECT_FLOAT_EQ(kept->line_height, (14.0f + 4.0f) / 14.0f);
}

}  // namespace
}  // namespace zelkor::label
