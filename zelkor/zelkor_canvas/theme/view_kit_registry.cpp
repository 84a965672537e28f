/*
 * Maps family names to deriver functions behind a ranked reader-writer lock, in an optional map
 * that stays empty until the first registration. get_view_kit_deriver runs init_builtin_derivers
 * once, before its first read, and init registers through register_view_kit_deriver like any
 * caller. Since init uses insert_or_assign, a deriver registered under a built-in name before the
 * first lookup is overwritten when init runs. One registered after the first lookup stays.
 */
#include "zelkor/zelkor_canvas/theme/view_kit_registry.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "zelkor/zelkor_canvas/theme/family_derivers.h"
#include "zelkor/zelkor_canvas/theme/ranked_rw_lock.h"

namespace zelkor::canvas::view_kit_registry {
namespace {

// Transparent hashing, together with std::equal_to<>, lets find take a string_view without
// building a std::string key.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using DeriverMap = std::unordered_map<std::string, Deriver, NameHash, std::equal_to<>>;

detail::RankedRwLock<std::optional<DeriverMap>>& registry() {
    // A function-local static, so the lock and its empty map are built on first use, whichever
    // function runs first.
    static detail::RankedRwLock<std::optional<DeriverMap>> lock("VIEW_KIT_REGISTRY",
                                                                detail::RANK_VIEW_KIT_REGISTRY);
    return lock;
}

std::once_flag INIT_ONCE;

}  // namespace

void register_view_kit_deriver(std::string_view family, Deriver deriver) {
    registry().write([&](std::optional<DeriverMap>& map) {
        if (!map) map.emplace();
        // A duplicate family name replaces the earlier deriver.
        map->insert_or_assign(std::string(family), deriver);
    });
}

std::optional<Deriver> get_view_kit_deriver(std::string_view family) {
    // call_once finishes before the read lock below is taken, so init's write locks and this read
    // lock never nest.
    std::call_once(INIT_ONCE, init_builtin_derivers);
    return registry().read([&](const std::optional<DeriverMap>& map) -> std::optional<Deriver> {
        if (!map) return std::nullopt;
        auto it = map->find(family);
        if (it == map->end()) return std::nullopt;
        return it->second;
    });
}

void init_builtin_derivers() {
    namespace d = derivations;
    register_view_kit_deriver("scrollbar", d::scrollbar::derive);
    register_view_kit_deriver("button", d::button::derive);
    register_view_kit_deriver("menu", d::menu::derive);
    register_view_kit_deriver("splitter", d::splitter::derive);
    register_view_kit_deriver("label", d::label::derive);
    register_view_kit_deriver("data_table", d::data_table::derive);
    register_view_kit_deriver("text_view", d::text_view::derive);
    register_view_kit_deriver("icon", d::icon::derive);
    register_view_kit_deriver("color_wheel", d::color_wheel::derive);
    register_view_kit_deriver("color_swatch", d::color_swatch::derive);
    register_view_kit_deriver("range_slider", d::range_slider::derive);
    register_view_kit_deriver("scroll_view", d::scroll_view::derive);
    register_view_kit_deriver("background_picker", d::background_picker::derive);
    register_view_kit_deriver("cell_rendering", d::cell_rendering::derive);
    register_view_kit_deriver("tree_table", d::tree_table::derive);
    register_view_kit_deriver("input", d::input::derive);
    register_view_kit_deriver("segmented_button", d::segmented_button::derive);
}

}  // namespace zelkor::canvas::view_kit_registry
