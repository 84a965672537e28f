#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/view_kits/zelkor_icon/types.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_reactive/maybe_signal.h"

// A named vector icon from the built-in icon sets, drawn as a square of `size` logical pixels
// in one tint. The name and tint are taken once, when the tree creates the state; the size
// follows a signal through layout.
namespace zelkor::icon {

using reactive::MaybeReadSignal;

class Icon : public canvas::View {
public:
    MaybeReadSignal<std::string> name{std::string()};
    MaybeReadSignal<float> size{24.0f};
    MaybeReadSignal<canvas::Color> color{canvas::Color{0, 0, 0, 1}};
    // Descriptive properties carried for accessibility and tooltips; the view reads none.
    std::optional<std::string> description;
    MaybeReadSignal<std::optional<std::string>> tooltip{std::optional<std::string>()};
    MaybeReadSignal<bool> visible{true};
    MaybeReadSignal<SemanticRole> role{SemanticRole::Decorative};
    MaybeReadSignal<bool> spinning{false};
    MaybeReadSignal<float> rotation_degrees{360.0f};
    std::shared_ptr<std::function<void()>> on_activate;

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "Icon"; }
    MaybeReadSignal<float> intrinsic_width() const override { return size; }
    MaybeReadSignal<float> intrinsic_height() const override { return size; }
    bool wants_events() const override { return false; }
};

class IconViewState : public canvas::PaintOnlyState {
public:
    IconViewState(std::string name, canvas::Color tint) : name_(std::move(name)), tint_(tint) {}

    // The icon at the top-left corner, as large as the smaller side of the box.
    void record_render_ops(canvas::PaintContext& paint) override;

    const std::string& name() const { return name_; }
    canvas::Color tint() const { return tint_; }

private:
    std::string name_;
    canvas::Color tint_;
};

}  // namespace zelkor::icon
