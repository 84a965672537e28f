/*
 * Tests GameLog. It covers recording events with sequence numbers, moving entries to and from the
 * undone list, and exporting the kept entries as CSV under a fixed 23-column header. It also
 * covers saving that CSV into a folder under HOME. Helper functions build word events and split
 * the CSV back into lines and cells, so rows can be compared cell by cell. The save tests each run
 * in a fresh temporary HOME, and some lower the file-size limit to force write errors and then
 * check that no file is left behind.
 */
#include "game/tessaglobe_app/rules/game_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/tessaglobe_app/tests/file_size_limit.h"

namespace tessaglobe::app {
namespace {

using namespace std::chrono_literals;
using words::WordProperty;

// The log's start time; row times are measured from it.
const Instant T0{};

// Builds a property hit with only its property and bonus set.
words::PropertyHit hit(WordProperty property, std::uint32_t bonus) {
    words::PropertyHit h;
    h.property = property;
    h.bonus = bonus;
    return h;
}

// Splits on newlines; the newline after the last row adds no empty line, so a header plus n rows
// gives n + 1 lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Cells of one CSV line, honouring quotes.
std::vector<std::string> cells_of(const std::string& line) {
    // Starts with one empty cell, so an empty line is one cell and each comma opens a new one.
    // Inside quotes, a doubled quote is one literal quote, a single quote ends quoting, and commas
    // stay in the cell.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back().push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cells.back().push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back().push_back(c);
        }
    }
    return cells;
}

// Builds a ScoreBreakdown from the given fields and turns it into a WordEvent, together with the
// word's time and the coins spent on actions.
WordEvent word_event(std::string word, std::vector<words::PropertyHit> hits, double mult,
                     std::uint32_t base, std::uint32_t bonus, std::uint32_t points,
                     std::chrono::nanoseconds time, std::uint32_t cost) {
    words::ScoreBreakdown breakdown;
    breakdown.word = std::move(word);
    breakdown.hits = std::move(hits);
    breakdown.length_multiplier = mult;
    breakdown.base_score = base;
    breakdown.bonus_total = bonus;
    breakdown.total = points;
    return WordEvent::from_breakdown(breakdown, time, cost);
}

TEST(GameLogCsv, EmptyLogIsTheHeaderLine) {
    const GameLog log(T0);
    EXPECT_EQ(log.to_csv(),
              "Seq,Time,Type,Word,Points,BaseScore,LengthMult,HighValue,LongWord,DoubleUp,"
              "RareDouble,TripleVowel,DoubleDouble,AllVowel,BonusTotal,ActionCost,WordTime,"
              "ActionType,SelectionLen,CoinCost,TokenKind,AtmAmount,TokenGroup\n");
    // The header has 23 cells, and every row below must have as many.
    EXPECT_EQ(cells_of(std::string(GAME_LOG_CSV_HEADER)).size(), 23u);
}

