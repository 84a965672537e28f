/*
 * Renders rows of buttons through the GPU frame renderer on a headless context and checks chosen
 * pixels against the expected fills. SetUp builds the context, a surface and a renderer, all sized
 * to the fixture's WIDTH and HEIGHT. shoot() paints one frame of the tree's driver into the
 * renderer's recorder, renders and submits it, and reads the surface back as RGBA. pixel() maps a
 * point given relative to a view onto that image. Each test shows its views, may drive input, then
 * shoots and samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/app/frame_renderer.h"
#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_canvas/gpu/surface.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/builders.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/tests/button_fixture.h"

// Real frames of buttons, drawn by the GPU renderer on the software rasteriser. Setting
// ZELKOR_BUTTON_SHOTS to a folder keeps the frames there as PNG files for a look.
namespace zelkor::canvas {
namespace {

using button_testing::ButtonTree;

class ButtonScreenshot : public ButtonTree {
protected:
    void SetUp() override {
        ButtonTree::SetUp();
        auto created = gpu::HeadlessContext::create();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so the members
        // below are never used unset.
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
        surface = std::make_unique<gpu::Surface>(context->device(), nullptr);
        surface->configure(static_cast<std::uint32_t>(WIDTH), static_cast<std::uint32_t>(HEIGHT));
        gpu_renderer = make_gpu_frame_renderer(context->device(), gpu::Surface::FORMAT);
        // The surface, the renderer and the logical viewport all share WIDTH by HEIGHT at a DPI
        // scale of 1, so one logical unit is one pixel; pixel() relies on this to index the
        // read-back image with view coordinates.
        gpu_renderer->update_surface_size(static_cast<std::uint32_t>(WIDTH),
                                          static_cast<std::uint32_t>(HEIGHT));
        gpu_renderer->set_logical_viewport_size(WIDTH, HEIGHT);
        gpu_renderer->set_dpi_scale(1.0f);
    }

    // Paints the tree into the GPU renderer and reads the frame back.
    RgbaImage shoot(const std::string& name) {
        const auto theme = view_tree::theme::view_tree_theme().get_untracked();
        const auto& bg = theme.semantic.background;
        // Clearing to the theme's background makes any area a button leaves unfilled read as the
        // window colour, which the ghost check in shoot_preset_row relies on.
        gpu_renderer->set_clear_color({bg.r, bg.g, bg.b, 1});
        // The frame is recorded before render_frame, and the encoder is submitted before the
        // read-back, so the image holds this frame.
        driver.run_frame(gpu_renderer->recorder(), static_cast<std::uint32_t>(WIDTH),
                         static_cast<std::uint32_t>(HEIGHT));
        auto encoder = context->device()->create_command_encoder("Buttons");
        gpu_renderer->render_frame(encoder, surface->current_texture());
        context->device()->queue().submit(encoder);
        RgbaImage image = read_back_rgba(*context->device(), *surface->current_texture());
        // With the variable unset, nothing is written to disk; with it set, a failed save fails
        // the test without stopping it.
        if (const char* folder = std::getenv("ZELKOR_BUTTON_SHOTS")) {
            EXPECT_TRUE(save_image(std::filesystem::path(folder) / (name + ".png"), image));
        }
        return image;
    }

    // The pixel at a point of the view, as 0..255 channels.
    std::array<int, 3> pixel(const RgbaImage& image, ViewId id, float dx, float dy) {
        // The lookup is dereferenced directly, so the id must name a view in the tree. Offsets are
        // added to its absolute position and truncated to whole pixels: with image width 100, a
        // view at (10, 3) and offsets (4, 4) read bytes from (7 * 100 + 14) * 4 = 2856.
        const auto info = *tree.get_absolute_view_info(id);
        const auto x = static_cast<std::uint32_t>(info.x + dx);
        const auto y = static_cast<std::uint32_t>(info.y + dy);
        const std::uint8_t* p = &image.pixels[(y * image.width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Scales 0..1 channels to 0..255 and rounds to the nearest integer, so 0.2 becomes 51.
    static std::array<int, 3> rgb8(Color c) {
        return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                int(std::lround(c.b * 255))};
    }
    // Each channel may differ by up to 2 out of 255; alpha is not compared.
    static void expect_near(std::array<int, 3> got, std::array<int, 3> want) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2) << "channel " << i;
    }

    // The checks index the result by position: 0 Primary, 1 Secondary, 2 Destructive, 3 Success, 4
    // Ghost, 5 Accent, 6 the lone star icon, 7 the dropdown field, 8 the themed button.
    std::vector<ButtonView> preset_row() {
        std::vector<ButtonView> row;
        const std::pair<const char*, ButtonPreset> presets[] = {
            {"&Primary", ButtonPreset::Primary},   {"Secondary", ButtonPreset::Secondary},
            {"Delete", ButtonPreset::Destructive}, {"Save", ButtonPreset::Success},
            {"Ghost", ButtonPreset::Ghost},        {"Accent", ButtonPreset::Accent},
        };
        for (const auto& [label, preset] : presets) {
            // A leading '&' marks a mnemonic: label + 1 skips it, so the builder sees "Primary",
            // and the mnemonic index is then set to 0.
            ButtonView view = MomentaryButtonBuilder(label[0] == '&' ? label + 1 : label)
                                  .style_preset(preset)
                                  .build();
            if (label[0] == '&') view.mnemonic_index = 0;
            row.push_back(std::move(view));
        }
        row.push_back(MomentaryButtonBuilder("")
                          .icon(IconId::from("heroicons-outline:star"))
                          .icon_position(IconPosition::WithoutText)
                          .style_preset(ButtonPreset::IconOnly)
                          .build());
        row.push_back(MomentaryButtonBuilder("Choose")
                          .icon(IconId::from("feather:chevron-down"))
                          .style(ButtonStyle::dropdown_field())
                          .build());
        ButtonStyle themed;
        // Theme button set 0 is the one the ids[8] check compares with the theme's primary button
        // background.
        themed.theme_binding.kind = ButtonThemeBinding::ThemeButtonSet{0};
        row.push_back(MomentaryButtonBuilder("Themed")
                          .icon(IconId::from("heroicons-outline:play"))
                          .style(themed)
                          .build());
        return row;
    }

    // A row of every preset, a dropdown field and a button on the theme's primary colours,
    // under one of the built-in packs.
    void shoot_preset_row(const char* pack) {
        // The pack is applied before the row is shown and shot, so both the clear colour and the
        // theme read below come from it.
        button_testing::use_pack(pack);
        const std::vector<ViewId> ids = show(preset_row());
        const RgbaImage image = shoot(std::string("buttons_") + pack);
        // Plain colours away from the labels: the fill of each solid preset, the theme's own
        // primary button colour for the themed one, and the window behind the ghost.
        expect_near(pixel(image, ids[0], 4, 4), {51, 102, 204});
        // Each point is sampled 4 pixels in from the view's top-left corner. 51, 102, 204 is the
        // Primary fill 0.2, 0.4, 0.8 times 255, and 204, 51, 51 and 51, 179, 77 come the same way
        // from the destructive and success fills. The same numbers are expected under both packs.
        expect_near(pixel(image, ids[2], 4, 4), {204, 51, 51});
        expect_near(pixel(image, ids[3], 4, 4), {51, 179, 77});
        const auto theme = view_tree::theme::view_tree_theme().get_untracked();
        const auto& primary = theme.components.button_primary.bg;
        expect_near(pixel(image, ids[8], 4, 4), rgb8({primary.r, primary.g, primary.b, 1}));
        const auto& bg = theme.semantic.background;
        // The ghost button has no idle fill, so its sample must match the clear colour set in
        // shoot().
        expect_near(pixel(image, ids[4], 4, 4), rgb8({bg.r, bg.g, bg.b, 1}));
    }

    std::unique_ptr<gpu::HeadlessContext> context;
    std::unique_ptr<gpu::Surface> surface;
    std::unique_ptr<FrameRenderer> gpu_renderer;
};

TEST_F(ButtonScreenshot, PresetRowInTheLightPack) {
    shoot_preset_row("light");
}

TEST_F(ButtonScreenshot, PresetRowInTheDarkPack) {
    shoot_preset_row("dark");
}

TEST_F(ButtonScreenshot, APressedButton) {
    button_testing::use_pack("light");
    const std::vector<ViewId> ids =
        show({MomentaryButtonBuilder("Press me").style_preset(ButtonPreset::Primary).build(),
              MomentaryButtonBuilder("Idle").style_preset(ButtonPreset::Primary).build()});
    // The pointer enters the first button and presses it but never releases, so the shot shows the
    // pressed look; the second button stays idle as a reference.
    move_into(ids[0]);
    press();
    const RgbaImage image = shoot("button_pressed");
    // The pressed primary fill 0.1, 0.3, 0.7 gives 25.5, 76.5 and 178.5, which round to 26, 77 and
    // 179.
    expect_near(pixel(image, ids[0], 4, 4), {26, 77, 179});
    expect_near(pixel(image, ids[1], 4, 4), {51, 102, 204});
    // The label is drawn: some pixel of the pressed button's middle row is near white.
    const auto info = *tree.get_absolute_view_info(ids[0]);
    // Walks every whole x along the button's vertical middle and counts pixels whose red channel
    // exceeds 200. The fill's red is about 26, so any such pixel belongs to the label.
    int light = 0;
    for (float x = 0; x < info.width; ++x)
        light += pixel(image, ids[0], x, info.height / 2)[0] > 200;
    EXPECT_GT(light, 0);
}

}  // namespace
}  // namespace zelkor::canvas
