/*
 * Checks the selection rules on a shared board. A path is valid when each step moves to a
 * neighbour and no cell repeats, and a cell outside the board aborts. It also checks that
 * SelectionState keeps its ordered path and member set in step. SelectionCommand must switch
 * between a new path and an old one, whether it runs through execute and undo or is pushed onto
 * the history already done.
 */
#include "game/tessaglobe_app/rules/selection.h"

#include <gtest/gtest.h>

#include "game/tessaglobe_app/rules/command_history.h"
#include "game/tessaglobe_app/rules/tests/rules_fixture.h"

namespace tessaglobe::app {
namespace {

const core::Tessaglobe& board() {
    // Generated once and shared by every test in the file, since the helpers below index into it.
    static const auto b = core::Tessaglobe::generate(1, 1.0f, 1.0f);
    return b;
}

// Returns the first cell other than a that is not its neighbour, or a itself when every other cell
// neighbours it.
std::size_t non_neighbour_of(std::size_t a) {
    const auto& n = board().cells[a].neighbors;
    for (std::size_t c = 0; c < board().cells.size(); ++c) {
        if (c != a && std::find(n.begin(), n.end(), c) == n.end()) return c;
    }
    return a;
}

TEST(IsValidSelection, PathsOfNeighboursWithoutRepeats) {
    const auto chain = testing::neighbour_chain(board(), 5);
    ASSERT_EQ(chain.size(), 5u);
    const std::size_t a = chain[0];
    const std::size_t b = chain[1];
    struct Case {
        std::string name;
        std::vector<std::size_t> path;
        bool valid;
    };
    // Empty and single-cell paths pass because there is no step to check; only the later cases
    // break the neighbour or no-repeat rule.
    const Case cases[] = {
        {"empty", {}, true},
        {"one cell", {17}, true},
        {"neighbour pair", {a, b}, true},
        {"chain of five", chain, true},
        {"back to the start", {a, b, a}, false},
        {"same cell twice", {a, a}, false},
        {"not neighbours", {a, non_neighbour_of(a)}, false},
        {"gap at the end", {a, b, non_neighbour_of(b)}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_selection(c.path, board().cells), c.valid) << c.name;
    }
}

TEST(IsValidSelectionDeathTest, CellOutsideTheBoardStops) {
    const std::vector<std::size_t> path{0, 4000};
    // Cell 4000 lies outside this board, so validation aborts with a message about the selected
    // cell instead of returning false.
    EXPECT_DEATH((void)is_valid_selection(path, board().cells), "selected cell");
}

TEST(SelectionState, OrderedAndUnorderedSelectionsKeepPathAndMembersInStep) {
    SelectionState selection;
    selection.set_selection_ordered({5, 7, 9});
    EXPECT_TRUE(selection.is_selected(7));
    EXPECT_FALSE(selection.is_selected(8));
    EXPECT_EQ(selection.path, (std::vector<std::size_t>{5, 7, 9}));

    // The unordered form is checked only for size and membership, not for order.
    selection.set_selection_unordered({1, 2, 3, 4});
    EXPECT_EQ(selection.path.size(), 4u);
    for (std::size_t cell : selection.path) EXPECT_TRUE(selection.members.contains(cell));
    EXPECT_FALSE(selection.is_selected(5));

    selection.clear();
    EXPECT_TRUE(selection.path.empty());
    EXPECT_TRUE(selection.members.empty());
}

TEST(SelectionCommand, DescribesItselfAndRestoresTheOldPathInOrder) {
    zelkor::base::SharedCell<SelectionState> selection{SelectionState{}};
    selection.borrow_mut()->set_selection_ordered({9, 3, 5});

    // The new path comes first and the old one second; the state already holds the old path.
    SelectionCommand select({9, 3, 5, 7}, {9, 3, 5}, selection);
    EXPECT_EQ(select.description(), "Select Cells");
    EXPECT_EQ(select.summary(), "Select Cells");
    // The debug string reports both path lengths, 4 and 3.
    EXPECT_EQ(select.debug_string(), "SelectionCommand { new_count: 4, old_count: 3 }");
    EXPECT_TRUE(select.execute().is_success());
    EXPECT_EQ(selection.borrow()->path, (std::vector<std::size_t>{9, 3, 5, 7}));
    EXPECT_TRUE(select.undo().is_success());
    EXPECT_EQ(selection.borrow()->path, (std::vector<std::size_t>{9, 3, 5}));
    EXPECT_FALSE(selection.borrow()->is_selected(7));

    // An empty new path makes this a Clear Selection; it does not merge with a selection and
    // offers no inverse.
    const SelectionCommand clear({}, {5, 7}, selection);
    EXPECT_EQ(clear.description(), "Clear Selection");
    EXPECT_FALSE(clear.can_merge(select));
    EXPECT_EQ(clear.inverse(), nullptr);
}

TEST(SelectionCommand, GesturesGoOnTheHistoryAlreadyDone) {
    zelkor::base::SharedCell<SelectionState> selection{SelectionState{}};
    CommandHistory history;
    // The gesture changed the selection itself, then hands the change over.
    selection.borrow_mut()->set_selection_ordered({5, 7});
    // Pushing it as already done does not run execute again; undo then restores the empty old path
    // and redo brings back the new one.
    history.push_already_executed(std::make_unique<SelectionCommand>(
        std::vector<std::size_t>{5, 7}, std::vector<std::size_t>{}, selection));
    EXPECT_TRUE(history.undo());
    EXPECT_TRUE(selection.borrow()->path.empty());
    EXPECT_TRUE(history.redo());
    EXPECT_EQ(selection.borrow()->path, (std::vector<std::size_t>{5, 7}));
}

}  // namespace
}  // namespace tessaglobe::app