TEST(GameLogCsv, RowsOfAllFourKinds) {
    GameLog log(T0);
    // record returns the new entry's sequence number, counting from 1.
    EXPECT_EQ(log.record(ActionEvent{3, 3, WordActionKind::SwapEnds}, T0 + 400ms), 1u);
    log.record(ActionEvent{4, 12, WordActionKind::Randomize}, T0 + 61s);
    // JAZZ is recorded 3725.9 seconds after T0, which shows as 62:05. Minutes are not folded into
    // hours and part seconds are dropped, while 1.25 prints as 1.2 and 12345 ms as 12.3.
    log.record(word_event("JAZZ",
                          {hit(WordProperty::HighValue, 3), hit(WordProperty::DoubleUp, 3),
                           hit(WordProperty::RareDouble, 6)},
                          1.25, 29, 12, 51, 12345ms, 15),
               T0 + 3725900ms);
    log.record(word_event("CAT", {}, 1.5, 5, 0, 7, 0ns, 0), T0 + 7507s);
    log.record(TokenUseEvent{TokenKind::Atm, 40}, T0 + 7508s);
    log.record(TokenUseEvent{TokenKind::MagicSwap, std::nullopt}, T0 + 7509s);
    log.record(TokenEarnedEvent{TokenGroup::Endurance, TokenKind::TriplePlay}, T0 + 7510s);

    const auto lines = lines_of(log.to_csv());
    ASSERT_EQ(lines.size(), 8u);
    // Action rows fill ActionType, SelectionLen and CoinCost, and word rows fill the scoring
    // columns. Token rows fill TokenKind by display name, AtmAmount only for an ATM, and
    // TokenGroup.
    const std::string expected[] = {
        "1,00:00,Action,,,,,,,,,,,,,,,SwapEnds,3,3,,,",
        "2,01:01,Action,,,,,,,,,,,,,,,Randomize,4,12,,,",
        "3,62:05,Word,JAZZ,51,29,1.2,3,0,3,6,0,0,0,12,15,12.3,,,,,,",
        "4,125:07,Word,CAT,7,5,1.5,0,0,0,0,0,0,0,0,0,0.0,,,,,,",
        "5,125:08,TokenUse,,,,,,,,,,,,,,,,,,ATM,40,Fortune",
        "6,125:09,TokenUse,,,,,,,,,,,,,,,,,,Magic Swap,,Tactical",
        "7,125:10,TokenEarn,,,,,,,,,,,,,,,,,,Triple Play,,Endurance",
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(lines[i + 1], expected[i]);
        EXPECT_EQ(cells_of(lines[i + 1]).size(), 23u) << i;
    }
}

TEST(GameLogCsv, FirstPropertyHitCountsAndEveryPropertyHasItsColumn) {
    GameLog log(T0);
    std::vector<words::PropertyHit> hits;
    for (std::size_t i = 0; i < words::ALL_WORD_PROPERTIES.size(); ++i) {
        // Pushes the properties in reverse order with bonuses 10 to 16, so the first property in
        // ALL_WORD_PROPERTIES gets 16. The expected columns then show that columns follow that
        // order, not the order of the hits.
        hits.push_back(hit(words::ALL_WORD_PROPERTIES[6 - i], static_cast<std::uint32_t>(10 + i)));
    }
    hits.push_back(hit(WordProperty::AllVowel, 99));  // a second hit is not exported
    log.record(word_event("EAU", hits, 1.0, 3, 0, 3, 1s, 0), T0);
    const auto cells = cells_of(lines_of(log.to_csv())[1]);
    // Cells 7 to 13 are the seven property columns, HighValue through AllVowel.
    const std::vector<std::string> properties(cells.begin() + 7, cells.begin() + 14);
    EXPECT_EQ(properties, (std::vector<std::string>{"16", "15", "14", "13", "12", "11", "10"}));
}

TEST(GameLogCsv, NumbersAreFixedDecimalsNeverScientific) {
    GameLog log(T0);
    // Extremes: 400 days is 576000 minutes of game time and 34560000 seconds of word time; points
    // and cost are the largest 32-bit values. All of them must print without exponent notation.
    log.record(word_event("LONG", {}, 123456789.0, 4294967295u, 0, 4294967295u,
                          std::chrono::hours(24 * 400), 4294967295u),
               T0 + std::chrono::hours(24 * 400));
    const auto cells = cells_of(lines_of(log.to_csv())[1]);
    EXPECT_EQ(cells[1], "576000:00");
    EXPECT_EQ(cells[4], "4294967295");
    EXPECT_EQ(cells[6], "123456789.0");
    EXPECT_EQ(cells[16], "34560000.0");
}

