/*
 * Turns a PlatformError into text in two forms: a sentence for the user and a debug form that
 * names the kind with its payload passed through base::debug. Both switch over every kind and end
 * with a fallback for a value outside the enum.
 */
#include "zelkor/zelkor_canvas/platform/platform_error.h"

#include "zelkor/zelkor_base/debug_format.h"

namespace zelkor::canvas::platform {

// NoAdapter alone ignores `text`. Every other kind puts the text after a colon: DeviceCreation
// with "no context" gives "Device creation failed: no context".
std::string display(const PlatformError& error) {
    switch (error.kind) {
        case PlatformError::Kind::WindowCreation:
            return fmt::format("Window creation failed: {}", error.text);
        case PlatformError::Kind::NoAdapter:
            return "No suitable graphics adapter found";
        case PlatformError::Kind::DeviceCreation:
            return fmt::format("Device creation failed: {}", error.text);
        case PlatformError::Kind::SurfaceConfiguration:
            return fmt::format("Surface configuration failed: {}", error.text);
        case PlatformError::Kind::EventLoop:
            return fmt::format("Event loop error: {}", error.text);
    }
    // Reached only for a kind value that no case names, such as one cast from an out-of-range
    // integer.
    return "Unknown platform error";
}

std::string debug(const PlatformError& error) {
    switch (error.kind) {
        case PlatformError::Kind::WindowCreation:
            return "WindowCreation(" + base::debug(error.text) + ")";
        case PlatformError::Kind::NoAdapter:
            return "NoAdapter";
        case PlatformError::Kind::DeviceCreation:
            return "DeviceCreation(" + base::debug(error.text) + ")";
        case PlatformError::Kind::SurfaceConfiguration:
            return "SurfaceConfiguration(" + base::debug(error.text) + ")";
        case PlatformError::Kind::EventLoop:
            return "EventLoop(" + base::debug(error.text) + ")";
    }
    return "Unknown";
}

}  // namespace zelkor::canvas::platform
