#pragma once

#include <string_view>

// The game's name and version, as "--version" prints them and the statistics panel shows them.
namespace tessaglobe::app {

inline constexpr std::string_view GAME_NAME = "Lexorb";
inline constexpr std::string_view GAME_VERSION = "0.1.5";

}  // namespace tessaglobe::app
