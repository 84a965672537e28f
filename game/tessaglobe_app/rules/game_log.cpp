/*
 * Keeps a game's event log in memory, renders it as CSV and saves it under HOME/Documents/Lexorb.
 * record appends an entry stamped with its sequence number and its time since started_at.
 * move_to_undone and move_from_undone shift an action or token-use entry to the undone list and
 * back. save_to_file writes the CSV to a temporary file and renames it to a time-stamped name,
 * never over a file it did not save itself. It remembers the names it wrote and the text saved,
 * which needs_saving compares against.
 */
#include "game/tessaglobe_app/rules/game_log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "game/tessaglobe_app/rules/atomic_file.h"
#include "game/tessaglobe_words/utf8.h"

namespace tessaglobe::app {

namespace {

std::error_code last_error() {
    // Reads errno at once, so it must be called straight after the failing call, before anything
    // else can change it.
    return {errno, std::generic_category()};
}

// Why HOME gives no folder for the log. Each is a "not found" error (it compares equal to
// `std::errc::no_such_file_or_directory`) whose text names the variable, which a bare "No such
// file or directory" did not.
enum class HomeProblem { Unset = 1, Empty, NotUtf8, Relative, NotAFolder };

class HomeCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "HOME"; }
    std::string message(int problem) const override {
        switch (static_cast<HomeProblem>(problem)) {
            case HomeProblem::Unset:
                return "HOME is not set";
            case HomeProblem::Empty:
                return "HOME is empty";
            case HomeProblem::NotUtf8:
                return "HOME is not valid UTF-8";
            case HomeProblem::Relative:
                return "HOME is not an absolute path";
            case HomeProblem::NotAFolder:
                return "HOME is not an existing folder";
        }
        return "HOME cannot be used";
    }
    std::error_condition default_error_condition(int) const noexcept override {
        return std::errc::no_such_file_or_directory;
    }
};

std::error_code home_problem(HomeProblem problem) {
    // One static category object: error_code compares categories by identity, so every HOME error
    // must point at this same object.
    static const HomeCategory category;
    return {static_cast<int>(problem), category};
}

template <typename Out>
void append_cell(Out& out, std::string_view text) {
    out.push_back(',');
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text.data(), text.data() + text.size());
        return;
    }
    out.push_back('"');
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

template <typename Out>
void append_empty(Out& out, int count) {
    for (int i = 0; i < count; ++i) out.push_back(',');
}

void append_row(fmt::memory_buffer& out, const GameLogEntry& entry) {
    // Elapsed time is cut to whole seconds and clamped at zero, and minutes do not roll over into
    // hours: 3725 s prints as 62:05.
    auto total_seconds = std::chrono::duration_cast<std::chrono::seconds>(entry.elapsed).count();
    total_seconds = std::max<decltype(total_seconds)>(total_seconds, 0);
    fmt::format_to(std::back_inserter(out), "{},{:02}:{:02}", entry.seq, total_seconds / 60,
                   total_seconds % 60);
    std::visit(
        [&](const auto& event) {
            using T = std::decay_t<decltype(event)>;
            if constexpr (std::is_same_v<T, WordEvent>) {
                append_cell(out, "Word");
                append_cell(out, event.word);
                fmt::format_to(std::back_inserter(out), ",{},{},{:.1f}", event.points,
                               event.base_score, event.length_mult);
                // One bonus column per property, in ALL_WORD_PROPERTIES order; a property with no
                // hit gets 0, and the first matching hit wins.
                for (words::WordProperty property : words::ALL_WORD_PROPERTIES) {
                    std::uint32_t bonus = 0;
                    for (const auto& hit : event.hits) {
                        if (hit.property == property) {
                            bonus = hit.bonus;
                            break;
                        }
                    }
                    fmt::format_to(std::back_inserter(out), ",{}", bonus);
                }
                const double word_seconds = std::chrono::duration<double>(event.word_time).count();
                fmt::format_to(std::back_inserter(out), ",{},{},{:.1f}", event.bonus_total,
                               event.action_cost, word_seconds);
                append_empty(out, 6);
            } else if constexpr (std::is_same_v<T, ActionEvent>) {
                append_cell(out, "Action");
                // Empty cells stand in for the word columns; action, token-use and token-earn rows
                // each come to 21 cells after the time.
                append_empty(out, 14);
                append_cell(out, action_type_name(event.action));
                fmt::format_to(std::back_inserter(out), ",{},{}", event.selection_len,
                               event.coin_cost);
                append_empty(out, 3);
            } else if constexpr (std::is_same_v<T, TokenUseEvent>) {
                append_cell(out, "TokenUse");
                append_empty(out, 17);
                append_cell(out, display_name(event.kind));
                // Only a use that pays out has an amount; the others get an empty cell in its
                // place.
                if (event.amount) {
                    fmt::format_to(std::back_inserter(out), ",{}", *event.amount);
                } else {
                    append_empty(out, 1);
                }
                append_cell(out, group_name(group_of(event.kind)));
            } else {
                // Every alternative not named above is written as a token-earn row; its group
                // comes from the event, not from the kind as for a use.
                append_cell(out, "TokenEarn");
                append_empty(out, 17);
                append_cell(out, display_name(event.kind));
                append_empty(out, 1);
                append_cell(out, group_name(event.group));
            }
        },
        entry.event);
    out.push_back('\n');
}

