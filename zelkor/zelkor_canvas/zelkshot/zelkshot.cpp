#include "zelkor/zelkor_canvas/zelkshot/zelkshot.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "zelkor/zelkor_base/invariant.h"

// Sections:
//   ---- Documents ----  the JSON forms of the metadata and the geometry
//   ---- Archive ----    building the ZIP in memory and writing it in place
//   ---- Records ----    metadata for a capture, the documents' public forms
//   ---- Zelkshot ----   the capture record, its encoding and saving
//   ---- Reading ----    the checking reader, which believes no declared size beyond the archive

namespace zelkor::canvas::zelkshot {

namespace {

// ---- Documents ----

void put_optional(Json& out, const char* key, const std::optional<std::string>& value) {
    if (value) out[key] = *value;
}

Json custom_json(const std::map<std::string, Json>& custom) {
    Json out = Json::object();
    for (const auto& [key, value] : custom) out[key] = value;
    return out;
}

Json dimensions_json(const Dimensions& d) {
    Json out = Json::object();
    out["width"] = d.width;
    out["height"] = d.height;
    return out;
}

Json bounds_json(const Bounds& b) {
    // Non-finite floats print as null.
    Json out = Json::object();
    out["x"] = b.x;
    out["y"] = b.y;
    out["width"] = b.width;
    out["height"] = b.height;
    return out;
}

Json style_json(const StyleInfo& style) {
    Json out = Json::object();
    put_optional(out, "background_color", style.background_color);
    put_optional(out, "border_color", style.border_color);
    put_optional(out, "text_color", style.text_color);
    if (style.opacity) out["opacity"] = *style.opacity;
    if (style.padding) {
        Json padding = Json::object();
        padding["top"] = style.padding->top;
        padding["right"] = style.padding->right;
        padding["bottom"] = style.padding->bottom;
        padding["left"] = style.padding->left;
        out["padding"] = std::move(padding);
    }
    if (style.custom) out["custom"] = custom_json(*style.custom);
    return out;
}

// The seven keys a node and a lone view share, in their written order.
template <typename View>
Json view_json(const View& view) {
    Json out = Json::object();
    out["id"] = view.id;
    out["type"] = view.type;
    out["bounds"] = bounds_json(view.bounds);
    out["path"] = view.path;
    put_optional(out, "semantic_id", view.semantic_id);
    out["visible"] = view.visible;
    if (view.style) out["style"] = style_json(*view.style);
    return out;
}

Json node_json(const ViewNode& node) {
    Json out = view_json(node);
    if (!node.children.empty()) {
        Json children = Json::array();
        for (const ViewNode& child : node.children) children.push_back(node_json(child));
        out["children"] = std::move(children);
    }
    return out;
}

// ---- Archive ----

struct ZipDeleter {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceDeleter {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

std::string zip_text(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

std::string archive_error(zip_t* archive) {
    return zip_error_strerror(zip_get_error(archive));
}

// Adds one entry from bytes that stay alive until the archive is closed, with the fixed
// options every entry has: deflate at level 6, dated 1980-01-01 00:00:00, a regular file with
// permissions 0644.
// The entry's bytes may come in pieces (a header and the pixels), read in order without being
// joined first.
std::expected<void, ZelkshotError> add_entry(
    zip_t* archive, const char* name, std::initializer_list<std::span<const std::uint8_t>> pieces) {
    std::vector<zip_buffer_fragment_t> fragments;
    for (const auto& piece : pieces) {
        if (piece.empty()) continue;
        fragments.push_back({const_cast<zip_uint8_t*>(piece.data()), piece.size()});
    }
    zip_source_t* source =
        zip_source_buffer_fragment(archive, fragments.data(), fragments.size(), 0);
    if (!source) return std::unexpected(ZelkshotError::zip(archive_error(archive)));
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return std::unexpected(ZelkshotError::zip(archive_error(archive)));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    // DOS time 00:00:00 is 0; DOS date 1980-01-01 is day 1, month 1, year 0.
    constexpr zip_uint16_t DOS_TIME = 0;
    constexpr zip_uint16_t DOS_DATE = (0 << 9) | (1 << 5) | 1;
    if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 6) != 0 ||
        zip_file_set_dostime(archive, i, DOS_TIME, DOS_DATE, 0) != 0 ||
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(0100644) << 16) != 0) {
        return std::unexpected(ZelkshotError::zip(archive_error(archive)));
    }
    return {};
}

// Builds the whole archive in memory and returns its bytes.
std::expected<std::vector<std::uint8_t>, ZelkshotError> build_archive(
    std::span<const std::uint8_t> pixel_header, std::span<const std::uint8_t> pixels,
    const std::string& metadata, const std::string& geometry) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceDeleter> memory(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!memory) return std::unexpected(ZelkshotError::zip(zip_text(&error)));
    // The archive's close would free its source; keep it to read the finished bytes back.
    zip_source_keep(memory.get());
    std::unique_ptr<zip_t, ZipDeleter> archive(
        zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(memory.get());  // the reference the archive did not take
        return std::unexpected(ZelkshotError::zip(zip_text(&error)));
    }
    zip_error_fini(&error);
    const auto as_bytes = [](const std::string& text) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size());
    };
    for (auto added : {add_entry(archive.get(), PIXELS_ENTRY, {pixel_header, pixels}),
                       add_entry(archive.get(), METADATA_ENTRY, {as_bytes(metadata)}),
                       add_entry(archive.get(), GEOMETRY_ENTRY, {as_bytes(geometry)})}) {
        if (!added) return std::unexpected(added.error());
    }
    if (zip_close(archive.get()) != 0) {
        return std::unexpected(ZelkshotError::zip(archive_error(archive.get())));
    }
    archive.release();  // closed: nothing left to discard

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(memory.get(), &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_source_open(memory.get()) != 0) {
        return std::unexpected(
            ZelkshotError::zip(zip_error_strerror(zip_source_error(memory.get()))));
    }
    std::vector<std::uint8_t> bytes(stat.size);
    const zip_int64_t read = zip_source_read(memory.get(), bytes.data(), bytes.size());
    zip_source_close(memory.get());
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        return std::unexpected(ZelkshotError::zip("could not read the finished archive"));
    }
    return bytes;
}

