/*
 * Loads the embedded outline, solid and Feather icon files into three name-keyed tables of
 * IconRecord and answers lookups by exact name. Each getter owns a function-local static table, so
 * the first call for a set reads every file of that set and turns it into a record with
 * record_from_file; later calls only search it. record_from_file keeps the markup between the
 * root's start and end tags, moves the root's stroke attributes onto a wrapping group and keeps
 * the root's viewBox, using attribute to read the start tag. The name arrays are also handed out
 * as spans, so callers can enumerate each set.
 */
#include "zelkor/zelkor_canvas/icons/svg_icons.h"

#include <fmt/format.h>

#include <array>
#include <mutex>

#include "zelkor/zelkor_assets/embedded_assets.h"
#include "zelkor/zelkor_base/invariant.h"

namespace zelkor::canvas::icons {

namespace {

// The outline set, in the order the table is filled.
constexpr std::array<std::string_view, 111> OUTLINE_NAMES = {
    "check",
    "x-mark",
    "chevron-down",
    "chevron-up",
    "chevron-left",
    "chevron-right",
    "arrow-down",
    "arrow-up",
    "arrow-left",
    "arrow-right",
    "arrow-path",
    "arrows-pointing-out",
    "arrows-pointing-in",
    "magnifying-glass",
    "magnifying-glass-plus",
    "magnifying-glass-minus",
    "plus",
    "minus",
    "eye",
    "eye-slash",
    "trash",
    "pencil",
    "bars-3",
    "ellipsis-horizontal",
    "ellipsis-vertical",
    "squares-2x2",
    "rectangle-stack",
    "adjustments-horizontal",
    "funnel",
    "home",
    "cog",
    "user",
    "users",
    "heart",
    "star",
    "folder",
    "folder-open",
    "document",
    "document-text",
    "clipboard",
    "clipboard-document",
    "lock-closed",
    "lock-open",
    "key",
    "shield-check",
    "exclamation-triangle",
    "exclamation-circle",
    "information-circle",
    "question-mark-circle",
    "check-circle",
    "x-circle",
    "plus-circle",
    "minus-circle",
    "bell",
    "bell-alert",
    "envelope",
    "envelope-open",
    "chat-bubble-left",
    "phone",
    "photo",
    "camera",
    "video-camera",
    "microphone",
    "musical-note",
    "play",
    "pause",
    "stop",
    "speaker-wave",
    "speaker-x-mark",
    "paper-clip",
    "link",
    "share",
    "bookmark",
    "tag",
    "cloud-arrow-up",
    "cloud-arrow-down",
    "globe-alt",
    "wifi",
    "server",
    "calendar",
    "clock",
    "map-pin",
    "shopping-cart",
    "credit-card",
    "gift",
    "currency-dollar",
    "chart-bar",
    "computer-desktop",
    "printer",
    "moon",
    "sun",
    "sparkles",
    "bolt",
    "fire",
    "window",
    "code-bracket",
    "command-line",
    "cpu-chip",
    "cube",
    "puzzle-piece",
    "wrench-screwdriver",
    "beaker",
    "academic-cap",
    "book-open",
    "newspaper",
    "briefcase",
    "hand-thumb-up",
    "hand-thumb-down",
    "flag",
    "face-smile",
    "face-frown",
};

// The solid set. On the first solid lookup, each entry becomes the asset path
// icons/heroicons/solid/<name>.svg and is passed to assets::require.
constexpr std::array<std::string_view, 72> SOLID_NAMES = {
    "check",
    "x-mark",
    "x-circle",
    "check-circle",
    "plus-circle",
    "minus-circle",
    "exclamation-triangle",
    "exclamation-circle",
    "information-circle",
    "question-mark-circle",
    "eye",
    "eye-slash",
    "user",
    "users",
    "lock-closed",
    "lock-open",
    "key",
    "shield-check",
    "home",
    "cog",
    "heart",
    "star",
    "folder",
    "folder-open",
    "document",
    "document-text",
    "trash",
    "pencil",
    "bell",
    "bell-alert",
    "envelope",
    "envelope-open",
    "chat-bubble-left",
    "phone",
    "map-pin",
    "bookmark",
    "tag",
    "shopping-cart",
    "credit-card",
    "gift",
    "calendar",
    "clock",
    "cloud-arrow-up",
    "cloud-arrow-down",
    "photo",
    "camera",
    "video-camera",
    "microphone",
    "musical-note",
    "play",
    "pause",
    "stop",
    "speaker-wave",
    "speaker-x-mark",
    "moon",
    "sun",
    "sparkles",
    "bolt",
    "fire",
    "chart-bar",
    "server",
    "computer-desktop",
    "globe-alt",
    "wifi",
    "adjustments-horizontal",
    "funnel",
    "squares-2x2",
    "rectangle-stack",
    "flag",
    "hand-thumb-up",
    "hand-thumb-down",
    "face-smile",
};

// Only these seven names resolve in the Feather set; any other name, such as "activity", gets
// null.
constexpr std::array<std::string_view, 7> FEATHER_NAMES = {
    "x", "eye", "check", "search", "eye-off", "chevron-up", "chevron-down",
};

// The root element's attributes that draw the shapes. The published outline and Feather files
// keep their stroke on the root element; the document built for rasterising has a root of its
// own, so these move onto a group around the shapes, where they still apply to every shape.
constexpr std::array<std::string_view, 6> CARRIED_ATTRIBUTES = {
    "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "fill-rule",
};

// The value of attribute `name` in the start tag, if present.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    // Every occurrence of `name` is scanned, because the first one may sit inside another
    // attribute: looking up "stroke" first hits "stroke-width", where the character after the name
    // is '-' rather than '=', so the search moves on past it.
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        // A match counts only when whitespace comes before it; the tags passed in start with
        // "<svg", so a real attribute is never at position 0.
        const bool starts =
            at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t');
        const std::size_t eq = at + name.size();
        // Only the double-quoted form name="value" is read; single quotes, or spaces around '=',
        // are not matched.
        if (starts && eq + 1 < tag.size() && tag[eq] == '=' && tag[eq + 1] == '"') {
            const std::size_t end = tag.find('"', eq + 2);
            // A value with no closing quote yields no attribute instead of running to the end of
            // the tag.
            if (end == std::string_view::npos) return std::nullopt;
            // For `<svg viewBox="0 0 24 24"`, eq points at '=', the value starts two characters
            // later and ends before the closing quote, giving "0 0 24 24".
            return tag.substr(eq + 2, end - eq - 2);
        }
        // The search resumes after this occurrence, so the loop ends once find returns npos.
        at = eq;
    }
    return std::nullopt;
}

