/*
 * Builds menu items. Each factory reads the label's current text for its '&' mnemonic, stores the
 * label and stamps an id from a process-wide counter. The rvalue modifiers attach a command, a
 * submenu source or a shortcut and move the item on. The text helpers parse and strip '&' markers,
 * and register_item_shortcut puts an item's chord into the view tree's shortcut table.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_item.h"

#include <atomic>
#include <cstdint>
#include <utility>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/utf8.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_activation.h"
#include "zelkor/zelkor_canvas/view_tree/menu_shortcuts.h"

namespace zelkor::menu {

namespace {

// fetch_add keeps ids distinct across threads, giving "menu-item-0", "menu-item-1" and so on.
std::atomic<std::uint64_t> next_item_id{0};

MenuItem make_item(reactive::MaybeReadSignal<std::string> label, MenuItemKind kind) {
    MenuItem item;
    // This must run before the label is moved on the next line. Because it reads untracked, a
    // reactive label that changes later keeps its first mnemonic.
    item.mnemonic = extract_mnemonic(label.get_untracked());
    item.label = std::move(label);
    item.kind = kind;
    item.id = generate_item_id();
    return item;
}

}  // namespace

void MenuCommand::execute() const {
    log::info("[MenuCommand] Executing command: {} (desc: '{}')", id, description);
    log::info("[MenuCommand] About to call closure...");
    // Both the shared pointer and the function it holds must be non-empty; otherwise execute only
    // logs.
    if (action && *action) (*action)();
    log::info("[MenuCommand] Closure returned, command {} complete", id);
}

MenuItems SubmenuSource::items() const {
    // Reactive reads the signal and Static returns a copy. Anything else is Factory, and a factory
    // without a function yields an empty list.
    if (const auto* r = std::get_if<Reactive>(&source)) return r->items.get();
    if (const auto* s = std::get_if<Static>(&source)) return s->items;
    const auto& factory = std::get<Factory>(source);
    return factory.make && *factory.make ? (*factory.make)() : MenuItems{};
}

MenuItem MenuItem::action(reactive::MaybeReadSignal<std::string> label) {
    return make_item(std::move(label), MenuItemKind::Action);
}

MenuItem MenuItem::checkbox(reactive::MaybeReadSignal<std::string> label) {
    return make_item(std::move(label), MenuItemKind::Checkbox);
}

MenuItem MenuItem::submenu(reactive::MaybeReadSignal<std::string> label) {
    return make_item(std::move(label), MenuItemKind::Submenu);
}

MenuItem MenuItem::on_activate(std::function<void()> f) && {
    // The command shares the item's id, and its description is the label text at this moment.
    command = MenuCommand{id, std::make_shared<std::function<void()>>(std::move(f)),
                          label.get_untracked()};
    return std::move(*this);
}

MenuItem MenuItem::submenu_items(MenuItems items) && {
    return MenuItemBuilder::submenu_items(std::move(*this), std::move(items));
}

MenuItem MenuItem::with_shortcut(KeyboardShortcut chord) && {
    shortcut = chord;
    return std::move(*this);
}

MenuItem MenuItemBuilder::radio(std::string label, std::size_t value,
                                reactive::RwSignal<std::size_t> group) {
    MenuItem item = make_item(std::move(label), MenuItemKind::Radio);
    item.radio_value = value;
    item.radio_group = std::move(group);
    return item;
}

// No mnemonic and always disabled, but it still takes an id from the counter.
MenuItem MenuItemBuilder::separator() {
    MenuItem item;
    item.label = std::string();
    item.kind = MenuItemKind::Separator;
    item.enabled = false;
    item.id = generate_item_id();
    return item;
}

// This replaces any earlier source with a static one and forces the kind to Submenu, even on an
// action or checkbox item.
MenuItem MenuItemBuilder::submenu_items(MenuItem item, MenuItems items) {
    item.submenu_source = std::make_shared<const SubmenuSource>(
        SubmenuSource{SubmenuSource::Static{std::move(items)}});
    item.kind = MenuItemKind::Submenu;
    return item;
}

std::optional<char32_t> extract_mnemonic(std::string_view text) {
    std::vector<char32_t> chars;
    // Indexes below count code points, not bytes; invalid bytes become the replacement character.
    for (std::size_t at = 0; at < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode_at(text, at);
        chars.push_back(d.valid ? d.code_point : base::utf8::REPLACEMENT);
        at += d.length;
    }
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] != U'&') continue;
        if (i + 1 >= chars.size()) return std::nullopt;
        const char32_t next = chars[i + 1];
        if (next == U'&') {
            ++i;  // a literal ampersand; scanning goes on after it
            continue;
        }
        // Only ASCII capitals are folded. "&File" gives 'f', "A&&B" gives none, and a trailing '&'
        // gives none.
        if (next >= U'A' && next <= U'Z') return next - U'A' + U'a';
        return next;
    }
    return std::nullopt;
}

std::string display_label(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    // Byte-wise is enough because '&' never occurs inside a multibyte UTF-8 sequence. A lone '&'
    // is dropped and "&&" becomes one, so "&Save && Exit" shows "Save & Exit".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            shown += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            shown += '&';
            ++i;
        }
    }
    return shown;
}

std::string generate_item_id() {
    return "menu-item-" + std::to_string(next_item_id.fetch_add(1));
}

void register_item_shortcut(const MenuItem& item) {
    // Items without a shortcut, separators and submenus register nothing.
    if (!item.shortcut || item.kind == MenuItemKind::Separator ||
        item.kind == MenuItemKind::Submenu) {
        return;
    }
    const KeyChord chord = item.shortcut->chord();
    canvas::register_menu_shortcut(
        chord.key, chord.shift, chord.ctrl, chord.alt, chord.cmd,
        std::make_shared<std::function<void()>>([item] { activate_by_shortcut(item); }));
}

}  // namespace zelkor::menu
