// The debug forms of the view tree's records, as log lines print them.

#include <fmt/format.h>

#include <string_view>
#include <type_traits>
#include <variant>

#include "zelkor/zelkor_base/debug_format.h"
#include "zelkor/zelkor_canvas/view_tree/layout.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_event.h"
#include "zelkor/zelkor_canvas/view_tree/view_id.h"

namespace zelkor::canvas {

using base::debug;

// Null ids print as "ViewId(null)"; any other prints its index and version joined by "v", so index
// 4 at version 1 gives "ViewId(4v1)".
std::string debug(ViewId id) {
    if (id.is_null()) return "ViewId(null)";
    return fmt::format("ViewId({}v{})", id.index, id.version);
}

std::string debug(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Started:
            return "Started";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Cancelled:
            return "Cancelled";
    }
    // Reached only by a value outside the four enumerators, which then prints as "Started" rather
    // than as nothing.
    return "Started";
}

namespace {

// Returns the character in single quotes: quote, backslash, newline, tab and carriage return
// become two-character escapes; the remaining control characters, DEL, surrogates and values past
// the Unicode range become a hex escape; everything else is written as UTF-8.
std::string char_debug(char32_t c) {
    // Printable characters as themselves in single quotes; the rest as a Unicode escape.
    if (c == U'\'') return "'\\''";
    if (c == U'\\') return "'\\\\'";
    if (c == U'\n') return "'\\n'";
    if (c == U'\t') return "'\\t'";
    if (c == U'\r') return "'\\r'";
    if (c < 0x20 || c == 0x7f || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
        return fmt::format("'\\u{{{:x}}}'", static_cast<std::uint32_t>(c));
    }
    std::string utf8;
    // The branch is picked by how many payload bits the value needs. For U+00E9 (0xe9, below
    // 0x800) the two-byte branch gives 0xc0 | (0xe9 >> 6) = 0xc3, then 0x80 | (0xe9 & 0x3f) =
    // 0xa9.
    if (c < 0x80) {
        utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
        utf8 += static_cast<char>(0xc0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        utf8 += static_cast<char>(0xe0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        utf8 += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        // Only 0x10000 through 0x10ffff reach here, since larger values were escaped above. So c
        // >> 18 is at most 4, and the lead byte stays between 0xf0 and 0xf4.
        utf8 += static_cast<char>(0xf0 | (c >> 18));
        utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        utf8 += static_cast<char>(0x80 | (c & 0x3f));
    }
    return "'" + utf8 + "'";
}

// The field list shared by every event derived from MouseButtonEvent. debug(ViewEvent) prefixes it
// with the event's kind name, so one helper serves all button events.
std::string button_fields(const view_event::MouseButtonEvent& e) {
    return fmt::format("{{ button: {}, x: {}, y: {}, shift: {}, ctrl: {}, alt: {}, cmd: {} }}",
                       debug(e.button), debug(e.x), debug(e.y), debug(e.shift), debug(e.ctrl),
                       debug(e.alt), debug(e.cmd));
}

// The same for every event derived from KeyEvent: the key and the four modifier flags, without the
// kind name.
std::string key_fields(const view_event::KeyEvent& e) {
    return fmt::format("{{ key: {}, shift: {}, ctrl: {}, alt: {}, cmd: {} }}", debug(e.key),
                       debug(e.shift), debug(e.ctrl), debug(e.alt), debug(e.cmd));
}

}  // namespace

// The static_assert in the last branch lets that branch compile only for AppResumed. A new
// ViewEvent alternative therefore stops the build here until it is given a name.
std::string_view event_kind_name(const ViewEvent& event) {
    using namespace view_event;
    return std::visit(
        [](const auto& e) -> std::string_view {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, MouseEnter>) {
                return "MouseEnter";
            } else if constexpr (std::is_same_v<E, MouseLeave>) {
                return "MouseLeave";
            } else if constexpr (std::is_same_v<E, MouseMove>) {
                return "MouseMove";
            } else if constexpr (std::is_same_v<E, MouseDown>) {
                return "MouseDown";
            } else if constexpr (std::is_same_v<E, MouseUp>) {
                return "MouseUp";
            } else if constexpr (std::is_same_v<E, Click>) {
                return "Click";
            } else if constexpr (std::is_same_v<E, KeyDown>) {
                return "KeyDown";
            } else if constexpr (std::is_same_v<E, KeyUp>) {
                return "KeyUp";
            } else if constexpr (std::is_same_v<E, Focus>) {
                return "Focus";
            } else if constexpr (std::is_same_v<E, Blur>) {
                return "Blur";
            } else if constexpr (std::is_same_v<E, BackgroundFocus>) {
                return "BackgroundFocus";
            } else if constexpr (std::is_same_v<E, RestoreFocus>) {
                return "RestoreFocus";
            } else if constexpr (std::is_same_v<E, CharacterInput>) {
                return "CharacterInput";
            } else if constexpr (std::is_same_v<E, MouseWheel>) {
                return "MouseWheel";
            } else if constexpr (std::is_same_v<E, Command>) {
                return "Command";
            } else if constexpr (std::is_same_v<E, Touch>) {
                return "Touch";
            } else if constexpr (std::is_same_v<E, AppSuspended>) {
                return "AppSuspended";
            } else {
                static_assert(std::is_same_v<E, AppResumed>);
                return "AppResumed";
            }
        },
        event);
}

std::string debug(const ViewEvent& event) {
    using namespace view_event;
    return std::visit(
        [&event](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            // The name comes from the whole event, not from e, so every branch spells the kind
            // exactly as event_kind_name does.
            const std::string name(event_kind_name(event));
            // Only MouseEnter and MouseMove print coordinates here; MouseLeave falls through to
            // the last branch. The two is_base_of tests below catch every alternative derived from
            // the button or key event bases without naming them.
            if constexpr (std::is_same_v<E, MouseEnter> || std::is_same_v<E, MouseMove>) {
                return fmt::format("{} {{ x: {}, y: {} }}", name, debug(e.x), debug(e.y));
            } else if constexpr (std::is_base_of_v<MouseButtonEvent, E>) {
                return name + " " + button_fields(e);
            } else if constexpr (std::is_base_of_v<KeyEvent, E>) {
                return name + " " + key_fields(e);
            } else if constexpr (std::is_same_v<E, CharacterInput>) {
                return "CharacterInput { character: " + char_debug(e.character) + " }";
            } else if constexpr (std::is_same_v<E, MouseWheel>) {
                return fmt::format("MouseWheel {{ delta_x: {}, delta_y: {} }}", debug(e.delta_x),
                                   debug(e.delta_y));
            } else if constexpr (std::is_same_v<E, Command>) {
                return "Command { id: " + debug(e.id) + " }";
            } else if constexpr (std::is_same_v<E, Touch>) {
                // The touch id is printed directly by fmt; every other field goes through debug.
                return fmt::format("Touch {{ phase: {}, id: {}, x: {}, y: {}, pressure: {} }}",
                                   debug(e.phase), e.id, debug(e.x), debug(e.y), debug(e.pressure));
            } else {
                // The rest carry no fields: their debug form is their name.
                return name;
            }
        },
        event);
}

// As in event_kind_name, the static_assert turns a new lifecycle alternative into a build error
// rather than a wrong name.
std::string_view ViewLifecycleState::name() const {
    return std::visit(
        [](const auto& s) -> std::string_view {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Attached>) {
                return "Attached";
            } else if constexpr (std::is_same_v<S, Suspended>) {
                return "Suspended";
            } else if constexpr (std::is_same_v<S, Floating>) {
                return "Floating";
            } else {
                static_assert(std::is_same_v<S, Destroyed>);
                return "Destroyed";
            }
        },
        state);
}

