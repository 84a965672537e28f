/*
 * Tests the zelkshot archive. save writes a ZIP whose entries are pixels.raw, then metadata.json
 * and geometry.json. pixels.raw holds a 16-byte header ("ZELK", then version 2, width and height
 * as little-endian 32-bit values) followed by RGBA bytes, and read_zelkshot reads it all back.
 * Well-formed archives come from Zelkshot::save or libzip. Hostile ones are written byte by byte
 * by raw_archive, so their headers can lie about sizes, checksums, methods and entry counts. Each
 * refusal is checked by its error text, and the hostile cases are read under a 64 MiB memory
 * bound, far below the sizes some of them declare.
 */
#include "zelkor/zelkor_canvas/zelkshot/zelkshot.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "zelkor/zelkor_base/tests/bounded_memory.h"

namespace zelkor::canvas::zelkshot {
namespace {

namespace fs = std::filesystem;

// ---- Hand-made archives ----

// An archive written byte by byte, so that its headers can say what no archive writer would.
struct RawEntry {
    std::string name;
    std::string content;
    std::uint16_t method = 8;  // 0 stored, 8 deflate (as stored blocks), anything else as is
    // Overrides the uncompressed size written in both headers; unset means the real content size.
    std::optional<std::uint64_t> declared_size{};
    // Overrides the compressed size written in both headers; unset means the real data size.
    std::optional<std::uint64_t> declared_compressed{};
    // Moves both sizes into a ZIP64 extra field and writes 0xFFFFFFFF in the 32-bit size fields.
    bool zip64 = false;
    // Flips the lowest bit of the stored CRC so it no longer matches the content.
    bool bad_crc = false;
};

// zlib's crc32 from a start value of 0 gives the ZIP checksum of the whole string.
std::uint32_t crc32_of(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A deflate stream of stored blocks: valid, and written without a compressor.
std::string deflate_stored(const std::string& content) {
    // The do-while emits at least one block, so empty content still ends in a final block of
    // length 0.
    std::string out;
    std::size_t at = 0;
    do {
        // A stored block holds at most 65535 bytes, the largest 16-bit LEN.
        const std::size_t n = std::min<std::size_t>(content.size() - at, 65535);
        const bool last = at + n == content.size();
        // 1 marks the final block and 0 a block with more to come; the stored block type bits are
        // 0 in both.
        out.push_back(last ? '\x01' : '\x00');
        // LEN and then its ones' complement NLEN, each little-endian: 24 bytes give 18 00 E7 FF,
        // so 24 bytes of content become 1 + 4 + 24 = 29 bytes, the compressed size quoted in the
        // hostile cases.
        for (std::uint16_t v : {static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(~n)}) {
            out.push_back(static_cast<char>(v & 0xFF));
            out.push_back(static_cast<char>(v >> 8));
        }
        out += content.substr(at, n);
        at += n;
    } while (at < content.size());
    return out;
}

// Writes the lowest `bytes` bytes of value, least significant first; higher bits are dropped, so
// values must fit their field.
void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Writes each entry's local header and data, then a central directory repeating the same fields,
// then the end record. A declared_count other than 0 replaces the real entry count in the end
// record.
std::string raw_archive(const std::vector<RawEntry>& entries, std::uint64_t declared_count = 0) {
    std::string out;
    std::string directory;
    for (const RawEntry& e : entries) {
        // Method 8 entries get the stored-block deflate stream; any other method writes the
        // content raw, so method 0 holds 24 plain bytes for a valid pixel entry.
        const std::string data = e.method == 8 ? deflate_stored(e.content) : e.content;
        const std::uint64_t size = e.declared_size.value_or(e.content.size());
        const std::uint64_t compressed = e.declared_compressed.value_or(data.size());
        // The CRC covers the uncompressed content.
        const std::uint32_t crc = crc32_of(e.content) ^ (e.bad_crc ? 1u : 0u);
        std::string extra;
        if (e.zip64) {
            // A ZIP64 extended-information field: tag 1, length 16, then the two 8-byte sizes.
            put(extra, 1, 2);
            put(extra, 16, 2);
            put(extra, size, 8);
            put(extra, compressed, 8);
        }
        // 0xFFFFFFFF in a 32-bit size field sends readers to the ZIP64 value; one case declares
        // that size with no extra field, so the reader looks for fields that are absent.
        const std::uint64_t size32 = e.zip64 ? 0xFFFFFFFFu : size;
        const std::uint64_t compressed32 = e.zip64 ? 0xFFFFFFFFu : compressed;
        // The offset of this local header, which the directory entry records.
        const std::uint64_t offset = out.size();
        // The local file header signature, then version needed, flags and method.
        put(out, 0x04034b50, 4);
        put(out, e.zip64 ? 45 : 20, 2);
        put(out, 0, 2);
        put(out, e.method, 2);
        put(out, 0, 4);  // time and date
        put(out, crc, 4);
        put(out, compressed32, 4);
        put(out, size32, 4);
        put(out, e.name.size(), 2);
        put(out, extra.size(), 2);
        out += e.name + extra + data;

        // The central directory entry signature; the fields that follow mirror the local header.
        put(directory, 0x02014b50, 4);
        put(directory, 0x0314, 2);
        put(directory, e.zip64 ? 45 : 20, 2);
        put(directory, 0, 2);
        put(directory, e.method, 2);
        put(directory, 0, 4);
        put(directory, crc, 4);
        put(directory, compressed32, 4);
        put(directory, size32, 4);
        put(directory, e.name.size(), 2);
        put(directory, extra.size(), 2);
        put(directory, 0, 2);  // comment
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        // Unix mode 0100644 in the upper 16 bits of the external attributes.
        put(directory, 0100644u << 16, 4);
        // Offsets fit in 4 bytes because these archives are small.
        put(directory, offset, 4);
        directory += e.name + extra;
    }
    const std::uint64_t directory_offset = out.size();
    out += directory;
    const std::uint64_t count = declared_count ? declared_count : entries.size();
    // The end of central directory record: disk numbers, entry counts on this disk and in total,
    // directory size and offset, and an empty comment.
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, count, 2);
    put(out, count, 2);
    put(out, directory.size(), 4);
    put(out, directory_offset, 4);
    put(out, 0, 2);
    return out;
}

// A version 2 header for width × height followed by pixel_bytes bytes of 0x7f; a valid 2 × 1 image
// needs 8 of them, 24 bytes in all.
std::string pixel_header(std::uint32_t width, std::uint32_t height, std::size_t pixel_bytes) {
    std::string bytes("ZELK");
    for (std::uint32_t v : {2u, width, height}) put(bytes, v, 4);
    return bytes + std::string(pixel_bytes, '\x7f');
}

class ZelkshotFiles : public ::testing::Test {
protected:
    // The process id and test name go into the folder name so tests running at once never share
    // files.
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("zelkshot-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Pixel bytes count up modulo 256, so any reordering shows. Logical dimensions are the pixel
    // size over 4 (100 × 48 gives 25 × 12), and the fixed timestamp keeps metadata.json the same
    // every run.
    static Zelkshot capture(std::uint32_t width, std::uint32_t height) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
        // A root and one child carrying a semantic id, so the document shows both a present and an
        // absent optional key.
        ViewNode root{"1v1", "Stack", {0, 0, 25, 12.5f}, "root"};
        root.children.push_back({"2v1", "Label", {1.5f, 2, 10, 4}, "root.child[0]", "title"});
        Metadata metadata = Metadata::for_capture(width / 4, height / 4, 4);
        metadata.timestamp = 1700000000;
        return Zelkshot(std::move(pixels), width, height, FullGeometry{{root}}, metadata);
    }