// Word and earned-token entries mark a play, and move_to_undone never reaches past one.
bool is_play_entry(const GameLogEntry& entry) {
    return std::holds_alternative<WordEvent>(entry.event) ||
           std::holds_alternative<TokenEarnedEvent>(entry.event);
}

// HOME as the folder the log may be written under: an absolute path of valid UTF-8 to an
// existing folder. Anything else would put the log somewhere the player never looks (a
// relative HOME resolves against whatever folder the game was started from).
std::expected<std::filesystem::path, std::error_code> home_folder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr) return std::unexpected(home_problem(HomeProblem::Unset));
    const std::string_view text(home);
    if (text.empty()) return std::unexpected(home_problem(HomeProblem::Empty));
    if (words::utf8::first_invalid(text))
        return std::unexpected(home_problem(HomeProblem::NotUtf8));
    std::filesystem::path path(text);
    if (!path.is_absolute()) return std::unexpected(home_problem(HomeProblem::Relative));
    std::error_code ec;
    // Any error while checking the folder is reported as NotAFolder too; ec only keeps
    // is_directory from throwing.
    if (!std::filesystem::is_directory(path, ec)) {
        return std::unexpected(home_problem(HomeProblem::NotAFolder));
    }
    return path;
}

// Moves `from` onto `to` only when `to` does not exist, atomically where the file system can.
std::error_code rename_no_replace(const std::filesystem::path& from,
                                  const std::filesystem::path& to) {
    // RENAME_NOREPLACE fails with EEXIST when `to` exists; EINVAL, ENOSYS or ENOTSUP mean the
    // kernel or file system lacks it, and only these fall back.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return last_error();
    // A file system without the atomic form: a hard link fails rather than replace.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        // After a successful link both names point at the file, and removing the old one completes
        // the move.
        return {};
    }
    if (errno != EPERM && errno != ENOTSUP) return last_error();
    // Nor hard links: the game is the only writer of its log folder, so a check will do.
    std::error_code ec;
    // symlink_status is used so that a link at `to`, even one pointing nowhere, counts as existing
    // and is not replaced.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    return {};
}

}  // namespace

WordEvent WordEvent::from_breakdown(const words::ScoreBreakdown& breakdown,
                                    std::chrono::nanoseconds word_time, std::uint32_t action_cost) {
    // Aggregate initialization: the values must stay in the order WordEvent declares its fields.
    return WordEvent{breakdown.word,
                     breakdown.hits,
                     breakdown.length_multiplier,
                     breakdown.base_score,
                     breakdown.bonus_total,
                     breakdown.total,
                     word_time,
                     action_cost};
}

std::uint32_t GameLog::record(GameEvent event, Instant now) {
    // Sequence numbers start at 1 and are never reused: record 1, 2, 3, move 3 to undone, record
    // again, and the new entry is 4 while 3 is dropped.
    const std::uint32_t seq = next_seq;
    next_seq += 1;
    undone.clear();
    entries.push_back(
        GameLogEntry{std::move(event),
                     std::chrono::duration_cast<std::chrono::nanoseconds>(now - started_at), seq});
    return seq;
}

// saved_files is forgotten as well, so a save after this picks a fresh name and never overwrites
// the files saved for the earlier game.
void GameLog::clear(Instant now) {
    entries.clear();
    undone.clear();
    next_seq = 1;
    started_at = now;
    saved_files.clear();
    saved_text.reset();
}

