#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "game/tessaglobe_app/board3d/board_meshes.h"
#include "game/tessaglobe_app/content/app.h"
#include "game/tessaglobe_app/rules/play_rules.h"
#include "game/tessaglobe_app/rules/world_state.h"
#include "game/tessaglobe_core/tessaglobe.h"
#include "zelkor/zelkor_scene3d/scene_math.h"

// After anything that can change the selection, the letters, the coins or the board, the game
// calls refresh_ui: it makes every view of the selection consistent again in one pass. It only
// writes signals and scene nodes; callers request the repaint themselves.
namespace tessaglobe::app {

// Brings up to date: the highlight overlays of the selected cells (first, middle, last), the
// current word and whether it is a dictionary word, the captions, costs and enabled flags of
// the five tile actions, the connectors along the selection path and the history's flags.
void refresh_ui(const TessaglobeContent& content, const HighlightMaterials& highlights,
                const UiSignals& ui);

// Whether the history can undo and redo, into `can_undo` and `can_redo`; for a change of the
// history alone (a finished selection gesture), which leaves the rest as it was.
void refresh_history_flags(const TessaglobeContent& content, const UiSignals& ui);

}  // namespace tessaglobe::app
