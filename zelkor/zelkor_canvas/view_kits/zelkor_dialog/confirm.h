#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

// The body of the confirmation dialog: a message broken into short lines and drawn as plain
// text, one line under the other. The dialog sizes its panel from the number of lines.
namespace zelkor::dialog {

// Greedy line filling by UTF-8 byte length. Words are runs of non-white-space (Unicode
// White_Space); a word longer than the limit stands alone on its line. A text without words
// gives one empty line.
std::vector<std::string> word_wrap(std::string_view text, std::size_t max_width);

inline constexpr std::size_t CONFIRM_WRAP_BYTES = 45;
inline constexpr float CONFIRM_LINE_HEIGHT = 21.0f;
inline constexpr float CONFIRM_CONTENT_WIDTH = 380.0f;
// The vertical padding around the lines: 16 above and below.
inline constexpr float CONFIRM_VERTICAL_PADDING = 32.0f;

class ConfirmDialogContent : public canvas::View {
public:
    explicit ConfirmDialogContent(std::string_view message)
        : lines(word_wrap(message, CONFIRM_WRAP_BYTES)) {}

    std::unique_ptr<canvas::ViewState> create_state() const override;
    std::string_view type_name() const override {
        return "zelkor_dialog::confirm::ConfirmDialogContent";
    }
    reactive::MaybeReadSignal<float> intrinsic_width() const override {
        return CONFIRM_CONTENT_WIDTH;
    }
    reactive::MaybeReadSignal<float> intrinsic_height() const override { return content_height(); }

    float content_height() const {
        return static_cast<float>(lines.size()) * CONFIRM_LINE_HEIGHT + CONFIRM_VERTICAL_PADDING;
    }

    std::vector<std::string> lines;
};

class ConfirmDialogContentState : public canvas::PaintOnlyState {
public:
    explicit ConfirmDialogContentState(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    void record_render_ops(canvas::PaintContext& paint) override;

private:
    std::vector<std::string> lines_;
};

}  // namespace zelkor::dialog
