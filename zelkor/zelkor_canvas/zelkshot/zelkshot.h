#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "zelkor/zelkor_canvas/zelkshot/zelkshot_error.h"

// A zelkshot is one ZIP archive holding a rendered image of the whole window ("pixels.raw"),
// the geometry of the view tree that produced it ("geometry.json") and a little metadata
// ("metadata.json"), so that a program can tell which view covers which pixels. The archive is
// fixed byte for byte and key for key: entry order, header bytes, JSON key order and number
// forms are what readers rely on.
namespace zelkor::canvas::zelkshot {

// JSON with members in insertion order and f32 numbers, so that documents keep their key order
// and print each f32 in the shortest form that reads back to the same value.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

inline constexpr char PIXELS_ENTRY[] = "pixels.raw";
inline constexpr char METADATA_ENTRY[] = "metadata.json";
inline constexpr char GEOMETRY_ENTRY[] = "geometry.json";
inline constexpr char MAGIC[4] = {'Z', 'E', 'L', 'K'};
inline constexpr std::uint32_t PIXEL_FORMAT_VERSION = 2;
inline constexpr std::uint32_t PIXEL_HEADER_BYTES = 16;

struct Dimensions {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Dimensions&, const Dimensions&) = default;
};

struct Metadata {
    std::uint32_t version = 1;
    // Whole seconds since the Unix epoch; 0 when the clock reads earlier.
    std::uint64_t timestamp = 0;
    Dimensions dimensions{};
    std::uint32_t scale_factor = 1;
    Dimensions logical_dimensions{};
    std::optional<std::string> app_name{};
    std::optional<std::string> description{};
    std::optional<std::string> trigger_semop{};
    std::optional<std::string> sequence_name{};
    std::optional<std::uint64_t> sequence_step{};
    std::optional<std::map<std::string, Json>> custom{};

    // Version 1, the current time, the image `scale` times the logical size (32-bit unsigned
    // arithmetic), no optional field.
    static Metadata for_capture(std::uint32_t logical_width, std::uint32_t logical_height,
                                std::uint32_t scale);
};

// A view's laid-out rectangle as the tree stores it: logical pixels, relative to the parent.
struct Bounds {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct Padding {
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
};

struct StyleInfo {
    std::optional<std::string> background_color{};
    std::optional<std::string> border_color{};
    std::optional<std::string> text_color{};
    std::optional<float> opacity{};
    std::optional<Padding> padding{};
    std::optional<std::map<std::string, Json>> custom{};
};

struct ViewNode {
    std::string id;
    std::string type;
    Bounds bounds{};
    // "root" for the root; "{parent path}.child[{index}]" below it.
    std::string path;
    std::optional<std::string> semantic_id{};
    bool visible = true;
    std::optional<StyleInfo> style{};
    std::vector<ViewNode> children{};
};

// A view without its children.
struct ViewGeometry {
    std::string id;
    std::string type;
    Bounds bounds{};
    std::string path;
    std::optional<std::string> semantic_id{};
    bool visible = true;
    std::optional<StyleInfo> style{};
};

struct ViewTreeSnapshot {
    ViewNode root;
};

struct ViewTreeSubset {
    std::map<std::string, ViewNode> nodes;
};

// The capture modes, written as the document's "capture_mode".
struct FullGeometry {
    ViewTreeSnapshot view_tree;
};
struct FocusedGeometry {
    std::string target_path;
    ViewTreeSubset context;
};
struct MinimalGeometry {
    ViewGeometry target_view;
};
using GeometryContext = std::variant<FullGeometry, FocusedGeometry, MinimalGeometry>;

Json to_json(const Metadata& metadata);
Json to_json(const GeometryContext& geometry);
// The pretty form of the archive's documents: two-space indent, no newline at the end.
std::string to_document(const Json& json);

// One capture in memory. The pixel bytes are RGBA, rows top-down, with no padding.
class Zelkshot {
public:
    // Stops the program when `pixels` is not exactly width × height × 4 bytes: the capture
    // always supplies a whole image, so a mismatch is a broken invariant, not an input error.
    Zelkshot(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
             GeometryContext geometry, Metadata metadata);

    // Writes the archive. It goes to a temporary file in the same folder first and replaces
    // `path` only once complete, so a failed save never destroys an existing archive. The
    // folder must exist.
    std::expected<void, ZelkshotError> save(const std::filesystem::path& path) const;
    // The archive's bytes as `save` writes them.
    std::expected<std::vector<std::uint8_t>, ZelkshotError> encode() const;

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    const Metadata& metadata() const { return metadata_; }
    const GeometryContext& geometry() const { return geometry_; }

private:
    std::vector<std::uint8_t> pixels_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    GeometryContext geometry_;
    Metadata metadata_;
};

// What a reader takes out of an archive after checking it.
struct ZelkshotContents {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
    Json metadata;
    Json geometry;
};

// Reads and checks an archive: the three entries present, the pixel header's magic, version and
// length, and the metadata's dimensions against the pixels. The archive may come from anywhere:
// no size it declares is believed beyond what its own bytes can hold (a deflated entry inflates
// at most 1032-fold, a stored one not at all, none reaches 4 GiB, an image is 1 to 32768 pixels
// wide and high), memory grows only with the bytes that really arrive, and every fault,
// running out of memory included, comes back as an error value.
std::expected<ZelkshotContents, ZelkshotError> read_zelkshot(const std::filesystem::path& path);

}  // namespace zelkor::canvas::zelkshot
