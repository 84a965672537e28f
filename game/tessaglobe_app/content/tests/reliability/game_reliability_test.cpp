#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "game/tessaglobe_app/content/tests/csv_reader.h"
#include "game/tessaglobe_app/content/tests/shell/shell_game.h"
#include "game/tessaglobe_app/rules/game_log.h"
#include "zelkor/zelkor_base/random.h"

namespace tessaglobe::app::testing {
namespace {

using zelkor::canvas::KeyCode;
using zelkor::canvas::ViewId;

constexpr std::size_t EVENTS = 10'000;
// Far above anything a game can earn; a coin count that wrapped below zero lands above it.
constexpr std::uint32_t COIN_CEILING = 1'000'000;

// A seeded storm of mouse and key events over the whole window of the running game: board
// gestures with every modifier, the Actions column, undo and redo, the token keys, the menus
// (new games of every size, copying and saving the log, themes) and the end-of-game dialog.
// After every event the game must still hold together.
class GameReliability : public ShellGame {
protected:
    GameReliability() : ShellGame(3, 99) {}

    void SetUp() override {
        ShellGame::SetUp();
        const auto board = first_view_named("SceneGraphView");
        ASSERT_TRUE(board);
        const auto outer = tree.parent(*tree.parent(*board));
        ASSERT_TRUE(outer);
        actions_ = tree.children(tree.children(*outer).back());
        ASSERT_EQ(actions_.size(), 10u);
        const auto bar = first_view_named("MenuBarView");
        ASSERT_TRUE(bar);
        titles_ = state<zelkor::menu::MenuBarViewState>(*bar)->title_ids();
        ASSERT_EQ(titles_.size(), 4u);
        log_started_ = content().game_log.borrow()->started_at;
    }

    // ---- Events; each returns how many window events it sent ----

    std::size_t board_gesture() {
        const std::size_t cells = content().board.borrow()->cells.size();
        std::vector<std::size_t> facing;
        for (std::size_t i = 0; i < cells; ++i) {
            if (on_screen(i)) facing.push_back(i);
        }
        if (facing.empty()) return 0;
        std::size_t cell = facing[rng_.below(facing.size())];
        const auto start = cell_point(cell);
        press(start.x, start.y, rng_.bernoulli(0.15), rng_.bernoulli(0.15), rng_.bernoulli(0.1));
        std::size_t sent = 2;
        // Mostly short chains: two and three letters spell words often enough to be played.
        const std::size_t steps = rng_.below(4);
        for (std::size_t k = 0; k < steps; ++k) {
            const auto neighbours = content().board.borrow()->sorted_neighbors(cell);
            cell = neighbours[rng_.below(neighbours.size())];
            const auto p = cell_point(cell);
            move_to(p.x, p.y);
            ++sent;
        }
        release();
        frame();
        ++sent;
        // A player who spelled a word plays it at once, often.
        if (ui().word_valid.get_untracked() && rng_.bernoulli(0.6)) {
            click(actions_[9]);
            sent += 3;
        }
        return sent;
    }

    std::size_t stray_mouse() {
        const float x = static_cast<float>(rng_.below(static_cast<std::uint64_t>(WIDTH)));
        const float y = static_cast<float>(rng_.below(static_cast<std::uint64_t>(HEIGHT)));
        if (rng_.bernoulli(0.5)) {
            move_to(x, y);
            frame();
            return 1;
        }
        click_at(x, y);
        return 3;
    }

    std::size_t action_button() {
        // Play and the tile actions most; Done and Screenshot now and then.
        static constexpr std::array<std::size_t, 12> PICKS = {1, 2, 3, 4, 5, 7, 8, 9, 9, 9, 9, 9};
        click(actions_[PICKS[rng_.below(PICKS.size())]]);
        return 3;
    }

