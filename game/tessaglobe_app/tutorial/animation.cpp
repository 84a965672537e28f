#include "game/tessaglobe_app/tutorial/animation.h"

#include <fmt/format.h>
#include <gd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "game/tessaglobe_app/rules/atomic_file.h"
#include "game/tessaglobe_app/tutorial/runner.h"
#include "zelkor/zelkor_base/shared_library.h"

namespace tessaglobe::app {
namespace {

namespace fs = std::filesystem;

// libgd is loaded when the first animation is written. Linked into the program, it and the
// image codecs it brings (some thirty-five libraries) were mapped at every start of the game,
// some 40 ms before its first log line, for the few runs that record lessons.
struct Gd {
    decltype(&gdImageCreateFromPng) create_from_png = nullptr;
    decltype(&gdImageCreateTrueColor) create_true_color = nullptr;
    decltype(&gdImageAlphaBlending) alpha_blending = nullptr;
    decltype(&gdImageCopyResampled) copy_resampled = nullptr;
    decltype(&gdImageCreatePaletteFromTrueColor) create_palette_from_true_color = nullptr;
    decltype(&gdImageGifAnimBeginPtr) gif_anim_begin = nullptr;
    decltype(&gdImageGifAnimAddPtr) gif_anim_add = nullptr;
    decltype(&gdImageGifAnimEndPtr) gif_anim_end = nullptr;
    decltype(&gdImageDestroy) destroy = nullptr;
    decltype(&gdFree) free = nullptr;
};

std::expected<Gd, std::string> load_gd() {
    auto library = zelkor::base::SharedLibrary::open("libgd.so.3", "libgd");
    if (!library) return std::unexpected(library.error());
    Gd gd;
    library->bind(gd.create_from_png, "gdImageCreateFromPng");
    library->bind(gd.create_true_color, "gdImageCreateTrueColor");
    library->bind(gd.alpha_blending, "gdImageAlphaBlending");
    library->bind(gd.copy_resampled, "gdImageCopyResampled");
    library->bind(gd.create_palette_from_true_color, "gdImageCreatePaletteFromTrueColor");
    library->bind(gd.gif_anim_begin, "gdImageGifAnimBeginPtr");
    library->bind(gd.gif_anim_add, "gdImageGifAnimAddPtr");
    library->bind(gd.gif_anim_end, "gdImageGifAnimEndPtr");
    library->bind(gd.destroy, "gdImageDestroy");
    library->bind(gd.free, "gdFree");
    if (auto complete = library->complete(); !complete) {
        return std::unexpected(complete.error());
    }
    return gd;
}

std::expected<const Gd*, std::string> gd_library() {
    static const std::expected<Gd, std::string> loaded = load_gd();
    if (!loaded) return std::unexpected(loaded.error());
    return &*loaded;
}

struct ImageFree {
    const Gd* gd = nullptr;
    void operator()(gdImagePtr image) const {
        if (image) gd->destroy(image);
    }
};
using Image = std::unique_ptr<gdImage, ImageFree>;

struct FileClose {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};

// Appends one piece of libgd's in-memory output and frees it. The caller makes the call that
// fills `size` first: as two arguments of one call, the size could be read before it is set.
void append_gd_bytes(const Gd& gd, std::string& out, void* data, int size) {
    if (data && size > 0)
        out.append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    if (data) gd.free(data);
}

// A manifest read back from disk names its frame files; only names the runner gives frames
// are opened, so a manifest cannot point the encoder at a file outside the lesson folder.
std::expected<fs::path, std::string> frame_path(const fs::path& folder,
                                                const pedagogy::ManifestFrame& frame) {
    if (!is_frame_file_name(frame.file)) {
        return std::unexpected(fmt::format("\"{}\" is not a frame file name", frame.file));
    }
    return folder / frame.file;
}

std::expected<Image, std::string> read_png(const Gd& gd, const fs::path& path) {
    errno = 0;
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return std::unexpected(
            fmt::format("{}: {}", path.string(), std::generic_category().message(errno)));
    }
    Image image(gd.create_from_png(file.get()), ImageFree{&gd});
    if (!image) return std::unexpected(fmt::format("{}: not a readable PNG image", path.string()));
    return image;
}

// The frame at the animation's size with a palette of its own: an area-averaging scale (a
// plain resample would drop two of every three pixels of a letter's edge), then median-cut
// quantisation with error diffusion, which keeps the board's wood gradients free of bands.
std::expected<Image, std::string> animation_frame(const Gd& gd, const gdImagePtr source,
                                                  std::uint32_t width, std::uint32_t height) {
    Image scaled(gd.create_true_color(static_cast<int>(width), static_cast<int>(height)),
                 ImageFree{&gd});
    if (!scaled) return std::unexpected(std::string("out of memory for a scaled frame"));
    gd.alpha_blending(scaled.get(), 0);
    gd.copy_resampled(scaled.get(), source, 0, 0, 0, 0, static_cast<int>(width),
                      static_cast<int>(height), gdImageSX(source), gdImageSY(source));
    Image palette(gd.create_palette_from_true_color(scaled.get(), 1, gdMaxColors), ImageFree{&gd});
    if (!palette) return std::unexpected(std::string("could not reduce a frame to 256 colours"));
    return palette;
}

}  // namespace

