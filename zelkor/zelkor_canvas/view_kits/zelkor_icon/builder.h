/*
 * Assembles an Icon description through rvalue-qualified setters, so chains of temporaries such as
 * IconBuilder("check").size(16).build() work, while a named builder must be passed through
 * std::move before each call. Every setter overwrites one field of the held Icon and hands the
 * builder on by move; build moves that Icon out, so a builder yields one icon. Fields never set
 * keep the Icon's own defaults, such as a 24-pixel size and an opaque black tint.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "zelkor/zelkor_canvas/view_kits/zelkor_icon/view_integration.h"

// Builds icons with chained setters: IconBuilder("check").size(16).color(tint).build().
namespace zelkor::icon {

class IconBuilder {
public:
    // The name is the only value the builder requires; it may be a constant or a signal.
    explicit IconBuilder(MaybeReadSignal<std::string> name) { icon_.name = std::move(name); }

    // A plain number such as 12 selects this overload over the signal one, since converting to
    // float is a standard conversion rather than a user-defined one.
    IconBuilder size(float side) && {
        icon_.size = side;
        return std::move(*this);
    }
    IconBuilder size(MaybeReadSignal<float> side) && {
        icon_.size = std::move(side);
        return std::move(*this);
    }
    IconBuilder color(MaybeReadSignal<canvas::Color> tint) && {
        icon_.color = std::move(tint);
        return std::move(*this);
    }
    IconBuilder description(std::string text) && {
        icon_.description = std::move(text);
        return std::move(*this);
    }
    IconBuilder tooltip(MaybeReadSignal<std::optional<std::string>> text) && {
        icon_.tooltip = std::move(text);
        return std::move(*this);
    }
    IconBuilder visible(MaybeReadSignal<bool> visible) && {
        icon_.visible = std::move(visible);
        return std::move(*this);
    }
    IconBuilder role(MaybeReadSignal<SemanticRole> role) && {
        icon_.role = std::move(role);
        return std::move(*this);
    }
    IconBuilder spinning(MaybeReadSignal<bool> spinning) && {
        icon_.spinning = std::move(spinning);
        return std::move(*this);
    }
    IconBuilder rotation_degrees(MaybeReadSignal<float> degrees) && {
        icon_.rotation_degrees = std::move(degrees);
        return std::move(*this);
    }
    // Wrapped in a shared_ptr so copies of the built Icon share one callable instead of each
    // holding its own.
    IconBuilder on_activate(std::function<void()> callback) && {
        icon_.on_activate = std::make_shared<std::function<void()>>(std::move(callback));
        return std::move(*this);
    }

    // Callable only on an rvalue, which leaves this builder's Icon moved-from afterwards.
    Icon build() && { return std::move(icon_); }

private:
    Icon icon_;
};

}  // namespace zelkor::icon