// Kinds that carry only a view print as Kind(view). CircularParent adds the parent, and
// InvalidTransition adds the from and to names; fields a kind does not use are left out.
std::string debug(const StateTransitionError& e) {
    using Kind = StateTransitionError::Kind;
    switch (e.kind) {
        case Kind::ViewNotFound:
            return "ViewNotFound(" + debug(e.view_id) + ")";
        case Kind::AlreadySuspended:
            return "AlreadySuspended(" + debug(e.view_id) + ")";
        case Kind::NotSuspended:
            return "NotSuspended(" + debug(e.view_id) + ")";
        case Kind::ViewDestroyed:
            return "ViewDestroyed(" + debug(e.view_id) + ")";
        case Kind::AlreadyFloating:
            return "AlreadyFloating(" + debug(e.view_id) + ")";
        case Kind::ParentNotFound:
            return "ParentNotFound(" + debug(e.view_id) + ")";
        case Kind::AnchorNotFound:
            return "AnchorNotFound(" + debug(e.view_id) + ")";
        case Kind::CircularParent:
            return "CircularParent { view_id: " + debug(e.view_id) +
                   ", parent_id: " + debug(e.parent_id) + " }";
        case Kind::InvalidTransition:
            return "InvalidTransition { view_id: " + debug(e.view_id) + ", from: " + debug(e.from) +
                   ", to: " + debug(e.to) + " }";
    }
    // Reached only by a kind value outside the enum, which prints as ViewNotFound with the view
    // id.
    return "ViewNotFound(" + debug(e.view_id) + ")";
}

}  // namespace zelkor::canvas
