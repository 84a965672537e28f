#pragma once

#include <fmt/format.h>

#include <string>

// What can go wrong below the application: the window, the GPU device and the event loop.
namespace zelkor::canvas::platform {

struct PlatformError {
    enum class Kind : std::uint8_t {
        WindowCreation,
        NoAdapter,
        DeviceCreation,
        SurfaceConfiguration,
        EventLoop,
    };

    Kind kind = Kind::EventLoop;
    // The system's own text; empty for NoAdapter.
    std::string text;

    static PlatformError window_creation(std::string text) {
        return {Kind::WindowCreation, std::move(text)};
    }
    static PlatformError device_creation(std::string text) {
        return {Kind::DeviceCreation, std::move(text)};
    }
    static PlatformError surface_configuration(std::string text) {
        return {Kind::SurfaceConfiguration, std::move(text)};
    }
    static PlatformError event_loop(std::string text) { return {Kind::EventLoop, std::move(text)}; }

    friend bool operator==(const PlatformError&, const PlatformError&) = default;
};

// "Window creation failed: {}", "No suitable graphics adapter found", ...
std::string display(const PlatformError& error);
// The variant name and its payload: DeviceCreation("no context").
std::string debug(const PlatformError& error);

}  // namespace zelkor::canvas::platform
