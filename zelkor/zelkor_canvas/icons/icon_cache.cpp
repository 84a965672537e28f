/*
 * Turns icon IDs of the form "library:name" into coloured SVG documents and renders them into RGBA
 * pixel buffers. IconCache::get_icon first builds the document with icon_document, which looks the
 * name up in one of three built-in icon tables, wraps it in an svg root and swaps currentColor and
 * a few dark colours for the requested colour. It then passes the document to render_svg.
 * render_svg reaches librsvg and Cairo only through the function table from svg_library, loaded
 * once on first use. It scales the document to fit the requested box, draws it into a Cairo ARGB32
 * surface and repacks each pixel as four bytes.
 */
#include "zelkor/zelkor_canvas/icons/icon_cache.h"

#include <cairo.h>
#include <fmt/format.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/shared_library.h"
#include "zelkor/zelkor_base/utf8.h"
#include "zelkor/zelkor_canvas/icons/svg_icons.h"

namespace zelkor::canvas::icons {

namespace {

// Cairo's image surfaces stop at 32767 pixels a side.
constexpr std::uint32_t MAX_PIXMAP_SIDE = 32767;

// Maps a channel in 0..1 to a byte and clamps the result: NaN and anything at or below zero give
// 0, and anything that rounds to 255 or more gives 255. For example, 0.5 scales to 127.5 and
// rounds to 128.
std::uint8_t channel_byte(float value) {
    const float scaled = std::round(value * 255.0f);  // halves away from zero
    // The negated comparison is also true for NaN, so NaN goes to 0 as well.
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

// Each search resumes just past the inserted text, so text inside a replacement is never matched
// again.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

SvgError not_found(std::string detail) {
    return {SvgError::Kind::IconNotFound, std::move(detail)};
}

// librsvg is loaded when the first icon is drawn. Linked into the program, it and what it
// brings (cairo, pango, libxml2, ICU, GIO and some twenty more) were mapped and relocated at
// every start, tens of milliseconds before the first log line, though the game draws its
// first icon only after its first frame. Its own dependencies give cairo's and GLib's
// functions.
struct Svg {
    // Each field has the exact type of the librsvg, GLib or Cairo function bound to it, so calls
    // through the table are type-checked like direct calls.
    decltype(&rsvg_handle_new_from_data) new_from_data = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsic_dimensions = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size_in_pixels = nullptr;
    decltype(&rsvg_handle_render_document) render_document = nullptr;
    decltype(&g_object_unref) object_unref = nullptr;
    decltype(&g_error_free) error_free = nullptr;
    decltype(&cairo_image_surface_create) image_surface_create = nullptr;
    decltype(&cairo_surface_status) surface_status = nullptr;
    decltype(&cairo_surface_destroy) surface_destroy = nullptr;
    decltype(&cairo_surface_flush) surface_flush = nullptr;
    decltype(&cairo_image_surface_get_data) image_surface_get_data = nullptr;
    decltype(&cairo_image_surface_get_stride) image_surface_get_stride = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
};

// librsvg asks GLib for the user's languages, which GLib takes from these variables, and stops
// the whole program (a Rust panic across the C boundary) when one of them is not UTF-8. The
// program itself reads no locale, so such a value is dropped before the library is loaded.
void drop_locale_variables_that_are_not_utf8() {
    // Unset and valid variables are left alone; each invalid one is removed from the environment.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || zelkor::base::utf8::is_valid(value)) continue;
        zelkor::log::warn("Ignoring the locale variable {}: its value is not valid UTF-8", name);
        ::unsetenv(name);
    }
}

std::expected<Svg, std::string> load_svg() {
    // This must run before the library is opened, so librsvg never reads a bad value.
    drop_locale_variables_that_are_not_utf8();
    auto library = zelkor::base::SharedLibrary::open("librsvg-2.so.2", "librsvg");
    if (!library) return std::unexpected(library.error());
    Svg svg;
    library->bind(svg.new_from_data, "rsvg_handle_new_from_data");
    library->bind(svg.intrinsic_dimensions, "rsvg_handle_get_intrinsic_dimensions");
    library->bind(svg.intrinsic_size_in_pixels, "rsvg_handle_get_intrinsic_size_in_pixels");
    library->bind(svg.render_document, "rsvg_handle_render_document");
    library->bind(svg.object_unref, "g_object_unref");
    library->bind(svg.error_free, "g_error_free");
    library->bind(svg.image_surface_create, "cairo_image_surface_create");
    library->bind(svg.surface_status, "cairo_surface_status");
    library->bind(svg.surface_destroy, "cairo_surface_destroy");
    library->bind(svg.surface_flush, "cairo_surface_flush");
    library->bind(svg.image_surface_get_data, "cairo_image_surface_get_data");
    library->bind(svg.image_surface_get_stride, "cairo_image_surface_get_stride");
    library->bind(svg.create, "cairo_create");
    library->bind(svg.destroy, "cairo_destroy");
    // The table is returned only when complete() succeeds; otherwise its error becomes the load
    // error.
    if (auto complete = library->complete(); !complete) {
        return std::unexpected(complete.error());
    }
    return svg;
}

std::expected<const Svg*, std::string> svg_library() {
    // The function-local static is initialised once, thread-safely. A failed load is kept as well,
    // so later calls return the same error without trying again.
    static const std::expected<Svg, std::string> loaded = load_svg();
    if (!loaded) return std::unexpected(loaded.error());
    // The pointer refers to the static, so it stays valid for the rest of the program.
    return &*loaded;
}

}  // namespace

std::string SvgError::text() const {
    switch (kind) {
        case Kind::ParseError:
            return fmt::format("SVG parse error: {}", detail);
        case Kind::RenderError:
            return fmt::format("SVG render error: {}", detail);
        case Kind::IconNotFound:
            return fmt::format("Icon not found: {}", detail);
    }
    return detail;
}

std::string color_text(Color color) {
    return fmt::format("#{:02X}{:02X}{:02X}", channel_byte(color.r), channel_byte(color.g),
                       channel_byte(color.b));
}

std::expected<IconPixels, SvgError> render_svg(std::string_view svg, std::uint32_t width,
                                               std::uint32_t height) {
    const auto library = svg_library();
    if (!library) return std::unexpected(SvgError{SvgError::Kind::RenderError, library.error()});
    const Svg& lib = **library;
    GError* error = nullptr;
    // Parsing happens before the size check, so a malformed document is reported as a ParseError
    // even when the requested size is zero.
    RsvgHandle* handle = lib.new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                           static_cast<gsize>(svg.size()), &error);
    if (!handle) {
        // The message is copied out before the GError is freed.
        std::string message = error ? error->message : "unknown error";
        if (error) lib.error_free(error);
        return std::unexpected(SvgError{SvgError::Kind::ParseError, message});
    }
    // Every return path after a successful parse calls this lambda, so the handle is released
    // exactly once.
    auto release_handle = [&] { lib.object_unref(handle); };
    // Zero or oversized sides are rejected before any surface is made. The upper bound also keeps
    // the int casts below in range.
    if (width == 0 || height == 0 || width > MAX_PIXMAP_SIDE || height > MAX_PIXMAP_SIDE) {
        release_handle();
        return std::unexpected(SvgError{SvgError::Kind::RenderError, "Failed to create pixmap"});
    }