    // Entry names of an archive in stored order.
    static std::vector<std::string> entry_names(const fs::path& path) {
        int code = 0;
        // If opening fails, zip_open's error code is printed; each entry is also checked to be
        // deflated and to carry Unix mode 0100644 in its external attributes.
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
        EXPECT_NE(archive, nullptr) << code;
        std::vector<std::string> names;
        if (!archive) return names;
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
            zip_stat_t stat;
            zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
            EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
            zip_uint8_t system = 0;
            zip_uint32_t attributes = 0;
            zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, &system,
                                             &attributes);
            EXPECT_EQ(system, ZIP_OPSYS_UNIX);
            EXPECT_EQ(attributes >> 16, 0100644u);
        }
        // zip_discard closes the archive without writing anything back.
        zip_discard(archive);
        return names;
    }

    // Writes an archive of the given entries, for the reader's faults.
    void write_archive(const fs::path& path,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
        // zip_close writes the archive out; the entry strings passed as buffer sources are still
        // alive at that point.
        int code = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(archive, nullptr);
        for (const auto& [name, bytes] : entries) {
            zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
            // zip_file_add returns the new entry's index, or a negative value on failure.
            ASSERT_GE(zip_file_add(archive, name.c_str(), source, 0), 0);
        }
        ASSERT_EQ(zip_close(archive), 0);
    }

