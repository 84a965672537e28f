/*
 * Converts a Manifest to and from its JSON file form using nlohmann's ordered_json, so members
 * come out in the order they are assigned. Writing builds one object for the manifest, each frame
 * and each mouse state, then dumps the whole tree as one string. Reading parses the text with a
 * callback that refuses repeated keys, then walks the tree through read_manifest, read_frame and
 * read_mouse. Each of these wraps its object in Fields to fetch required and optional members.
 * Every reader failure throws ReadError through fail, and the one try in parse_manifest turns it,
 * or the JSON library's own exception, into the error text of the expected.
 */
#include "game/tessaglobe_pedagogy/manifest.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <utility>

namespace tessaglobe::pedagogy {
namespace {

using Json = nlohmann::ordered_json;

// A reading error of our own (as opposed to the JSON reader's), carried out of the nested
// readers and turned into the result's text at the one catch in parse_manifest.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every reading check ends here. The throw unwinds through all the nested readers to
// parse_manifest, so no reader ever hands back a half-read value.
[[noreturn]] void fail(std::string message) {
    throw ReadError(message);
}

// ---- Writing ----

Json mouse_json(const MouseState& mouse) {
    // ordered_json keeps assignment order, so the keys come out as button, state, and then
    // modifier, which is written only when it is set.
    Json j = Json::object();
    j["button"] = to_json_string(mouse.button);
    j["state"] = to_json_string(mouse.state);
    if (mouse.modifier) j["modifier"] = to_json_string(*mouse.modifier);
    return j;
}

// The assignment order is the file's key order. Absent optionals are skipped rather than written
// as null, which the reader would refuse as the wrong type.
Json frame_json(const ManifestFrame& frame) {
    Json j = Json::object();
    j["index"] = frame.index;
    j["file"] = frame.file;
    j["narration"] = frame.narration;
    if (frame.annotation) j["annotation"] = *frame.annotation;
    j["duration_hint_ms"] = frame.duration_hint_ms;
    if (frame.mouse) j["mouse"] = mouse_json(*frame.mouse);
    if (frame.keyboard_event) {
        Json k = Json::object();
        k["key"] = frame.keyboard_event->key;
        k["label"] = frame.keyboard_event->label;
        j["keyboard_event"] = std::move(k);
    }
    return j;
}

// ---- Reading ----

// One object being read: its members by key, and the keys that a reader has asked for.
class Fields {
public:
    // The type is checked before any lookup, so a wrong value fails with text such as "a manifest
    // must be an object". Only a reference is kept, so the JSON value must outlive this Fields.
    Fields(const Json& object, std::string_view what) : object_(object) {
        if (!object.is_object()) fail(fmt_expected(what, "an object"));
    }

