/*
 * Keeps three process-wide values, each behind its own ranked reader-writer lock built on first
 * use: the packs by id, the current theme id and the current snapshot. Registration writes the
 * map, and lookup and listing read it. Resolution by id copies the pack's shared pointer out of
 * the map first, then runs the pack's derive and the general derivation with no registry lock
 * held. Snapshot resolution instead keeps the snapshot's read lock for the whole derivation.
 */
#include "zelkor/zelkor_canvas/theme/theme_registry.h"

#include <algorithm>
#include <unordered_map>

#include "zelkor/zelkor_canvas/theme/derive.h"
#include "zelkor/zelkor_canvas/theme/ranked_rw_lock.h"
#include "zelkor/zelkor_canvas/theme/system_colors.h"

namespace zelkor::canvas {
namespace {

// The transparent hash, paired with std::equal_to<>, lets find take a string_view without building
// a std::string key.
struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using ThemeMap =
    std::unordered_map<std::string, std::shared_ptr<const Theme>, IdHash, std::equal_to<>>;

// The optional map stays empty until the first registration; every reader treats an empty optional
// as no packs.
detail::RankedRwLock<std::optional<ThemeMap>>& theme_registry() {
    static detail::RankedRwLock<std::optional<ThemeMap>> lock("THEME_REGISTRY",
                                                              detail::RANK_THEME_REGISTRY);
    return lock;
}

detail::RankedRwLock<std::optional<std::string>>& current_theme_id() {
    static detail::RankedRwLock<std::optional<std::string>> lock("CURRENT_THEME_ID",
                                                                 detail::RANK_CURRENT_THEME_ID);
    return lock;
}

detail::RankedRwLock<std::optional<ThemeSnapshot>>& current_snapshot() {
    static detail::RankedRwLock<std::optional<ThemeSnapshot>> lock(
        "CURRENT_THEME_SNAPSHOT", detail::RANK_CURRENT_THEME_SNAPSHOT);
    return lock;
}

// A value from the pack wins; nullopt from the pack falls through to the general derivation with
// the same context.
std::optional<ThemeValue> resolve_with_pack(const Theme& pack, std::string_view token,
                                            const DeriveContext& ctx) {
    if (auto own = pack.derive(token, ctx)) return own;
    return derivations::derive(token, ctx);
}

}  // namespace

ThemeManifest ThemeManifest::make(std::string_view id, std::string_view name, bool is_dark) {
    ThemeManifest m;
    m.id = std::string(id);
    m.name = std::string(name);
    m.is_dark = is_dark;
    return m;
}

// Callable only on a temporary, such as the result of make(), so it moves the manifest out after
// replacing its tags.
ThemeManifest ThemeManifest::with_tags(std::vector<std::string> new_tags) && {
    tags = std::move(new_tags);
    return std::move(*this);
}

void register_theme(std::unique_ptr<Theme> theme) {
    std::shared_ptr<const Theme> shared(std::move(theme));
    // The replaced pack is released after the lock, so its destructor never runs under it.
    std::shared_ptr<const Theme> replaced;
    theme_registry().write([&](std::optional<ThemeMap>& map) {
        // manifest() runs under the write lock, so a throw here leaves the registry lock failed.
        std::string id = shared->manifest().id;
        if (!map) map.emplace();
        // try_emplace inserts only for a new id; for an existing id the old pointer moves into
        // replaced and the new pack takes its slot.
        auto [it, inserted] = map->try_emplace(std::move(id), shared);
        if (!inserted) {
            replaced = std::move(it->second);
            it->second = shared;
        }
    });
}

std::shared_ptr<const Theme> get_theme(std::string_view id) {
    return theme_registry().read([&](const std::optional<ThemeMap>& map) {
        std::shared_ptr<const Theme> found;
        if (map) {
            // Copying the shared pointer keeps the pack alive after the read lock ends, even if
            // another thread replaces it meanwhile.
            if (auto it = map->find(id); it != map->end()) found = it->second;
        }
        return found;
    });
}

std::vector<ThemeManifest> list_theme_manifests() {
    // Manifests are copied under the read lock and sorted after it is released; map iteration
    // order is unspecified, so the sort alone fixes the result order.
    std::vector<ThemeManifest> manifests = theme_registry().read([](const auto& map) {
        std::vector<ThemeManifest> out;
        if (map) {
            for (const auto& [id, theme] : *map) out.push_back(theme->manifest());
        }
        return out;
    });
    // Bytewise comparison: upper case before lower case, a prefix before its extensions.
    std::stable_sort(
        manifests.begin(), manifests.end(),
        [](const ThemeManifest& a, const ThemeManifest& b) { return a.name < b.name; });
    return manifests;
}

void set_current_theme_id(std::string_view id) {
    current_theme_id().write(
        [&](std::optional<std::string>& current) { current = std::string(id); });
}

void clear_current_theme_id() {
    current_theme_id().write([](std::optional<std::string>& current) { current.reset(); });
}

std::optional<std::string> get_current_theme_id() {
    return current_theme_id().read([](const std::optional<std::string>& id) { return id; });
}

void set_current_theme_snapshot(ThemeSnapshot snapshot) {
    current_snapshot().write(
        [&](std::optional<ThemeSnapshot>& current) { current = std::move(snapshot); });
}

void clear_current_theme_snapshot() {
    current_snapshot().write([](std::optional<ThemeSnapshot>& current) { current.reset(); });
}

bool has_current_tintora_theme() {
    return current_snapshot().read([](const auto& s) { return s.has_value(); });
}

std::optional<std::string> get_current_theme_name() {
    return current_snapshot().read([](const auto& s) -> std::optional<std::string> {
        if (!s) return std::nullopt;
        return s->name;
    });
}

bool is_macos_theme() {
    return current_snapshot().read([](const std::optional<ThemeSnapshot>& s) {
        if (!s) return false;
        constexpr std::string_view PREFIX = "macos-";
        // A name shorter than the six-character prefix cannot match; "MacOS" has five characters.
        if (s->name.size() < PREFIX.size()) return false;
        for (std::size_t i = 0; i < PREFIX.size(); ++i) {
            char c = s->name[i];
            // Only ASCII A to Z are lowered, which is enough because the prefix holds only
            // lowercase letters and a hyphen.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != PREFIX[i]) return false;
        }
        return true;
    });
}

std::optional<ThemeValue> resolve_token_by_id(std::string_view token, std::string_view theme_id) {
    std::shared_ptr<const Theme> pack = get_theme(theme_id);
    if (!pack) return std::nullopt;
    // The context combines the pack's own anchors and knobs with the process's system colour
    // table.
    DeriveContext ctx{pack->anchors(), pack->knobs(), &init_system_colors()};
    return resolve_with_pack(*pack, token, ctx);
}

std::optional<ThemeValue> resolve_token_by_id_with_ctx(std::string_view token,
                                                       std::string_view theme_id,
                                                       const DeriveContext& ctx) {
    std::shared_ptr<const Theme> pack = get_theme(theme_id);
    if (!pack) return std::nullopt;
    // The caller's context is used as given, in place of the pack's anchors and knobs.
    return resolve_with_pack(*pack, token, ctx);
}

std::optional<ThemeValue> resolve_current_token(std::string_view token) {
    // The id is copied out and its lock released before the registry is read, so this path never
    // holds both locks at once.
    std::optional<std::string> id = get_current_theme_id();
    if (!id) return std::nullopt;
    return resolve_token_by_id(token, *id);
}

std::optional<ThemeValue> resolve_tintora_token(std::string_view token) {
    // The read lock is held for the whole derivation, so a theme switch on another thread
    // waits until this token is done. The text-view deriver reads the snapshot again on this
    // thread (a nested read the lock admits) and the family lookup takes the deriver
    // registry's lock, which ranks after this one.
    return current_snapshot().read(
        [&](const std::optional<ThemeSnapshot>& s) -> std::optional<ThemeValue> {
            if (!s) return std::nullopt;
            // The context is rebuilt on each call from the snapshot's own copies of anchors and
            // knobs.
            DeriveContext ctx{s->anchors, s->knobs, &init_system_colors()};
            return derivations::derive(token, ctx);
        });
}

}  // namespace zelkor::canvas