TEST(GameLogCsv, CellsWithCommaQuoteOrLineBreaksAreQuoted) {
    struct Case {
        std::string word;
        std::string cell;
    };
    const Case cases[] = {
        {"PLAIN", "PLAIN"},
        {"A,B", "\"A,B\""},
        {"SAY \"HI\"", "\"SAY \"\"HI\"\"\""},
        {"LINE\nFEED", "\"LINE\nFEED\""},
        {"CARRIAGE\rRETURN", "\"CARRIAGE\rRETURN\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csv_cell(c.word), c.cell);
        GameLog log(T0);
        log.record(word_event(c.word, {}, 1.0, 0, 0, 0, 0ns, 0), T0);
        const std::string csv = log.to_csv();
        // The quoted cell must sit between the Type column and the zero Points and BaseScore
        // columns.
        EXPECT_NE(csv.find(",Word," + c.cell + ",0,0,1.0,"), std::string::npos) << csv;
    }
}

TEST(GameLog, RecordNumbersEventsAndDiscardsUndoneEntries) {
    GameLog log(T0);
    log.record(ActionEvent{2, 1, WordActionKind::Reverse}, T0);
    log.record(TokenUseEvent{TokenKind::DoublePlay, std::nullopt}, T0 + 1s);
    // Entries move to the undone list from the end; the third call finds nothing left to move.
    EXPECT_TRUE(log.move_to_undone());
    EXPECT_TRUE(log.move_to_undone());
    EXPECT_FALSE(log.move_to_undone());
    EXPECT_EQ(log.undone.size(), 2u);
    EXPECT_TRUE(log.move_from_undone());  // the Reverse comes back first, seq unchanged
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].seq, 1u);

    // Recording after an undo continues the sequence at 3, without reusing 2, and empties the
    // undone list.
    EXPECT_EQ(log.record(ActionEvent{2, 1, WordActionKind::CycleForward}, T0 + 2s), 3u);
    EXPECT_TRUE(log.undone.empty());
    EXPECT_FALSE(log.move_from_undone());
    EXPECT_EQ(lines_of(log.to_csv()).size(), 3u);  // undone entries are never exported

    // clear restarts the numbering at 1 and measures time from the new start, hence 00:00.
    log.clear(T0 + 10s);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(log.record(ActionEvent{2, 1, WordActionKind::SwapEnds}, T0 + 10s), 1u);
    EXPECT_EQ(lines_of(log.to_csv())[1].substr(0, 8), "1,00:00,");
}

// A play is permanent, so an undo never takes back an entry from before it.
TEST(GameLog, UndoMovesStopAtAPlay) {
    GameLog log(T0);
    log.record(ActionEvent{2, 1, WordActionKind::Reverse}, T0);
    log.record(word_event("CAT", {}, 1.0, 5, 0, 5, 1s, 1), T0 + 1s);
    log.record(TokenEarnedEvent{TokenGroup::Fortune, TokenKind::Atm}, T0 + 1s);
    // Neither the word nor the token earned right after it can be moved; only the later token use
    // can.
    EXPECT_FALSE(log.move_to_undone());
    log.record(TokenUseEvent{TokenKind::Atm, 30}, T0 + 2s);
    EXPECT_TRUE(log.move_to_undone());
    EXPECT_EQ(log.entries.size(), 3u);
    EXPECT_FALSE(log.move_to_undone());
}

TEST(LogFileStamp, UtcDateAndTimeWithZeroPadding) {
    using namespace std::chrono;
    struct Case {
        system_clock::time_point when;
        std::string stamp;
    };
    // Stamps are in UTC, fractions of a second are dropped, and a time before the epoch gives the
    // epoch's own stamp.
    const Case cases[] = {
        {sys_days{2025y / March / 7} + 9h + 5min + 31s + 900ms, "2025-03-07_09-05-31"},
        {sys_days{2024y / February / 29} + 23h + 59min + 59s, "2024-02-29_23-59-59"},
        {system_clock::time_point{}, "1970-01-01_00-00-00"},
        {sys_days{1969y / December / 31} + 12h, "1970-01-01_00-00-00"},
    };
    for (const auto& c : cases) EXPECT_EQ(log_file_stamp(c.when), c.stamp);
}