std::string os_error(int code) {
    return fmt::format("{} (os error {})", std::strerror(code), code);
}

// Writes `bytes` to a new temporary file beside `path` (a short name, so that a long archive
// name still fits the folder's name limit) and renames it over `path` once it is complete.
std::expected<void, ZelkshotError> write_replacing(const std::filesystem::path& path,
                                                   std::span<const std::uint8_t> bytes) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temp = (folder / ".zelkshot-XXXXXX").string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) return std::unexpected(ZelkshotError::io(os_error(errno)));
    auto fail = [&](int code) {
        close(fd);
        unlink(temp.c_str());
        return std::unexpected(ZelkshotError::io(os_error(code)));
    };
    // The archive is an ordinary file: 0666 less the process's creation mask.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) return fail(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0) {
        const int code = errno;
        unlink(temp.c_str());
        return std::unexpected(ZelkshotError::io(os_error(code)));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        unlink(temp.c_str());
        return std::unexpected(ZelkshotError::io(os_error(code)));
    }
    return {};
}

void put_u32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* in) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | in[i];
    return value;
}

}  // namespace

// ---- Records ----

Metadata Metadata::for_capture(std::uint32_t logical_width, std::uint32_t logical_height,
                               std::uint32_t scale) {
    Metadata m;
    m.version = 1;
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    m.timestamp = seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
    m.dimensions = {logical_width * scale, logical_height * scale};
    m.scale_factor = scale;
    m.logical_dimensions = {logical_width, logical_height};
    return m;
}

Json to_json(const Metadata& metadata) {
    Json out = Json::object();
    out["version"] = metadata.version;
    out["timestamp"] = metadata.timestamp;
    out["dimensions"] = dimensions_json(metadata.dimensions);
    out["scale_factor"] = metadata.scale_factor;
    out["logical_dimensions"] = dimensions_json(metadata.logical_dimensions);
    put_optional(out, "app_name", metadata.app_name);
    put_optional(out, "description", metadata.description);
    put_optional(out, "trigger_semop", metadata.trigger_semop);
    put_optional(out, "sequence_name", metadata.sequence_name);
    if (metadata.sequence_step) out["sequence_step"] = *metadata.sequence_step;
    if (metadata.custom) out["custom"] = custom_json(*metadata.custom);
    return out;
}

Json to_json(const GeometryContext& geometry) {
    Json out = Json::object();
    std::visit(
        [&](const auto& g) {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, FullGeometry>) {
                out["capture_mode"] = "Full";
                Json tree = Json::object();
                tree["root"] = node_json(g.view_tree.root);
                out["view_tree"] = std::move(tree);
            } else if constexpr (std::is_same_v<T, FocusedGeometry>) {
                out["capture_mode"] = "Focused";
                out["target_path"] = g.target_path;
                Json nodes = Json::object();
                for (const auto& [key, node] : g.context.nodes) nodes[key] = node_json(node);
                Json context = Json::object();
                context["nodes"] = std::move(nodes);
                out["context"] = std::move(context);
            } else {
                out["capture_mode"] = "Minimal";
                out["target_view"] = view_json(g.target_view);
            }
        },
        geometry);
    return out;
}