    fs::path folder;
};

TEST_F(ZelkshotFiles, ArchiveHoldsThreeEntriesWithExactHeaderAndDocuments) {
    const fs::path path = folder / "capture.zelkshot";
    // 100 × 48 pixels are 25 × 12 logical at scale 4.
    ASSERT_TRUE(capture(100, 48).save(path));
    EXPECT_EQ(entry_names(path),
              (std::vector<std::string>{"pixels.raw", "metadata.json", "geometry.json"}));
    // An external unzip test run must also accept the archive; the quiet flags silence it, and
    // exit status 0 means every entry checked out.
    EXPECT_EQ(std::system(("unzip -tqq " + path.string()).c_str()), 0);

    auto read = read_zelkshot(path);
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->width, 100u);
    EXPECT_EQ(read->height, 48u);
    // A fresh capture(100, 48) has the same counting bytes, so the round trip lost nothing.
    EXPECT_EQ(read->pixels, capture(100, 48).pixels());
    // Indentation, key order and number style are all part of the document: floats print with a
    // fraction (0.0, 12.5), while integers and the truncated logical height 12 do not.
    EXPECT_EQ(to_document(read->metadata),
              "{\n"
              "  \"version\": 1,\n"
              "  \"timestamp\": 1700000000,\n"
              "  \"dimensions\": {\n    \"width\": 100,\n    \"height\": 48\n  },\n"
              "  \"scale_factor\": 4,\n"
              "  \"logical_dimensions\": {\n    \"width\": 25,\n    \"height\": 12\n  }\n"
              "}");
    // Children only where there are some; absent optionals have no key at all.
    EXPECT_EQ(to_document(read->geometry),
              "{\n"
              "  \"capture_mode\": \"Full\",\n"
              "  \"view_tree\": {\n"
              "    \"root\": {\n"
              "      \"id\": \"1v1\",\n"
              "      \"type\": \"Stack\",\n"
              "      \"bounds\": {\n        \"x\": 0.0,\n        \"y\": 0.0,\n"
              "        \"width\": 25.0,\n        \"height\": 12.5\n      },\n"
              "      \"path\": \"root\",\n"
              "      \"visible\": true,\n"
              "      \"children\": [\n"
              "        {\n"
              "          \"id\": \"2v1\",\n"
              "          \"type\": \"Label\",\n"
              "          \"bounds\": {\n            \"x\": 1.5,\n            \"y\": 2.0,\n"
              "            \"width\": 10.0,\n            \"height\": 4.0\n          },\n"
              "          \"path\": \"root.child[0]\",\n"
              "          \"semantic_id\": \"title\",\n"
              "          \"visible\": true\n"
              "        }\n"
              "      ]\n"
              "    }\n"
              "  }\n"
              "}");
}

TEST_F(ZelkshotFiles, PixelEntryHeaderBytes) {
    const fs::path path = folder / "small.zip";
    ASSERT_TRUE(capture(100, 50).save(path));
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(archive, nullptr);
    zip_stat_t stat;
    ASSERT_EQ(zip_stat(archive, "pixels.raw", 0, &stat), 0);
    // 100 × 50 × 4 = 20000 pixel bytes after the 16-byte header.
    EXPECT_EQ(stat.size, 16u + 20000u);
    zip_file_t* file = zip_fopen(archive, "pixels.raw", 0);
    std::uint8_t header[16];
    ASSERT_EQ(zip_fread(file, header, 16), 16);
    zip_fclose(file);
    zip_discard(archive);
    // "ZELK", then version 2, width 100 and height 50 as little-endian 32-bit words.
    const std::uint8_t expected[16] = {'Z', 'E', 'L', 'K', 2, 0, 0, 0, 100, 0, 0, 0, 50, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(header, header + 16),
              std::vector<std::uint8_t>(expected, expected + 16));
}

