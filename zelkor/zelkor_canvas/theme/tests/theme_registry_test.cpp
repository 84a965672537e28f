/*
 * Tests the theme registry and token resolution, using TestPack, a pack that overrides only
 * core.background and can count its own destruction. Registrations last for the whole process, so
 * most cases run in a fresh process. The cases cover manifest listing by name, replacement when an
 * id is registered again, and resolution by id (pack first, then the general derivation). They
 * also cover snapshot resolution that ignores pack overrides, detection of macOS names by prefix,
 * and text-view selection colours. The last ones show that a failed registry writer, or a snapshot
 * switch from inside a resolution, stops the process.
 */
#include "zelkor/zelkor_canvas/theme/theme_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "zelkor/zelkor_base/tests/fresh_process.h"
#include "zelkor/zelkor_canvas/draw/color_math.h"
#include "zelkor/zelkor_canvas/theme/derive.h"
#include "zelkor/zelkor_canvas/theme/system_colors.h"
#include "zelkor/zelkor_canvas/theme/view_kit_registry.h"

namespace zelkor::canvas {
namespace {

// A pack with a configurable name that overrides one token.
class TestPack : public Theme {
public:
    // When given, released is incremented once in the destructor, so a test can see that the
    // registry freed the pack.
    TestPack(std::string id, std::string name, int* released = nullptr)
        : id_(std::move(id)), name_(std::move(name)), released_(released) {}
    ~TestPack() override {
        if (released_) ++*released_;
    }

