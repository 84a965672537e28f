#pragma once

#include <gd.h>

#include <cstdint>
#include <string>

// Small real PNG files for the tests that stand in for recorded frames: an animation is made
// from the frames, so they must decode.
namespace tessaglobe::app::testing {

// An RGBA PNG of one colour with a light square in its top-left tenth, so it is not flat.
inline std::string solid_png(int width, int height, std::uint8_t r, std::uint8_t g,
                             std::uint8_t b) {
    gdImagePtr image = gdImageCreateTrueColor(width, height);
    gdImageSaveAlpha(image, 1);
    gdImageFilledRectangle(image, 0, 0, width - 1, height - 1, gdTrueColorAlpha(r, g, b, 0));
    gdImageFilledRectangle(image, 0, 0, width / 10, height / 10,
                           gdTrueColorAlpha(250, 250, 250, 0));
    int size = 0;
    void* bytes = gdImagePngPtr(image, &size);
    std::string png(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    gdFree(bytes);
    gdImageDestroy(image);
    return png;
}

// A small frame, the same for every call.
inline const std::string& frame_png() {
    static const std::string png = solid_png(60, 36, 90, 60, 30);
    return png;
}

}  // namespace tessaglobe::app::testing
