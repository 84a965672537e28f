/*
 * Keeps one boolean signal per edit command. While a focused view's provider is registered, one
 * effect per supported command copies the provider's enabled value into that command's signal.
 * Registering a new provider first disposes the previous effects. Clearing sets every flag false.
 * Callers only ever receive read handles to the flags, and the registry lives in the UI context.
 */
#include "zelkor/zelkor_canvas/view_tree/focus_command_registry.h"

#include <algorithm>

#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"
#include "zelkor/zelkor_canvas/view_tree/ui_context.h"
#include "zelkor/zelkor_reactive/effect.h"
#include "zelkor/zelkor_reactive/tracking.h"

namespace zelkor::canvas {

FocusCommandRegistry::FocusCommandRegistry() {
    using namespace command_ids;
    for (CommandId id : {EDIT_UNDO, EDIT_REDO, EDIT_CUT, EDIT_COPY, EDIT_PASTE, EDIT_SELECT_ALL,
                         EDIT_DELETE, EDIT_DELETE_BACKWARD}) {
        // Every flag starts false, so edit commands show as disabled until a provider registers.
        command_signals_.emplace_back(id, reactive::create_signal(false));
    }
}

void FocusCommandRegistry::stop_mirrors() {
    for (reactive::EffectId effect : mirrors_) reactive::dispose_effect(effect);
    mirrors_.clear();
}

void FocusCommandRegistry::register_provider(const FocusCommandProvider& provider, ViewId view,
                                             const void* owner) {
    stop_mirrors();
    provider_view_ = view;
    provider_owner_ = owner;
    const std::vector<CommandId> supported = provider.supported_commands();
    // The mirrors belong to the registry, not to whatever view's code happens to run now.
    const std::optional<ViewId> running_view = current_view();
    // The previous current view is saved and restored afterwards, so only the effect creation runs
    // without a view.
    set_current_view(std::nullopt);
    for (auto& [id, flag] : command_signals_) {
        if (std::find(supported.begin(), supported.end(), id) == supported.end()) continue;
        std::optional<reactive::MaybeReadSignal<bool>> enabled = provider.command_enabled(id);
        // A supported command that the provider has no opinion on keeps its flag's current value;
        // the second loop only resets unsupported ones.
        if (!enabled) continue;
        // The closure holds the moved value and a writer, not the provider. The effect's id is
        // kept so that stop_mirrors can dispose of it.
        mirrors_.push_back(reactive::suspend_effect([&] {
            return reactive::create_effect_with_kind(
                [value = std::move(*enabled), writer = flag.writer()] { writer.set(value.get()); });
        }));
    }
    set_current_view(running_view);
    for (auto& [id, flag] : command_signals_) {
        if (std::find(supported.begin(), supported.end(), id) == supported.end()) flag.set(false);
    }
}

void FocusCommandRegistry::clear_provider() {
    stop_mirrors();
    provider_view_.reset();
    provider_owner_ = nullptr;
    for (auto& [id, flag] : command_signals_) flag.set(false);
}

void FocusCommandRegistry::clear_provider_of(const void* owner) {
    // A null owner never matches, so a provider registered without an owner is only removed by
    // clear_provider or by another registration.
    if (owner && provider_owner_ == owner) clear_provider();
}

std::optional<reactive::Signal<bool>> FocusCommandRegistry::command_enabled_signal(
    CommandId id) const {
    for (const auto& [command, flag] : command_signals_) {
        if (command == id) return flag.reader();
    }
    return std::nullopt;
}

FocusCommandRegistry& focus_command_registry() {
    std::optional<FocusCommandRegistry>& registry = ui_context().focus_commands;
    if (!registry) registry.emplace();
    return *registry;
}

std::optional<reactive::Signal<bool>> command_enabled_signal(CommandId id) {
    return focus_command_registry().command_enabled_signal(id);
}

CommandOutcome execute_focused_command(CommandId id) {
    // Only reports whether dispatch_command accepted the command; the Error alternative is never
    // produced here.
    if (dispatch_command(id)) return {CommandOutcome::Handled{}};
    return {CommandOutcome::NotHandled{}};
}

}  // namespace zelkor::canvas