// ---- Saving into a temporary HOME ----

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct GameLogSaveTest : ::testing::Test {
    fs::path home;
    const std::chrono::system_clock::time_point when =
        std::chrono::sys_days{std::chrono::year{2025} / 3 / 7} + std::chrono::hours(9) +
        std::chrono::minutes(5) + std::chrono::seconds(31);

    void SetUp() override {
        // mkdtemp replaces the X's to create a unique new folder, and HOME is pointed at it so
        // saves never touch the real home folder.
        std::string pattern = (fs::temp_directory_path() / "lexorb-home-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home = pattern;
        ::setenv("HOME", home.c_str(), 1);
    }
    // Removes the temporary HOME together with everything saved into it.
    void TearDown() override { fs::remove_all(home); }

    fs::path folder() const { return home / "Documents" / "Lexorb"; }
    // Names in the save folder, sorted; empty when the folder does not exist.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (!fs::exists(folder())) return names;
        for (const auto& entry : fs::directory_iterator(folder())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(GameLogSaveTest, WritesTheCsvUnderDocumentsLexorbNamedByTheUtcTime) {
    GameLog log(T0);
    log.record(ActionEvent{3, 3, WordActionKind::SwapEnds}, T0);
    const auto saved = log.save_to_file(when);
    ASSERT_TRUE(saved) << saved.error().message();
    // The file is named game_ plus the stamp of the given time, inside Documents under HOME.
    EXPECT_EQ(*saved, folder() / "game_2025-03-07_09-05-31.csv");
    EXPECT_EQ(read_file(*saved), log.to_csv());
    EXPECT_EQ(files(), std::vector<std::string>{"game_2025-03-07_09-05-31.csv"});
}

TEST_F(GameLogSaveTest, SavingNowUsesTheSystemClock) {
    GameLog log;
    const auto saved = log.save_to_file();
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(saved->parent_path(), folder());
    const std::string name = saved->filename().string();
    EXPECT_TRUE(name.starts_with("game_")) << name;
    EXPECT_TRUE(name.ends_with(".csv")) << name;
    EXPECT_EQ(read_file(*saved), log.to_csv());
}

// Saving the same game again reuses its path. A different game with the same stamp gets _2, and a
// cleared log counts as a new game and gets _3.
TEST_F(GameLogSaveTest, SameGameReplacesItsOwnFileOtherGamesGetTheirOwn) {
    GameLog first(T0);
    first.record(ActionEvent{2, 1, WordActionKind::Reverse}, T0);
    const auto a = first.save_to_file(when);
    ASSERT_TRUE(a);
    first.record(ActionEvent{2, 1, WordActionKind::CycleForward}, T0 + 1s);
    const auto again = first.save_to_file(when);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *a);
    EXPECT_EQ(read_file(*a), first.to_csv());

    GameLog second(T0);
    second.record(TokenUseEvent{TokenKind::Atm, 50}, T0);
    const auto b = second.save_to_file(when);
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, folder() / "game_2025-03-07_09-05-31_2.csv");
    EXPECT_EQ(read_file(*a), first.to_csv());
    EXPECT_EQ(read_file(*b), second.to_csv());

    // The second game saving again replaces its own file, not the first game's.
    second.record(TokenUseEvent{TokenKind::MagicSwap, std::nullopt}, T0 + 1s);
    ASSERT_EQ(second.save_to_file(when), *b);
    EXPECT_EQ(read_file(*b), second.to_csv());
    EXPECT_EQ(read_file(*a), first.to_csv());

    // A new game in the same log object is another game.
    first.clear(T0);
    const auto c = first.save_to_file(when);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, folder() / "game_2025-03-07_09-05-31_3.csv");
    // No temporary file is left behind.
    EXPECT_EQ(files(), (std::vector<std::string>{"game_2025-03-07_09-05-31.csv",
                                                 "game_2025-03-07_09-05-31_2.csv",
                                                 "game_2025-03-07_09-05-31_3.csv"}));
}

