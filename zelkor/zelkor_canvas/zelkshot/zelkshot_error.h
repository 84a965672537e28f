#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace zelkor::canvas::zelkshot {

// The faults of writing a zelkshot and those a reader reports.
struct ZelkshotError {
    enum class Kind : std::uint8_t {
        Io,
        Zip,
        Json,
        MissingFile,
        InvalidMagic,
        UnsupportedVersion,
        InvalidFormat,
        DimensionMismatch,
        Image,
    };
    Kind kind = Kind::Io;
    // The carried text: the operating system's, the archive writer's or the JSON writer's
    // message, the entry name, or a free description.
    std::string message{};
    std::array<std::uint8_t, 4> magic{};
    std::uint32_t version = 0;
    // Metadata width and height, then pixel width and height.
    std::array<std::uint32_t, 4> dimensions{};

    static ZelkshotError io(std::string message) { return {Kind::Io, std::move(message)}; }
    static ZelkshotError zip(std::string message) { return {Kind::Zip, std::move(message)}; }
    static ZelkshotError json(std::string message) { return {Kind::Json, std::move(message)}; }
    static ZelkshotError missing_file(std::string entry) {
        return {Kind::MissingFile, std::move(entry)};
    }
    static ZelkshotError invalid_format(std::string message) {
        return {Kind::InvalidFormat, std::move(message)};
    }
    static ZelkshotError image(std::string message) { return {Kind::Image, std::move(message)}; }

    std::string text() const;
};

}  // namespace zelkor::canvas::zelkshot
