/*
 * Builds the item lists of a menu bar: an application menu with About, an inspector switch and
 * Quit; an Edit menu whose items follow and run registered focus commands; and a theme menu of
 * radio items, one per theme manifest. Each action writes what happened to a shared status string
 * signal and then flushes reactive work synchronously, so the change shows at once. Quit goes
 * through a handler the host may set, otherwise it exits the process.
 */
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/template_menubar.h"

#include <fmt/format.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"
#include "zelkor/zelkor_reactive/effect.h"

namespace zelkor::menu {

namespace {

// Function-local static, so it exists before first use; it stays empty until set_quit_handler
// stores one.
std::function<void(int)>& quit_handler() {
    static std::function<void(int)> handler;
    return handler;
}

struct EditEntry {
    const char* label;
    canvas::KeyCode key;
    bool shift;
    canvas::CommandId command;
    const char* status;
};

MenuItem edit_item(const EditEntry& entry, reactive::RwSignal<std::string> status) {
    const auto enabled = canvas::command_enabled_signal(entry.command);
    MenuItem item = MenuItem::action(std::string(entry.label));
    item.shortcut = KeyboardShortcut{entry.shift, false, false, true, entry.key};
    // Enabled follows the command's enabled signal; a command with no such signal gives an item
    // that is always disabled.
    item.enabled = enabled ? reactive::MaybeReadSignal<bool>(*enabled)
                           : reactive::MaybeReadSignal<bool>(false);
    // The lambda copies the entry and the status signal handle, so it keeps nothing from this
    // call's frame.
    return std::move(item).on_activate([entry, status] {
        log::info("[EditMenu] {} - dispatching to command_view", entry.status);
        // The status only claims the command when it was queued for the focused view.
        if (canvas::execute_focused_command(entry.command).handled()) {
            status.set(entry.status);
        } else {
            status.set(fmt::format("{} - no view to run it", entry.status));
        }
        reactive::flush_sync();
    });
}

void activate_theme(const std::string& name, const std::string& id, std::size_t index,
                    reactive::RwSignal<std::size_t> group, reactive::RwSignal<std::string> status) {
    log::info("[ThemeMenu] Switching to {} theme", name);
    // A theme that fails to build changes no theme setting and only reports the failure.
    const auto theme = tintora::create_theme(id);
    if (!theme) {
        log::error("[ThemeMenu] Failed to create theme: {}", id);
        status.set(fmt::format("Failed to load {} theme", name));
        return;
    }
    // Installed in order: the Tintora current theme, then the canvas theme context (updated in
    // place if it exists, else the theme system is started with it), then the view-tree theme and
    // the current id; the radio group moves only after all of these.
    tintora::set_current_tintora_theme(*theme);
    auto context = theme->to_theme_context();
    auto canvas_theme = canvas::theme::from_view_tree_context(context);
    if (const auto slot = canvas::theme::THEME_CONTEXT()) {
        slot->update([&](canvas::theme::ThemeContext& c) { c.set_theme(std::move(canvas_theme)); });
    } else {
        canvas::theme::init_theme_system(std::move(canvas_theme));
    }
    canvas::view_tree::theme::set_view_tree_theme(std::move(context));
    canvas::set_current_theme_id(id);
    group.set(index);
    status.set(fmt::format("Switched to {} theme", name));
    reactive::flush_sync();
}

}  // namespace

void set_quit_handler(std::function<void(int)> handler) {
    quit_handler() = std::move(handler);
}

MenuItems create_app_menu_items(const std::string& app_name, reactive::RwSignal<bool> inspector,
                                reactive::RwSignal<std::string> status) {
    MenuItems items;
    items.push_back(
        MenuItem::action(fmt::format("About {}", app_name)).on_activate([app_name, status] {
            status.set(fmt::format("{} - Zelkor Canvas Exerciser", app_name));
            reactive::flush_sync();
        }));
    items.push_back(MenuItemBuilder::separator());
    // No check mark: the row stays a plain switch whatever the flag holds.
    items.push_back(
        MenuItem::checkbox(std::string("Toggle Inspector")).on_activate([inspector, status] {
            // Read untracked so the action subscribes to nothing; false before gives the flag true
            // and "Inspector enabled".
            const bool was = inspector.get_untracked();
            inspector.set(!was);
            status.set(was ? "Inspector disabled" : "Inspector enabled");
            reactive::flush_sync();
        }));
    items.push_back(MenuItemBuilder::separator());
    items.push_back(MenuItem::action(std::string("&Quit")).on_activate([] {
        log::info("[MenuBar] Quit requested");
        // The host's handler gets exit code 0 when set; otherwise the process exits at once.
        if (quit_handler()) {
            quit_handler()(0);
        } else {
            std::exit(0);
        }
    }));
    return items;
}

MenuItems create_edit_menu_items(reactive::RwSignal<std::string> status) {
    using canvas::KeyCode;
    namespace ids = canvas::command_ids;
    // Undo and Redo share the Z key and differ only in the shift flag.
    const EditEntry entries[] = {
        {"&Undo", KeyCode::KeyZ, false, ids::EDIT_UNDO, "Undo"},
        {"&Redo", KeyCode::KeyZ, true, ids::EDIT_REDO, "Redo"},
        {"Cu&t", KeyCode::KeyX, false, ids::EDIT_CUT, "Cut"},
        {"&Copy", KeyCode::KeyC, false, ids::EDIT_COPY, "Copy"},
        {"&Paste", KeyCode::KeyV, false, ids::EDIT_PASTE, "Paste"},
        {"Select &All", KeyCode::KeyA, false, ids::EDIT_SELECT_ALL, "Select All"},
    };
    MenuItems items;
    // Separators split the list into undo and redo, the clipboard group, and select all.
    items.push_back(edit_item(entries[0], status));
    items.push_back(edit_item(entries[1], status));
    items.push_back(MenuItemBuilder::separator());
    items.push_back(edit_item(entries[2], status));
    items.push_back(edit_item(entries[3], status));
    items.push_back(edit_item(entries[4], status));
    items.push_back(MenuItemBuilder::separator());
    items.push_back(edit_item(entries[5], status));
    return items;
}

MenuItems create_theme_menu_items(reactive::RwSignal<std::string> status) {
    // The manifests are moved from, as only their id and name are kept.
    std::vector<std::pair<std::string, std::string>> themes;  // (id, name)
    for (auto& manifest : canvas::list_theme_manifests()) {
        themes.emplace_back(std::move(manifest.id), std::move(manifest.name));
    }
    namespace vt = canvas::view_tree::theme;
    const bool installed = vt::is_view_tree_theme_initialized();
    // Without an installed view-tree theme, a manifest named "Light" is looked for instead.
    const std::string current = installed ? vt::view_tree_theme().get_untracked().name : "Light";
    std::optional<std::size_t> matched;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        if (themes[i].second == current) {
            matched = i;
            break;
        }
    }
    // The group starts at the matching theme, or at 0 when none matched; with no manifests it is 0
    // and no items are built.
    const auto group = reactive::create_signal<std::size_t>(matched.value_or(0));
    // The current id names the installed theme only: a preselection that matched nothing
    // installed must not make an uninstalled theme current.
    if (installed && matched) canvas::set_current_theme_id(themes[*matched].first);

    MenuItems items;
    // Item i takes value i in the shared group; its action copies id and name, since the pair
    // lives in this local vector.
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const auto& [id, name] = themes[i];
        items.push_back(MenuItemBuilder::radio(fmt::format("&{}", name), i, group)
                            .on_activate([id, name, group, status, i] {
                                activate_theme(name, id, i, group, status);
                            }));
    }
    return items;
}

}  // namespace zelkor::menu
