#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "zelkor/zelkor_canvas/view_kits/zelkor_button_core/types.h"

// The chained builder of momentary push buttons, and the text measurer every button needs.
namespace zelkor::canvas {

// A new measurer over the shared font system, with its own layout caches.
SharedTextMetrics create_shared_text_metrics();

class MomentaryButtonBuilder {
public:
    explicit MomentaryButtonBuilder(reactive::MaybeRwSignal<std::string> text)
        : text_(std::move(text)) {}

    MomentaryButtonBuilder style(ButtonStyle style) &&;
    MomentaryButtonBuilder style_preset(ButtonPreset preset) &&;
    MomentaryButtonBuilder output(reactive::MaybeRwSignal<ClickList> output) &&;
    // Replaces an earlier callback.
    MomentaryButtonBuilder on_click(std::function<void()> callback) &&;
    MomentaryButtonBuilder enabled(reactive::MaybeRwSignal<bool> enabled) &&;
    MomentaryButtonBuilder extra_text(std::string text) &&;
    MomentaryButtonBuilder icon(reactive::MaybeReadSignal<IconId> icon) &&;
    MomentaryButtonBuilder gradient(reactive::MaybeReadSignal<Gradient> gradient) &&;
    MomentaryButtonBuilder style_signal(reactive::MaybeReadSignal<ButtonStyle> style) &&;
    MomentaryButtonBuilder focusable(bool focusable) &&;
    MomentaryButtonBuilder icon_position(IconPosition position) &&;

    // A button with its own new text measurer.
    ButtonView build() &&;

private:
    reactive::MaybeRwSignal<std::string> text_;
    std::optional<std::string> extra_text_;
    reactive::MaybeRwSignal<bool> enabled_{true};
    std::optional<reactive::MaybeRwSignal<ClickList>> output_;
    std::shared_ptr<std::function<void()>> on_click_;
    ButtonStyle style_;
    std::optional<reactive::MaybeReadSignal<IconId>> icon_;
    std::optional<reactive::MaybeReadSignal<Gradient>> gradient_;
    std::optional<reactive::MaybeReadSignal<ButtonStyle>> style_signal_;
    bool focusable_ = true;
    IconPosition icon_position_ = IconPosition::BeforeText;
};

}  // namespace zelkor::canvas
