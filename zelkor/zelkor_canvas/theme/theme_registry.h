#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/theme/derive_context.h"
#include "zelkor/zelkor_canvas/theme/theme_inputs.h"
#include "zelkor/zelkor_canvas/theme/theme_value.h"

// Theme packs, the process-wide registry of packs by id, the current theme id, the current
// theme snapshot, and the token resolution that ties them to the general derivation.
//
// The registry, the current id and the snapshot each sit behind a reader-writer lock held
// only for one operation; a writer that fails while holding one leaves it failed, and every
// later use stops the program. The current id and the snapshot are independent: setting one
// never touches the other. (The renderer's `theme::Theme` record shares the name `Theme`; it
// always carries its `theme::` prefix.)
namespace zelkor::canvas {

struct ThemeManifest {
    std::string id;           // registry key, such as "light"
    std::string name;         // display name; what list_theme_manifests sorts by
    std::string description;  // one sentence for people
    std::vector<std::string> tags;
    std::optional<std::string> author;   // set by no built-in pack, read by nothing
    std::optional<std::string> version;  // set by no built-in pack, read by nothing
    bool is_dark = false;

    static ThemeManifest make(std::string_view id, std::string_view name, bool is_dark);
    ThemeManifest with_tags(std::vector<std::string> new_tags) &&;
};

// The anchors and knobs of a pack, together.
struct ThemeInputs {
    AnchorSnapshot anchors;
    KnobSnapshot knobs;
};

// A theme pack: a stateless description with fixed anchors and knobs that may override the
// derivation of individual tokens.
class Theme {
public:
    virtual ~Theme() = default;

    virtual ThemeManifest manifest() const = 0;
    // A value when the pack handles the token itself; nothing sends the caller on to the
    // general derivation.
    virtual std::optional<ThemeValue> derive(std::string_view token,
                                             const DeriveContext& ctx) const = 0;
    virtual AnchorSnapshot anchors() const = 0;
    virtual KnobSnapshot knobs() const = 0;
    // Provided: the anchors followed by the knobs. No pack replaces it.
    ThemeInputs create_context() const { return {anchors(), knobs()}; }
};

// What widgets resolve tokens against: copies of a concrete theme's name, anchors and knobs
// taken when it was made current. Holds no theme id and no signals.
struct ThemeSnapshot {
    std::string name;
    AnchorSnapshot anchors;
    KnobSnapshot knobs;
};

// ---- Registry ----
// Registers under the manifest's id, replacing (and releasing) a pack of the same id. The
// pack's manifest() runs under the registry's write lock and must not use the registry.
void register_theme(std::unique_ptr<Theme> theme);
std::shared_ptr<const Theme> get_theme(std::string_view id);
// One manifest per registered pack, sorted by name (bytewise, stable).
std::vector<ThemeManifest> list_theme_manifests();

// ---- Current theme id ----
void set_current_theme_id(std::string_view id);
// Back to no current theme id (tests that need a process without one).
void clear_current_theme_id();
std::optional<std::string> get_current_theme_id();

// ---- Current theme snapshot ----
void set_current_theme_snapshot(ThemeSnapshot snapshot);
// Back to no current snapshot (tests that need a process without one).
void clear_current_theme_snapshot();
bool has_current_tintora_theme();
std::optional<std::string> get_current_theme_name();
// True for a snapshot whose name, lower-cased, begins with "macos-".
bool is_macos_theme();

// ---- Token resolution ----
// A registered pack's own derive first, then the general derivation. An unregistered id gives
// nothing, even for tokens the general derivation knows.
std::optional<ThemeValue> resolve_token_by_id(std::string_view token, std::string_view theme_id);
std::optional<ThemeValue> resolve_token_by_id_with_ctx(std::string_view token,
                                                       std::string_view theme_id,
                                                       const DeriveContext& ctx);
// Through the current theme id; nothing when none is set.
std::optional<ThemeValue> resolve_current_token(std::string_view token);
// Through the current snapshot with the general derivation only (pack overrides are not
// consulted); nothing when no snapshot was set.
std::optional<ThemeValue> resolve_tintora_token(std::string_view token);

}  // namespace zelkor::canvas
