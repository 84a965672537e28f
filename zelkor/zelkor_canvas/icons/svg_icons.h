#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

// The built-in icon sets: Heroicons 24-pixel outline (111 icons) and solid (72 icons), and seven
// Feather icons, embedded under assets/icons/. Each table is built once, on first use (static
// initialisation is thread-safe), and only read afterwards.
namespace zelkor::canvas::icons {

struct IconRecord {
    // The markup inside the root element: the shapes, wrapped in a group that carries the
    // published root element's stroke attributes (so outline and Feather strokes stay visible
    // once the shapes sit under a root of our own).
    std::string svg;
    std::optional<std::string> view_box;
};

// Exact, case-sensitive names of the published sets; null for a name the set does not hold.
const IconRecord* get_outline_icon(std::string_view name);
const IconRecord* get_solid_icon(std::string_view name);
// x, eye, check, search, eye-off, chevron-up, chevron-down.
const IconRecord* get_feather_icon(std::string_view name);

std::span<const std::string_view> outline_icon_names();
std::span<const std::string_view> solid_icon_names();
std::span<const std::string_view> feather_icon_names();

// Stops the program when an embedded icon file is not an SVG document (a build fault).
void check_file(bool well_formed);

}  // namespace zelkor::canvas::icons
