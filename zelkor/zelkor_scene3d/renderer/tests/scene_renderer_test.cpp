#include "zelkor/zelkor_scene3d/renderer/scene_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zelkor/zelkor_canvas/app/screenshot.h"
#include "zelkor/zelkor_canvas/gpu/headless_context.h"
#include "zelkor/zelkor_scene3d/renderer/tests/test_scene.h"

namespace zelkor::scene3d {
namespace {

using canvas::RgbaImage;
using testing::make_test_scene;
using testing::TestScene;

constexpr std::uint32_t W = 160;
constexpr std::uint32_t H = 120;

struct Pixel {
    int r, g, b;
    int sum() const { return r + g + b; }
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

class SceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = canvas::gpu::HeadlessContext::create();
        ASSERT_TRUE(created) << created.error();
        context = std::move(*created);
        device = context->device();
    }

    // The full profile unless a case asks for the other: most cases check what every frame
    // of the full image does.
    std::unique_ptr<SceneRenderer> renderer(std::uint32_t w = W, std::uint32_t h = H,
                                            RenderProfile profile = RenderProfile::Full) {
        return std::make_unique<SceneRenderer>(*device, gpu::TextureFormat::Bgra8Unorm, w, h,
                                               profile);
    }
    std::unique_ptr<SceneRenderer> renderer(RenderProfile profile) {
        return renderer(W, H, profile);
    }

    RgbaImage image(const std::shared_ptr<gpu::TextureView>& view) {
        return canvas::read_back_rgba(*device, *view->texture());
    }

    static Pixel at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p =
            image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
        return {p[0], p[1], p[2]};
    }