TEST_F(GameLogSaveTest, HomeThatIsNotAnAbsoluteExistingFolderIsNotFound) {
    // A folder whose name ends in a byte that is not valid UTF-8.
    const std::string invalid_utf8 = (home / "caf\xC3").string();
    fs::create_directory(invalid_utf8);
    // A plain file, which must fail the existing-folder check.
    std::ofstream(home / "plain-file") << "x";
    // The error's text says what is wrong with HOME: the player reads it when the game could
    // not be saved on quitting.
    struct Case {
        std::string name;
        std::optional<std::string> value;
        std::string says;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "HOME is not set"},
        {"empty", "", "HOME is empty"},
        {"relative", "relative/home", "HOME is not an absolute path"},
        {"dot", ".", "HOME is not an absolute path"},
        {"does not exist", (home / "nobody").string(), "HOME is not an existing folder"},
        {"a file", (home / "plain-file").string(), "HOME is not an existing folder"},
        {"not UTF-8", invalid_utf8, "HOME is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value) {
            ::setenv("HOME", c.value->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
        GameLog log(T0);
        const auto saved = log.save_to_file(when);
        ASSERT_FALSE(saved);
        // Every bad HOME reports no_such_file_or_directory; only the message tells them apart.
        EXPECT_EQ(saved.error(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(saved.error().message(), c.says);
    }
    // The bad values are rejected before anything is created: no folder was made under them.
    EXPECT_FALSE(fs::exists(home / "nobody"));
    EXPECT_FALSE(fs::exists("relative"));
    EXPECT_FALSE(fs::exists(fs::path(invalid_utf8) / "Documents"));
}

TEST_F(GameLogSaveTest, FolderThatCannotBeMadeIsAnsweredAsIs) {
    // A file named Documents blocks creating the save folder.
    std::ofstream(home / "Documents") << "not a folder";
    GameLog log(T0);
    const auto saved = log.save_to_file(when);
    ASSERT_FALSE(saved);
    // That error is passed on as it is, not reported as a missing HOME, and the blocking file
    // keeps its contents.
    EXPECT_NE(saved.error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(read_file(home / "Documents"), "not a folder");
}

// The log's very first write fails: the error comes back and the temporary file made for it
// is gone. A file-size limit of 0 makes the failure, so that it happens for root as well (root
// writes into read-only folders).
TEST_F(GameLogSaveTest, WriteErrorLeavesNoFileBehind) {
    fs::create_directories(folder());
    GameLog log(T0);
    log.record(ActionEvent{3, 3, WordActionKind::SwapEnds}, T0);
    // The limit object lives only inside the lambda, so the limit is lifted before the checks
    // below read the folder.
    const auto saved = [&] {
        const testing::FileSizeLimit no_room(0);
        return log.save_to_file(when);
    }();
    ASSERT_FALSE(saved);
    // The failure is reported as file_too_large, and the save folder ends up empty.
    EXPECT_EQ(saved.error(), std::errc::file_too_large);
    EXPECT_TRUE(files().empty());
}

// A disk that fills up half way through the log: the error comes back, and neither a partial
// log nor a temporary file is left behind. (A file-size limit stands in for the full disk.)
TEST_F(GameLogSaveTest, DiskFullMidWriteLeavesNoPartialLog) {
    GameLog log(T0);
    // 200 action rows make the CSV longer than 4096 bytes, as the next line confirms, so the write
    // hits the limit part way through.
    for (int i = 0; i < 200; ++i) log.record(ActionEvent{3, 3, WordActionKind::SwapEnds}, T0);
    ASSERT_GT(log.to_csv().size(), 4096u);
    fs::create_directories(folder());
    const auto saved = [&] {
        const testing::FileSizeLimit room_for_4k(4096);
        return log.save_to_file(when);
    }();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), std::errc::file_too_large);
    EXPECT_TRUE(files().empty());
}

TEST(GameLogFileName, ShownNameIsTheFileNameOrTheGenericOne) {
    struct Case {
        std::filesystem::path path;
        std::string shown;
    };
    // A path with no file name, an empty path and a file name that is not valid UTF-8 all fall
    // back to the generic name.
    for (const Case& c :
         {Case{"/home/a/Documents/Lexorb/game_2026-01-02_03-04-05.csv",
               "game_2026-01-02_03-04-05.csv"},
          Case{"/home/a/Documents/Lexorb/", "game_log.csv"}, Case{"", "game_log.csv"},
          Case{std::string("/tmp/game_\xff.csv"), "game_log.csv"}}) {
        EXPECT_EQ(shown_log_file_name(c.path), c.shown) << c.path;
    }
}

}  // namespace
}  // namespace tessaglobe::app
