/*
 * Builds PNG files byte by byte with zlib's checksum and compressor, writes them into a scratch
 * folder, and checks that load_png turns good files into RGBA and refuses broken or oversized ones
 * with a reason that follows the path. The helpers build on each other. put_be writes big-endian
 * integers, chunk wraps a type and its data with a length and a CRC, and ihdr lays out the header
 * fields. png_file joins the signature, header, optional extra chunks, one image data chunk and
 * the end chunk. The files are written first, and the loads then run inside with_bounded_memory
 * with a 64 MiB cap.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zelkor/zelkor_base/tests/bounded_memory.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"

namespace zelkor::canvas {
namespace {

namespace fs = std::filesystem;

// ---- Hand-made files ----

void put_be(std::string& out, std::uint32_t value) {
    // Writes the most significant byte first, as PNG stores integers; 13 becomes the bytes 00 00
    // 00 0D.
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// One chunk: length, type, data, and the checksum over type and data (or a wrong one).
std::string chunk(const std::string& type, const std::string& data, bool bad_crc = false) {
    std::string out;
    put_be(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    // The checksum covers the type and data but not the length field; bad_crc flips only the
    // lowest bit, so the chunk is otherwise well formed.
    const auto crc = static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    put_be(out, bad_crc ? crc ^ 1u : crc);
    return out;
}

// Header data is 13 bytes: width and height (4 bytes each), then bit depth, colour type,
// compression 0, filter 0 and the interlace method.
std::string ihdr(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                 int interlace = 0) {
    std::string data;
    put_be(data, width);
    put_be(data, height);
    data += {static_cast<char>(bit_depth), static_cast<char>(colour_type), 0, 0,
             static_cast<char>(interlace)};
    return data;
}

// compressBound gives a buffer large enough for any outcome; compress2 then lowers size to the
// bytes actually used, and the resize trims the rest. A failed compression is recorded as a test
// failure, but the function still returns.
std::string zlib_compressed(const std::string& raw) {
    uLongf size = ::compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    EXPECT_EQ(
        ::compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                    reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9),
        Z_OK);
    out.resize(size);
    return out;
}

const std::string SIGNATURE = "\x89PNG\r\n\x1a\n";

// more_chunks sits between the header and the image data, which is where a palette chunk has to
// go.
std::string png_file(const std::string& header, const std::string& image_data,
                     const std::string& more_chunks = "") {
    return SIGNATURE + chunk("IHDR", header) + more_chunks + chunk("IDAT", image_data) +
           chunk("IEND", "");
}

// `rows` rows of `row_bytes` each, every row with filter byte 0.
std::string raw_rows(std::uint32_t rows, std::size_t row_bytes, char fill) {
    std::string raw;
    // Each row is a filter-type byte of 0 followed by row_bytes copies of fill, so the result is
    // rows * (row_bytes + 1) bytes.
    for (std::uint32_t y = 0; y < rows; ++y) raw += '\0' + std::string(row_bytes, fill);
    return raw;
}

class LoadPng : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; a null
        // result means no folder was made, and the test stops there.
        char pattern[] = "/tmp/zelkor_load_png_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(LoadPng, HostileFilesAreRefusedWithTheirReasonInBoundedMemory) {
    // A 68-byte file: signature, header, eleven bytes of image data, end.
    const std::string tiny_data = std::string(11, '\0');
    // The header declares 64 x 64 RGBA, but a complete zlib stream carries only 32 rows, so the
    // data ends before the image does.
    const std::string half_rgba =
        png_file(ihdr(64, 64, 8, 6), zlib_compressed(raw_rows(32, 64 * 4, '\x40')));
    std::string huge_text;
    // A chunk length of 0x7FFFFFF0 is followed by a type and no data, so the declared size far
    // exceeds what the file holds.
    put_be(huge_text, 0x7FFFFFF0u);
    huge_text = SIGNATURE + chunk("IHDR", ihdr(2, 2, 8, 6)) + huge_text + "tEXtcomment";
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;  // after "{path}: "; its beginning when it ends in "..."
    };
    // The first case is above the 32768-pixel limit and is refused at the header. The second is
    // within the limit, but 30000 * 30000 * 4 bytes is far more than 68 bytes can inflate to, so
    // it is refused by that check.
    const std::vector<Case> cases = {
        {"1,000,000 x 1,000,000 in 68 bytes", png_file(ihdr(1000000, 1000000, 8, 6), tiny_data),
         "Invalid IHDR data (Image width exceeds user limit in IHDR; Image height exceeds user "
         "limit in IHDR)"},
        {"30,000 x 30,000 in 68 bytes", png_file(ihdr(30000, 30000, 8, 6), tiny_data),
         "its header declares a 30000x30000 image, more than 68 bytes of file can hold"},
        {"a width of zero", png_file(ihdr(0, 5, 8, 6), tiny_data), "Invalid IHDR data..."},
        {"rows missing from the image data", half_rgba, "Not enough image data"},
        {"the file cut short inside its image data", half_rgba.substr(0, half_rgba.size() - 40),
         "Read Error"},
        {"a header with a wrong checksum",
         SIGNATURE + chunk("IHDR", ihdr(2, 2, 8, 6), true) + chunk("IEND", ""), "IHDR: CRC error"},
        {"an ancillary chunk declaring 2 GiB", huge_text, "..."},
        {"image data that is not zlib", png_file(ihdr(2, 2, 8, 6), std::string(20, '\x55')),
         "IDAT: ..."},
        {"not a PNG", std::string(100, 'x'), "Not a PNG file"},
        {"an empty file", "", "Read Error"},
    };
    std::vector<fs::path> paths;
    // Files are named by index, so paths[i] always lines up with cases[i].
    for (std::size_t i = 0; i < cases.size(); ++i) {
        paths.push_back(folder / ("hostile-" + std::to_string(i) + ".png"));
        std::ofstream(paths.back(), std::ios::binary) << cases[i].bytes;
    }
    // Confirms the 68 in the case names: 8 signature bytes + 25 for the header chunk + 23 for the
    // image chunk (12 + 11) + 12 for the end chunk.
    EXPECT_EQ(fs::file_size(paths[0]), 68u);
    // A good interlaced palette image and a 16-bit grey one come back as RGBA.
    std::string palette;
    // Four three-byte palette entries, with red at 0, 80, 160 and 240; the image data is all
    // zeros, so each pixel uses entry 0.
    for (int i = 0; i < 4; ++i) palette += {static_cast<char>(i * 80), 0, 0};
    const fs::path interlaced = folder / "interlaced.png";
    std::ofstream(interlaced, std::ios::binary) << png_file(
        ihdr(3, 3, 8, 3, 1), zlib_compressed(std::string(3 * 2 + 2 * 2 + 2 + 1 + 4 + 3 * 2, '\0')),
        chunk("PLTE", palette));
    const fs::path grey16 = folder / "grey16.png";
    std::ofstream(grey16, std::ios::binary)
        << png_file(ihdr(2, 1, 16, 0), zlib_compressed(std::string("\0\x80\x00\xff\xff", 5)));
    // A folder with a .png name, to check that a path that is not a regular file is refused by
    // name.
    fs::create_directories(folder / "a-folder.png");

    // 64 << 20 bytes is 64 MiB; only the loads run under the cap, since the files were written
    // before it.
    testing_support::with_bounded_memory(std::uint64_t{64} << 20, [&] {
        auto grey = load_png(grey16);
        ASSERT_TRUE(grey) << grey.error();
        EXPECT_EQ(grey->pixels,
                  (std::vector<std::uint8_t>{128, 128, 128, 255, 255, 255, 255, 255}));
        auto woven = load_png(interlaced);
        ASSERT_TRUE(woven) << woven.error();
        EXPECT_EQ(woven->width, 3u);
        EXPECT_EQ(woven->pixels.size(), 3u * 3u * 4u);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            auto refused = load_png(paths[i]);
            ASSERT_FALSE(refused);
            const std::string prefix = paths[i].string() + ": ";
            const std::string& want = cases[i].reason;
            EXPECT_TRUE(refused.error().starts_with(prefix)) << refused.error();
            const std::string reason = refused.error().substr(prefix.size());
            // A wanted reason ending in "..." is compared as a prefix only, so "..." on its own
            // accepts any reason after the path.
            if (want.ends_with("...")) {
                EXPECT_TRUE(reason.starts_with(want.substr(0, want.size() - 3))) << reason;
            } else {
                EXPECT_EQ(reason, want);
            }
        }
        EXPECT_EQ(load_png(folder / "a-folder.png").error(),
                  (folder / "a-folder.png").string() + ": not a regular file");
    });
}

}  // namespace
}  // namespace zelkor::canvas