std::string to_document(const Json& json) {
    // Replacement keeps invalid UTF-8 in a text from failing the whole document.
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

// ---- Zelkshot ----

Zelkshot::Zelkshot(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                   GeometryContext geometry, Metadata metadata)
    : pixels_(std::move(pixels)),
      width_(width),
      height_(height),
      geometry_(std::move(geometry)),
      metadata_(std::move(metadata)) {
    const std::uint32_t expected = width * height * 4;
    if (pixels_.size() != expected) {
        base::stop(fmt::format(
            "Pixel buffer size mismatch: expected {} bytes for {}x{} RGBA image, got {}", expected,
            width, height, pixels_.size()));
    }
}

std::expected<std::vector<std::uint8_t>, ZelkshotError> Zelkshot::encode() const {
    std::string metadata;
    std::string geometry;
    try {
        metadata = to_document(to_json(metadata_));
        geometry = to_document(to_json(geometry_));
    } catch (const nlohmann::json::exception& e) {
        return std::unexpected(ZelkshotError::json(e.what()));
    }
    // The header goes in front of the pixels inside the archive, without a joined copy of the
    // image.
    std::array<std::uint8_t, PIXEL_HEADER_BYTES> header{};
    std::memcpy(header.data(), MAGIC, 4);
    put_u32(header.data() + 4, PIXEL_FORMAT_VERSION);
    put_u32(header.data() + 8, width_);
    put_u32(header.data() + 12, height_);
    return build_archive(header, pixels_, metadata, geometry);
}

std::expected<void, ZelkshotError> Zelkshot::save(const std::filesystem::path& path) const {
    auto archive = encode();
    if (!archive) return std::unexpected(archive.error());
    return write_replacing(path, *archive);
}

// ---- Reading ----

namespace {

// Deflate codes a match of at most 258 bytes in no fewer than two bits, so no entry inflates to
// more than 1032 times its compressed size; a stored entry is exactly its compressed bytes.
constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;
// No GPU makes a texture wider or higher, so no capture is.
constexpr std::uint32_t MAX_IMAGE_DIMENSION = 32768;
// Without the ZIP64 extension no entry reaches 4 GiB.
constexpr std::uint64_t MAX_ENTRY_BYTES = 0xFFFFFFFFu;
// Entries are read in pieces of this size, so memory grows with the bytes that really inflate
// rather than with what the archive declares.
constexpr std::size_t READ_PIECE_BYTES = std::size_t{1} << 20;

struct FileDeleter {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryFile = std::unique_ptr<zip_file_t, FileDeleter>;

// One open archive whose entries are believed only as far as its own size allows.
class ArchiveReader {
public:
    ArchiveReader(zip_t* archive, std::uint64_t archive_bytes)
        : archive_(archive), archive_bytes_(archive_bytes) {}

    bool has(const char* name) const { return zip_name_locate(archive_, name, 0) >= 0; }

    // Opens an entry after checking that its declared size is one its compressed bytes can
    // really hold; returns the stream and the declared size.
    std::expected<std::pair<EntryFile, std::uint64_t>, ZelkshotError> open(const char* name) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive_, name, 0, &stat) != 0) {
            return std::unexpected(ZelkshotError::missing_file(name));
        }
        constexpr zip_uint64_t NEEDED =
            ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        if ((stat.valid & NEEDED) != NEEDED) {
            return std::unexpected(ZelkshotError::invalid_format(
                fmt::format("{} does not state its sizes and compression", name)));
        }
        if (stat.encryption_method != ZIP_EM_NONE) {
            return std::unexpected(
                ZelkshotError::invalid_format(fmt::format("{} is encrypted", name)));
        }
        if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE) {
            return std::unexpected(ZelkshotError::invalid_format(
                fmt::format("{} uses compression method {}; only stored and deflated entries are "
                            "read",
                            name, stat.comp_method)));
        }
        if (stat.comp_size > archive_bytes_) {
            return std::unexpected(ZelkshotError::invalid_format(
                fmt::format("{} declares {} compressed bytes in an archive of {} bytes", name,
                            stat.comp_size, archive_bytes_)));
        }
        const std::uint64_t most =
            stat.comp_method == ZIP_CM_STORE ? stat.comp_size : stat.comp_size * MAX_DEFLATE_RATIO;
        if (stat.size > most) {
            return std::unexpected(ZelkshotError::invalid_format(
                fmt::format("{} declares {} bytes, more than its {} compressed bytes can hold",
                            name, stat.size, stat.comp_size)));
        }
        if (stat.size > MAX_ENTRY_BYTES) {
            return std::unexpected(ZelkshotError::invalid_format(
                fmt::format("{} declares {} bytes; an entry stays under 4 GiB", name, stat.size)));
        }
        EntryFile file(zip_fopen(archive_, name, 0));
        if (!file) return std::unexpected(ZelkshotError::zip(archive_error(archive_)));
        return std::pair{std::move(file), std::uint64_t{stat.size}};
    }

    // Appends the next `count` bytes of the stream to `out`, growing it only as bytes arrive.
    static std::expected<void, ZelkshotError> append(zip_file_t* file, const char* name,
                                                     std::uint64_t count,
                                                     std::vector<std::uint8_t>& out) {
        while (count > 0) {
            const std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(count, READ_PIECE_BYTES));
            const std::size_t at = out.size();
            out.resize(at + piece);
            const zip_int64_t n = zip_fread(file, out.data() + at, piece);
            if (n < 0) {
                return std::unexpected(ZelkshotError::zip(
                    fmt::format("could not read {}: {}", name, zip_file_strerror(file))));
            }
            out.resize(at + static_cast<std::size_t>(n));
            if (static_cast<std::size_t>(n) < piece) {
                return std::unexpected(ZelkshotError::invalid_format(
                    fmt::format("{} ends before its declared size", name)));
            }
            count -= piece;
        }
        return {};
    }

    // Reads one byte past the declared size: the stream must end there, and reaching its end
    // is what makes the archive library check the entry's checksum.
    static std::expected<void, ZelkshotError> expect_end(zip_file_t* file, const char* name) {
        std::uint8_t extra = 0;
        const zip_int64_t n = zip_fread(file, &extra, 1);
        if (n < 0) {
            return std::unexpected(ZelkshotError::zip(
                fmt::format("could not read {}: {}", name, zip_file_strerror(file))));
        }
        if (n > 0) {
            return std::unexpected(ZelkshotError::invalid_format(
                fmt::format("{} holds more bytes than it declares", name)));
        }
        return {};
    }

    std::expected<std::vector<std::uint8_t>, ZelkshotError> read(const char* name) {
        auto opened = open(name);
        if (!opened) return std::unexpected(opened.error());
        std::vector<std::uint8_t> bytes;
        zip_file_t* file = opened->first.get();
        if (auto read = append(file, name, opened->second, bytes); !read) {
            return std::unexpected(read.error());
        }
        if (auto end = expect_end(file, name); !end) return std::unexpected(end.error());
        return bytes;
    }