    // The document's size: its width and height when given, else its view box.
    double document_width = 0.0;
    double document_height = 0.0;
    gboolean has_width = FALSE, has_height = FALSE, has_view_box = FALSE;
    RsvgLength length_w{}, length_h{};
    RsvgRectangle view_box{};
    lib.intrinsic_dimensions(handle, &has_width, &length_w, &has_height, &length_h, &has_view_box,
                             &view_box);
    // If there is no pixel size and no view box, both document sizes stay 0.
    if (!lib.intrinsic_size_in_pixels(handle, &document_width, &document_height)) {
        if (has_view_box) {
            document_width = view_box.width;
            document_height = view_box.height;
        }
    }
    // A zero document size makes these ratios infinite, and the not-finite check below then skips
    // drawing. For example, a 48x24 box and a 24x24 document give ratios 2 and 1, so the scale is
    // 1.
    float scale_x = static_cast<float>(width) / static_cast<float>(document_width);
    float scale_y = static_cast<float>(height) / static_cast<float>(document_height);
    // Taking the smaller ratio keeps the aspect ratio. A NaN width ratio falls back to the height
    // ratio.
    float scale = std::isnan(scale_x) ? scale_y : std::min(scale_x, scale_y);

    cairo_surface_t* surface = lib.image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (lib.surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        lib.surface_destroy(surface);
        release_handle();
        return std::unexpected(SvgError{SvgError::Kind::RenderError, "Failed to create pixmap"});
    }
    cairo_t* cr = lib.create(surface);
    // When the scale is not a finite positive number, nothing is drawn and the freshly created
    // surface is returned still cleared, fully transparent.
    if (std::isfinite(scale) && scale > 0.0f) {
        // The viewport is anchored at the origin, so any leftover space lies on the right or
        // bottom. In the 48x24 example the icon fills the left 24x24.
        const RsvgRectangle viewport{0.0, 0.0, document_width * scale, document_height * scale};
        if (!lib.render_document(handle, cr, &viewport, &error)) {
            std::string message = error ? error->message : "unknown error";
            if (error) lib.error_free(error);
            lib.destroy(cr);
            lib.surface_destroy(surface);
            release_handle();
            return std::unexpected(SvgError{SvgError::Kind::RenderError, message});
        }
    }
    lib.destroy(cr);
    // Flushing ensures all drawing has reached the memory that is read below.
    lib.surface_flush(surface);

