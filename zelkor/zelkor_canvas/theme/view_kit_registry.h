#pragma once

#include <optional>
#include <string_view>

#include "zelkor/zelkor_canvas/theme/derive_context.h"
#include "zelkor/zelkor_canvas/theme/theme_value.h"

// The per-family derivers of the components root, by family name ("button", "menu", ...).
// The seventeen built-in families are registered once, on the first lookup; a deriver
// registered later under a built-in name replaces it for the rest of the process.
//
// The registry sits behind its own reader-writer lock, which ranks after the current theme
// snapshot's: a derivation may run while the snapshot is read, never the other way round.
namespace zelkor::canvas::view_kit_registry {

// Takes the whole token id, not the remainder after the family.
using Deriver = ThemeValue (*)(std::string_view token, const DeriveContext& ctx);

void register_view_kit_deriver(std::string_view family, Deriver deriver);
std::optional<Deriver> get_view_kit_deriver(std::string_view family);
void init_builtin_derivers();

}  // namespace zelkor::canvas::view_kit_registry
