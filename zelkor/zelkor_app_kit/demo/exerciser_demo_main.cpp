// The exerciser shell's demo: a framework application started the way the game starts, in the
// dark theme, with the ready-made menus in its bar and a few labels as its content.

#include <memory>
#include <optional>
#include <string>

#include "zelkor/zelkor_app_kit/exerciser_app.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_label/builder.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/menu_bar_view.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_menu/template_menubar.h"

namespace {

using namespace zelkor;

// The page content handed to the shell, which places it in a padded column between the menu row
// and the status row.
class DemoContent : public app_kit::ExerciserContent {
public:
    app_kit::Builder& build_content(app_kit::Builder& builder) override {
        builder.add(label::LabelBuilder("Zelkor exerciser").size(label::LabelSize::Large).build());
        // Returns the builder that the last add gives back, so the shell gets back the chain it
        // passed in.
        return builder.add(label::LabelBuilder("Menu row above, status row below.")
                               .variant(label::LabelVariant::Secondary)
                               .build());
    }
};

class DemoApp : public app_kit::ExerciserApp {
public:
    app_kit::ExerciserContent& content() override { return content_; }
    // build_root reads these two signals and passes them to both the menu bar and the status bar.
    // A menu that writes the status therefore shows up in the status row.
    reactive::RwSignal<std::string> status_text() const override { return status_; }
    reactive::RwSignal<bool> inspector_visible() const override { return inspector_; }
    // Only the status and inspector signals reach the menus here; the knob editor signal is taken
    // but not given to any menu.
    std::unique_ptr<canvas::View> build_menubar(reactive::RwSignal<std::string> status,
                                                reactive::RwSignal<bool> inspector,
                                                std::optional<reactive::RwSignal<bool>>) override {
        return std::make_unique<menu::MenuBarView>(
            menu::MenuBarViewBuilder()
                .menu("Exerciser", menu::create_app_menu_items("Exerciser", inspector, status))
                .menu("&Edit", menu::create_edit_menu_items(status))
                .menu("&Theme", menu::create_theme_menu_items(status))
                .build());
    }

private:
    DemoContent content_;
    // This is the status row's text when the window first appears.
    reactive::RwSignal<std::string> status_ =
        reactive::create_signal(std::string("Zelkor Exerciser"));
    reactive::RwSignal<bool> inspector_ = reactive::create_signal(false);
};

}  // namespace

int main(int argc, char** argv) {
    canvas::platform::WindowConfig config;
    config.title = "Zelkor Exerciser";
    config.width = 1500;
    config.height = 900;
    // The shell calls this factory only after it has initialised the reactive bridge and the
    // theme. That order lets DemoApp's member signals be created while the reactive system is
    // already set up.
    return app_kit::run_exerciser_with_theme(argc, argv, config, "dark",
                                             [] { return std::make_unique<DemoApp>(); });
}