    std::size_t keyboard() {
        static constexpr std::array<KeyCode, 20> KEYS = {
            KeyCode::KeyS,   KeyCode::KeyR,   KeyCode::KeyW,      KeyCode::KeyQ,
            KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3,    KeyCode::Digit4,
            KeyCode::Digit5, KeyCode::Digit0, KeyCode::Enter,     KeyCode::Escape,
            KeyCode::Enter,  KeyCode::Escape, KeyCode::ArrowDown, KeyCode::ArrowRight,
            KeyCode::Tab,    KeyCode::Space,  KeyCode::KeyG,      KeyCode::KeyA};
        const std::uint64_t kind = rng_.below(10);
        if (kind < 2) {
            // Undo, or redo with Shift.
            key(KeyCode::KeyZ, kind == 1, true);
        } else if (kind == 2) {
            // An access key of the bar.
            static constexpr std::array<KeyCode, 4> ACCESS = {KeyCode::KeyG, KeyCode::KeyE,
                                                              KeyCode::KeyT, KeyCode::KeyL};
            key(ACCESS[rng_.below(ACCESS.size())], false, false, true);
        } else {
            key(KEYS[rng_.below(KEYS.size())], rng_.bernoulli(0.1));
        }
        return 2;
    }

    // Opens a menu and often goes on down it, into New Game's sizes too.
    std::size_t menu() {
        std::size_t sent = 0;
        if (popups().empty()) {
            // The Game menu most often: it holds what changes the game.
            static constexpr std::array<std::size_t, 6> TITLES = {1, 1, 1, 0, 2, 3};
            click(titles_[TITLES[rng_.below(TITLES.size())]]);
            sent += 3;
        }
        // Rows are clicked or reached with the keys; a submenu opens only from the keys (or a
        // hover held long enough), a click on its row closes every menu.
        static constexpr std::array<KeyCode, 4> NAVIGATION = {KeyCode::ArrowDown, KeyCode::ArrowUp,
                                                              KeyCode::ArrowRight, KeyCode::Enter};
        while (!popups().empty() && rng_.bernoulli(0.8)) {
            if (rng_.bernoulli(0.4)) {
                const auto rows = tree.children(popups().back());
                if (rows.empty()) break;
                click(rows[rng_.below(rows.size())]);
                sent += 3;
            } else {
                key(NAVIGATION[rng_.below(NAVIGATION.size())]);
                sent += 2;
            }
        }
        return sent;
    }

    // The open confirmation's panel, if any.
    std::optional<ViewId> dialog_panel() const {
        for (const auto& [id, layer] : tree.get_floating_views()) {
            const auto* view = tree.get_view(id);
            if (view && view->type_name().find("DialogContainer") != std::string_view::npos) {
                return id;
            }
        }
        return std::nullopt;
    }

    // An answer to the open confirmation: its OK or Cancel button, or Enter or Escape.
    std::size_t dialog_answer(ViewId panel) {
        const auto children = tree.children(panel);
        switch (rng_.below(4)) {
            case 0:
                if (children.size() > 1) click(children[1]);
                return 3;
            case 1:
                if (children.size() > 2) click(children[2]);
                return 3;
            case 2:
                key(KeyCode::Enter);
                return 2;
            default:
                key(KeyCode::Escape);
                return 2;
        }
    }

    // ---- What must hold after every event ----

    void check(std::size_t event) {
        const std::uint32_t coins = content().game.borrow()->coins;
        ASSERT_LT(coins, COIN_CEILING) << "coins went below zero at event " << event;

        // A new game starts a new log; until then a locked tile stays locked.
        const auto started = content().game_log.borrow()->started_at;
        if (started != log_started_) {
            log_started_ = started;
            locked_.clear();
            ++new_games_;
        }
        {
            const auto world = content().world.borrow();
            for (std::size_t cell : locked_) {
                ASSERT_TRUE(world->is_locked(cell))
                    << "cell " << cell << " unlocked at event " << event;
            }
            for (std::size_t cell = 0; cell < world->cell_count(); ++cell) {
                if (world->is_locked(cell)) locked_.insert(cell);
            }
        }
        const bool over = ui().game_over.get_untracked();
        if (over && !was_over_) ++ends_;
        was_over_ = over;
        plays_ = std::max<std::size_t>(plays_, content().game.borrow()->words_played);
        check_saved_logs(event);
    }

