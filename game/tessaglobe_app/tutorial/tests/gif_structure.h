/*
 * Walks a GIF byte string block by block with one cursor, `at`, and fills a GifStructure without
 * decoding any pixels. The screen descriptor is read first. A loop then reads introducers:
 * extensions set the pending delay or the loop count, image descriptors consume that delay, and
 * the trailer ends the walk with success. Any block that runs past the end fails, giving a reason
 * and the cursor's offset.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads the block structure of a GIF file (no pixel decoding): the screen, the loop count, and
// per image its place, size, delay and colour table, so that tests can check an animation's
// frames, order and timing.
namespace tessaglobe::app::testing {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct GifImage {
    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    // Hundredths of a second, from the graphic control block before the image.
    std::uint16_t delay = 0;
    std::vector<Rgb> local_colors;
};

struct GifStructure {
    std::uint16_t width = 0, height = 0;
    bool global_colors = false;
    // From the NETSCAPE2.0 block: 0 is forever; none without the block.
    std::optional<std::uint16_t> loops;
    std::vector<GifImage> images;
    bool trailer = false;
};

// An error text when the bytes are not a well-formed GIF.
inline std::optional<GifStructure> read_gif_structure(std::string_view bytes,
                                                      std::string* error = nullptr) {
    std::size_t at = 0;
    const auto fail = [&](std::string why) -> std::optional<GifStructure> {
        // The offset is where the cursor stood at the failure, which is often just past an
        // introducer or label it already consumed.
        if (error) *error = why + " at byte " + std::to_string(at);
        return std::nullopt;
    };
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const auto u16 = [&](std::size_t i) {
        // Values are little-endian: the bytes 0x2C, 0x01 give 0x012C, which is 300.
        return static_cast<std::uint16_t>(byte(i) | (byte(i + 1) << 8));
    };
    // Every read is guarded by a have check first, so byte never indexes past the end.
    const auto have = [&](std::size_t n) { return at + n <= bytes.size(); };
    // Sub-blocks are a size byte followed by that many bytes, ending with a zero size. Running out
    // of bytes before the zero is a failure.
    const auto skip_sub_blocks = [&]() {
        while (have(1)) {
            const std::size_t n = byte(at);
            ++at;
            if (n == 0) return true;
            if (!have(n)) return false;
            at += n;
        }
        return false;
    };
    const auto color_table = [&](std::uint8_t flags, std::vector<Rgb>* out) {
        if (!(flags & 0x80)) return true;
        // The low three bits give the table size as a power of two: a value of 2 gives 1 << 3 = 8
        // entries, which is 24 bytes.
        const std::size_t n = std::size_t{1} << ((flags & 7) + 1);
        if (!have(3 * n)) return false;
        // With no output vector the table is only skipped, which is how the global table is
        // handled.
        for (std::size_t i = 0; i < n && out; ++i) {
            out->push_back({byte(at + 3 * i), byte(at + 3 * i + 1), byte(at + 3 * i + 2)});
        }
        at += 3 * n;
        return true;
    };

    GifStructure gif;
    // The 13 bytes are the signature plus the logical screen descriptor: width at 6, height at 8,
    // packed flags at 10, then two more bytes.
    if (!have(13) || (bytes.substr(0, 6) != "GIF89a" && bytes.substr(0, 6) != "GIF87a")) {
        return fail("no GIF signature");
    }
    gif.width = u16(6);
    gif.height = u16(8);
    const std::uint8_t screen_flags = byte(10);
    gif.global_colors = (screen_flags & 0x80) != 0;
    at = 13;
    if (!color_table(screen_flags, nullptr)) return fail("short global colour table");
    // A delay applies only to the next image. It is reset after each image, so a frame without its
    // own control block reads 0.
    std::uint16_t pending_delay = 0;
    while (have(1)) {
        const std::uint8_t introducer = byte(at++);
        if (introducer == 0x3B) {
            gif.trailer = true;
            return gif;
        }
        if (introducer == 0x21) {
            if (!have(2)) return fail("short extension");
            const std::uint8_t label = byte(at++);
            if (label == 0xF9) {
                // The control block's size byte must be 4: packed flags at at+1, the delay at at+2
                // and the transparent index at at+4, followed by sub-blocks up to the terminator.
                if (!have(6) || byte(at) != 4) return fail("bad graphic control block");
                pending_delay = u16(at + 2);
                at += 5;
                if (!skip_sub_blocks()) return fail("bad graphic control block");
            } else if (label == 0xFF) {
                if (!have(12) || byte(at) != 11) return fail("bad application block");
                const std::string_view id = bytes.substr(at + 1, 11);
                at += 12;
                // The loop count sits in a 3-byte sub-block after its id byte. Other application
                // blocks are skipped unread.
                if (id == "NETSCAPE2.0" && have(4) && byte(at) == 3) gif.loops = u16(at + 2);
                if (!skip_sub_blocks()) return fail("bad application block");
            } else if (!skip_sub_blocks()) {
                return fail("bad extension");
            }
            continue;
        }
        if (introducer != 0x2C) return fail("unknown block");
        if (!have(9)) return fail("short image descriptor");
        GifImage image;
        image.left = u16(at);
        image.top = u16(at + 2);
        image.width = u16(at + 4);
        image.height = u16(at + 6);
        const std::uint8_t flags = byte(at + 8);
        at += 9;
        if (!color_table(flags, &image.local_colors)) return fail("short local colour table");
        if (!have(1)) return fail("no code size");
        ++at;  // LZW minimum code size
        if (!skip_sub_blocks()) return fail("unterminated image data");
        image.delay = pending_delay;
        pending_delay = 0;
        gif.images.push_back(std::move(image));
    }
    // Running out of bytes without a 0x3B trailer is a failure even if every image was whole.
    return fail("no trailer");
}

}  // namespace tessaglobe::app::testing
