#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/commands/command_registry.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"
#include "zelkor/zelkor_reactive/ids.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"
#include "zelkor/zelkor_reactive/signal.h"

// The edit commands' enabled flags follow whichever focused view provides them, so that an
// Edit menu works with any view without knowing it.
namespace zelkor::canvas {

// What a focused view offers the edit commands.
class FocusCommandProvider {
public:
    virtual ~FocusCommandProvider() = default;
    virtual std::vector<CommandId> supported_commands() const = 0;
    // Whether the command is possible now; none when the provider has no opinion.
    virtual std::optional<reactive::MaybeReadSignal<bool>> command_enabled(CommandId id) const = 0;
};

namespace command_ids {
inline constexpr CommandId EDIT_DELETE{"edit.delete"};
inline constexpr CommandId EDIT_DELETE_BACKWARD{"edit.delete_backward"};
}  // namespace command_ids

class FocusCommandRegistry {
public:
    // One flag per edit command, all false.
    FocusCommandRegistry();

    // Mirrors the provider's enabled values into the flags; flags it does not support become
    // false. The mirroring effects of the previous provider are stopped first, so a provider
    // that lost the focus no longer writes the flags.
    // `owner` tells whose view the provider is (its tree), so that the owner can take the
    // provider back when it goes.
    void register_provider(const FocusCommandProvider& provider, ViewId view,
                           const void* owner = nullptr);
    // No provider: every flag false.
    void clear_provider();
    // Clears the provider when `owner` registered it; a tree that goes calls it, so flags never
    // follow a provider that no longer exists.
    void clear_provider_of(const void* owner);
    std::optional<reactive::Signal<bool>> command_enabled_signal(CommandId id) const;
    std::optional<ViewId> provider_view() const { return provider_view_; }

private:
    void stop_mirrors();

    std::vector<std::pair<CommandId, reactive::RwSignal<bool>>> command_signals_;
    std::optional<ViewId> provider_view_;
    const void* provider_owner_ = nullptr;
    std::vector<reactive::EffectId> mirrors_;
};

// The UI context's registry, created on first use.
FocusCommandRegistry& focus_command_registry();
std::optional<reactive::Signal<bool>> command_enabled_signal(CommandId id);

struct CommandOutcome {
    struct Handled {};
    struct Error {
        std::string message;
    };
    struct NotHandled {};
    std::variant<Handled, Error, NotHandled> kind;

    bool handled() const { return std::holds_alternative<Handled>(kind); }
};

// Queues the command for the tree's next command drain; NotHandled when no tree is set.
CommandOutcome execute_focused_command(CommandId id);

}  // namespace zelkor::canvas
