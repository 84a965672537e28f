/*
 * Renders each error kind as one line of text. A fixed prefix names the kind, followed by the
 * field that kind carries: the message, the magic bytes, the version, or the four dimensions.
 */
#include "zelkor/zelkor_canvas/zelkshot/zelkshot_error.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace zelkor::canvas::zelkshot {

std::string ZelkshotError::text() const {
    switch (kind) {
        case Kind::Io:
            return fmt::format("IO error: {}", message);
        case Kind::Zip:
            return fmt::format("ZIP error: {}", message);
        case Kind::Json:
            return fmt::format("JSON error: {}", message);
        case Kind::MissingFile:
            return fmt::format("Missing file in archive: {}", message);
        case Kind::InvalidMagic:
            // The magic array is printed through fmt's range support as a bracketed list of byte
            // values.
            return fmt::format("Invalid magic bytes: expected ZELK, got {}", magic);
        case Kind::UnsupportedVersion:
            return fmt::format("Unsupported version: {}", version);
        case Kind::InvalidFormat:
            return fmt::format("Invalid format: {}", message);
        case Kind::DimensionMismatch:
            // The metadata size comes first, then the pixel size, in the order the dimensions
            // field stores them.
            return fmt::format("Dimension mismatch: metadata says {}x{}, pixels are {}x{}",
                               dimensions[0], dimensions[1], dimensions[2], dimensions[3]);
        case Kind::Image:
            return fmt::format("Image error: {}", message);
    }
    // Reached only for a kind value outside the enumerators, in which case the bare message is
    // returned.
    return message;
}

}  // namespace zelkor::canvas::zelkshot
