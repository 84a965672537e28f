/*
 * Tests for the stand-alone dropdown button and for bar titles built from it, run in the harness
 * window with the clock moved by hand. The fixture builds Field-variant buttons whose rows append
 * their label to `chosen` when selected, and every field starts bound to one shared `selected`
 * signal. Each test opens a list by clicking the button's inner view, then drives keys, pointer
 * presses or the light-dismiss signal. It checks the outcome through the button's state
 * (highlight, open and overlay flags, label) and through the floating `DropdownOverlay` views the
 * tree holds.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/dropdown_button.h"

#include <gtest/gtest.h>

#include "zelkor/zelkor_canvas/draw/typography.h"
#include "zelkor/zelkor_canvas/text/font_spec.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/tests/bar_harness.h"

namespace zelkor::menu::testing {
namespace {

class Dropdown : public BarHarness {
protected:
    // Each row's callback captures its own label by value, so `chosen` records exactly which rows
    // were selected and in what order; a row built with `enabled` false keeps its callback, so the
    // tests can see that disabled rows never run it.
    DropdownItem row(std::string label, bool enabled = true) {
        DropdownItem item;
        item.label = label;
        item.enabled = enabled;
        item.on_select =
            std::make_shared<std::function<void()>>([this, label] { chosen.push_back(label); });
        return item;
    }
    // A separator row sets only the flag; the tests show it takes no highlight and ignores
    // presses, but it still occupies a row's height in the list.
    static DropdownItem separator() {
        DropdownItem item;
        item.separator = true;
        return item;
    }
    DropdownButton field(std::vector<DropdownItem> items, std::string label = "Pick") {
        DropdownButton button;
        button.label = std::move(label);
        button.items = std::move(items);
        button.text_metrics = canvas::create_shared_text_metrics();
        button.theme = DropdownButtonTheme::from_theme();
        // Choosing a row writes its index into this signal (choosing the fourth row gives 3), so
        // fields left bound to it share one selection; a test that wants an independent field
        // resets its `selected`.
        button.selected = selected;
        button.variant = DropdownVariant::Field;
        return button;
    }
    // Mounts the window with an empty bar and the dropdown; returns the dropdown's id.
    ViewId show_dropdown(DropdownButton button) {
        std::vector<DropdownButton> one;
        one.push_back(std::move(button));
        // An empty bar keeps the content row's first child the dropdown, which is why the id can
        // be read back as child 0 of `content_id`, set by `show`.
        show(MenuBarViewBuilder().build(), std::move(one));
        return tree.children(content_id).at(0);
    }
    DropdownButtonState& dd(ViewId id) { return state<DropdownButtonState>(id); }
    // Clicks go to the centre of the inner button rather than the dropdown's own view; the
    // optional is dereferenced, so this is only called after mounting, once the inner button
    // exists.
    void click_button(ViewId id) {
        const auto [x, y] = centre(*dd(id).inner_button());
        click_at(x, y);
    }
    std::vector<ViewId> lists() const {
        std::vector<ViewId> out;
        for (const auto& [id, layer] : tree.get_floating_views()) {
            if (tree.get_view(id)->type_name() == "DropdownOverlay") out.push_back(id);
        }
        return out;
    }
    // The expected widths in the first test are built from this measurement: the semibold UI font
    // at the large size, with no width limit.
    float text_width(const std::string& text) {
        const auto spec =
            canvas::from_size_token(canvas::UI_FONT_SEMIBOLD(), canvas::TypographySize::Lg);
        return canvas::create_shared_text_metrics()
            ->measure_sized(text, spec, std::nullopt)
            ->bounds.width;
    }

    // 99 is past the end of every list these tests build, so no row starts with the check mark and
    // an unchanged 99 shows that no selection was written.
    reactive::RwSignal<std::size_t> selected = reactive::create_signal<std::size_t>(99);
    std::vector<std::string> chosen;
};

TEST_F(Dropdown, WidthsFollowTheWidestRowAndTitlesMeasureTheirMarker) {
    DropdownButton f = field({row("Short"), row("A much longer row"), separator()});
    const float widest = std::max(text_width("Short"), text_width("A much longer row"));
    // The field width is the widest label plus three fixed amounts; the separator adds nothing
    // because it has no text.
    EXPECT_FLOAT_EQ(f.calculate_width(), widest + 16.0f + 6.0f + 24.0f);

    DropdownButton title;
    title.label = "&Game";
    title.variant = DropdownVariant::MenuBar;
    title.text_metrics = canvas::create_shared_text_metrics();
    // A title's width measures the raw label with its '&' still in it, while its displayed text
    // drops the marker and records the underlined letter at index 0.
    EXPECT_FLOAT_EQ(title.calculate_width(), text_width("&Game") + 16.0f);
    EXPECT_EQ(title.intrinsic_height().get_untracked(), 24.0f);
    DropdownButtonState title_state(title);
    EXPECT_EQ(title_state.label_text().get_untracked(), "Game");
    EXPECT_EQ(title_state.mnemonic_index(), 0u);

    DropdownButton fixed = field({row("Short")});
    fixed.fixed_width = 222.0f;
    EXPECT_FLOAT_EQ(fixed.calculate_width(), 222.0f);

    // The reactive label's width follows the label.
    auto text = reactive::create_signal(std::string("Ab"));
    DropdownButton plain;
    plain.variant = DropdownVariant::Plain;
    plain.text_metrics = canvas::create_shared_text_metrics();
    plain = std::move(plain).with_reactive_label(text);
    EXPECT_FLOAT_EQ(plain.intrinsic_width().get(), text_width("Ab") + 24.0f);
    text.set("Abcdefgh");
    reactive::flush_sync();
    EXPECT_FLOAT_EQ(plain.intrinsic_width().get(), text_width("Abcdefgh") + 24.0f);
}

TEST_F(Dropdown, FieldWithOnlyAnIconShowsOnlyTheChevron) {
    DropdownButton f = field({}, "");
    f.icon = reactive::MaybeReadSignal<std::string>(std::string("heroicons-outline:star"));
    const ViewId id = show_dropdown(std::move(f));
    const auto* inner = tree.get_view(*dd(id).inner_button())->as<canvas::ButtonView>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->icon.get_untracked(), canvas::IconId::from(DROPDOWN_CHEVRON_ICON));
    EXPECT_EQ(inner->icon_position, canvas::IconPosition::WithoutText);
}

TEST_F(Dropdown, ListHighlightsWrapsSelectsOnceAndGivesTheFocusBack) {
    const ViewId id = show_dropdown(
        field({row("Off", false), row("Alpha"), separator(), row("Beta"), row("Gamma", false)}));
    click_button(id);
    ASSERT_EQ(lists().size(), 1u);
    EXPECT_EQ(active_standalone_dropdown(), id);
    EXPECT_EQ(tree.focused(), lists()[0]);
    // Row 0 is disabled, so opening highlights row 1, the first selectable one.
    EXPECT_EQ(dd(id).highlighted().get_untracked(), 1u);  // the first selectable row
    const auto list = *tree.get_absolute_view_info(lists()[0]);
    const auto button = *tree.get_absolute_view_info(id);
    EXPECT_FLOAT_EQ(list.x, button.x);
    // The list opens left-aligned with the button, 4 below its bottom edge, and is five rows of 28
    // tall: separators and disabled rows keep their space.
    EXPECT_FLOAT_EQ(list.y, button.y + button.height + 4.0f);
    EXPECT_FLOAT_EQ(list.height, 5 * 28.0f);
    EXPECT_GE(list.width, 120.0f);

    struct Step {
        KeyCode key;
        std::size_t highlighted;
    };
    // Rows are 0 Off (disabled), 1 Alpha, 2 separator, 3 Beta, 4 Gamma (disabled). Down from 1
    // skips the separator to 3; Down from 3 skips 4, wraps and skips 0 to land on 1; Up mirrors
    // both moves.
    const Step steps[] = {{KeyCode::ArrowDown, 3},  // over the separator
                          {KeyCode::ArrowDown, 1},  // wraps over the disabled rows
                          {KeyCode::ArrowUp, 3},
                          {KeyCode::ArrowUp, 1}};
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(dd(id).highlighted().get_untracked(), s.highlighted) << canvas::debug(s.key);
    }
    // The loop ends on row 1, so this Down moves to Beta at 3 and Enter selects it: one callback,
    // index 3 written, label replaced, list gone and focus back on the inner button.
    key(KeyCode::ArrowDown);
    key(KeyCode::Enter);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Beta"}));
    EXPECT_EQ(selected.get_untracked(), 3u);
    EXPECT_EQ(dd(id).label_text().get_untracked(), "Beta");
    EXPECT_TRUE(lists().empty());
    EXPECT_FALSE(dd(id).is_open().get_untracked());
    EXPECT_FALSE(dd(id).overlay_active().get_untracked());
    EXPECT_EQ(tree.focused(), dd(id).inner_button());

    // Reopened, the chosen row carries the check mark; the width did not change.
    const float width = dd(id).width();
    click_button(id);
    ASSERT_EQ(lists().size(), 1u);
    // The check mark is the one run drawn in the check colour.
    bool check = false;
    for (const canvas::RenderCommand& command : recorded) {
        if (const auto* run = std::get_if<canvas::commands::DrawTextRun>(&command)) {
            check = check || run->color == Color{0.2f, 0.5f, 0.9f, 1.0f};
        }
    }
    EXPECT_TRUE(check);
    EXPECT_EQ(dd(id).width(), width);
}

TEST_F(Dropdown, PointerPressesChooseOnlySelectableRows) {
    const ViewId id = show_dropdown(field({row("Alpha"), separator(), row("Off", false)}));
    click_button(id);
    ASSERT_EQ(lists().size(), 1u);
    const auto list = *tree.get_absolute_view_info(lists()[0]);
    // With 28-tall rows, 42 and 70 fall in the middle of row 1, the separator, and row 2, the
    // disabled row; presses there neither choose a row nor close the list.
    for (const float row_y : {28.0f + 14.0f, 56.0f + 14.0f}) {  // the separator, the disabled row
        click_at(list.x + 30.0f, list.y + row_y);
        EXPECT_EQ(lists().size(), 1u);
        EXPECT_TRUE(chosen.empty());
    }
    // Hovering the middle of row 0 moves the highlight there before the click.
    hover(list.x + 30.0f, list.y + 14.0f);
    EXPECT_EQ(dd(id).highlighted().get_untracked(), 0u);
    click_at(list.x + 30.0f, list.y + 14.0f);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Alpha"}));
    EXPECT_TRUE(lists().empty());
}

TEST_F(Dropdown, EscapeAClickOnTheButtonAndAPressOutsideCloseWithoutAChoice) {
    const ViewId id = show_dropdown(field({row("Alpha"), row("Beta")}));
    click_button(id);
    key(KeyCode::Escape);
    EXPECT_TRUE(lists().empty());
    EXPECT_EQ(tree.focused(), dd(id).inner_button());

    // The button of the open list closes it on its click; the press alone does not.
    click_button(id);
    ASSERT_EQ(lists().size(), 1u);
    const auto [x, y] = centre(*dd(id).inner_button());
    press(x, y);
    frame();
    frame();
    EXPECT_EQ(lists().size(), 1u);
    release(x, y);
    frame();
    frame();
    EXPECT_TRUE(lists().empty());
    EXPECT_FALSE(dd(id).is_open().get_untracked());
    EXPECT_EQ(active_standalone_dropdown(), std::nullopt);

    // The press at (700, 500) hits neither the button nor its list, so it closes the list and
    // leaves ClickOutside on the dismiss signal.
    click_button(id);
    click_at(700.0f, 500.0f);
    EXPECT_TRUE(lists().empty());
    EXPECT_EQ(get_light_dismiss_signal()->get_untracked(), CloseAllReason::ClickOutside);
    EXPECT_TRUE(chosen.empty());
    // A later press outside reaches the list again.
    click_button(id);
    EXPECT_EQ(lists().size(), 1u);
    click_at(700.0f, 500.0f);
    EXPECT_TRUE(lists().empty());
}

TEST_F(Dropdown, AllRowsDisabledHighlightNothingAndEnterDoesNothing) {
    const ViewId id = show_dropdown(field({row("A", false), separator(), row("B", false)}));
    click_button(id);
    ASSERT_EQ(lists().size(), 1u);
    // With no selectable row nothing is highlighted, so Enter has no row to choose and the list
    // stays open.
    EXPECT_EQ(dd(id).highlighted().get_untracked(), std::nullopt);
    key(KeyCode::ArrowDown);
    key(KeyCode::Enter);
    EXPECT_EQ(lists().size(), 1u);
    EXPECT_TRUE(chosen.empty());
}

// A list taller than the window is placed below its button and moved into the window, 8 from
// its top edge; it is never taller than 800.
TEST_F(Dropdown, LongListsAreCappedAndKeptInTheWindow) {
    std::vector<DropdownItem> rows;
    // 40 rows at 28 each would be 1120 tall; the list is capped at 800 and, since 800 exceeds the
    // 600-high window, its top is set 8 from the window's top edge.
    for (int i = 0; i < 40; ++i) rows.push_back(row("Row " + std::to_string(i)));
    const ViewId id = show_dropdown(field(std::move(rows)));
    click_button(id);
    ASSERT_EQ(lists().size(), 1u);
    const auto list = *tree.get_absolute_view_info(lists()[0]);
    EXPECT_FLOAT_EQ(list.height, 800.0f);
    EXPECT_FLOAT_EQ(list.y, 8.0f);
}

TEST_F(Dropdown, OpeningAnotherStandAloneListClosesTheFirst) {
    std::vector<DropdownButton> two;
    two.push_back(field({row("A1"), row("A2")}, "A"));
    two.push_back(field({row("B1")}, "B"));
    two.back().selected.reset();
    show(MenuBarViewBuilder().build(), std::move(two));
    const ViewId a = tree.children(content_id).at(0);
    const ViewId b = tree.children(content_id).at(1);
    click_button(a);
    ASSERT_EQ(lists().size(), 1u);
    EXPECT_EQ(active_standalone_dropdown(), a);
    // Opening B closes A's list within the same click, so exactly one overlay remains and B
    // becomes the active stand-alone dropdown.
    click_button(b);
    ASSERT_EQ(lists().size(), 1u);
    EXPECT_FALSE(dd(a).is_open().get_untracked());
    EXPECT_TRUE(dd(b).is_open().get_untracked());
    EXPECT_EQ(active_standalone_dropdown(), b);
    // Enter chooses B1 because opening highlights the first selectable row.
    key(KeyCode::Enter);
    EXPECT_EQ(chosen, (std::vector<std::string>{"B1"}));
    EXPECT_EQ(selected.get_untracked(), 99u);  // B shares no selection
}

// Any reason on the light-dismiss signal closes an open list; the reason stays for others.
TEST_F(Dropdown, EveryDismissReasonClosesAnOpenList) {
    const ViewId id = show_dropdown(field({row("Alpha")}));
    for (const CloseAllReason reason :
         {CloseAllReason::ClickOutside, CloseAllReason::Escape, CloseAllReason::Programmatic,
          CloseAllReason::ItemActivated}) {
        click_button(id);
        ASSERT_EQ(lists().size(), 1u);
        // The reason is set directly on the signal, with no input event; one frame is enough to
        // close the list.
        get_light_dismiss_signal()->set(reason);
        frame();
        EXPECT_TRUE(lists().empty()) << static_cast<int>(reason);
        EXPECT_EQ(get_light_dismiss_signal()->get_untracked(), reason);
    }
    EXPECT_TRUE(chosen.empty());
}

// A click that arrives while the list is being torn down (closed, its view not yet gone) does
// not open it again.
TEST_F(Dropdown, AClickWhileClosingDoesNotReopen) {
    const ViewId id = show_dropdown(field({row("Alpha")}));
    click_button(id);
    ASSERT_EQ(lists().size(), 1u);
    // The key goes in without running a frame, so the button reports closed while its overlay is
    // still active; the click routed next lands in that window.
    driver.route_event(canvas::view_event::KeyDown{{KeyCode::Escape}});
    EXPECT_FALSE(dd(id).is_open().get_untracked());
    EXPECT_TRUE(dd(id).overlay_active().get_untracked());
    const auto [x, y] = centre(*dd(id).inner_button());
    move_to(x, y);
    press(x, y);
    release(x, y);
    frame();
    frame();
    EXPECT_TRUE(lists().empty());
    EXPECT_FALSE(dd(id).is_open().get_untracked());
    EXPECT_FALSE(dd(id).overlay_active().get_untracked());
    // Once the overlay is gone the state is fully closed again, so a normal click reopens it.
    click_button(id);  // closed now: the next click opens
    EXPECT_EQ(lists().size(), 1u);
}

// A title's reactive label replaces its text and its width follows it.
TEST_F(Dropdown, BarTitlesTakeReactiveLabels) {
    auto score = reactive::create_signal(std::string("Score: 0"));
    // `title_label` is given right after the "Score" menu and the test reads it on title 1, so it
    // binds the signal to that menu's title.
    show(MenuBarViewBuilder()
             .menu("&Game", actions({"New"}))
             .menu("Score", actions({"Reset"}))
             .title_label(score)
             .build());
    const ViewId title = titles().at(1);
    EXPECT_EQ(dd(title).label_text().get_untracked(), "Score: 0");
    const float narrow = tree.get_absolute_view_info(title)->width;
    score.set("Score: 123456");
    reactive::flush_sync();
    // The title's new width shows in the view info only after the flush and the following frames
    // lay the bar out again.
    frame();
    frame();
    EXPECT_EQ(dd(title).label_text().get_untracked(), "Score: 123456");
    EXPECT_GT(tree.get_absolute_view_info(title)->width, narrow);
}

}  // namespace
}  // namespace zelkor::menu::testing