// NaN and infinite bounds are written as null, and a present but empty StyleInfo as an empty
// object; minimal mode stores its single view under target_view.
TEST(ZelkshotDocuments, StylesNonFiniteBoundsAndMinimalMode) {
    ViewGeometry view{
        "empty", "Empty", {std::nanf(""), std::numeric_limits<float>::infinity(), 0.1f, 0}, "root"};
    view.style = StyleInfo{};
    EXPECT_EQ(to_document(to_json(GeometryContext{MinimalGeometry{view}})),
              "{\n"
              "  \"capture_mode\": \"Minimal\",\n"
              "  \"target_view\": {\n"
              "    \"id\": \"empty\",\n"
              "    \"type\": \"Empty\",\n"
              "    \"bounds\": {\n      \"x\": null,\n      \"y\": null,\n"
              "      \"width\": 0.1,\n      \"height\": 0.0\n    },\n"
              "    \"path\": \"root\",\n"
              "    \"visible\": true,\n"
              "    \"style\": {}\n"
              "  }\n"
              "}");
    // Only the style fields that are set appear, in the order text_color, opacity, padding, with
    // padding written as top, right, bottom, left.
    StyleInfo style;
    style.text_color = "#ffffff";
    style.opacity = 0.5f;
    style.padding = Padding{1, 2, 3, 4};
    EXPECT_NE(to_document(to_json(GeometryContext{
                              MinimalGeometry{{"a", "B", {}, "root", std::nullopt, false, style}}}))
                  .find("\"style\": {\n      \"text_color\": \"#ffffff\",\n      \"opacity\": "
                        "0.5,\n      \"padding\": {\n        \"top\": 1.0,\n        \"right\": "
                        "2.0,\n        \"bottom\": 3.0,\n        \"left\": 4.0\n      }\n    }"),
              std::string::npos);
    // for_capture multiplies logical size by scale, so 1500 × 900 at 4 is 6000 × 3600; the
    // timestamp is later than the fixed test value.
    const Metadata m = Metadata::for_capture(1500, 900, 4);
    EXPECT_EQ(m.dimensions, (Dimensions{6000, 3600}));
    EXPECT_GT(m.timestamp, 1700000000u);
}

TEST_F(ZelkshotFiles, SavingReplacesOrFailsWithoutLeavingDebris) {
    const fs::path path = folder / "again.zip";
    { std::ofstream(path) << std::string(100000, 'x'); }
    // A larger file of other bytes already at the path must be replaced whole, which the smaller
    // size afterwards confirms.
    ASSERT_TRUE(capture(8, 8).save(path));
    EXPECT_TRUE(read_zelkshot(path));
    EXPECT_LT(fs::file_size(path), 100000u);

    // save does not create a missing parent folder; it reports an Io error instead.
    auto failed = capture(8, 8).save(folder / "missing" / "a.zip");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, ZelkshotError::Kind::Io);
    EXPECT_TRUE(failed.error().text().starts_with("IO error: ")) << failed.error().text();

    // A save that cannot replace the target keeps what is there and leaves no temporary file.
    fs::create_directories(folder / "taken.zip" / "inside");
    ASSERT_FALSE(capture(8, 8).save(folder / "taken.zip"));
    // The listing shows that no temporary file and no "missing" folder were left behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"again.zip", "taken.zip"}));
}

// These archives are well-formed ZIPs written by libzip; only their contents are wrong.
TEST_F(ZelkshotFiles, ReaderFaultsNameWhatIsWrong) {
    // Builds a pixels.raw with any magic and version, followed by zero bytes.
    auto header = [](const char* magic, std::uint32_t version, std::uint32_t w, std::uint32_t h,
                     std::size_t pixel_bytes) {
        std::string bytes(magic, 4);
        for (std::uint32_t v : {version, w, h}) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
        }
        return bytes + std::string(pixel_bytes, '\0');
    };
    // The metadata claims 2 × 1, so a matching pixels.raw holds 16 + 8 bytes.
    const std::string metadata = R"({"dimensions": {"width": 2, "height": 1}})";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string text;
    };
    // Bad magic is reported as decimal byte values. The short case has 16 + 7 = 23 bytes where 2 ×
    // 1 × 4 pixels need 24. The last swaps width and height, which keeps the byte count right but
    // disagrees with the metadata.
    const std::vector<Case> cases = {
        {"no geometry",
         {{"pixels.raw", header("ZELK", 2, 2, 1, 8)}, {"metadata.json", metadata}},
         "Missing file in archive: geometry.json"},
        {"zip bytes as pixels",
         {{"pixels.raw", "PK\x03\x04rest"}, {"metadata.json", metadata}, {"geometry.json", "{}"}},
         "Invalid magic bytes: expected ZELK, got [80, 75, 3, 4]"},
        {"future version",
         {{"pixels.raw", header("ZELK", 3, 2, 1, 8)},
          {"metadata.json", metadata},
          {"geometry.json", "{}"}},
         "Unsupported version: 3"},
        {"short pixels",
         {{"pixels.raw", header("ZELK", 2, 2, 1, 7)},
          {"metadata.json", metadata},
          {"geometry.json", "{}"}},
         "Invalid format: pixels.raw holds 23 bytes, its header needs 24"},
        {"other size in metadata",
         {{"pixels.raw", header("ZELK", 2, 1, 2, 8)},
          {"metadata.json", metadata},
          {"geometry.json", "{}"}},
         "Dimension mismatch: metadata says 2x1, pixels are 1x2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / "bad.zip";
        write_archive(path, c.entries);
        auto read = read_zelkshot(path);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().text(), c.text);
    }
    // A path with no file at all is an Io error.
    EXPECT_EQ(read_zelkshot(folder / "none.zip").error().kind, ZelkshotError::Kind::Io);
}