    // Cairo's ARGB32 is one native-endian 32-bit word per pixel (alpha in the top byte), already
    // premultiplied; the bytes we hand out are R, G, B, A.
    IconPixels pixels(static_cast<std::size_t>(width) * height * 4);
    const unsigned char* data = lib.image_surface_get_data(surface);
    // A row can be padded beyond width*4 bytes, so rows are addressed by the stride, not by the
    // width.
    const int stride = lib.image_surface_get_stride(surface);
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t word = 0;
            // memcpy reads the word in native byte order without assuming alignment; the shifts
            // then pick channels out by value, which works on either endianness.
            std::memcpy(&word, row + x * 4, 4);
            std::uint8_t* out = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            // For example, the word 0x80800000 (half-transparent red, premultiplied) becomes
            // R=0x80, G=0, B=0, A=0x80.
            out[0] = static_cast<std::uint8_t>(word >> 16);
            out[1] = static_cast<std::uint8_t>(word >> 8);
            out[2] = static_cast<std::uint8_t>(word);
            out[3] = static_cast<std::uint8_t>(word >> 24);
        }
    }
    lib.surface_destroy(surface);
    release_handle();
    return pixels;
}

const IconCache& IconCache::instance() {
    // One shared cache is created on the first call and returned on every call.
    static const IconCache cache;
    return cache;
}

std::expected<std::string, SvgError> IconCache::icon_document(std::string_view id,
                                                              Color color) const {
    // The colour text is built before the ID is checked, so it is computed even for invalid IDs.
    const std::string colour = color_text(color);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Splits on every colon. "feather:x" gives two parts; "feather" gives one and "a:b:c" gives
    // three, and both are rejected. "feather:" gives an empty name that is still looked up. For
    // the last part, colon is npos, and substr clamps the length to the end of the ID.
    while (true) {
        const std::size_t colon = id.find(':', start);
        parts.push_back(id.substr(start, colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (parts.size() != 2) {
        return std::unexpected(not_found(fmt::format("Invalid icon ID format: {}", id)));
    }
    const std::string_view library = parts[0];
    const std::string_view name = parts[1];
    const IconRecord* record = nullptr;
    if (library == "heroicons-solid") {
        record = get_solid_icon(name);
        if (!record) {
            return std::unexpected(
                not_found(fmt::format("Unknown heroicons-solid icon: {}", name)));
        }
    } else if (library == "heroicons-outline") {
        record = get_outline_icon(name);
        if (!record) {
            return std::unexpected(
                not_found(fmt::format("Unknown heroicons-outline icon: {}", name)));
        }
    } else if (library == "feather") {
        record = get_feather_icon(name);
        if (!record) {
            return std::unexpected(not_found(fmt::format("Unknown feather icon: {}", name)));
        }
    } else {
        return std::unexpected(not_found(fmt::format("Unknown icon library: {}", library)));
    }
    // The 24x24 box is used for records without their own view box.
    const std::string view_box = record->view_box.value_or("0 0 24 24");
    std::string_view root_fill = "none";
    // Only library names containing "solid" get a currentColor root fill. The other libraries get
    // fill none, so their stroke-drawn shapes are not filled in.
    if (library.find("solid") != std::string_view::npos) root_fill = "currentColor";
    std::string document =
        fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="{}" fill="{}">{}</svg>)",
                    view_box, root_fill, record->svg);
    // This also rewrites the root fill inserted just above.
    replace_all(document, "currentColor", colour);
    // Only these exact double-quoted attribute forms are rewritten. For example, stroke="#000"
    // becomes stroke="#1A2B3C" for that colour, while colours inside style attributes stay
    // unchanged.
    for (std::string_view attr : {"stroke", "fill"}) {
        for (std::string_view value : {"#0F172A", "#0f172a", "#000", "#000000", "black"}) {
            replace_all(document, fmt::format("{}=\"{}\"", attr, value),
                        fmt::format("{}=\"{}\"", attr, colour));
        }
    }
    return document;
}

std::expected<IconPixels, SvgError> IconCache::get_icon(std::string_view id, std::uint32_t width,
                                                        std::uint32_t height, Color color) const {
    // An error from either step is returned to the caller unchanged.
    auto document = icon_document(id, color);
    if (!document) return std::unexpected(document.error());
    return render_svg(*document, width, height);
}

}  // namespace zelkor::canvas::icons
