#pragma once

#include <optional>
#include <string_view>

#include "zelkor/zelkor_canvas/draw/color.h"

// The operating system's own palette, read once per process. Only macOS has these named
// colours; everywhere else (and off the main thread) the table is empty and the appearance
// light, so every derivation falls back to the theme's own anchors.
namespace zelkor::canvas {

struct SystemColors {
    std::optional<Color> control_accent;
    std::optional<Color> selected_menu_item;
    std::optional<Color> selected_text_background;
    std::optional<Color> window_background;
    std::optional<Color> control_background;
    std::optional<Color> label;
    std::optional<Color> secondary_label;
    std::optional<Color> separator;
    bool is_dark = false;
};

// Fills the process-wide table on first call (concurrent first callers wait for the one that
// fills it); later calls return at once. Returns the table, which never changes afterwards.
const SystemColors& init_system_colors();

// Reads a fresh table from the platform. Off the main thread it logs a warning and returns
// the empty table; on platforms without named system colours the table is empty.
SystemColors query_system_colors();

// One informational line per colour found, with the platform's name for it:
// "macOS {name} detected: rgba(r, g, b, a) = #RRGGBB".
void log_color(std::string_view name, const Color& color);

}  // namespace zelkor::canvas