    // The pixel where a world point lands with the scene's camera.
    static Pixel at_world(const RgbaImage& image, const SceneGraph& scene, Vec3 p) {
        const float aspect = static_cast<float>(image.width) / static_cast<float>(image.height);
        const Mat4 vp = scene.camera_projection_matrix(aspect) * scene.camera_view_matrix();
        const Vec4 c = Mat4::transform(vp, {p.x, p.y, p.z, 1.0f});
        const float x = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(image.width);
        const float y = (0.5f - c.y / c.w * 0.5f) * static_cast<float>(image.height);
        return at(image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    }

    // Kept for looking at: LEXORB_SCENE_SHOTS names a folder for the images.
    static void keep(const RgbaImage& image, const std::string& name) {
        if (const char* folder = std::getenv("LEXORB_SCENE_SHOTS")) {
            auto saved = canvas::save_image(std::filesystem::path(folder) / (name + ".png"), image);
            EXPECT_TRUE(saved) << saved.error();
        }
    }

    std::unique_ptr<canvas::gpu::HeadlessContext> context;
    std::shared_ptr<gpu::Device> device;
};

// Points of the test scene: on the plane in the cube's shadow, and on the open plane.
constexpr Vec3 IN_SHADOW{-0.85f, 0.0f, 0.3f};
constexpr Vec3 OPEN_PLANE{1.6f, 0.0f, 0.8f};

TEST_F(SceneRendererTest, TargetsFollowTheClampedSize) {
    TestScene t = make_test_scene();
    auto r = renderer(0, 7);
    EXPECT_EQ(r->width(), 0u);
    EXPECT_EQ(r->shadow_map()->width(), SHADOW_MAP_SIZE);
    EXPECT_EQ(r->shadow_map()->height(), SHADOW_MAP_SIZE);
    // The size targets are made by the first frame, not by the constructor.
    EXPECT_EQ(r->color_texture(), nullptr);
    const auto frame = r->render(t.scene, *device);
    ASSERT_NE(r->color_texture(), nullptr);
    EXPECT_EQ(r->color_texture()->width(), 1u);
    EXPECT_EQ(r->color_texture()->height(), 7u);
    EXPECT_EQ(frame->texture(), r->color_texture());
    // The same arguments see 1 against the stored 0 and recreate the targets once.
    auto first = r->color_texture();
    r->resize(*device, 0, 7);
    EXPECT_EQ(r->width(), 1u);
    EXPECT_EQ(r->color_texture(), nullptr);
    r->render(t.scene, *device);
    EXPECT_NE(r->color_texture(), first);
    first = r->color_texture();
    r->resize(*device, 0, 7);
    EXPECT_EQ(r->color_texture(), first);
    r->render(t.scene, *device);
    EXPECT_EQ(r->color_texture(), first);

    // Post-pass textures survive a same-size resize and go with any other.
    t.scene.settings.ssao_enabled = true;
    t.scene.settings.motion_blur_strength = 0.5f;
    r->resize(*device, W, H);
    r->render(t.scene, *device);
    EXPECT_TRUE(r->has_ssao_targets());
    EXPECT_TRUE(r->has_accumulation());
    r->resize(*device, W, H);
    EXPECT_TRUE(r->has_ssao_targets());
    EXPECT_TRUE(r->has_accumulation());
    r->resize(*device, W + 1, H);
    EXPECT_FALSE(r->has_ssao_targets());
    EXPECT_FALSE(r->has_accumulation());
    EXPECT_EQ(device->error_count(), 0u);
}

// Both images show the shadow and the clear colour: the first frame of the software profile is
// the reduced one.
TEST_F(SceneRendererTest, TestSceneShowsTheShadowAndTheClearColour) {
    for (const auto& [profile, drawn] : {std::pair{RenderProfile::Full, SceneImage::Full},
                                         std::pair{RenderProfile::Software, SceneImage::Reduced}}) {
        SCOPED_TRACE(profile == RenderProfile::Full ? "full" : "software");
        TestScene t = make_test_scene();
        auto r = renderer(profile);
        const RgbaImage frame = image(r->render(t.scene, *device));
        keep(frame, drawn == SceneImage::Full ? "scene_mode0" : "scene_mode0_reduced");
        const auto& stats = r->last_frame_stats();
        EXPECT_EQ(stats.image, drawn);
        EXPECT_TRUE(stats.shadow_pass);
        EXPECT_EQ(stats.opaque_draws, 3u);
        EXPECT_EQ(stats.shadow_draws, 3u);

        const Pixel shadowed = at_world(frame, t.scene, IN_SHADOW);
        const Pixel open = at_world(frame, t.scene, OPEN_PLANE);
        EXPECT_LT(shadowed.sum() * 2, open.sum()) << shadowed << " vs " << open;
        // Nothing is drawn in the top-left corner: the clear colour (0.05, 0.05, 0.08).
        EXPECT_EQ(at(frame, 0, 0), (Pixel{13, 13, 20}));
    }
    EXPECT_EQ(device->error_count(), 0u);
}

// The software profile: whatever moves is drawn reduced (one sample, 16 + 16 soft-shadow
// points), and the first frame that draws the same scene again draws it full, exactly the
// image the full profile draws; later still frames reuse it, and a captured frame is full at
// once.
TEST_F(SceneRendererTest, TheSoftwareProfileDrawsMotionReducedAndTheStillSceneFull) {
    TestScene t = make_test_scene();
    auto r = renderer(RenderProfile::Software);
    EXPECT_EQ(r->profile(), RenderProfile::Software);
    int passes = 0;
    r->set_pass_observer([&](ScenePass) { ++passes; });
    const auto full_image = [&](const SceneGraph& scene) {
        return image(renderer(RenderProfile::Full)->render(scene, *device));
    };

    const RgbaImage first = image(r->render(t.scene, *device));
    EXPECT_EQ(r->last_frame_stats().image, SceneImage::Reduced);
    EXPECT_TRUE(r->owes_full_image());
    EXPECT_GT(r->pipeline_count(SceneImage::Reduced), 0u);
    // The shadow pipeline is shared; no full-image main pipeline is made yet.
    EXPECT_EQ(r->pipeline_count(SceneImage::Full), 1u);
    // One sample a pixel: the edges are not smoothed, so the image is not the full one.
    EXPECT_NE(first.pixels, full_image(t.scene).pixels);

    const std::vector<std::pair<const char*, std::function<void(SceneGraph&)>>> motions{
        {"camera turn",
         [](SceneGraph& s) { std::get<camera_mode::Orbit>(s.camera_mut().mode).yaw += 0.2f; }},
        {"zoom",
         [](SceneGraph& s) { std::get<camera_mode::Orbit>(s.camera_mut().mode).distance *= 0.9f; }},
        {"glow pulse", [&](SceneGraph& s) { s.node(t.sphere).material->emissive[0] += 0.1f; }},
        {"node moved", [&](SceneGraph& s) { s.node(t.cube).position.x += 0.3f; }},
    };
    for (const auto& [name, motion] : motions) {
        SCOPED_TRACE(name);
        for (int frame = 0; frame < 2; ++frame) {
            motion(t.scene);
            r->render(t.scene, *device);
            EXPECT_EQ(r->last_frame_stats().image, SceneImage::Reduced);
            EXPECT_FALSE(r->last_frame_stats().image_reused);
            EXPECT_TRUE(r->owes_full_image());
        }
        // The motion stopped: one full frame, the full profile's image to the byte.
        passes = 0;
        const RgbaImage still = image(r->render(t.scene, *device));
        EXPECT_EQ(r->last_frame_stats().image, SceneImage::Full);
        EXPECT_FALSE(r->last_frame_stats().image_reused);
        EXPECT_GT(passes, 0);
        EXPECT_FALSE(r->owes_full_image());
        EXPECT_EQ(still.pixels, full_image(t.scene).pixels);
        // Then the full image is kept.
        passes = 0;
        EXPECT_EQ(image(r->render(t.scene, *device)).pixels, still.pixels);
        EXPECT_TRUE(r->last_frame_stats().image_reused);
        EXPECT_EQ(r->last_frame_stats().image, SceneImage::Full);
        EXPECT_EQ(passes, 0);
    }

    // A captured frame is full even while something moves, and a still frame reuses it.
    motions.front().second(t.scene);
    const RgbaImage captured = image(r->render(t.scene, *device, FramePurpose::Capture));
    EXPECT_EQ(r->last_frame_stats().image, SceneImage::Full);
    EXPECT_EQ(captured.pixels, full_image(t.scene).pixels);
    r->render(t.scene, *device);
    EXPECT_TRUE(r->last_frame_stats().image_reused);

    // A capture of a reduced still frame draws it full.
    motions.front().second(t.scene);
    r->render(t.scene, *device);
    ASSERT_EQ(r->last_frame_stats().image, SceneImage::Reduced);
    EXPECT_EQ(image(r->render(t.scene, *device, FramePurpose::Capture)).pixels,
              full_image(t.scene).pixels);
    EXPECT_EQ(r->last_frame_stats().image, SceneImage::Full);
    EXPECT_EQ(device->error_count(), 0u);
}

// The full profile never draws a reduced image, captured or not; ambient occlusion, whose pass
// reads the multisampled depth, makes every frame of the software profile full.
TEST_F(SceneRendererTest, TheFullProfileAndOcclusionAlwaysDrawTheFullImage) {
    for (const auto& [profile, ssao] :
         {std::pair{RenderProfile::Full, false}, std::pair{RenderProfile::Software, true}}) {
        SCOPED_TRACE(ssao ? "software with occlusion" : "full");
        TestScene t = make_test_scene();
        t.scene.settings.ssao_enabled = ssao;
        auto r = renderer(profile);
        for (int frame = 0; frame < 3; ++frame) {
            std::get<camera_mode::Orbit>(t.scene.camera_mut().mode).yaw += 0.2f;
            r->render(t.scene, *device);
            EXPECT_EQ(r->last_frame_stats().image, SceneImage::Full);
            EXPECT_FALSE(r->owes_full_image());
        }
        EXPECT_EQ(r->pipeline_count(SceneImage::Reduced), 0u);
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST(RenderProfileTest, DetectedFromTheRendererAndChosenByTheEnvironment) {
    struct Case {
        const char* renderer;
        RenderProfile detected;
    };
    const std::vector<Case> cases{
        {"llvmpipe (LLVM 15.0.6, 256 bits)", RenderProfile::Software},
        {"softpipe", RenderProfile::Software},
        {"Software Rasterizer", RenderProfile::Software},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RenderProfile::Full},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", RenderProfile::Full},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", RenderProfile::Full},
        {"", RenderProfile::Full},
    };
    struct Saved {
        std::optional<std::string> value;
        Saved() {
            if (const char* v = std::getenv(RENDER_PROFILE_VARIABLE)) value = v;
        }
        ~Saved() {
            if (value) {
                setenv(RENDER_PROFILE_VARIABLE, value->c_str(), 1);
            } else {
                unsetenv(RENDER_PROFILE_VARIABLE);
            }
        }
    } saved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(detect_render_profile(c.renderer), c.detected);
        unsetenv(RENDER_PROFILE_VARIABLE);
        EXPECT_EQ(choose_render_profile(c.renderer), c.detected);
        // The variable overrides the detection in both directions; a value it should not hold
        // (or an empty one) leaves the detected profile.
        for (const auto& [value, chosen] : std::vector<std::pair<const char*, RenderProfile>>{
                 {"full", RenderProfile::Full},
                 {"FULL", RenderProfile::Full},
                 {"software", RenderProfile::Software},
                 {"Software", RenderProfile::Software},
                 {"fast", c.detected},
                 {"1", c.detected},
                 {"", c.detected}}) {
            setenv(RENDER_PROFILE_VARIABLE, value, 1);
            EXPECT_EQ(choose_render_profile(c.renderer), chosen) << value;
        }
    }
    EXPECT_EQ(parse_render_profile(" full"), std::nullopt);
}