std::uint16_t gif_delay_centiseconds(std::uint32_t duration_hint_ms) {
    const std::uint32_t ms = duration_hint_ms == 0 ? DEFAULT_FRAME_HOLD_MS : duration_hint_ms;
    const std::uint32_t centiseconds = std::clamp<std::uint32_t>((ms + 5) / 10, 2, 65535);
    return static_cast<std::uint16_t>(centiseconds);
}

std::expected<std::string, std::string> encode_tutorial_gif(
    const fs::path& folder, std::span<const pedagogy::ManifestFrame> frames) {
    if (frames.empty()) return std::unexpected(std::string("no frames"));
    const auto library = gd_library();
    if (!library) return std::unexpected(library.error());
    const Gd& gd = **library;
    std::string out;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto path = frame_path(folder, frames[i]);
        if (!path) return std::unexpected(path.error());
        const auto source = read_png(gd, *path);
        if (!source) return std::unexpected(source.error());
        const auto source_width = static_cast<std::uint32_t>(gdImageSX(source->get()));
        const auto source_height = static_cast<std::uint32_t>(gdImageSY(source->get()));
        if (i == 0) {
            width = std::min(source_width, TUTORIAL_GIF_WIDTH);
            const std::uint64_t scaled =
                (static_cast<std::uint64_t>(source_height) * width + source_width / 2) /
                source_width;
            height = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, scaled));
        }
        auto frame = animation_frame(gd, source->get(), width, height);
        if (!frame) return std::unexpected(fmt::format("{}: {}", path->string(), frame.error()));
        int size = 0;
        if (i == 0) {
            // No global colour table (every frame brings its own); 0 loops is "forever".
            void* begin = gd.gif_anim_begin(frame->get(), &size, 0, 0);
            append_gd_bytes(gd, out, begin, size);
        }
        // Whole frames, each with its local palette. libgd's frame-difference cropping is left
        // off: it compares frames through their palettes, which differ from frame to frame.
        void* image = gd.gif_anim_add(frame->get(), &size, 1, 0, 0,
                                      gif_delay_centiseconds(frames[i].duration_hint_ms),
                                      gdDisposalNone, nullptr);
        append_gd_bytes(gd, out, image, size);
    }
    int size = 0;
    void* end = gd.gif_anim_end(&size);
    append_gd_bytes(gd, out, end, size);
    return out;
}

std::expected<GifSummary, std::string> write_tutorial_gif(
    const fs::path& folder, std::span<const pedagogy::ManifestFrame> frames) {
    const fs::path path = folder / TUTORIAL_GIF_NAME;
    if (frames.empty()) {
        std::error_code ec;
        fs::remove(path, ec);
        if (ec) return std::unexpected(fmt::format("{}: {}", path.string(), ec.message()));
        return GifSummary{};
    }
    auto bytes = encode_tutorial_gif(folder, frames);
    if (!bytes) return std::unexpected(bytes.error());
    if (const auto ec = replace_file_atomically(path, *bytes)) {
        return std::unexpected(fmt::format("{}: {}", path.string(), ec.message()));
    }
    GifSummary summary;
    summary.frames = frames.size();
    summary.bytes = bytes->size();
    // The logical screen size sits right after the six-byte signature, little-endian.
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[at + 1])) << 8;
    };
    if (bytes->size() >= 10) {
        summary.width = u16(6);
        summary.height = u16(8);
    }
    return summary;
}

std::expected<GifState, std::string> tutorial_gif_state(
    const fs::path& folder, std::span<const pedagogy::ManifestFrame> frames) {
    if (frames.empty()) return GifState::NoFrames;
    std::error_code ec;
    const auto gif_time = fs::last_write_time(folder / TUTORIAL_GIF_NAME, ec);
    const bool have_gif = !ec;
    bool newer_frame = false;
    for (const auto& frame : frames) {
        const auto path = frame_path(folder, frame);
        if (!path) return std::unexpected(path.error());
        const auto time = fs::last_write_time(*path, ec);
        if (ec) return std::unexpected(fmt::format("{}: {}", path->string(), ec.message()));
        if (have_gif && time > gif_time) newer_frame = true;
    }
    return !have_gif || newer_frame ? GifState::Due : GifState::UpToDate;
}

}  // namespace tessaglobe::app
