/*
 * Answers the display-bounds query through SDL and the dark-appearance query with a fixed false.
 */
#include "zelkor/zelkor_canvas/platform/native_services.h"

#include <SDL.h>

namespace zelkor::canvas::platform {

std::optional<DisplayBounds> main_display_bounds() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::nullopt;
    SDL_Rect rect{};
    const bool found = SDL_GetNumVideoDisplays() > 0 && SDL_GetDisplayBounds(0, &rect) == 0;
    // Releases the video subsystem before the result is checked, so both paths shut it down.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!found) return std::nullopt;
    return DisplayBounds{rect.x, rect.y, rect.w, rect.h};
}

bool system_prefers_dark_appearance() {
    return false;
}

}  // namespace zelkor::canvas::platform