TEST_F(SceneRendererTest, DebugModesGiveDistinctImagesAndClayIsLit) {
    TestScene t = make_test_scene();
    auto r = renderer();
    std::vector<RgbaImage> frames;
    for (std::uint8_t mode = 0; mode <= 4; ++mode) {
        t.scene.settings.render_debug_mode = static_cast<RenderDebugMode>(mode);
        if (mode == 4) t.scene.color_overrides[t.cube] = {0.2f, 0.7f, 0.3f, 1.0f};
        frames.push_back(image(r->render(t.scene, *device)));
        keep(frames.back(), "scene_mode" + std::to_string(mode));
        EXPECT_EQ(r->last_frame_stats().shadow_pass, mode != 2) << int(mode);
    }
    for (std::size_t a = 0; a < frames.size(); ++a) {
        for (std::size_t b = a + 1; b < frames.size(); ++b) {
            EXPECT_NE(frames[a].pixels, frames[b].pixels) << a << " and " << b;
        }
    }
    // Flat-shaded faces are lit like smooth ones: the open plane keeps its brightness.
    const Pixel smooth = at_world(frames[0], t.scene, OPEN_PLANE);
    const Pixel flat = at_world(frames[1], t.scene, OPEN_PLANE);
    EXPECT_NEAR(flat.sum(), smooth.sum(), 12) << flat << " vs " << smooth;
    // Clay is a lit grey, not the ambient-only dark of a face turned away from the light.
    const Pixel clay = at_world(frames[3], t.scene, OPEN_PLANE);
    EXPECT_EQ(clay.r, clay.g);
    EXPECT_GT(clay.r, 120) << clay;
    // Coded clay draws the tinted cube green (its lit top face).
    const Pixel tinted = at_world(frames[4], t.scene, {0.0f, 1.0f, 0.2f});
    EXPECT_GT(tinted.g, tinted.r + 30) << tinted;
    // Wireframe: the plane's interior is empty, only edges are drawn.
    EXPECT_EQ(at_world(frames[2], t.scene, OPEN_PLANE), (Pixel{13, 13, 20}));
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(SceneRendererTest, AFrameWithoutAShadowPassShowsNoShadow) {
    TestScene t = make_test_scene();
    auto r = renderer();
    r->render(t.scene, *device);
    ASSERT_TRUE(r->last_frame_stats().shadow_pass);
    // Every mesh turns transparent (alpha 1): no shadow casters, so no shadow pass. The map
    // still holds the cube's shadow from the frame before; it must not show.
    for (NodeId id : {t.plane, t.cube, t.sphere}) {
        t.scene.node(id).material->alpha_mode = AlphaMode::Blend;
    }
    const RgbaImage stale = image(r->render(t.scene, *device));
    EXPECT_FALSE(r->last_frame_stats().shadow_pass);
    EXPECT_EQ(r->last_frame_stats().transparent_draws, 3u);
    auto fresh = renderer();
    const RgbaImage clean = image(fresh->render(t.scene, *device));
    EXPECT_EQ(at_world(stale, t.scene, IN_SHADOW), at_world(clean, t.scene, IN_SHADOW));
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(SceneRendererTest, UnchangedMeshesAreNotUploadedAgain) {
    TestScene t = make_test_scene();
    auto r = renderer();
    r->render(t.scene, *device);
    EXPECT_EQ(r->last_frame_stats().mesh_buffer_uploads, 3u);
    const RgbaImage first = image(r->render(t.scene, *device));
    EXPECT_EQ(r->last_frame_stats().mesh_buffer_uploads, 0u);
    EXPECT_EQ(r->cached_mesh_count(), 3u);

    // A second node sharing the cube's mesh needs no upload of its own.
    const auto& cube = std::get<node_content::Mesh>(t.scene.node(t.cube).content).mesh;
    const NodeId twin = t.scene.add_shared_mesh_with_material(cube, testing::colored({1, 1, 1, 1}));
    t.scene.node(twin).position = {-1.3f, 0.5f, -1.0f};
    r->render(t.scene, *device);
    EXPECT_EQ(r->last_frame_stats().mesh_buffer_uploads, 0u);
    t.scene.remove_node(twin);

    // A new mesh is uploaded once; the one it replaced is forgotten.
    std::get<node_content::Mesh>(t.scene.node(t.sphere).content).mesh =
        std::make_shared<const Mesh>(testing::sphere_mesh(0.5f, 16, 24));
    const RgbaImage replaced = image(r->render(t.scene, *device));
    EXPECT_EQ(r->last_frame_stats().mesh_buffer_uploads, 1u);
    EXPECT_EQ(r->cached_mesh_count(), 3u);
    EXPECT_EQ(first.pixels, replaced.pixels);
    EXPECT_EQ(device->error_count(), 0u);
}

// A frame that would draw what the frame before drew answers the same image without a GPU
// pass; any change of what is drawn draws again, and the new image is the one a fresh
// renderer makes of the changed scene (nothing stale is shown).
TEST_F(SceneRendererTest, AStillSceneReusesItsImageAndEveryChangeDrawsAgain) {
    TestScene t = make_test_scene();
    LineStrip3D strip;
    strip.vertices = {{{-1, 1, 0}, {1, 1, 0, 1}}, {{1, 1, 0}, {1, 1, 0, 1}}};
    const NodeId line = t.scene.add_node(ROOT_NODE, node_content::Lines{strip});
    auto r = renderer();
    int passes = 0;
    r->set_pass_observer([&](ScenePass) { ++passes; });

    const auto first = r->render(t.scene, *device);
    EXPECT_FALSE(r->last_frame_stats().image_reused);
    passes = 0;
    EXPECT_EQ(r->render(t.scene, *device), first);
    EXPECT_TRUE(r->last_frame_stats().image_reused);
    EXPECT_TRUE(r->last_frame_stats().shadow_pass);
    EXPECT_EQ(r->last_frame_stats().opaque_draws, 3u);
    EXPECT_EQ(passes, 0);

    const std::vector<std::pair<const char*, std::function<void(SceneGraph&)>>> changes{
        {"camera",
         [](SceneGraph& s) { std::get<camera_mode::Orbit>(s.camera_mut().mode).yaw += 0.2f; }},
        {"node moved", [&](SceneGraph& s) { s.node(t.cube).position.x += 0.3f; }},
        {"material colour",
         [&](SceneGraph& s) {
             s.node(t.sphere).material->base_color = {0.9f, 0.9f, 0.1f, 1.0f};
         }},
        {"light turned", [&](SceneGraph& s) { s.node(t.sun).rotation.x += 0.3f; }},
        {"line vertex",
         [&](SceneGraph& s) {
             std::get<node_content::Lines>(s.node(line).content).strip.vertices[0].position.y =
                 0.2f;
         }},
        {"mesh replaced",
         [&](SceneGraph& s) {
             std::get<node_content::Mesh>(s.node(t.sphere).content).mesh =
                 std::make_shared<const Mesh>(testing::cube_mesh(0.6f));
         }},
        {"node hidden", [&](SceneGraph& s) { s.node(t.cube).visible = false; }},
        {"outline", [&](SceneGraph& s) { s.outlined_node = t.sphere; }},
        {"clear colour",
         [](SceneGraph& s) {
             s.settings.clear_color = {0.3, 0.1, 0.1, 1.0};
         }},
        {"exposure", [](SceneGraph& s) { s.settings.exposure = 0.5f; }},
        {"debug mode", [](SceneGraph& s) { s.settings.render_debug_mode = RenderDebugMode::Clay; }},
        {"occlusion", [](SceneGraph& s) { s.settings.ssao_enabled = true; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const RgbaImage before = image(r->render(t.scene, *device));
        change(t.scene);
        passes = 0;
        const RgbaImage after = image(r->render(t.scene, *device));
        EXPECT_FALSE(r->last_frame_stats().image_reused);
        EXPECT_GT(passes, 0);
        EXPECT_NE(after.pixels, before.pixels);
        EXPECT_EQ(after.pixels, image(renderer()->render(t.scene, *device)).pixels);
        r->render(t.scene, *device);
        EXPECT_TRUE(r->last_frame_stats().image_reused);
    }

    r->resize(*device, W / 2, H / 2);
    r->render(t.scene, *device);
    EXPECT_FALSE(r->last_frame_stats().image_reused);
    // The accumulation trail moves on with every frame.
    t.scene.settings.motion_blur_strength = 0.3f;
    r->render(t.scene, *device);
    r->render(t.scene, *device);
    EXPECT_FALSE(r->last_frame_stats().image_reused);
    EXPECT_EQ(device->error_count(), 0u);
}

// The shadow map depends on the light and the casters, not on the camera: a turning camera
// draws it once, and any change of a caster or of the light draws it again. Either way the
// image is the one a fresh renderer makes.
TEST_F(SceneRendererTest, ATurningCameraKeepsTheShadowMapAndACasterChangeRedrawsIt) {
    TestScene t = make_test_scene();
    auto r = renderer();
    std::vector<ScenePass> passes;
    r->set_pass_observer([&](ScenePass pass) { passes.push_back(pass); });
    const auto turn = [](SceneGraph& s) {
        std::get<camera_mode::Orbit>(s.camera_mut().mode).yaw += 0.2f;
    };
    r->render(t.scene, *device);
    EXPECT_FALSE(r->last_frame_stats().shadow_map_reused);
    for (int frame = 0; frame < 2; ++frame) {
        turn(t.scene);
        passes.clear();
        const RgbaImage turned = image(r->render(t.scene, *device));
        EXPECT_TRUE(r->last_frame_stats().shadow_pass);
        EXPECT_TRUE(r->last_frame_stats().shadow_map_reused);
        EXPECT_EQ(passes, std::vector{ScenePass::Main});
        EXPECT_EQ(turned.pixels, image(renderer()->render(t.scene, *device)).pixels);
    }

    const std::vector<std::pair<const char*, std::function<void(SceneGraph&)>>> changes{
        {"caster moved", [&](SceneGraph& s) { s.node(t.cube).position.x += 0.3f; }},
        {"caster turned", [&](SceneGraph& s) { s.node(t.cube).rotation.y += 0.4f; }},
        {"light turned", [&](SceneGraph& s) { s.node(t.sun).rotation.x += 0.3f; }},
        {"caster hidden", [&](SceneGraph& s) { s.node(t.sphere).visible = false; }},
        {"caster mesh replaced",
         [&](SceneGraph& s) {
             std::get<node_content::Mesh>(s.node(t.cube).content).mesh =
                 std::make_shared<const Mesh>(testing::cube_mesh(0.4f));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change(t.scene);
        turn(t.scene);
        passes.clear();
        const RgbaImage changed = image(r->render(t.scene, *device));
        EXPECT_FALSE(r->last_frame_stats().shadow_map_reused);
        EXPECT_EQ(passes, (std::vector{ScenePass::Shadow, ScenePass::Main}));
        EXPECT_EQ(changed.pixels, image(renderer()->render(t.scene, *device)).pixels);
        turn(t.scene);
        r->render(t.scene, *device);
        EXPECT_TRUE(r->last_frame_stats().shadow_map_reused);
    }
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(SceneRendererTest, OcclusionDarkensContactsAndItsTexturesComeAndGo) {
    TestScene t = make_test_scene();
    auto r = renderer();
    const RgbaImage plain = image(r->render(t.scene, *device));
    t.scene.settings.ssao_enabled = true;
    t.scene.settings.ssao_intensity = 1.0f;
    t.scene.settings.ssao_radius = 0.5f;
    auto view = r->render(t.scene, *device);
    EXPECT_TRUE(r->last_frame_stats().ssao_pass);
    EXPECT_NE(view->texture(), r->color_texture());
    const RgbaImage occluded = image(view);
    keep(occluded, "scene_ssao");
    // Where the cube meets the plane on the lit side, occlusion darkens; the empty
    // background stays as it was.
    const Vec3 contact{0.55f, 0.02f, 0.3f};
    EXPECT_LT(at_world(occluded, t.scene, contact).sum(), at_world(plain, t.scene, contact).sum());
    EXPECT_EQ(at(occluded, 0, 0), at(plain, 0, 0));

    t.scene.settings.ssao_enabled = false;
    EXPECT_EQ(r->render(t.scene, *device)->texture(), r->color_texture());
    EXPECT_FALSE(r->has_ssao_targets());
    EXPECT_TRUE(r->has_ssao_pipelines());
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(SceneRendererTest, AccumulationStartsWithACopyThenMixes) {
    TestScene t = make_test_scene();
    auto r = renderer();
    t.scene.settings.motion_blur_strength = 0.3f;
    auto view = r->render(t.scene, *device);
    EXPECT_EQ(view->texture(), r->accumulation_texture());
    EXPECT_EQ(image(view).pixels, canvas::read_back_rgba(*device, *r->color_texture()).pixels);

    // The background switches to white: the trail keeps 30 % of the old colour.
    t.scene.settings.clear_color = {1.0, 1.0, 1.0, 1.0};
    const RgbaImage mixed = image(r->render(t.scene, *device));
    const Pixel corner = at(mixed, 0, 0);
    EXPECT_NEAR(corner.r, 0.7 * 255 + 0.3 * 13, 2);
    EXPECT_NEAR(corner.b, 0.7 * 255 + 0.3 * 20, 2);

    t.scene.settings.motion_blur_strength = 0.0f;
    EXPECT_EQ(r->render(t.scene, *device)->texture(), r->color_texture());
    EXPECT_FALSE(r->has_accumulation());
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(SceneRendererTest, MaterialTexturesAreUploadedOncePerColourSpace) {
    TestScene t = make_test_scene();
    TextureData red{{}, 4, 4};
    for (int i = 0; i < 16; ++i) red.pixels.insert(red.pixels.end(), {255, 0, 0, 255});
    const std::uint32_t index = t.scene.add_texture(red);
    Material& plane = *t.scene.node(t.plane).material;
    plane.base_color = {1, 1, 1, 1};
    plane.base_color_texture = index;
    auto r = renderer();
    const RgbaImage frame = image(r->render(t.scene, *device));
    EXPECT_EQ(r->cached_texture_count(), 1u);
    const Pixel open = at_world(frame, t.scene, OPEN_PLANE);
    EXPECT_GT(open.r, 100);
    EXPECT_GT(open.r, 4 * open.g) << open;
    // The same pixels as a linear normal map make a second upload; a missing index none.
    plane.normal_texture = index;
    plane.occlusion_texture = 99;
    r->render(t.scene, *device);
    EXPECT_EQ(r->cached_texture_count(), 2u);
    r->render(t.scene, *device);
    EXPECT_EQ(r->cached_texture_count(), 2u);
    EXPECT_EQ(device->error_count(), 0u);
}

// Materials without a normal, metallic-roughness, occlusion or emissive texture are drawn by
// the program that reads those slots' default texels as constants. A texture holding exactly
// the default texel moves the draws to the full program, which must give the same pixels.
TEST_F(SceneRendererTest, TheBaseColourOnlyProgramGivesTheFullProgramsPixels) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> texel;
        std::optional<std::uint32_t> Material::*slot;
    };
    const std::vector<Case> cases{
        {"metallic-roughness", {255, 255, 255, 255}, &Material::metallic_roughness_texture},
        {"occlusion", {255, 255, 255, 255}, &Material::occlusion_texture},
        {"emissive", {0, 0, 0, 255}, &Material::emissive_texture},
    };
    TestScene base = make_test_scene();
    auto r = renderer();
    const RgbaImage plain = image(r->render(base.scene, *device));
    // Single-sided opaque meshes with their shadow casters.
    EXPECT_EQ(r->pipeline_count(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScene t = make_test_scene();
        TextureData texture{{}, 2, 2};
        for (int i = 0; i < 4; ++i) {
            texture.pixels.insert(texture.pixels.end(), c.texel.begin(), c.texel.end());
        }
        const std::uint32_t index = t.scene.add_texture(texture);
        for (NodeId id : {t.plane, t.cube, t.sphere})
            t.scene.node(id).material.value().*c.slot = index;
        auto full = renderer();
        EXPECT_EQ(image(full->render(t.scene, *device)).pixels, plain.pixels);
        EXPECT_EQ(full->pipeline_count(), 2u);
        EXPECT_EQ(full->cached_texture_count(), 1u);
    }
    // The same renderer makes the full program's pipeline when a draw first needs it.
    TestScene t = make_test_scene();
    t.scene.node(t.cube).material->occlusion_texture =
        t.scene.add_texture({{255, 255, 255, 255}, 1, 1});
    EXPECT_EQ(image(r->render(t.scene, *device)).pixels, plain.pixels);
    EXPECT_EQ(r->pipeline_count(), 3u);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(SceneRendererTest, EnvironmentIsUploadedOnce) {
    TestScene t = make_test_scene();
    IblEnvironment environment;
    for (auto* cube : {&environment.irradiance, &environment.prefiltered}) {
        cube->size = 2;
        cube->mip_levels = 2;
        for (auto& face : cube->faces) {
            face = {std::vector<Rgba>(4, Rgba{0.5f, 0.5f, 0.5f, 1.0f}),
                    std::vector<Rgba>(1, Rgba{0.5f, 0.5f, 0.5f, 1.0f})};
        }
    }
    // A short level is refused rather than read past its end.
    environment.prefiltered.faces[2][0].resize(1);
    environment.brdf_lut = std::vector<std::uint8_t>(4 * 4 * 4, 128);
    environment.brdf_lut_width = environment.brdf_lut_height = 4;
    environment.intensity = 0.7f;
    t.scene.environment = environment;
    auto r = renderer();
    const RgbaImage before = image(renderer()->render(make_test_scene().scene, *device));
    const RgbaImage lit = image(r->render(t.scene, *device));
    EXPECT_TRUE(r->environment_uploaded());
    EXPECT_EQ(r->environment_intensity(), 0.7f);
    EXPECT_GT(at_world(lit, t.scene, IN_SHADOW).sum(), at_world(before, t.scene, IN_SHADOW).sum());
    t.scene.environment->intensity = 0.1f;
    r->render(t.scene, *device);
    EXPECT_EQ(r->environment_intensity(), 0.7f);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(SceneRendererTest, LinesOutlinesAndSkippedNodes) {
    TestScene t = make_test_scene();
    LineStrip3D strip;
    strip.vertices = {{{-1, 1, 0}, {1, 1, 0, 1}}, {{1, 1, 0}, {1, 1, 0, 1}}};
    t.scene.add_node(ROOT_NODE, node_content::Lines{strip});
    strip.vertices.resize(1);
    t.scene.add_node(ROOT_NODE, node_content::Lines{strip});
    t.scene.add_mesh_with_material(Mesh{}, Material{});
    t.scene.node(t.sphere).metadata = nlohmann::json{{"zelkor_rendered", false}};
    t.scene.outlined_node = t.cube;
    auto r = renderer();
    r->render(t.scene, *device);
    auto stats = r->last_frame_stats();
    EXPECT_EQ(stats.line_draws, 1u);
    EXPECT_EQ(stats.opaque_draws, 2u);
    EXPECT_TRUE(stats.outline_drawn);

    t.scene.settings.render_debug_mode = RenderDebugMode::Wireframe;
    r->render(t.scene, *device);
    stats = r->last_frame_stats();
    EXPECT_EQ(stats.wireframe_draws, 2u);
    EXPECT_EQ(stats.opaque_draws, 0u);
    EXPECT_EQ(stats.shadow_draws, 0u);
    EXPECT_FALSE(stats.outline_drawn);
    EXPECT_EQ(stats.line_draws, 1u);
    EXPECT_EQ(device->error_count(), 0u);
}

// A pipeline is made the first time a frame draws with it, and only then; each kind of draw
// added to the scene brings its own, and an unchanged scene makes none again.
TEST_F(SceneRendererTest, PipelinesAreMadeOnFirstUse) {
    TestScene t = make_test_scene();
    auto r = renderer();
    EXPECT_EQ(r->pipeline_count(), 0u);
    r->render(t.scene, *device);
    // Single-sided opaque meshes and their shadow casters.
    EXPECT_EQ(r->pipeline_count(), 2u);

    LineStrip3D strip;
    strip.vertices = {{{-1, 1, 0}, {1, 1, 0, 1}}, {{1, 1, 0}, {1, 1, 0, 1}}};
    const std::vector<std::pair<const char*, std::function<void(SceneGraph&)>>> additions{
        {"transparent",
         [&](SceneGraph& s) { s.node(t.sphere).material->alpha_mode = AlphaMode::Blend; }},
        {"double-sided", [&](SceneGraph& s) { s.node(t.cube).material->double_sided = true; }},
        {"outline", [&](SceneGraph& s) { s.outlined_node = t.plane; }},
        {"line", [&](SceneGraph& s) { s.add_node(ROOT_NODE, node_content::Lines{strip}); }},
        {"wireframe",
         [](SceneGraph& s) { s.settings.render_debug_mode = RenderDebugMode::Wireframe; }},
    };
    for (const auto& [name, add] : additions) {
        SCOPED_TRACE(name);
        const std::size_t before = r->pipeline_count();
        add(t.scene);
        const RgbaImage drawn = image(r->render(t.scene, *device));
        EXPECT_EQ(r->pipeline_count(), before + 1);
        EXPECT_EQ(drawn.pixels, image(renderer()->render(t.scene, *device)).pixels);
    }
    const std::size_t all = r->pipeline_count();
    t.scene.settings.render_debug_mode = RenderDebugMode::Normal;
    std::get<camera_mode::Orbit>(t.scene.camera_mut().mode).yaw += 0.2f;
    r->render(t.scene, *device);
    EXPECT_EQ(r->pipeline_count(), all);
    EXPECT_EQ(device->error_count(), 0u);
}

TEST_F(SceneRendererTest, SkinnedMeshesFollowTheirJointsAndCastShadows) {
    TestScene t = make_test_scene();
    // The cube as a skinned mesh bound wholly to joint 1, which lifts it by 0.5 and moves it
    // to x = -1.
    const Mesh cube = testing::cube_mesh(1.0f);
    auto skinned = std::make_shared<SkinnedMesh>();
    for (const Vertex3D& v : cube.vertices) {
        SkinnedVertex3D s;
        s.position = v.position;
        s.normal = v.normal;
        s.joints = {1, 0, 0, 0};
        s.weights = {1.0f, 0.0f, 0.0f, 0.0f};
        skinned->vertices.push_back(s);
    }
    skinned->indices = cube.indices;
    node_content::Skinned content;
    content.mesh = skinned;
    content.pose.final_matrices = {Mat4::identity(), Mat4::translation({-1.0f, 0.5f, 0.0f})};
    t.scene.remove_node(t.cube);
    const NodeId node = t.scene.add_node(ROOT_NODE, std::move(content));
    t.scene.node(node).material = testing::colored({0.8f, 0.3f, 0.2f, 1.0f});
    auto r = renderer();
    const RgbaImage frame = image(r->render(t.scene, *device));
    keep(frame, "scene_skinned");
    const auto& stats = r->last_frame_stats();
    EXPECT_EQ(stats.opaque_draws, 3u);
    EXPECT_EQ(stats.shadow_draws, 3u);
    // The posed cube's lit top face is drawn at x = -1, not at the bind-pose origin.
    const Pixel posed = at_world(frame, t.scene, {-1.0f, 1.0f, 0.2f});
    EXPECT_GT(posed.r, posed.b + 40) << posed;
    const Pixel origin = at_world(frame, t.scene, {0.3f, 0.0f, 0.3f});
    EXPECT_NEAR(origin.r, origin.g, 10) << origin;
    EXPECT_EQ(device->error_count(), 0u);
}

}  // namespace
}  // namespace zelkor::scene3d