    // A key that is present with a null value still gives a non-null pointer. Its reader then
    // refuses the null, which is why "next": null reads as "`next` must be a string".
    const Json* optional(const char* key) const {
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    const Json& required(const char* key) const {
        const Json* value = optional(key);
        if (value == nullptr) fail(std::string("missing field `") + key + "`");
        return *value;
    }

    // For example, ("`variations`", "an array") gives "`variations` must be an array".
    static std::string fmt_expected(std::string_view what, std::string_view type) {
        return std::string(what) + " must be " + std::string(type);
    }

private:
    const Json& object_;
};

std::string key_name(const char* key) {
    return std::string("`") + key + "`";
}

// Only a JSON string passes. Null, a number, an array or an object each fail with a message that
// names the key.
std::string read_text(const Json& value, const char* key) {
    if (!value.is_string()) fail(Fields::fmt_expected(key_name(key), "a string"));
    return value.get<std::string>();
}

std::uint64_t read_unsigned(const Json& value, const char* key, std::uint64_t max) {
    // Only a plain non-negative integer counts: -1, 2.5 and 1e3 are all refused rather than
    // wrapped, truncated or rounded into some other frame's number.
    if (!value.is_number_unsigned()) {
        fail(Fields::fmt_expected(key_name(key), "a non-negative integer"));
    }
    const auto n = value.get<std::uint64_t>();
    // For duration_hint_ms the limit is 4294967295, so 4294967296 fails as "`duration_hint_ms` is
    // out of range: 4294967296".
    if (n > max) fail(key_name(key) + " is out of range: " + std::to_string(n));
    return n;
}

// This is a linear scan for an exact, case-sensitive match, so "Left" is refused. Because fail
// never returns, the function needs no return after the loop.
template <typename E, std::size_t N>
E read_enum(const Json& value, const char* key, const std::pair<std::string_view, E> (&table)[N]) {
    const std::string text = read_text(value, key);
    for (const auto& [name, e] : table) {
        if (text == name) return e;
    }
    fail("unknown variant `" + text + "` for " + key_name(key));
}

// These names must match the strings that to_json_string gives, or a written file would not read
// back.
constexpr std::pair<std::string_view, MouseButton> BUTTONS[] = {{"left", MouseButton::Left}};
constexpr std::pair<std::string_view, MouseButtonState> STATES[] = {
    {"down", MouseButtonState::Down}, {"up", MouseButtonState::Up}};
constexpr std::pair<std::string_view, InputModifier> MODIFIERS[] = {
    {"ctrl", InputModifier::Ctrl}, {"shift", InputModifier::Shift}};

MouseState read_mouse(const Json& value) {
    const Fields f(value, "`mouse`");
    MouseState mouse;
    mouse.button = read_enum(f.required("button"), "button", BUTTONS);
    mouse.state = read_enum(f.required("state"), "state", STATES);
    if (const Json* m = f.optional("modifier"))
        mouse.modifier = read_enum(*m, "modifier", MODIFIERS);
    return mouse;
}

// Fields are checked in this order, so a frame that lacks several of them reports the first one
// missing in this sequence.
ManifestFrame read_frame(const Json& value) {
    const Fields f(value, "a frame");
    ManifestFrame frame;
    frame.index =
        read_unsigned(f.required("index"), "index", std::numeric_limits<std::uint64_t>::max());
    frame.file = read_text(f.required("file"), "file");
    frame.narration = read_text(f.required("narration"), "narration");
    if (const Json* a = f.optional("annotation")) frame.annotation = read_text(*a, "annotation");
    // The limit passed in is the uint32 maximum, so the cast cannot truncate.
    frame.duration_hint_ms =
        static_cast<std::uint32_t>(read_unsigned(f.required("duration_hint_ms"), "duration_hint_ms",
                                                 std::numeric_limits<std::uint32_t>::max()));
    if (const Json* m = f.optional("mouse")) frame.mouse = read_mouse(*m);
    if (const Json* k = f.optional("keyboard_event")) {
        const Fields kf(*k, "`keyboard_event`");
        // Braced initialisers run left to right, so a missing key is reported before a missing
        // label.
        frame.keyboard_event = KeyboardEvent{read_text(kf.required("key"), "key"),
                                             read_text(kf.required("label"), "label")};
    }
    return frame;
}

// The four header strings are read first, then the optional links, then variations, then frames.
Manifest read_manifest(const Json& value) {
    const Fields f(value, "a manifest");
    Manifest m;
    m.id = read_text(f.required("id"), "id");
    m.title = read_text(f.required("title"), "title");
    m.version = read_text(f.required("version"), "version");
    m.locale = read_text(f.required("locale"), "locale");
    if (const Json* p = f.optional("prerequisite")) m.prerequisite = read_text(*p, "prerequisite");
    if (const Json* n = f.optional("next")) m.next = read_text(*n, "next");
    if (const Json* v = f.optional("variations")) {
        if (!v->is_array()) fail(Fields::fmt_expected("`variations`", "an array"));
        // The vector is made present before any item is read, so "variations": [] reads back
        // present but empty, just as the writer produced it.
        m.variations.emplace();
        for (const Json& item : *v) m.variations->push_back(read_text(item, "variations"));
    }
    const Json& frames = f.required("frames");
    if (!frames.is_array()) fail(Fields::fmt_expected("`frames`", "an array"));
    // Frames are kept in array order. Their index is taken as written, and it is not checked
    // against the frame's position or against the other frames.
    for (const Json& item : frames) m.frames.push_back(read_frame(item));
    return m;
}

}  // namespace

// There is only one button, so the argument is not inspected.
std::string_view to_json_string(MouseButton) {
    return "left";
}

// Any value other than Down is written as "up".
std::string_view to_json_string(MouseButtonState state) {
    return state == MouseButtonState::Down ? "down" : "up";
}

// Any value other than Ctrl is written as "shift".
std::string_view to_json_string(InputModifier modifier) {
    return modifier == InputModifier::Ctrl ? "ctrl" : "shift";
}

std::string to_json(const Manifest& manifest) {
    Json j = Json::object();
    j["id"] = manifest.id;
    j["title"] = manifest.title;
    j["version"] = manifest.version;
    j["locale"] = manifest.locale;
    if (manifest.prerequisite) j["prerequisite"] = *manifest.prerequisite;
    if (manifest.next) j["next"] = *manifest.next;
    if (manifest.variations) j["variations"] = *manifest.variations;
    Json frames = Json::array();
    for (const auto& frame : manifest.frames) frames.push_back(frame_json(frame));
    j["frames"] = std::move(frames);
    return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::expected<Manifest, std::string> parse_manifest(std::string_view text) {
    // The DOM keeps only the last of two equal keys, so duplicates are caught while parsing:
    // one set of seen keys per open object.
    std::vector<std::set<std::string>> open_objects;
    // For key events, `parsed` holds the key text. A throw from fail here aborts the parse and is
    // caught below as a ReadError. There is one set per open object, so equal keys in sibling or
    // nested objects never clash.
    const Json::parser_callback_t check_keys = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
                open_objects.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                // This pop is guarded against an empty stack.
                if (!open_objects.empty()) open_objects.pop_back();
                break;
            case Json::parse_event_t::key: {
                const auto& key = parsed.get_ref<const std::string&>();
                if (!open_objects.empty() && !open_objects.back().insert(key).second) {
                    fail("duplicate field `" + key + "`");
                }
                break;
            }
            default:
                break;
        }
        // Returning true keeps every value, so the check leaves the parsed tree unchanged.
        return true;
    };
    try {
        // Malformed text, including empty input, makes the parser throw a parse_error, whose
        // message the tests expect to contain "parse error".
        const Json j = Json::parse(text.begin(), text.end(), check_keys);
        return read_manifest(j);
    } catch (const ReadError& e) {
        return std::unexpected(std::string(e.what()));
    } catch (const Json::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace tessaglobe::pedagogy