// Each archive states something its bytes cannot back up, and the reader must refuse it by
// checking declared sizes against what the archive can hold, not by trusting them.
TEST_F(ZelkshotFiles, HostileArchivesAreRefusedWithTheirReasonInBoundedMemory) {
    const std::string metadata = R"({"dimensions": {"width": 2, "height": 1}})";
    // 24 bytes: a 2 × 1 header plus its 8 pixel bytes.
    const std::string good_pixels = pixel_header(2, 1, 8);
    // The two documents every case but the first few carries unchanged.
    const RawEntry meta{"metadata.json", metadata};
    const RawEntry geometry{"geometry.json", "{}"};
    // Arrays nested 100000 deep must still be parsed within the memory bound and reported as
    // lacking dimensions.
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    // The valid archive is read on its own and also cut in half, which loses the end record.
    const std::string valid = raw_archive({{"pixels.raw", good_pixels}, meta, geometry});
    // 2^31 × 2^31 × 4 is 2^64, which wraps to 0 and would match zero pixel bytes, so the reader
    // must refuse on the 1 to 32768 range of width and height. 29 is the stored-block deflate size
    // of 24 bytes, and a method 0 entry holds just those 24.
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;  // the whole error text, or its beginning when it ends in "..."
    };
    // Declaring 40 bytes (16 + 3 × 2 × 4) fits what 29 compressed bytes may hold, but the data
    // runs out at 24. The metadata case declares 5 bytes yet holds more. The count of 65535
    // disagrees with the three entries actually present.
    const std::vector<Case> cases = {
        {"2^31 x 2^31 with no pixel bytes: the product wraps to 0 in 64 bits",
         raw_archive({{"pixels.raw", pixel_header(2147483648u, 2147483648u, 0)}, meta, geometry}),
         "Invalid format: pixels.raw declares a 2147483648x2147483648 image; width and height "
         "must be 1 to 32768"},
        {"an empty image", raw_archive({{"pixels.raw", pixel_header(0, 5, 0)}, meta, geometry}),
         "Invalid format: pixels.raw declares a 0x5 image; width and height must be 1 to 32768"},
        {"4 GiB declared in the central directory of a tiny archive",
         raw_archive({{"pixels.raw", good_pixels, 8, 0xFFFFFFFEu}, meta, geometry}),
         "Invalid format: pixels.raw declares 4294967294 bytes, more than its 29 compressed "
         "bytes can hold"},
        {"a ZIP64 size of 2^62",
         raw_archive({{"pixels.raw", good_pixels, 8, std::uint64_t{1} << 62, std::nullopt, true},
                      meta,
                      geometry}),
         "Invalid format: pixels.raw declares 4611686018427387904 bytes, more than its 29 "
         "compressed bytes can hold"},
        {"a ZIP64 compressed size beyond the archive",
         raw_archive({{"pixels.raw", good_pixels, 8, std::nullopt, std::uint64_t{1} << 62, true},
                      meta,
                      geometry}),
         "Invalid format: pixels.raw declares 4611686018427387904 compressed bytes in an archive "
         "of 444 bytes"},
        {"no size of its own where the directory points to ZIP64 fields",
         raw_archive({{"pixels.raw", good_pixels, 8, 0xFFFFFFFFu}, meta, geometry}),
         "ZIP error: ..."},
        {"a stored entry declaring more than it holds",
         raw_archive({{"pixels.raw", good_pixels, 0, 4096}, meta, geometry}),
         "Invalid format: pixels.raw declares 4096 bytes, more than its 24 compressed bytes "
         "can hold"},
        {"a header asking for the declared size, the data ending early",
         raw_archive({{"pixels.raw", pixel_header(3, 2, 8), 8, 40}, meta, geometry}),
         "Invalid format: pixels.raw ends before its declared size"},
        {"a document holding more than it declares",
         raw_archive({{"pixels.raw", good_pixels}, {"metadata.json", metadata, 8, 5}, geometry}),
         "Invalid format: metadata.json holds more bytes than it declares"},
        {"a checksum that does not match",
         raw_archive({{"pixels.raw", good_pixels, 8, std::nullopt, std::nullopt, false, true},
                      meta,
                      geometry}),
         "ZIP error: could not read pixels.raw: CRC error"},
        {"a compression method other than deflate",
         raw_archive({{"pixels.raw", good_pixels, 12}, meta, geometry}),
         "Invalid format: pixels.raw uses compression method 12; only stored and deflated "
         "entries are read"},
        {"a directory that claims 65535 entries",
         raw_archive({{"pixels.raw", good_pixels}, meta, geometry}, 65535),
         "ZIP error: Zip archive inconsistent"},
        {"not an archive at all", std::string(400, 'x'), "ZIP error: Not a zip archive"},
        {"an empty file", "", "ZIP error: Not a zip archive"},
        {"the first half of an archive", valid.substr(0, valid.size() / 2),
         "ZIP error: Not a zip archive"},
        {"metadata that is not JSON",
         raw_archive({{"pixels.raw", good_pixels}, {"metadata.json", "{\"dim"}, geometry}),
         "Invalid format: [json.exception.parse_error..."},
        {"metadata nested a hundred thousand deep",
         raw_archive({{"pixels.raw", good_pixels}, {"metadata.json", nested}, geometry}),
         "Invalid format: metadata.json has no dimensions in whole pixels"},
        {"metadata dimensions that are not a record",
         raw_archive({{"pixels.raw", good_pixels},
                      {"metadata.json", R"({"dimensions": "2x1"})"},
                      geometry}),
         "Invalid format: metadata.json has no dimensions in whole pixels"},
        {"metadata dimensions beyond 32 bits",
         raw_archive({{"pixels.raw", good_pixels},
                      {"metadata.json", R"({"dimensions": {"width": 8589934594, "height": 1}})"},
                      geometry}),
         "Invalid format: metadata.json declares a 8589934594x1 image"},
    };
    // Each case gets its own file first, so the bounded copy of the program only reads.
    std::vector<fs::path> paths;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        paths.push_back(folder / ("hostile-" + std::to_string(i) + ".zip"));
        std::ofstream(paths.back(), std::ios::binary) << cases[i].bytes;
    }
    fs::create_directories(folder / "a-folder.zip");
    std::ofstream(folder / "valid.zip", std::ios::binary) << valid;
    // A bound of 64 MiB; reading the valid archive first shows that the bound leaves room for a
    // normal read.
    testing_support::with_bounded_memory(std::uint64_t{64} << 20, [&] {
        auto read = read_zelkshot(folder / "valid.zip");
        ASSERT_TRUE(read) << read.error().text();
        // The valid archive's 2 × 1 pixels are the eight 0x7f bytes from pixel_header.
        EXPECT_EQ(read->pixels, std::vector<std::uint8_t>(8, 0x7f));
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            auto refused = read_zelkshot(paths[i]);
            ASSERT_FALSE(refused);
            const std::string text = refused.error().text();
            const std::string& want = cases[i].text;
            // Texts that come from libzip or the JSON parser are matched only up to the "...".
            if (want.ends_with("...")) {
                EXPECT_TRUE(text.starts_with(want.substr(0, want.size() - 3))) << text;
            } else {
                EXPECT_EQ(text, want);
            }
        }
        // A folder named like an archive is refused as not a regular file.
        EXPECT_EQ(read_zelkshot(folder / "a-folder.zip").error().text(),
                  "IO error: " + (folder / "a-folder.zip").string() + ": not a regular file");
    });
}

// The constructor checks width × height × 4 against the buffer: 2 × 2 × 4 = 16, not 10, so the
// process stops with this message.
TEST(ZelkshotDeathTest, PixelBufferOfTheWrongSizeStops) {
    EXPECT_DEATH(Zelkshot(std::vector<std::uint8_t>(10), 2, 2, FullGeometry{}, Metadata{}),
                 "Pixel buffer size mismatch: expected 16 bytes for 2x2 RGBA image, got 10");
}

}  // namespace
}  // namespace zelkor::canvas::zelkshot