    ThemeManifest manifest() const override { return ThemeManifest::make(id_, name_, false); }
    // Only core.background is answered here; every other token gets nullopt, which sends
    // resolution on to the general derivation.
    std::optional<ThemeValue> derive(std::string_view token, const DeriveContext&) const override {
        if (token == "core.background") return ThemeValue::of_color({0.1f, 0.2f, 0.3f, 1.0f});
        return std::nullopt;
    }
    // Fixed anchors, in the order background, text, accent, highlight.
    AnchorSnapshot anchors() const override {
        return {Color::from_hex("#F5F5F5"), Color::from_hex("#212121"), Color::from_hex("#2196F3"),
                Color::from_hex("#FFB300")};
    }
    KnobSnapshot knobs() const override { return {}; }

private:
    std::string id_;
    std::string name_;
    int* released_;
};

class FailingManifestPack : public TestPack {
public:
    FailingManifestPack() : TestPack("bad", "Bad") {}
    // Throws from manifest(), which register_theme calls while holding the registry's write lock.
    ThemeManifest manifest() const override { throw std::runtime_error("manifest failed"); }
};

TEST(ThemeRegistry, ManifestsAreListedByNameBytewise) {
    // Registrations are process-wide and kept: each case starts from an empty registry.
    testing_support::in_fresh_process([] {
        EXPECT_TRUE(list_theme_manifests().empty());
        for (auto [id, name] : {std::pair{"a", "light"},
                                {"b", "Dark"},
                                {"c", "Deep Purple"},
                                {"d", "Light"},
                                {"e", "Deep"}}) {
            register_theme(std::make_unique<TestPack>(id, name));
        }
        std::vector<std::string> names;
        for (const ThemeManifest& m : list_theme_manifests()) names.push_back(m.name);
        // Bytewise order: uppercase "Dark", "Deep" and "Light" come before lowercase "light", and
        // "Deep" precedes "Deep Purple" because it is its prefix.
        EXPECT_EQ(names,
                  (std::vector<std::string>{"Dark", "Deep", "Deep Purple", "Light", "light"}));
    });
}

TEST(ThemeRegistry, ReRegisteringAnIdReplacesAndReleasesThePack) {
    // Registrations are process-wide and kept: each case starts from an empty registry.
    testing_support::in_fresh_process([] {
        int released = 0;
        register_theme(std::make_unique<TestPack>("x", "First", &released));
        // Same id "x": the first pack is replaced and destroyed, so the count becomes 1; the
        // replacement passes no counter.
        register_theme(std::make_unique<TestPack>("x", "Second"));
        EXPECT_EQ(released, 1);
        auto manifests = list_theme_manifests();
        ASSERT_EQ(manifests.size(), 1u);
        EXPECT_EQ(manifests[0].name, "Second");
        // Ids are compared exactly, so "X" does not find "x".
        EXPECT_FALSE(get_theme("X"));
        EXPECT_TRUE(get_theme("x"));
    });
}

TEST(ThemeRegistry, ResolutionAsksThePackThenTheGeneralDerivation) {
    // Registrations are process-wide and kept: each case starts from an empty registry.
    testing_support::in_fresh_process([] {
        // Before any registration the id is unknown, so nothing comes back even for core.border,
        // which the general derivation knows.
        EXPECT_FALSE(resolve_token_by_id("core.border", "light"));
        register_theme(std::make_unique<TestPack>("light", "Light"));
        EXPECT_EQ(resolve_token_by_id("core.background", "light")->color,
                  (Color{0.1f, 0.2f, 0.3f, 1}));
        TestPack pack("p", "P");
        DeriveContext ctx{pack.anchors(), pack.knobs(), &init_system_colors()};
        // TestPack does not override core.border, so the result equals the general derivation run
        // with the pack's anchors and knobs and the system colour table.
        EXPECT_EQ(resolve_token_by_id("core.border", "light"),
                  derivations::derive("core.border", ctx));
        // The caller's context replaces the pack's own.
        DeriveContext edited{pack.anchors(), {.contrast = 0.0f}, nullptr};
        EXPECT_EQ(resolve_token_by_id_with_ctx("core.border", "light", edited),
                  derivations::derive("core.border", edited));
        // An unregistered id gives nothing even when the caller supplies a context.
        EXPECT_FALSE(resolve_token_by_id_with_ctx("core.border", "nope", edited));

        // No current theme id has been set yet in this process.
        EXPECT_FALSE(resolve_current_token("core.border"));
        set_current_theme_id("light");
        EXPECT_EQ(resolve_current_token("core.background")->color, (Color{0.1f, 0.2f, 0.3f, 1}));
        // The id alone makes no snapshot.
        EXPECT_FALSE(has_current_tintora_theme());
        // resolve_tintora_token reads only the snapshot, which was never set here.
        EXPECT_FALSE(resolve_tintora_token("core.border"));
    });
}

TEST(ThemeRegistry, SnapshotResolutionSkipsPackOverrides) {
    // Registrations are process-wide and kept: each case starts from an empty registry.
    testing_support::in_fresh_process([] {
        register_theme(std::make_unique<TestPack>("light", "Light"));
        TestPack pack("light", "Light");
        set_current_theme_snapshot({"Light", pack.anchors(), pack.knobs()});
        EXPECT_TRUE(has_current_tintora_theme());
        EXPECT_EQ(get_current_theme_name(), "Light");
        DeriveContext ctx{pack.anchors(), pack.knobs(), &init_system_colors()};
        // The registered pack would answer 0.1, 0.2, 0.3 for core.background, but snapshot
        // resolution runs only the general derivation.
        EXPECT_EQ(resolve_tintora_token("core.background"),
                  derivations::derive("core.background", ctx));
        // Setting a snapshot leaves the current id unset.
        EXPECT_FALSE(get_current_theme_id());
    });
}

TEST(ThemeRegistry, MacosThemesAreRecognisedByTheirNamePrefix) {
    // Registrations are process-wide and kept: each case starts from an empty registry.
    testing_support::in_fresh_process([] {
        EXPECT_FALSE(is_macos_theme());
        struct Case {
            const char* name;
            bool macos;
        };
        // Only names whose first six characters are "macos-" in any letter case count; "MacOSDark"
        // has no hyphen and "MacOS" is too short.
        for (Case c : {Case{"MacOS-Dark", true}, Case{"macos-light", true}, Case{"MACOS-x", true},
                       Case{"MacOSDark", false}, Case{"MacOS", false}, Case{"Dark", false}}) {
            set_current_theme_snapshot({c.name, {}, {}});
            EXPECT_EQ(is_macos_theme(), c.macos) << c.name;
        }
    });
}

TEST(ThemeRegistry, TextViewSelectionFollowsTheMacosSnapshot) {
    // Registrations are process-wide and kept: each case starts from an empty registry.
    testing_support::in_fresh_process([] {
        SystemColors sys;
        sys.selected_text_background = Color{0.3f, 0.5f, 0.9f, 0.8f};
        AnchorSnapshot anchors{Color::from_hex("#2B2B2B"), Color::from_hex("#F5F5F7"),
                               Color::from_hex("#0A84FF"), Color::from_hex("#FFD60A")};
        DeriveContext ctx{anchors, {}, &sys};
        set_current_theme_snapshot({"MacOS-Dark", anchors, {}});
        // Under a macOS-named snapshot the selection is the system's selected-text background
        // unchanged, and the inactive variant keeps its RGB with alpha 0.4 instead of 0.8.
        EXPECT_EQ(derivations::derive("components.text_view.selection", ctx).color,
                  *sys.selected_text_background);
        EXPECT_EQ(derivations::derive("components.text_view.selection.inactive_bg", ctx).color,
                  (Color{0.3f, 0.5f, 0.9f, 0.4f}));
        set_current_theme_snapshot({"Dark", anchors, {}});
        // Under a non-macOS name the accent is desaturated by 0.2 with alpha 0.3 + 0.15 × 0.7 =
        // 0.405, where 0.7 is the default contrast of the empty KnobSnapshot.
        EXPECT_EQ(derivations::derive("components.text_view.selection", ctx).color,
                  with_alpha(desaturate(anchors.accent, 0.2f), 0.3f + 0.15f * 0.7f));
    });
}

TEST(ThemeRegistry, ResolvingThroughTheSnapshotMayReadTheSnapshotAgain) {
    // Registrations are process-wide and kept: each case starts from an empty registry.
    testing_support::in_fresh_process([] {
        // The text-view deriver asks is_macos_theme while the snapshot's read lock is held.
        set_current_theme_snapshot({"MacOS-Dark", {}, {}});
        auto v = resolve_tintora_token("components.text_view.selection");
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->is_color());
    });
}

TEST(ThemeRegistryDeathTest, AWriterThatFailsLeavesTheRegistryFailed) {
    // Inside the death-test child the manifest throws under the write lock and the exception is
    // swallowed. The next read of the registry then stops the process.
    EXPECT_DEATH(
        {
            try {
                register_theme(std::make_unique<FailingManifestPack>());
            } catch (const std::runtime_error&) {
            }
            list_theme_manifests();
        },
        "THEME_REGISTRY lock poisoned: a writer failed while holding it");
}

}  // namespace
}  // namespace zelkor::canvas

namespace zelkor::canvas {
namespace {

// Derivation runs under the snapshot's read lock; switching the snapshot from inside it would
// deadlock on a plain reader-writer lock, so it stops with a message instead.
TEST(ThemeRegistryDeathTest, SwitchingTheSnapshotFromInsideASnapshotResolutionStops) {
    set_current_theme_snapshot({"Light", {}, {}});
    // The probe deriver writes the snapshot while resolve_tintora_token holds that snapshot's read
    // lock on the same thread.
    view_kit_registry::register_view_kit_deriver(
        "probe", [](std::string_view, const DeriveContext&) {
            set_current_theme_snapshot({"Other", {}, {}});
            return ThemeValue::of(ThemeValueKind::Size, 1.0f);
        });
    EXPECT_DEATH(
        resolve_tintora_token("components.probe.x"),
        "CURRENT_THEME_SNAPSHOT lock taken for writing while this thread already holds it");
}

}  // namespace
}  // namespace zelkor::canvas
