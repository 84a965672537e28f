#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/keyboard_shortcuts.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"
#include "zelkor/zelkor_reactive/signal.h"

// Menu entries as plain values. An item keeps no live state: its label, enabled, checked and
// icon properties are constants or signals shared with whoever made it, and its action is a
// shared callable, so copies of one item act as one.
namespace zelkor::menu {

enum class MenuItemKind : std::uint8_t {
    Action = 0,
    Separator = 1,
    Submenu = 2,
    Checkbox = 3,
    Radio = 4
};

// What a row shows in its icon column.
struct MenuItemIcon {
    struct None {
        friend bool operator==(None, None) = default;
    };
    // One character drawn as text.
    struct Glyph {
        char32_t character = 0;
        friend bool operator==(const Glyph&, const Glyph&) = default;
    };
    // Image data the rows cannot draw; they show a placeholder glyph in its place.
    struct Source {
        std::string source;
        friend bool operator==(const Source&, const Source&) = default;
    };
    // An icon of the built-in sets, by name.
    struct Named {
        std::string name;
        friend bool operator==(const Named&, const Named&) = default;
    };

    std::variant<None, Glyph, Source, Named> value;

    bool is_none() const { return std::holds_alternative<None>(value); }
    friend bool operator==(const MenuItemIcon&, const MenuItemIcon&) = default;
};

// What activating an item runs.
struct MenuCommand {
    std::string id;
    std::shared_ptr<std::function<void()>> action;
    std::string description;

    // Runs the action. Signal writes it makes are not flushed here: the caller decides.
    void execute() const;
};

struct MenuItem;
using MenuItems = std::vector<MenuItem>;

// Where a submenu's items come from; read again each time the submenu opens.
struct SubmenuSource {
    // The current value of a list property (read with tracking when it is a signal).
    struct Reactive {
        reactive::MaybeRwSignal<MenuItems> items;
    };
    struct Static {
        MenuItems items;
    };
    // Called anew on every opening.
    struct Factory {
        std::shared_ptr<std::function<MenuItems()>> make;
    };

    std::variant<Reactive, Static, Factory> source;

    MenuItems items() const;
};

struct MenuItem {
    std::string id;
    // With its "&" access-key marker; rows remove it for display.
    reactive::MaybeReadSignal<std::string> label{std::string()};
    MenuItemKind kind = MenuItemKind::Action;
    reactive::MaybeReadSignal<bool> enabled{true};
    reactive::MaybeReadSignal<MenuItemIcon> icon{MenuItemIcon{}};
    std::optional<MenuCommand> command;
    // Shared between copies: the source of a submenu is never changed in place.
    std::shared_ptr<const SubmenuSource> submenu_source;
    std::optional<reactive::RwSignal<std::size_t>> radio_group;
    std::size_t radio_value = std::numeric_limits<std::size_t>::max();
    std::optional<reactive::MaybeRwSignal<bool>> checked;
    std::optional<char32_t> mnemonic;
    std::optional<KeyboardShortcut> shortcut;

    static MenuItem action(reactive::MaybeReadSignal<std::string> label);
    static MenuItem checkbox(reactive::MaybeReadSignal<std::string> label);
    static MenuItem submenu(reactive::MaybeReadSignal<std::string> label);

    // Replaces the command with one that runs `f`, described by the label's current text.
    MenuItem on_activate(std::function<void()> f) &&;
    // Sets the submenu's items; the item becomes a submenu item whatever it was.
    MenuItem submenu_items(MenuItems items) &&;
    MenuItem with_shortcut(KeyboardShortcut shortcut) &&;
};

// The builders that need more than a label.
struct MenuItemBuilder {
    static MenuItem radio(std::string label, std::size_t value,
                          reactive::RwSignal<std::size_t> group);
    static MenuItem separator();
    static MenuItem submenu_items(MenuItem item, MenuItems items);
};

// The access key of a label: the character after the first single "&" ("&&" is a literal
// ampersand), ASCII letters lower-cased.
std::optional<char32_t> extract_mnemonic(std::string_view text);

// A label as a menu shows it: access-key markers removed, "&&" shown as one ampersand.
std::string display_label(std::string_view text);

// "menu-item-{}" from a process-wide counter starting at 0.
std::string generate_item_id();

// Registers the item's shortcut in the view tree's menu-shortcut table, in the chord this
// platform's key events carry. The shortcut does what activating the item does, and nothing
// while the item is disabled. Items without a shortcut, separators and submenus are skipped.
void register_item_shortcut(const MenuItem& item);

}  // namespace zelkor::menu
