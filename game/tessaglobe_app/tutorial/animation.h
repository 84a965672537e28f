#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "game/tessaglobe_pedagogy/manifest.h"

// A lesson's animation, "tutorial.gif": its recorded frames in order, each shown for its
// beat's duration hint, looping. The frames are scaled down so that the file stays small and
// each gets a palette of its own (the board's wood and the interface's greys share no 256
// colours), so a frame looks like its PNG. libgd reads the PNG files, scales, quantises and
// writes the GIF; the file is written under a temporary name and renamed.
namespace tessaglobe::app {

inline constexpr std::string_view TUTORIAL_GIF_NAME = "tutorial.gif";
// Wider frames are scaled down to this width, keeping their aspect ratio; narrower ones keep
// their size.
inline constexpr std::uint32_t TUTORIAL_GIF_WIDTH = 600;
// How long a frame without a duration hint is shown.
inline constexpr std::uint32_t DEFAULT_FRAME_HOLD_MS = 1500;

struct GifSummary {
    std::size_t frames = 0;
    std::size_t bytes = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A frame's display time in the GIF's hundredths of a second: the hint rounded, the default
// for a hint of 0, and at least 2 (viewers show shorter delays as a tenth of a second).
std::uint16_t gif_delay_centiseconds(std::uint32_t duration_hint_ms);

// The bytes of the animation of `frames` (files named by their `file` under `folder`); an
// error naming the frame that could not be read. Every frame is scaled to the size the first
// one gets.
std::expected<std::string, std::string> encode_tutorial_gif(
    const std::filesystem::path& folder, std::span<const pedagogy::ManifestFrame> frames);

// Writes `folder`/tutorial.gif from the frames. A lesson without frames gets none (and any
// earlier one is removed, since its page links none either).
std::expected<GifSummary, std::string> write_tutorial_gif(
    const std::filesystem::path& folder, std::span<const pedagogy::ManifestFrame> frames);

enum class GifState : std::uint8_t {
    // No frames: no animation is due.
    NoFrames,
    // The animation exists and no frame is newer.
    UpToDate,
    // Missing, or older than one of its frames.
    Due,
};

// Whether the animation of `folder` must be (re)written; an error when a frame the manifest
// names is not a frame file name or is missing.
std::expected<GifState, std::string> tutorial_gif_state(
    const std::filesystem::path& folder, std::span<const pedagogy::ManifestFrame> frames);

}  // namespace tessaglobe::app
