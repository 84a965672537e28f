#include "zelkor/zelkor_canvas/theme/system_colors.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "zelkor/zelkor_base/log.h"

namespace zelkor::canvas {
namespace {

bool on_main_thread() {
    return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

unsigned hex_byte(float channel) {
    // Clamped to 0..255 and truncated, as the rest of the program turns channels into bytes.
    return static_cast<unsigned>(std::clamp(channel * 255.0f, 0.0f, 255.0f));
}

// The platform read. Only macOS names these colours; this build has no such platform layer,
// so the table stays empty with a light appearance.
SystemColors read_platform_colors() {
    return SystemColors{};
}

}  // namespace

void log_color(std::string_view name, const Color& color) {
    if (!log::enabled(log::Level::Info)) return;
    log::info("macOS {} detected: rgba({:.3f}, {:.3f}, {:.3f}, {:.3f}) = #{:02X}{:02X}{:02X}", name,
              color.r, color.g, color.b, color.a, hex_byte(color.r), hex_byte(color.g),
              hex_byte(color.b));
}

SystemColors query_system_colors() {
    if (!on_main_thread()) {
        log::warn("query_system_colors called from non-main thread, returning defaults");
        return SystemColors{};
    }
    SystemColors colors = read_platform_colors();
    const std::pair<const char*, const std::optional<Color>*> named[] = {
        {"controlAccentColor", &colors.control_accent},
        {"selectedMenuItemColor", &colors.selected_menu_item},
        {"selectedTextBackgroundColor", &colors.selected_text_background},
        {"windowBackgroundColor", &colors.window_background},
        {"controlBackgroundColor", &colors.control_background},
        {"labelColor", &colors.label},
        {"secondaryLabelColor", &colors.secondary_label},
        {"separatorColor", &colors.separator},
    };
    for (const auto& [name, color] : named) {
        if (*color) log_color(name, **color);
    }
    return colors;
}

const SystemColors& init_system_colors() {
    // A function-local static is the once-only cell: its initialisation runs exactly once and
    // concurrent first callers wait for it.
    static const SystemColors table = query_system_colors();
    return table;
}

}  // namespace zelkor::canvas
