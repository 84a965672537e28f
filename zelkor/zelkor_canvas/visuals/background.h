#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/draw/geometry.h"
#include "zelkor/zelkor_canvas/draw/render_command.h"
#include "zelkor/zelkor_canvas/visuals/corner_radii.h"
#include "zelkor/zelkor_canvas/visuals/gradient.h"

namespace zelkor::canvas {

class ImmediateRenderer;

// How a container or button fills its box. A plain value: copying it copies everything,
// including a nested base and a gradient's stop list, so it can live in a signal.
class Background {
public:
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    struct Solid {
        Color color;
        friend bool operator==(const Solid&, const Solid&) = default;
    };
    struct GradientFill {
        Gradient gradient;
        friend bool operator==(const GradientFill&, const GradientFill&) = default;
    };
    struct Checkerboard {
        Color color_a;  // the top-left cell
        Color color_b;
        std::uint32_t cell_size = 8;  // pixels; 0 counts as 1
        friend bool operator==(const Checkerboard&, const Checkerboard&) = default;
    };
    // A colour preview: the colour blended over a checkerboard by its own alpha.
    struct AlphaComposite {
        Color color;
        Color checker_a{1.0f, 1.0f, 1.0f, 1.0f};
        Color checker_b{0.8f, 0.8f, 0.8f, 1.0f};
        std::uint32_t cell_size = 8;
        friend bool operator==(const AlphaComposite&, const AlphaComposite&) = default;
    };
    // A base background with a colour laid over it (a hover tint over a gradient, say).
    struct Nested {
        Nested(Background base, Color overlay);
        Nested(const Nested& other);
        Nested& operator=(const Nested& other);
        Nested(Nested&&) noexcept = default;
        Nested& operator=(Nested&&) noexcept = default;
        ~Nested();

        const Background& base() const { return *base_; }
        Color overlay;

        friend bool operator==(const Nested& a, const Nested& b);

    private:
        // Never null: the base lives on the heap only because a background cannot hold
        // itself by value.
        std::unique_ptr<Background> base_;
    };
    struct Glass {
        GlassParams params;
        friend bool operator==(const Glass& a, const Glass& b);
    };

    using Kind =
        std::variant<None, Solid, GradientFill, Checkerboard, AlphaComposite, Nested, Glass>;

    Background() = default;
    // Every kind is a background: `Background b = Background::Solid{red};`.
    template <typename K>
    requires std::is_constructible_v<Kind, K&&> Background(K&& kind)  // NOLINT
        : kind_(std::forward<K>(kind)) {}

    static Background none() { return {}; }
    static Background solid(Color color) { return Solid{color}; }
    static Background gradient(Gradient gradient) { return GradientFill{std::move(gradient)}; }
    static Background checkerboard(Color a, Color b, std::uint32_t cell_size) {
        return Checkerboard{a, b, cell_size};
    }
    static Background alpha_composite(Color color, Color checker_a, Color checker_b,
                                      std::uint32_t cell_size) {
        return AlphaComposite{color, checker_a, checker_b, cell_size};
    }
    static Background nested(Background base, Color overlay) {
        return Nested{std::move(base), overlay};
    }
    static Background glass(const GlassParams& params) { return Glass{params}; }

    const Kind& kind() const { return kind_; }
    template <typename K>
    const K* as() const {
        return std::get_if<K>(&kind_);
    }

    // Follows nested bases down to the background that is not nested.
    const Background& innermost() const;

    // Whether painting makes a pixel image: the innermost background is a gradient, a
    // checkerboard or a colour preview. Buttons fill plain colours themselves and send these
    // (and glass) through `paint`.
    bool requires_texture() const;

    // Records the background's commands over `bounds` (logical pixels, in the renderer's
    // current coordinates). Solid fills, overlays and glass follow the radii; images are
    // square-cornered. Generated images cover only the part of the box inside the renderer's
    // current clip, in tiles of at most 256 × 256 pixels.
    void paint(ImmediateRenderer& renderer, const Bounds& bounds, const CornerRadii& radii) const;

    friend bool operator==(const Background&, const Background&) = default;

private:
    Kind kind_;
};

}  // namespace zelkor::canvas
