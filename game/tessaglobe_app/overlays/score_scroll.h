#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/tessaglobe_app/overlays/overlay_manager.h"
#include "game/tessaglobe_app/rules/tokens.h"
#include "game/tessaglobe_words/word_properties.h"
#include "zelkor/zelkor_canvas/draw/color.h"
#include "zelkor/zelkor_canvas/draw/immediate_renderer.h"
#include "zelkor/zelkor_canvas/view_tree/frame_driver.h"
#include "zelkor/zelkor_canvas/view_tree/paint_view.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"

// The score scroll: at most three fading message panels in the top-right corner of the board
// view, newest on top. A played word shows its score headline with one coloured line per
// bonus; every other game message is a one-line panel. Each panel goes four seconds after it
// was pushed.
namespace tessaglobe::app {

struct ScoreScrollDetail {
    std::string text;
    // Alpha is always 1 and not used when drawing: the panel's fade decides it.
    zelkor::canvas::Color color;

    friend bool operator==(const ScoreScrollDetail&, const ScoreScrollDetail&) = default;
};

struct ScoreScrollEntry {
    std::string text;
    // Empty for plain messages.
    std::vector<ScoreScrollDetail> details;
    Instant created;
};

// Newest first, at most SCORE_SCROLL_CAPACITY long.
using SharedScrollEntries = zelkor::base::SharedCell<std::vector<ScoreScrollEntry>>;

inline constexpr std::size_t SCORE_SCROLL_CAPACITY = 3;
// An entry is dropped by the first tick at which it is this old.
inline constexpr float SCORE_SCROLL_LIFETIME_SECONDS = 4.0f;

// The colour of a bonus line.
zelkor::canvas::Color property_color(words::WordProperty property);

// The panel lines of a scored word: one per property hit, then the length multiplier when it
// is above 1, then the coins spent since the previous play when there were any.
std::vector<ScoreScrollDetail> breakdown_details(const words::ScoreBreakdown& breakdown,
                                                 std::uint32_t cost);

// The opacity of the panel at 1-based `position` when it is `age_seconds` old: 0.9, fading
// from 3 s (newest) or 2 s (older) at half its strength per second; 0 from 5 s or 4 s on.
float score_scroll_alpha(std::size_t position, float age_seconds);
// The age in seconds at which the panel at 1-based `position` starts to fade.
float score_scroll_fade_start(std::size_t position);

// The detail line that tells where a saved file went: "in {}" with its folder, the home
// folder written as "~".
ScoreScrollDetail saved_folder_detail(const std::filesystem::path& file);

// Breaks panel texts into lines no wider than the panel allows, at spaces, and inside a word
// only when the word alone is too wide (a file name). It remembers the texts it has broken:
// the few panels on screen are drawn again every frame while they fade.
class PanelTextWrapper {
public:
    std::vector<std::string> lines(std::string_view text, const zelkor::canvas::FontConfig& font,
                                   float width);

private:
    struct Key {
        std::string text;
        float size = 0.0f;
        std::uint8_t weight = 0;
        float width = 0.0f;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    std::map<Key, std::vector<std::string>> cache_;
};

// Records the panels into `bounds` (the overlay's own coordinates) as they look at `now`.
// Texts wider than a panel wrap onto further lines, and the panel grows to hold them.
void record_score_scroll(zelkor::canvas::ImmediateRenderer& renderer,
                         const zelkor::canvas::Rect& bounds,
                         const std::vector<ScoreScrollEntry>& entries, Instant now,
                         std::uint32_t surface_width, std::uint32_t surface_height,
                         PanelTextWrapper& wrapper);

class ScoreScrollManager;
using SharedScoreScroll = zelkor::base::SharedCell<ScoreScrollManager>;

class ScoreScrollManager : public OverlayManager {
public:
    explicit ScoreScrollManager(SharedViewport viewport);

    SharedScrollEntries entries;

    static void init(const SharedScoreScroll& manager);

    // The times default to the frame clock, which the panels are drawn by.
    void push_message(std::string_view text, Instant now = zelkor::canvas::frame_clock_now());
    // A message with detail lines under it (where a saved file went).
    void push_message(std::string_view text, std::vector<ScoreScrollDetail> details,
                      Instant now = zelkor::canvas::frame_clock_now());
    void push_breakdown(const words::ScoreBreakdown& breakdown, std::uint32_t cost,
                        Instant now = zelkor::canvas::frame_clock_now());
    // Once per frame: drops entries four seconds old, follows the viewport, and keeps frames
    // coming while a panel fades; while every panel stands still, asks for the frame at which
    // the first starts to fade, so that an idle window still shows the fade.
    void tick(Instant now = zelkor::canvas::frame_clock_now());
    // Removes every panel (a new game); asks for no repaint.
    void clear();

private:
    void push(ScoreScrollEntry entry);
};

class ScoreScrollView : public zelkor::canvas::View {
public:
    explicit ScoreScrollView(SharedScrollEntries entries);

    std::unique_ptr<zelkor::canvas::ViewState> create_state() const override;
    std::string_view type_name() const override { return "ScoreScrollView"; }

private:
    SharedScrollEntries entries_;
};

class ScoreScrollViewState : public zelkor::canvas::PaintOnlyState {
public:
    explicit ScoreScrollViewState(SharedScrollEntries entries);

    void record_render_ops(zelkor::canvas::PaintContext& paint) override;

private:
    SharedScrollEntries entries_;
    PanelTextWrapper wrapper_;
};

}  // namespace tessaglobe::app
