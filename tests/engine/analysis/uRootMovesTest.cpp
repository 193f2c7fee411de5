/*
 * Checks the filter that decides which root moves a search may use. Moves sit in an include and an
 * exclude list, compared without regard to case, and entering a move in one list takes it out of
 * the other. The tests change the lists and then ask for single moves and for the included ones as
 * text.
 */
#include "engine/analysis/uRootMoves.h"

#include <gtest/gtest.h>

#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"

namespace app {
TEST(TRootMoves, AcceptsEverythingUntilFiltered)
{
    TRootMoves roots;
    EXPECT_TRUE(roots.AcceptAll());
    EXPECT_TRUE(roots.AcceptMove("e2e4"));
    EXPECT_EQ(roots.GetIncludedMoves(), "");
}

TEST(TRootMoves, ExcludeAllThenIncludeAcceptsExactlyTheIncluded)
{
    TRootMoves roots;
    roots.ExcludeAll();
    EXPECT_FALSE(roots.AcceptMove("e2e4"));  // nothing included: no root move allowed
    roots.Include("g1f3");
    roots.Include("e2e4");
    EXPECT_FALSE(roots.AcceptAll());
    EXPECT_TRUE(roots.AcceptMove("e2e4"));
    EXPECT_TRUE(roots.AcceptMove("G1F3"));
    EXPECT_FALSE(roots.AcceptMove("d2d4"));
    // Each move is followed by a space, the last one too.
    EXPECT_EQ(roots.GetIncludedMoves(), "e2e4 g1f3 ");  // sorted list order
    roots.IncludeAll();
    EXPECT_TRUE(roots.AcceptAll());
    EXPECT_TRUE(roots.AcceptMove("d2d4"));
    EXPECT_EQ(roots.GetIncludedMoves(), "");
}

TEST(TRootMoves, ExcludeIgnoresLetterCaseAndMovesBetweenLists)
{
    TRootMoves roots;
    roots.Include("e2e4");
    EXPECT_TRUE(roots.AcceptAll());  // includes alone do not restrict
    roots.Exclude("E2E4");
    EXPECT_FALSE(roots.AcceptAll());
    EXPECT_FALSE(roots.AcceptMove("e2e4"));
    // After a single Exclude, unlisted moves are still accepted; after ExcludeAll they are
    // refused.
    EXPECT_TRUE(roots.AcceptMove("d2d4"));
    EXPECT_EQ(roots.GetIncludedMoves(), "");  // moved from the include list
    roots.Include("e2e4");
    EXPECT_TRUE(roots.AcceptMove("E2E4"));
    EXPECT_EQ(roots.GetIncludedMoves(), "e2e4 ");
}

TEST(TRootMoves, DuplicateIsRefused)
{
    TRootMoves roots;
    roots.Exclude("e2e4");
    roots.Include("a2a3");
    // The duplicate is found despite the other case, and the refused calls leave both lists as
    // they were.
    EXPECT_EQ(test::MessageOf<EInvalidOperation>([&] { roots.Include("A2A3"); }),
              "String list does not allow duplicates");
    EXPECT_EQ(test::MessageOf<EInvalidOperation>([&] { roots.Exclude("E2E4"); }),
              "String list does not allow duplicates");
    EXPECT_EQ(roots.GetIncludedMoves(), "a2a3 ");
    EXPECT_FALSE(roots.AcceptMove("e2e4"));
    roots.Clear();
    EXPECT_TRUE(roots.AcceptAll());
}
}  // namespace app
