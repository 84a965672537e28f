/*
 * Tests menu items with no view tree: mnemonic extraction and label display, the item builders and
 * their ids, submenu sources, radio groups, activation commands, shortcut text in both styles, key
 * chords per platform, and a registered shortcut. SetUp installs do-nothing update hooks so
 * signals can be written and read with nothing listening. Each test builds items directly and
 * checks their fields; some change a source signal afterwards to show what the item captured when
 * it was made.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"
#include "zelkor/zelkor_reactive/view_hooks.h"

namespace zelkor::menu {
namespace {

using canvas::KeyCode;

// Signals here are plain values: no view tree listens.
class Items : public ::testing::Test {
protected:
    void SetUp() override {
        // A signal write then schedules nothing, since there are no views to update.
        reactive::set_queue_updates_hook([](reactive::SignalId) {});
        reactive::set_process_view_updates_hook([] {});
    }
};

TEST_F(Items, AccessKeyIsTheFirstMarkedCharacter) {
    // Traced: in "Fish && &Chips" the doubled ampersand is a literal and is skipped, the next &
    // marks C, giving 'c'; "&Open &Save" stops at the first mark. ASCII letters come back lower
    // case, while "&Ärger" keeps 'Ä' as it is.
    const std::vector<std::pair<std::string, std::optional<char32_t>>> cases = {
        {"&File", U'f'},      {"E&xit", U'x'},       {"Save &As", U'a'}, {"Fish && &Chips", U'c'},
        {"Rock && Roll", {}}, {"&&Quit", {}},        {"Trailing &", {}}, {"&1 Level", U'1'},
        {"&Ärger", U'Ä'},     {"&Open &Save", U'o'}, {"", {}},           {"Broken \xff&Z", U'z'},
    };
    for (const auto& [label, key] : cases) EXPECT_EQ(extract_mnemonic(label), key) << label;

    // Single markers vanish and doubled ones halve: "&&&Rock" reads as a literal & then a marker
    // before R, giving "&Rock"; a trailing marker just disappears.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"Cu&t", "Cut"}, {"Cut && Paste", "Cut & Paste"}, {"&&&Rock", "&Rock"}, {"End&", "End"}};
    for (const auto& [label, text] : shown) EXPECT_EQ(display_label(label), text) << label;
}

TEST_F(Items, BuildersKeepTheMarkerAndTakeConsecutiveIds) {
    // The label keeps its & marker; only `mnemonic` holds the extracted key.
    const MenuItem quit = MenuItem::action("&Quit");
    const MenuItem separator = MenuItemBuilder::separator();
    const MenuItem after = MenuItem::checkbox("Wrap");
    EXPECT_EQ(quit.label.get_untracked(), "&Quit");
    EXPECT_EQ(quit.mnemonic, U'q');
    EXPECT_EQ(quit.kind, MenuItemKind::Action);
    EXPECT_TRUE(quit.enabled.get_untracked());
    EXPECT_EQ(separator.kind, MenuItemKind::Separator);
    // A separator is built disabled and with no mnemonic.
    EXPECT_FALSE(separator.enabled.get_untracked());
    EXPECT_FALSE(separator.mnemonic);
    EXPECT_EQ(after.kind, MenuItemKind::Checkbox);
    EXPECT_FALSE(after.checked);
    // Ids take the form menu-item-N; substr(10) skips that ten-character prefix to read N.
    const auto number = [](const MenuItem& item) {
        EXPECT_TRUE(item.id.starts_with("menu-item-")) << item.id;
        return std::stoull(item.id.substr(10));
    };
    EXPECT_EQ(number(after), number(quit) + 2);  // the separator took the id between

    // A label signal gives the mnemonic of its text at the time the item is made.
    auto text = reactive::create_signal<std::string>("&Zoom");
    const MenuItem zoom = MenuItem::action(text);
    text.set("&Yes");
    EXPECT_EQ(zoom.mnemonic, U'z');
    EXPECT_EQ(zoom.label.get_untracked(), "&Yes");
}

TEST_F(Items, SubmenuItemsTurnAnyItemIntoASubmenuAndRadioItemsCarryTheirGroup) {
    const MenuItem bare = MenuItem::submenu("Recent");
    EXPECT_EQ(bare.kind, MenuItemKind::Submenu);
    // A bare submenu item has no source until submenu_items gives it one.
    EXPECT_FALSE(bare.submenu_source);

    // submenu_items switches an action's kind to Submenu and stores a fixed list as its source.
    const MenuItem turned = MenuItem::action("Open").submenu_items(
        {MenuItem::action("a.txt"), MenuItem::action("b.txt")});
    EXPECT_EQ(turned.kind, MenuItemKind::Submenu);
    ASSERT_TRUE(turned.submenu_source);
    EXPECT_EQ(turned.submenu_source->items().size(), 2u);

    int made = 0;
    // A factory source keeps a shared callable, and items() runs it on each call: the first call
    // here yields one item, the second yields two.
    SubmenuSource factory{SubmenuSource::Factory{std::make_shared<std::function<MenuItems()>>(
        [&made] { return MenuItems(++made, MenuItem::action("x")); })}};
    EXPECT_EQ(factory.items().size(), 1u);
    EXPECT_EQ(factory.items().size(), 2u);  // called anew every time

    auto group = reactive::create_signal<std::size_t>(2);
    // The item stores the value it writes and the group signal itself, which is compared by id.
    const MenuItem radio = MenuItemBuilder::radio("&Small", 0, group);
    EXPECT_EQ(radio.kind, MenuItemKind::Radio);
    EXPECT_EQ(radio.radio_value, 0u);
    EXPECT_EQ(radio.mnemonic, U's');
    ASSERT_TRUE(radio.radio_group);
    EXPECT_EQ(radio.radio_group->id(), group.id());
}

TEST_F(Items, OnActivateKeepsTheLastCallableAndTheLabelOfItsTime) {
    auto label = reactive::create_signal<std::string>("Undo Typing");
    std::vector<std::string> ran;
    MenuItem item =
        MenuItem::action(label).on_activate([&] { ran.push_back("first"); }).on_activate([&] {
            ran.push_back("second");
        });
    // The command's description was taken from the label when on_activate ran, so it still reads
    // "Undo Typing" after this.
    label.set("Undo Move");
    ASSERT_TRUE(item.command);
    EXPECT_EQ(item.command->id, item.id);
    EXPECT_EQ(item.command->description, "Undo Typing");
    const MenuItem copy = item;  // shares the callable and keeps the id
    copy.command->execute();
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    EXPECT_EQ(copy.id, item.id);
}

TEST_F(Items, DisplayTextInBothStyles) {
    struct Case {
        KeyboardShortcut shortcut;
        std::string glyphs;
        std::string words;
    };
    // Shortcut fields run shift, ctrl, alt, cmd. Glyphs always come in the order ⌃⌥⇧⌘, while words
    // spell both ctrl and cmd as Ctrl. Keys without a short name fall back to their key name, as
    // IntlYen and NumpadAdd do.
    const std::vector<Case> cases = {
        {{true, false, false, true, KeyCode::KeyZ}, "⇧⌘Z", "Ctrl+Shift+Z"},
        {{false, true, true, false, KeyCode::Delete}, "⌃⌥⌦", "Ctrl+Alt+Delete"},
        {{true, true, true, true, KeyCode::KeyS}, "⌃⌥⇧⌘S", "Ctrl+Alt+Shift+S"},
        {{false, false, false, false, KeyCode::IntlYen}, "IntlYen", "IntlYen"},
        {{false, false, false, false, KeyCode::PageDown}, "PgDn", "PgDn"},
        {{false, false, false, true, KeyCode::Digit1}, "⌘1", "Ctrl+1"},
        {{false, false, false, true, KeyCode::Comma}, "⌘,", "Ctrl+,"},
        {{false, false, true, false, KeyCode::ArrowUp}, "⌥↑", "Alt+Up"},
        {{false, false, false, false, KeyCode::Escape}, "⎋", "Esc"},
        {{false, false, false, false, KeyCode::F5}, "F5", "F5"},
        {{false, false, false, false, KeyCode::NumpadAdd}, "NumpadAdd", "NumpadAdd"},
        {{true, false, false, false, KeyCode::Enter}, "⇧↩", "Shift+Enter"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shortcut.display_string(ShortcutTextStyle::Glyphs), c.glyphs);
        EXPECT_EQ(c.shortcut.display_string(ShortcutTextStyle::Words), c.words);
        // With no argument, the style comes from platform_shortcut_text_style().
        EXPECT_EQ(c.shortcut.display_string(),
                  c.shortcut.display_string(platform_shortcut_text_style()));
    }
}

TEST_F(Items, ChordsFollowThePlatformsModifierMapping) {
    // KeyChord takes the key, then shift, ctrl, alt, cmd, in the same order the dispatch call in
    // the next test passes them.
    const KeyboardShortcut redo{true, false, false, true, KeyCode::KeyZ};
    const KeyboardShortcut control{false, true, false, false, KeyCode::KeyK};
#if defined(__APPLE__)
    EXPECT_EQ(redo.chord(), (KeyChord{KeyCode::KeyZ, true, false, false, true}));
    EXPECT_EQ(control.chord(), (KeyChord{KeyCode::KeyK, false, true, false, false}));
#else
    // Control carries `cmd` on key events, so Control and Command chords arrive the same.
    EXPECT_EQ(redo.chord(), (KeyChord{KeyCode::KeyZ, true, false, false, true}));
    EXPECT_EQ(control.chord(), (KeyChord{KeyCode::KeyK, false, false, false, true}));
#endif
}

TEST_F(Items, ARegisteredShortcutActivatesItsItemOnlyWhileEnabled) {
    // The shortcut registry is global, so it is cleared before and after this test.
    canvas::clear_menu_shortcuts();
    auto enabled = reactive::create_signal(true);
    auto group = reactive::create_signal<std::size_t>(0);
    int runs = 0;
    // Radio value 3: an activation both runs the callback and writes 3 to the group.
    MenuItem big = MenuItemBuilder::radio("Big", 3, group).on_activate([&] { ++runs; });
    // Assigning the signal lets the item's enabled state follow later writes to `enabled`, after
    // it is registered too.
    big.enabled = enabled;
    big.shortcut = KeyboardShortcut{false, false, false, true, KeyCode::KeyB};
    register_item_shortcut(big);
    const KeyChord chord = big.shortcut->chord();
    const auto press = [&] {
        return canvas::try_dispatch_menu_shortcut(chord.key, chord.shift, chord.ctrl, chord.alt,
                                                  chord.cmd);
    };

    enabled.set(false);
    EXPECT_TRUE(press());  // the chord is taken, the item does nothing
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(group.get_untracked(), 0u);

    enabled.set(true);
    EXPECT_TRUE(press());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(group.get_untracked(), 3u);
    canvas::clear_menu_shortcuts();
}

}  // namespace
}  // namespace zelkor::menu