// Builds a record from a published file: the markup inside the root element, wrapped in a
// group that carries the root's stroke attributes, and the root's view box.
IconRecord record_from_file(std::string_view file) {
    // When "<svg" is absent, open is npos and the next find also returns npos, so check_file stops
    // the program before any substr uses a bad offset.
    const std::size_t open = file.find("<svg");
    const std::size_t open_end = file.find('>', open);
    // rfind takes the last end tag, so any svg element nested inside stays part of the inner
    // markup.
    const std::size_t close = file.rfind("</svg>");
    check_file(open != std::string_view::npos && open_end != std::string_view::npos &&
               close != std::string_view::npos && close > open_end);
    // The start tag without its '>'. attribute searches only this text, so attributes of the inner
    // shapes never reach the group.
    const std::string_view root = file.substr(open, open_end - open);
    std::string_view inner = file.substr(open_end + 1, close - open_end - 1);
    // Spaces and newlines around the shapes are trimmed; tabs are kept.
    while (!inner.empty() && (inner.front() == '\n' || inner.front() == ' '))
        inner.remove_prefix(1);
    while (!inner.empty() && (inner.back() == '\n' || inner.back() == ' ')) inner.remove_suffix(1);
    IconRecord record;
    std::string group;
    for (auto name : CARRIED_ATTRIBUTES) {
        if (auto value = attribute(root, name)) group += fmt::format(" {}=\"{}\"", name, *value);
    }
    // When the root has none of the carried attributes, the shapes are stored bare rather than in
    // an empty group. Otherwise the group lists them in CARRIED_ATTRIBUTES order, e.g. <g
    // stroke="x" stroke-width="1.5">.
    record.svg = group.empty() ? std::string(inner) : fmt::format("<g{}>{}</g>", group, inner);
    // A root without a viewBox leaves view_box unset.
    if (auto view_box = attribute(root, "viewBox")) record.view_box = std::string(*view_box);
    return record;
}

// N is deduced from the array, so reserve matches the set size and no rehash happens while the
// table fills.
template <std::size_t N>
std::unordered_map<std::string, IconRecord> load_table(
    std::string_view folder, const std::array<std::string_view, N>& names) {
    std::unordered_map<std::string, IconRecord> table;
    table.reserve(N);
    for (auto name : names) {
        // Each name maps to icons/<folder>/<name>.svg, e.g. icons/heroicons/outline/home.svg.
        auto bytes = assets::require(fmt::format("icons/{}/{}.svg", folder, name));
        // If a name were listed twice, emplace would keep its first record.
        table.emplace(std::string(name), record_from_file(assets::as_text(bytes)));
    }
    return table;
}

}  // namespace

// This sits outside the unnamed namespace because the header declares it; record_from_file calls
// it once per file.
void check_file(bool well_formed) {
    base::check(well_formed, "Embedded icon file is not an <svg> document");
}

const IconRecord* get_outline_icon(std::string_view name) {
    // A static local is initialised once, even when first calls run concurrently. The table is
    // never changed afterwards, so the returned pointers stay valid for the life of the program.
    static const auto table = load_table("heroicons/outline", OUTLINE_NAMES);
    // The map is keyed by std::string, so each lookup copies the view into a string; matching is
    // exact and case-sensitive.
    auto it = table.find(std::string(name));
    return it == table.end() ? nullptr : &it->second;
}

const IconRecord* get_solid_icon(std::string_view name) {
    static const auto table = load_table("heroicons/solid", SOLID_NAMES);
    auto it = table.find(std::string(name));
    return it == table.end() ? nullptr : &it->second;
}

const IconRecord* get_feather_icon(std::string_view name) {
    static const auto table = load_table("feather", FEATHER_NAMES);
    auto it = table.find(std::string(name));
    return it == table.end() ? nullptr : &it->second;
}

// The arrays have static storage, so these spans never dangle. They list names in array order, not
// in the map's iteration order.
std::span<const std::string_view> outline_icon_names() {
    return OUTLINE_NAMES;
}
std::span<const std::string_view> solid_icon_names() {
    return SOLID_NAMES;
}
std::span<const std::string_view> feather_icon_names() {
    return FEATHER_NAMES;
}

}  // namespace zelkor::canvas::icons