private:
    zip_t* archive_;
    std::uint64_t archive_bytes_;
};

// The pixel entry: its header is checked before any pixel is read, and the image it declares
// must be exactly what the entry holds.
std::expected<void, ZelkshotError> read_pixels(ArchiveReader& reader, ZelkshotContents& contents) {
    auto opened = reader.open(PIXELS_ENTRY);
    if (!opened) return std::unexpected(opened.error());
    zip_file_t* file = opened->first.get();
    const std::uint64_t declared = opened->second;

    std::vector<std::uint8_t> header;
    const std::uint64_t header_bytes = std::min<std::uint64_t>(declared, PIXEL_HEADER_BYTES);
    if (auto read = ArchiveReader::append(file, PIXELS_ENTRY, header_bytes, header); !read) {
        return std::unexpected(read.error());
    }
    if (header.size() < 4 || std::memcmp(header.data(), MAGIC, 4) != 0) {
        ZelkshotError error{ZelkshotError::Kind::InvalidMagic};
        for (std::size_t i = 0; i < 4 && i < header.size(); ++i) error.magic[i] = header[i];
        return std::unexpected(error);
    }
    if (header.size() < PIXEL_HEADER_BYTES) {
        return std::unexpected(
            ZelkshotError::invalid_format("pixels.raw is shorter than its header"));
    }
    if (const std::uint32_t version = get_u32(header.data() + 4); version != PIXEL_FORMAT_VERSION) {
        ZelkshotError error{ZelkshotError::Kind::UnsupportedVersion};
        error.version = version;
        return std::unexpected(error);
    }
    const std::uint32_t width = get_u32(header.data() + 8);
    const std::uint32_t height = get_u32(header.data() + 12);
    if (width == 0 || height == 0 || width > MAX_IMAGE_DIMENSION || height > MAX_IMAGE_DIMENSION) {
        return std::unexpected(ZelkshotError::invalid_format(
            fmt::format("pixels.raw declares a {}x{} image; width and height must be 1 to {}",
                        width, height, MAX_IMAGE_DIMENSION)));
    }
    // Both factors are at most 2^15, so the product cannot wrap in 64 bits.
    const std::uint64_t expected = PIXEL_HEADER_BYTES + std::uint64_t{width} * height * 4;
    if (declared != expected) {
        return std::unexpected(ZelkshotError::invalid_format(
            fmt::format("pixels.raw holds {} bytes, its header needs {}", declared, expected)));
    }
    contents.width = width;
    contents.height = height;
    if (auto read = ArchiveReader::append(file, PIXELS_ENTRY, expected - PIXEL_HEADER_BYTES,
                                          contents.pixels);
        !read) {
        return std::unexpected(read.error());
    }
    return ArchiveReader::expect_end(file, PIXELS_ENTRY);
}