bool GameLog::needs_saving() const {
    // An empty log never needs saving; otherwise the whole CSV is rendered again and compared with
    // the text last saved.
    return !entries.empty() && (!saved_text || *saved_text != to_csv());
}

bool GameLog::move_to_undone() {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (is_play_entry(*it)) return false;
        if (std::holds_alternative<ActionEvent>(it->event) ||
            std::holds_alternative<TokenUseEvent>(it->event)) {
            // base() of the next reverse iterator is the forward iterator at the same element: for
            // rbegin it is the last entry.
            auto position = std::next(it).base();
            undone.push_back(std::move(*position));
            entries.erase(position);
            return true;
        }
    }
    return false;
}

bool GameLog::move_from_undone() {
    if (undone.empty()) return false;
    // The entry returns at the end with its original sequence number and time; next_seq is not
    // changed.
    entries.push_back(std::move(undone.back()));
    undone.pop_back();
    return true;
}

std::string GameLog::to_csv() const {
    fmt::memory_buffer out;
    out.reserve(64 * (entries.size() + 4));
    out.append(GAME_LOG_CSV_HEADER.data(), GAME_LOG_CSV_HEADER.data() + GAME_LOG_CSV_HEADER.size());
    out.push_back('\n');
    for (const GameLogEntry& entry : entries) append_row(out, entry);
    return fmt::to_string(out);
}

std::expected<std::filesystem::path, std::error_code> GameLog::save_to_file() {
    return save_to_file(std::chrono::system_clock::now());
}

std::expected<std::filesystem::path, std::error_code> GameLog::save_to_file(
    std::chrono::system_clock::time_point now) {
    auto home = home_folder();
    if (!home) return std::unexpected(home.error());
    const std::filesystem::path folder = *home / "Documents" / "Lexorb";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(ec);

    // The stem is "game_" followed by a UTC stamp of the given time, so saves within the same
    // second share a stem.
    const std::string stem = "game_" + log_file_stamp(now);
    std::string csv = to_csv();
    // The temporary file goes into the target folder first, so each rename below stays within that
    // folder.
    auto temporary = write_temporary_file(folder, stem, csv);
    if (!temporary) return std::unexpected(temporary.error());

    // Names are tried as stem.csv, then stem_2.csv, up to stem_1000.csv.
    for (int suffix = 1; suffix <= 1000; ++suffix) {
        const auto path =
            folder / (suffix == 1 ? stem + ".csv" : fmt::format("{}_{}.csv", stem, suffix));
        // A name this log saved before is replaced with a plain rename; any other existing file
        // makes rename_no_replace answer file_exists, and the next suffix is tried.
        const bool ours =
            std::find(saved_files.begin(), saved_files.end(), path) != saved_files.end();
        if (ours) {
            if (::rename(temporary->c_str(), path.c_str()) != 0) {
                ec = last_error();
                ::unlink(temporary->c_str());
                return std::unexpected(ec);
            }
            saved_text = std::move(csv);
            return path;
        }
        ec = rename_no_replace(*temporary, path);
        if (!ec) {
            saved_files.push_back(path);
            saved_text = std::move(csv);
            return path;
        }
        // Any other error ends the search instead of trying further names.
        if (ec != std::errc::file_exists) break;
    }
    if (!ec) ec = std::make_error_code(std::errc::file_exists);
    ::unlink(temporary->c_str());
    return std::unexpected(ec);
}

std::string log_file_stamp(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    auto seconds = floor<std::chrono::seconds>(now);
    // Times before the epoch are clamped to it.
    if (seconds.time_since_epoch().count() < 0) seconds = sys_seconds{};
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day date{days};
    const hh_mm_ss time{seconds - days};
    // Zero-padded as YYYY-MM-DD_hh-mm-ss, with dashes in place of colons in the time.
    return fmt::format("{:04}-{:02}-{:02}_{:02}-{:02}-{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       time.hours().count(), time.minutes().count(), time.seconds().count());
}

std::string csv_cell(std::string_view text) {
    std::string out;
    append_cell(out, text);
    // append_cell always starts with a comma, which substr(1) drops: a,b gives the cell "a,b" in
    // quotes.
    return out.substr(1);
}

std::string shown_log_file_name(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    // A name that is empty or not valid UTF-8 is shown as game_log.csv instead.
    if (name.empty() || words::utf8::first_invalid(name)) return "game_log.csv";
    return name;
}

}  // namespace tessaglobe::app
