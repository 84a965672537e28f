#pragma once

#include <optional>
#include <string_view>

#include "zelkor/zelkor_canvas/theme/derive_context.h"
#include "zelkor/zelkor_canvas/theme/theme_value.h"

// The general token derivation: every token id gets a value computed from a theme's anchors
// and knobs; nothing is stored or cached.
//
// A token id is a root ("core", "states", "semantic" or "components"), a dot, a dotted path
// and optionally ":" and a state, such as "components.button.secondary.bg:idle". For the
// components root the second part names the widget family whose deriver answers it. Every
// deriver strips its own prefix and matches the rest, state included, as one exact string;
// anything it does not list goes to the semantic fallback, which answers by the last segment
// and in the worst case gives opaque magenta with a warning.
namespace zelkor::canvas::derivations {

// Dispatches by root; always returns a value.
ThemeValue derive(std::string_view token, const DeriveContext& ctx);

namespace core_tokens {
ThemeValue derive(std::string_view token, const DeriveContext& ctx);
}
namespace states {
ThemeValue derive(std::string_view token, const DeriveContext& ctx);
}
namespace semantic {
ThemeValue derive(std::string_view token, const DeriveContext& ctx);
}
namespace fallback {
// Derives a value from the last segment of any token id.
ThemeValue semantic_fallback(std::string_view token, const DeriveContext& ctx);
}  // namespace fallback

}  // namespace zelkor::canvas::derivations
