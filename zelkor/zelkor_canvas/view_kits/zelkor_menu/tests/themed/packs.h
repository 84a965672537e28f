#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

#include "zelkor/themes/deep_purple.h"
#include "zelkor/themes/theme_dark.h"
#include "zelkor/themes/theme_light.h"
#include "zelkor/zelkor_canvas/draw/canvas_theme_context.h"
#include "zelkor/zelkor_canvas/theme/theme_registry.h"
#include "zelkor/zelkor_canvas/theme_context/view_tree_theme.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_tintora/tintora_theme.h"

namespace zelkor::menu::testing {

// Makes a built-in pack current everywhere an application would: the registry id, the token
// snapshot, the view-tree theme and the canvas theme.
inline void use_pack(std::string_view id) {
    canvas::register_theme(std::make_unique<themes::LightTheme>());
    canvas::register_theme(std::make_unique<themes::DarkTheme>());
    canvas::register_theme(std::make_unique<themes::DeepPurpleTheme>());
    const std::optional<tintora::TintoraTheme> pack = tintora::create_theme(id);
    ASSERT_TRUE(pack) << id;
    canvas::set_current_theme_id(id);
    tintora::set_current_tintora_theme(*pack);
    const auto context = pack->to_theme_context();
    canvas::view_tree::theme::set_view_tree_theme(context);
    canvas::theme::init_theme_system(canvas::theme::from_view_tree_context(context));
}

}  // namespace zelkor::menu::testing