std::expected<ZelkshotContents, ZelkshotError> read_checked(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec)
        return std::unexpected(
            ZelkshotError::io(fmt::format("{}: {}", path.string(), ec.message())));
    if (!std::filesystem::is_regular_file(status)) {
        return std::unexpected(
            ZelkshotError::io(fmt::format("{}: not a regular file", path.string())));
    }
    const std::uint64_t archive_bytes = std::filesystem::file_size(path, ec);
    if (ec)
        return std::unexpected(
            ZelkshotError::io(fmt::format("{}: {}", path.string(), ec.message())));
    int code = 0;
    std::unique_ptr<zip_t, ZipDeleter> archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // The file was there a moment ago: anything but failing to open or read it is a fault
        // of its contents.
        const bool io = code == ZIP_ER_OPEN || code == ZIP_ER_READ;
        std::string text = zip_text(&error);
        return std::unexpected(io ? ZelkshotError::io(text) : ZelkshotError::zip(text));
    }
    ArchiveReader reader(archive.get(), archive_bytes);
    for (const char* name : {PIXELS_ENTRY, METADATA_ENTRY, GEOMETRY_ENTRY}) {
        if (!reader.has(name)) return std::unexpected(ZelkshotError::missing_file(name));
    }
    ZelkshotContents contents;
    if (auto pixels = read_pixels(reader, contents); !pixels) {
        return std::unexpected(pixels.error());
    }
    auto metadata = reader.read(METADATA_ENTRY);
    if (!metadata) return std::unexpected(metadata.error());
    auto geometry = reader.read(GEOMETRY_ENTRY);
    if (!geometry) return std::unexpected(geometry.error());
    try {
        contents.metadata = Json::parse(metadata->begin(), metadata->end());
        contents.geometry = Json::parse(geometry->begin(), geometry->end());
    } catch (const nlohmann::json::exception& e) {
        return std::unexpected(ZelkshotError::invalid_format(e.what()));
    }
    const Json* dims = contents.metadata.is_object() && contents.metadata.contains("dimensions")
                           ? &contents.metadata["dimensions"]
                           : nullptr;
    if (!dims || !dims->is_object() || !dims->contains("width") ||
        !(*dims)["width"].is_number_unsigned() || !dims->contains("height") ||
        !(*dims)["height"].is_number_unsigned()) {
        return std::unexpected(
            ZelkshotError::invalid_format("metadata.json has no dimensions in whole pixels"));
    }
    const auto meta_width = (*dims)["width"].get<std::uint64_t>();
    const auto meta_height = (*dims)["height"].get<std::uint64_t>();
    if (meta_width != contents.width || meta_height != contents.height) {
        if (meta_width > UINT32_MAX || meta_height > UINT32_MAX) {
            return std::unexpected(ZelkshotError::invalid_format(
                fmt::format("metadata.json declares a {}x{} image", meta_width, meta_height)));
        }
        ZelkshotError error{ZelkshotError::Kind::DimensionMismatch};
        error.dimensions = {static_cast<std::uint32_t>(meta_width),
                            static_cast<std::uint32_t>(meta_height), contents.width,
                            contents.height};
        return std::unexpected(error);
    }
    return contents;
}

}  // namespace

std::expected<ZelkshotContents, ZelkshotError> read_zelkshot(const std::filesystem::path& path) {
    // Every fault is an error value: the reader takes files from anywhere, and a file must never
    // end the process that looks at it.
    try {
        return read_checked(path);
    } catch (const std::bad_alloc&) {
        return std::unexpected(
            ZelkshotError::io(fmt::format("{}: not enough memory to read it", path.string())));
    } catch (const std::exception& e) {
        return std::unexpected(ZelkshotError::io(fmt::format("{}: {}", path.string(), e.what())));
    }
}

}  // namespace zelkor::canvas::zelkshot
