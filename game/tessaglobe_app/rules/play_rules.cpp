#include "game/tessaglobe_app/rules/play_rules.h"

namespace tessaglobe::app {

std::expected<std::vector<TokenGroup>, PlayRefusal> commit_play(WorldState& world,
                                                                CommandHistory& history,
                                                                std::span<const std::size_t> path) {
    auto collected = world.apply_play(path);
    if (collected) history.clear();
    return collected;
}

}  // namespace tessaglobe::app