    // Every log file written since the last event reads back as CSV with all its cells; the
    // one this game saved last holds exactly the game's log.
    void check_saved_logs(std::size_t event) {
        const std::filesystem::path folder = home_.path() / "Documents" / "Lexorb";
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) return;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // Screenshots have a folder of their own beside the logs.
            if (entry.is_directory()) continue;
            const auto stamp = std::pair(entry.last_write_time(), entry.file_size());
            auto [it, fresh] = seen_.try_emplace(entry.path(), stamp);
            if (!fresh && it->second == stamp) continue;
            it->second = stamp;
            ++saves_;
            ASSERT_EQ(entry.path().extension(), ".csv") << "a stray file at event " << event;
            const std::string text = read_file(entry.path());
            const auto rows = read_csv(text);
            ASSERT_TRUE(rows) << rows.error() << " in " << entry.path() << " at event " << event;
            ASSERT_FALSE(rows->empty());
            for (const auto& row : *rows) ASSERT_EQ(row.size(), 23u) << entry.path();
            ASSERT_EQ(rows->at(0).at(0), "Seq");
            std::uint32_t seq = 0;
            for (std::size_t r = 1; r < rows->size(); ++r) {
                const std::uint32_t next = std::stoul(rows->at(r)[0]);
                ASSERT_GT(next, seq) << "sequence out of order in " << entry.path();
                seq = next;
            }
            const auto log = content().game_log.borrow();
            if (!log->saved_files.empty() && log->saved_files.back() == entry.path()) {
                ASSERT_EQ(text, log->to_csv()) << "incomplete log at event " << event;
            }
        }
    }

    zelkor::base::Random rng_ = zelkor::base::Random::from_seed(20261214);
    std::vector<ViewId> actions_;
    std::vector<ViewId> titles_;
    Instant log_started_;
    std::set<std::size_t> locked_;
    std::map<std::filesystem::path, std::pair<std::filesystem::file_time_type, std::uintmax_t>>
        seen_;
    std::size_t plays_ = 0;
    std::size_t new_games_ = 0;
    std::size_t saves_ = 0;
    std::size_t ends_ = 0;
    bool was_over_ = false;
};

TEST_F(GameReliability, TenThousandRandomEventsLeaveAWholeGame) {
    std::size_t sent = 0;
    std::size_t steps = 0;
    std::size_t most_plays = 0;
    while (sent < EVENTS) {
        const std::uint64_t pick = rng_.below(100);
        // An open confirmation is answered half the time; otherwise the storm goes on over
        // it (a press on the backdrop cancels it).
        const auto panel = dialog_panel();
        if (panel && rng_.bernoulli(0.5)) {
            sent += dialog_answer(*panel);
        } else if (pick < 35) {
            sent += board_gesture();
        } else if (pick < 45) {
            sent += stray_mouse();
        } else if (pick < 65) {
            sent += action_button();
        } else if (pick < 85) {
            sent += keyboard();
        } else {
            sent += menu();
        }
        ++steps;
        ASSERT_NO_FATAL_FAILURE(check(sent));
        most_plays = std::max(most_plays, plays_);
    }
    // The storm reached what it was meant to reach.
    EXPECT_GT(most_plays, 0u) << "no word was played";
    EXPECT_GT(new_games_, 0u) << "no new game started";
    EXPECT_GT(ends_, 0u) << "no game was ended";
    EXPECT_GT(saves_, 0u) << "no log was saved";
    EXPECT_TRUE(quits.empty() || quits == std::vector<int>(quits.size(), 0));
    std::cout << steps << " steps, " << sent << " events, " << most_plays
              << " most words in a game, " << new_games_ << " new games, " << ends_
              << " ended games, " << saves_ << " saved logs\n";
}

}  // namespace
}  // namespace tessaglobe::app::testing
