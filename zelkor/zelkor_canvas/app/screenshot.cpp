#include "zelkor/zelkor_canvas/app/screenshot.h"

#include <fmt/format.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/gpu/readback.h"

namespace zelkor::canvas {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors by longjmp; the handler keeps the text for the caller, and the system's
// reason when a write or read of the file failed just before (libpng's own text is only
// "Write Error").
struct PngErrorState {
    std::string message;
    // The decoder's warnings, which often say why it then gives up ("Image width exceeds user
    // limit in IHDR" before "Invalid IHDR data").
    std::string warnings;
    int os_error = 0;
};

void png_error_handler(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    if (state) {
        state->os_error = errno;
        state->message = message ? message : "PNG error";
    }
    png_longjmp(png, 1);
}

void png_warning_handler(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    if (!state || !message) return;
    if (!state->warnings.empty()) state->warnings += "; ";
    state->warnings += message;
}

// The reason of a failed write: the system's when there is one.
std::string write_error_text(const PngErrorState& errors) {
    if (errors.os_error != 0) return std::generic_category().message(errors.os_error);
    return errors.message;
}

std::expected<void, std::string> write_png(std::FILE* file, const RgbaImage& image) {
    PngErrorState errors;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, png_error_handler,
                                              png_warning_handler);
    if (!png) return std::unexpected(std::string("could not create the PNG encoder"));
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::unexpected(std::string("could not create the PNG encoder"));
    }
    std::vector<png_bytep> rows(image.height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::unexpected(write_error_text(errors));
    }
    errno = 0;
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        rows[y] = const_cast<png_bytep>(image.pixels.data() +
                                        static_cast<std::size_t>(y) * image.width * 4);
    }
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace

RgbaImage read_back_rgba(const gpu::Device& device, const gpu::Texture& texture) {
    gpu::ReadbackImage read = gpu::read_texture(device, texture);
    RgbaImage image{read.width, read.height, std::move(read.bytes)};
    if (read.format == gpu::TextureFormat::Bgra8Unorm) {
        for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
            std::swap(image.pixels[i], image.pixels[i + 2]);
        }
    }
    return image;
}

std::expected<void, std::string> save_image(const std::filesystem::path& path,
                                            const RgbaImage& image) {
    const std::string extension = lower(path.extension().string());
    if (extension.empty()) {
        return std::unexpected(std::string(
            "The image format could not be determined: the path has no file extension"));
    }
    if (extension != ".png") {
        return std::unexpected(fmt::format(
            "The image format could not be determined: unsupported extension \"{}\"", extension));
    }
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return std::unexpected(std::string("the image is empty or its size does not match"));
    }
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);

    // A short name of its own in the same folder, so that the rename below stays on one file
    // system and a final name near the file-name limit does not push the temporary past it;
    // created exclusively, so nothing already there is written through.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string name_template = (folder / ".shot-XXXXXX").string();
    const int fd = ::mkstemp(name_template.data());
    if (fd < 0) {
        return std::unexpected(
            fmt::format("{}: {}", path.string(), std::generic_category().message(errno)));
    }
    const std::filesystem::path temporary = name_template;
    // The temporary is private; the screenshot gets the permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    File file(::fdopen(fd, "wb"));
    if (!file) {
        ::close(fd);
        std::filesystem::remove(temporary, ec);
        return std::unexpected(
            fmt::format("{}: {}", path.string(), std::generic_category().message(errno)));
    }
    auto written = write_png(file.get(), image);
    int cause = 0;
    const bool flushed = std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
    if (!flushed) cause = errno;
    const bool closed = std::fclose(file.release()) == 0;
    if (!closed && cause == 0) cause = errno;
    if (!written || !flushed || !closed) {
        std::filesystem::remove(temporary, ec);
        const std::string reason =
            !written ? written.error()
                     : (cause != 0 ? std::generic_category().message(cause) : "write failed");
        return std::unexpected(fmt::format("{}: {}", path.string(), reason));
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::unexpected(fmt::format("{}: {}", path.string(), ec.message()));
    }
    return {};
}

