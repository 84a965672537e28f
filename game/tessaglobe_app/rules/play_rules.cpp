/*
 * Turns a selected path into a scored word: reads its letters, checks the dictionary, commits the
 * tiles and closes the history, scores against the earlier property counts, books the result in
 * the game state and the log, and turns collected token groups into granted tokens.
 */
#include "game/tessaglobe_app/rules/play_rules.h"

#include <fmt/format.h>

#include "zelkor/zelkor_base/log.h"
#include "zelkor/zelkor_base/utf8.h"

namespace tessaglobe::app {

std::string current_word(const WorldState& world, std::span<const std::size_t> path) {
    std::string out;
    for (std::size_t cell : path) {
        // A cell with no letter adds nothing, so the word can be shorter than the path.
        if (const auto letter = world.letter(cell).as_letter())
            zelkor::base::utf8::append(out, *letter);
    }
    return out;
}

std::expected<std::vector<TokenGroup>, PlayRefusal> commit_play(WorldState& world,
                                                                CommandHistory& history,
                                                                std::span<const std::size_t> path,
                                                                PlayedPath played) {
    auto collected = world.apply_play(path, played);
    // The history is cleared only when the board accepts the play, so a refused path leaves undo
    // and redo as they were.
    if (collected) history.clear();
    return collected;
}

std::expected<PlayOutcome, PlayFailure> play_path(const PlayRecords& r,
                                                  std::span<const std::size_t> path,
                                                  const PlayOptions& options) {
    const bool logs = options.log_line == PlayLogLine::Written;
    const std::string word = current_word(r.world, path);
    // A word outside the dictionary fails here, before anything changes, with no refusal set.
    if (!r.dictionary.is_valid_word(word)) return std::unexpected(PlayFailure{});

    auto collected = commit_play(r.world, r.history, path, options.played_path);
    if (!collected) {
        if (logs) zelkor::log::warn("Refused to play '{}': {}", word, describe(collected.error()));
        return std::unexpected(PlayFailure{collected.error()});
    }

    PlayOutcome outcome;
    outcome.at = options.now;
    outcome.path.assign(path.begin(), path.end());
    for (std::size_t cell : path) {
        // Checked after the commit, so this lists the path cells the play left locked.
        if (r.world.is_locked(cell)) outcome.locked.push_back(cell);
    }

    const std::uint32_t base = r.letters.word_score(word);
    const auto properties =
        words::detect_properties(word, [&](char32_t c) { return r.letters.letter_value(c); });
    // compute_score sees the counts from before this word is booked, so the word's own properties
    // raise multipliers only from the next word on.
    outcome.breakdown = words::compute_score(word, base, properties, r.game.property_counts);
    // The spend and the time since the last play must be read before record_scored_play, which
    // zeroes the spend and moves last_play_at to now; read afterwards, both would be zero.
    outcome.coins_spent = r.game.spent_since_last_play;
    const auto since_last =
        std::chrono::duration_cast<std::chrono::nanoseconds>(options.now - r.game.last_play_at);
    r.game.record_scored_play(outcome.breakdown, options.now);
    r.log.record(WordEvent::from_breakdown(outcome.breakdown, since_last, outcome.coins_spent),
                 options.now);
    if (logs) {
        zelkor::log::info("Played '{}' for {}pts (locked {} tiles)", outcome.breakdown.word,
                          outcome.breakdown.total, outcome.locked.size());
    }

    for (TokenGroup group : *collected) {
        // A group for which accumulate answers false earns no token on this play.
        if (!r.tracker.accumulate(group)) continue;
        const TokenKind kind = token_kind_for(group, options.rng);
        r.tokens.grant_token(kind);
        r.log.record(TokenEarnedEvent{.group = group, .kind = kind}, options.now);
        outcome.tokens.push_back({group, kind});
        outcome.messages.push_back(fmt::format("Token earned: {}!", display_name(kind)));
    }
    return outcome;
}

}  // namespace tessaglobe::app
