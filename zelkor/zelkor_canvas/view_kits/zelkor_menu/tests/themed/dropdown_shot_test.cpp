#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../bar_harness.h"
#include "gpu_shot.h"
#include "packs.h"
#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_tree/reactive_view_bridge.h"

namespace zelkor::menu::testing {
namespace {

class DropdownShot : public BarHarness {
protected:
    void SetUp() override {
        BarHarness::SetUp();
        canvas::initialize_reactive_bridge();
    }
};

TEST_F(DropdownShot, TheThemeResolvesEveryTokenOfAPack) {
    use_pack("light");
    log::Capture capture;
    const DropdownButtonTheme theme = DropdownButtonTheme::from_theme();
    for (const log::Record& r : capture.records()) {
        EXPECT_EQ(r.message.find("not resolved"), std::string::npos) << r.message;
    }
    EXPECT_NE(theme.list_background, DropdownButtonTheme{}.list_background);
    EXPECT_EQ(theme.item_height, 28.0f);
    EXPECT_EQ(theme.height, 40.0f);
}

// An open list in the light pack: the chosen row's check mark, an icon row, a separator, a
// disabled row and the highlighted row.
TEST_F(DropdownShot, AnOpenListInTheLightPack) {
    use_pack("light");
    auto selected = reactive::create_signal<std::size_t>(0);
    DropdownButton button;
    button.label = "Board size";
    button.text_metrics = canvas::create_shared_text_metrics();
    button.theme = DropdownButtonTheme::from_theme();
    button.selected = selected;
    const auto item = [](const char* label, const char* icon, bool enabled) {
        DropdownItem i;
        i.label = label;
        i.icon = reactive::MaybeReadSignal<std::string>(std::string(icon));
        i.enabled = enabled;
        return i;
    };
    button.items = {item("Small", "", true), item("Medium", "heroicons-outline:star", true),
                    DropdownItem{}, item("Huge", "", false), item("Large", "", true)};
    button.items[2].separator = true;
    std::vector<DropdownButton> one;
    one.push_back(std::move(button));
    show(MenuBarViewBuilder().menu("&Game", actions({"New"})).build(), std::move(one));
    const ViewId id = tree.children(content_id).at(0);
    const auto& state = this->state<DropdownButtonState>(id);
    const auto [x, y] = centre(*state.inner_button());
    click_at(x, y);
    key(KeyCode::ArrowDown);  // Medium
    frame();
    const char* dir = std::getenv("TMPDIR");
    const std::filesystem::path path =
        std::filesystem::path(dir ? dir : "/tmp") / "zelkor_dropdown_list_light.png";
    const Shot shot = render_shot(recorded, static_cast<std::uint32_t>(WIDTH),
                                  static_cast<std::uint32_t>(HEIGHT), path);
    ASSERT_TRUE(shot.error.empty()) << shot.error;
    EXPECT_EQ(shot.gpu_errors, 0u);
    // The rows' text stands out from the list's fill (the pack's menus are dark panels while
    // its bar titles are dark text): the plain rows are drawn in the menu rows' colour.
    const auto luma = [](Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    const Color row_text = MenuItemThemeTokens::from_theme().text_idle;
    EXPECT_GT(std::abs(luma(row_text) - luma(DropdownButtonTheme::from_theme().list_background)),
              0.4f);
    std::size_t runs_in_row_colour = 0;
    for (const canvas::RenderCommand& command : recorded) {
        if (const auto* run = std::get_if<canvas::commands::DrawTextRun>(&command)) {
            runs_in_row_colour += run->color == row_text ? 1 : 0;
        }
    }
    EXPECT_EQ(runs_in_row_colour, 2u);  // Small and Large
    ViewId list = ViewId::null();
    for (const auto& [v, layer] : tree.get_floating_views()) list = v;
    const Rect r = *tree.get_bounds(list);
    // The highlighted row carries the hover fill; the plain rows the list's own fill.
    const std::uint8_t* highlighted = shot.at(r.x + r.width - 10, r.y + 28 + 14);
    const std::uint8_t* plain = shot.at(r.x + r.width - 10, r.y + 4 * 28 + 14);
    EXPECT_NE(std::vector<int>(highlighted, highlighted + 3), std::vector<int>(plain, plain + 3));
}

}  // namespace
}  // namespace zelkor::menu::testing