namespace {

// No GPU makes a texture wider or higher, so no frame worth reading back is.
constexpr std::uint32_t MAX_PNG_DIMENSION = 32768;
// The largest single chunk the decoder keeps, and how many ancillary chunks it stores: far
// beyond any image data chunk or text a real file carries.
constexpr png_alloc_size_t MAX_PNG_CHUNK_BYTES = png_alloc_size_t{64} << 20;
constexpr png_uint_32 MAX_PNG_CACHED_CHUNKS = 1000;
// Deflate codes a match of at most 258 bytes in no fewer than two bits: the image data cannot
// inflate to more than 1032 times the size of the file that holds it.
constexpr std::uint64_t MAX_DEFLATE_RATIO = 1032;

// Everything the decoder changes after `setjmp`, kept in one record behind a pointer so that a
// jump back from an error finds it as it was left.
struct PngReadState {
    PngErrorState errors;
    RgbaImage image;
};

// The decoding itself. libpng reports an error by jumping back into `load_png`, so this holds
// every step between the jump's target and the end, and `load_png` keeps no object alive across
// the jump; nothing here is alive at a jump either (each message is stored before it).
[[gnu::noinline]] void decode_png(png_structp png, png_infop info, std::FILE* file,
                                  std::uint64_t file_bytes, PngReadState& state) {
    // The decoder believes no more than these limits, whatever the header declares.
    png_set_user_limits(png, MAX_PNG_DIMENSION, MAX_PNG_DIMENSION);
    png_set_chunk_cache_max(png, MAX_PNG_CACHED_CHUNKS);
    png_set_chunk_malloc_max(png, MAX_PNG_CHUNK_BYTES);
    png_init_io(png, file);
    png_read_info(png, info);
    // The image data a header declares must fit in the file that carries it.
    const std::uint64_t raw_bytes =
        std::uint64_t{png_get_image_height(png, info)} * (1 + png_get_rowbytes(png, info));
    if (raw_bytes > file_bytes * MAX_DEFLATE_RATIO) {
        state.errors.message = fmt::format(
            "its header declares a {}x{} image, more than {} bytes of file can hold",
            png_get_image_width(png, info), png_get_image_height(png, info), file_bytes);
        png_longjmp(png, 1);
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    RgbaImage& image = state.image;
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    if (png_get_rowbytes(png, info) != stride) {
        state.errors.message = "unexpected row layout after conversion to RGBA";
        png_longjmp(png, 1);
    }
    bool out_of_memory = false;
    try {
        if (passes == 1) {
            // Rows are kept as they arrive, so a file that ends early has cost only what it held.
            for (std::uint32_t y = 0; y < image.height; ++y) {
                image.pixels.resize(image.pixels.size() + stride);
                png_read_row(png, image.pixels.data() + image.pixels.size() - stride, nullptr);
            }
        } else {
            // Each pass of an interlaced image touches rows all over it: the whole image first.
            image.pixels.resize(stride * image.height);
            for (int pass = 0; pass < passes; ++pass) {
                for (std::uint32_t y = 0; y < image.height; ++y) {
                    png_read_row(png, image.pixels.data() + stride * y, nullptr);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
    // The jump leaves the handler first: jumping out of it would strand the exception.
    if (out_of_memory) {
        state.errors.message = "not enough memory for the image";
        png_longjmp(png, 1);
    }
    png_read_end(png, nullptr);
}

std::string png_failure(const std::filesystem::path& path, const PngErrorState& errors) {
    std::string reason = errors.message.empty() ? std::string("invalid PNG") : errors.message;
    if (!errors.warnings.empty()) reason += fmt::format(" ({})", errors.warnings);
    return fmt::format("{}: {}", path.string(), reason);
}

}  // namespace

std::expected<RgbaImage, std::string> load_png(const std::filesystem::path& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return std::unexpected(
            fmt::format("{}: {}", path.string(), std::generic_category().message(errno)));
    }
    struct stat file_status {};
    if (::fstat(::fileno(file.get()), &file_status) != 0 || !S_ISREG(file_status.st_mode)) {
        return std::unexpected(fmt::format("{}: not a regular file", path.string()));
    }
    const auto file_bytes = static_cast<std::uint64_t>(file_status.st_size);
    const auto state = std::make_unique<PngReadState>();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state->errors,
                                             png_error_handler, png_warning_handler);
    if (!png) return std::unexpected(std::string("could not create the PNG decoder"));
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return std::unexpected(png_failure(path, state->errors));
    }
    decode_png(png, info, file.get(), file_bytes, *state);
    png_destroy_read_struct(&png, &info, nullptr);
    return std::move(state->image);
}

std::expected<void, std::string> capture_screenshot_to_path(const gpu::Device& device,
                                                            const gpu::Texture& frame,
                                                            const std::string& path) {
    log::info("[ViewTreeApp] Capturing screenshot to: {}", path);
    const RgbaImage image = read_back_rgba(device, frame);
    if (image.pixels.empty()) {
        log::error("[ViewTreeApp] Failed to map screenshot buffer");
        return std::unexpected(std::string("Failed to map screenshot buffer"));
    }
    auto saved = save_image(path, image);
    if (!saved) {
        log::error("[ViewTreeApp] Failed to save screenshot: {}", saved.error());
        std::fprintf(stderr, "Failed to save screenshot: %s\n", saved.error().c_str());
        std::fflush(stderr);
        return saved;
    }
    log::info("[ViewTreeApp] Screenshot saved successfully");
    std::fprintf(stdout, "Screenshot saved to: %s\n", path.c_str());
    std::fflush(stdout);
    return {};
}

}  // namespace zelkor::canvas
