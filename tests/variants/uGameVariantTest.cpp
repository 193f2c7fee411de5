/*
 * Tests the registry of variants and the rules that the positions of the variants share. Names are
 * looked up and start positions compared first. Position strings and move texts then go through a
 * round trip, and refused strings must leave no trace. The largest test walks a tree of moves for
 * a position of each variant, comparing the key kept move by move with one computed afresh and
 * checking that a revert restores everything. The table behind that walk must name the registered
 * variants in registration order, which the last test enforces.
 */
#include "variants/uGameVariant.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/uMove.h"
#include "support/uErrors.h"
#include "tests/variants/uVariantTestGames.h"

namespace app {
using test::MakeGame;
using test::TestVariants;

TEST(TGameVariants, FindsByNameIgnoringCaseAndListsInRegistrationOrder)
{
    const TGameVariants& variants = TestVariants();
    // The list holds the names for xboard, so the first two entries are normal and fischerandom
    // where Name() gives chess and chess960. Its order is the one that Items() counts in.
    EXPECT_EQ(variants.ToWinBoardString(),
              "normal,fischerandom,shuffle,random256,nocastle,horde,giveaway,3check,kingofthehill,"
              "racingkings,atomic,crazyhouse,shogi,minishogi,dobutsushogi");
    for (const char* name : {"CHESS960", "Chess960", "chess960"})
        EXPECT_EQ(variants.FindByName(name), variants.Items(1)) << name;
    ASSERT_NE(variants.FindByName("3check"), nullptr);
    // A found variant keeps its registered spelling, whatever case was asked for.
    EXPECT_EQ(variants.FindByName("3check")->Name(), "3Check");
    // xboard's names of chess and Chess960, and the name lichess gives giveaway.
    for (const auto& [name, found] : {std::pair{"Normal", "chess"}, {"fischerandom", "chess960"}, {"antichess", "giveaway"}}) {
        ASSERT_NE(variants.FindByName(name), nullptr) << name;
        EXPECT_EQ(variants.FindByName(name)->Name(), found);
    }
    EXPECT_EQ(variants.FindByName("losers"), nullptr);
    EXPECT_EQ(variants.FindByName(""), nullptr);
}

TEST(TGameVariant, NamesSides)
{
    const TGameVariant& chess = *TestVariants().Items(0);
    EXPECT_EQ(chess.SideName(0), "White");
    EXPECT_EQ(chess.SideName(1), "Black");
    // A side beyond the two named ones gets a general name that counts from 1, so index 2 is
    // Player3.
    EXPECT_EQ(chess.SideName(2), "Player3");
}

// The start position of every variant whose start is not drawn at random.
TEST(TChessGameVariant, MakesEachVariantsStartPosition)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        const char* Moves;  // number of legal moves
    };
    // Horde has only 8 moves because the pawns on rank 4 block those behind them and can each go
    // one step. In nocastle and giveaway the castling field is empty from the start, although
    // kings and rooks stand as in chess.
    const TCase cases[] = {
        {"chess", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "20"},
        {"nocastle", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "20"},
        {"giveaway", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", "20"},
        {"horde", "rnbqkbnr/pppppppp/8/8/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP w kq - 0 1", "8"},
        {"3Check", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 3+3 0 1", "20"},
        {"kingOfTheHill", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "20"},
        {"racingKings", "8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1", "21"},
        {"atomic", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "20"},
        {"crazyhouse", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "20"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Variant);
        test::TVariantGame game = MakeGame(c.Variant);
        EXPECT_EQ(game.Position->ToFENString(), c.Position);
        // Hash() is the key the position keeps up to date and GetHash() computes it from the whole
        // position, so a start position that forgets to set its key fails here.
        EXPECT_EQ(game.Position->Hash(), game.Position->GetHash());
        TMoveListScope scope(*game.Generator);
        EXPECT_EQ(std::to_string(scope.List().Count), c.Moves);
    }
}

TEST(TChessGameVariant, StartPositionsAreIndependent)
{
    test::TVariantGame first  = MakeGame("chess");
    test::TVariantGame second = MakeGame("chess");
    // Only the first game moves. If the variant handed out one shared start position, the second
    // game would show the pawn on e4 too.
    first.Play({"e2e4"});
    // The en passant field is - and not e3: no black pawn stands beside e4 to take there.
    EXPECT_EQ(first.Position->ToFENString(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(second.Position->ToFENString(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

// Castling rights in X-FEN: K / Q name the outermost rook on the side of the king, a file
// letter any rook inside it. Every string must read back to the same rights and moves, and every
// move text the position writes must read back to the same move (chess960 writes "O-O").
// Whichever field refuses a position string, even the last check on the whole position, the
// position stays as it was: nothing read before the fault is kept.
TEST(TPosition, ARefusedStringLeavesThePositionAsItWas)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        const char* Refused;
    };
    // These positions carry unusual values in many fields: an en passant square, counters, checks
    // given, a promoted piece, pieces in hand. A field that is overwritten before the refusal
    // therefore shows up in the text compared below.
    const char* chess      = "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 5 30";
    const char* threeCheck = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 1+2 4 9";
    const char* crazyhouse = "rnbQ~kb1r/pp2pppp/3n4/8/8/8/PPPP1PPP/RNBQKBNR[PPQ] b KQkq - 0 5";
    const char* shogi      = "lnsgk2nl/1r4gs1/p1pppp1pp/1p4p2/7P1/2P6/PP1PPPP1P/1SG4R1/LN2KGSNL b Bb 11";
    // The rows fail at different depths. A bad castling letter stops early, while in the row with
    // K3r3 every field can be read and only the whole is wrong: Black is to move although the rook
    // on e1 already attacks the king on a1. The second crazyhouse row has a good board, marker and
    // pocket and fails at the move number 0, so those must be undone as well.
    const TCase cases[] = {
        {"chess", chess, "4k3/8/8/8/8/8/8/4K3 b K* - 0 1"},
        {"chess", chess, "4k3/8/8/8/8/8/8/4K3 b - e9 0 1"},
        {"chess", chess, "4k3/8/8/8/8/8/8/4K3 b - - 70000 1"},
        {"chess", chess, "4k3/8/8/8/8/8/8/4K3 b - - 0 0"},
        {"chess", chess, "4k3/8/8/8/8/8/8/4K3 b - - 2+2 0 1"},
        {"chess", chess, "4k3/8/8/8/8/8/8/K3r3 b - - 0 1"},
        {"3Check", threeCheck, "4k3/8/8/8/8/8/8/4K3 b - - 4+3 0 1"},
        {"3Check", threeCheck, "4k3/8/8/8/8/8/8/4K3 b - - 0 1 +2+x"},
        {"crazyhouse", crazyhouse, "4k3/8/8/8/8/8/8/4K3[Px] w - - 0 1"},
        {"crazyhouse", crazyhouse, "4k3/8/8/8/8/8/8/Q~3K3[P] w - - 0 0"},
        {"shogi", shogi, "8k/9/9/9/9/9/9/9/4K4 w 99P 1"},
        {"shogi", shogi, "8k/9/9/9/9/9/9/9/4K4 w 2P x"},
        {"shogi", shogi, "8k/9/9/9/9/9/9/9/4K4[P] w 0 0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Variant) + " " + c.Refused);
        test::TVariantGame game = MakeGame(c.Variant, c.Position);
        // Any exception derived from EError will do; the wording is not checked here.
        EXPECT_THROW(game.Position->FromString(c.Refused), EError);
        EXPECT_EQ(game.Position->ToFENString(), c.Position);
    }
}

TEST(TChessGameVariant, PositionStringsAndMoveTextsReadBackUnchanged)
{
    struct TCase {
        const char* Variant;
        const char* Position;
        // What the position writes for the string it was given, which can be a shorter form of the
        // same rights.
        const char* Written;
        // Number of legal moves, or 0 where the row does not check it.
        std::size_t Moves;
    };
    // In the first shuffle row the king on d1 has its rooks on c1 and e1. Both are the outermost
    // on their side, so CE is written as KQ. With rooks on g1 and h1 the inner one keeps its
    // letter G. Chess960 keeps file letters even for outermost rooks, as HAha shows.
    const TCase cases[] = {
        {"chess", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
        {"chess", "r3k2r/8/8/8/8/8/8/RR2K1R1 w KBkq - 0 1", "r3k2r/8/8/8/8/8/8/RR2K1R1 w KBkq - 0 1", 0},
        {"shuffle", "bnrkrbnq/pppppppp/8/8/8/8/PPPPPPPP/BNRKRBNQ w CEce - 0 1",
         "bnrkrbnq/pppppppp/8/8/8/8/PPPPPPPP/BNRKRBNQ w KQkq - 0 1", 21},
        {"shuffle", "bbqknnrr/pppppppp/8/8/8/8/PPPPPPPP/BBQKNNRR w Gg - 0 1",
         "bbqknnrr/pppppppp/8/8/8/8/PPPPPPPP/BBQKNNRR w Gg - 0 1", 20},
        {"shuffle", "bbqk2rr/pppppppp/8/8/8/8/PPPPPPPP/BBQK2RR w Kk - 0 1",
         "bbqk2rr/pppppppp/8/8/8/8/PPPPPPPP/BBQK2RR w Kk - 0 1", 0},
        {"chess960", "rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1", "rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1",
         0},
        {"atomic", "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w KQkq - 0 1",
         "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w KQkq - 0 1", 0},
        {"atomic", "rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R w Bb - 0 1",
         "rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R w Bb - 0 1", 0},
        {"horde", "1r2k1r1/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP b kq - 0 1",
         "1r2k1r1/pppppppp/8/1PP2PP1/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP b kq - 0 1", 0},
        {"racingKings", "8/8/8/8/8/8/KRBNnbrk/QRBNnbrq w Kq - 0 1", "8/8/8/8/8/8/KRBNnbrk/QRBNnbrq w Kq - 0 1", 21},
        {"crazyhouse", "rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R[Nn] w Bb - 0 1",
         "rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R[Nn] w Bb - 0 1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Variant) + " " + c.Position);
        test::TVariantGame game = MakeGame(c.Variant, c.Position);
        const std::string  written = game.Position->ToFENString();
        EXPECT_EQ(written, c.Written);
        // A second game is set up from the written string, so that its rights and number of moves
        // can be compared with those of the first.
        test::TVariantGame again = MakeGame(c.Variant, written);
        EXPECT_EQ(again.Position->ToFENString(), written);
        EXPECT_EQ(again.Position->Castles(), game.Position->Castles());
        TMoveListScope scope(*game.Generator);
        TMoveListScope againScope(*again.Generator);
        EXPECT_EQ(againScope.List().Count, scope.List().Count);
        if (c.Moves != 0) {
            EXPECT_EQ(static_cast<std::size_t>(scope.List().Count), c.Moves);
        }
        for (const TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove()) {
            const std::string text = game.Position->MoveToString(*move);
            // Adds the move to the variant and position already in the trace, so that a failure
            // names all three.
            SCOPED_TRACE(text);
            // Read on the position the move was listed for, since nothing is played in this loop.
            // The result is a new move owned by the pointer.
            const std::unique_ptr<TMove> read = game.Position->StringToMove(text);
            if (move->Kind != mkDrop) {  // a drop's from-square is the generator's own business
                EXPECT_EQ(read->FromSquare, move->FromSquare);
            }
            EXPECT_EQ(read->ToSquare, move->ToSquare);
            EXPECT_EQ(read->Kind, move->Kind);
            // The pieces are compared as well as the squares: a text names neither reliably, so
            // reading it must take them from the board.
            EXPECT_EQ(read->MovingPiece, move->MovingPiece);
            EXPECT_EQ(read->CapturedPiece, move->CapturedPiece);
        }
    }
}

namespace {
// A position of each variant whose tree holds the moves that change its key in its own way.
// Published perft positions where one exists (tests/data/perft).
struct THashTreeCase {
    const char* Variant;
    const char* Position;
    // Plies to walk. Giveaway needs 5 because the white pawn on e5 reaches the last rank with its
    // third move, which is ply 5.
    int         Depth;
    const char* Kinds;  // kinds of move the tree must contain: blank-separated names of MoveKindName
};

// GoogleTest finds this function by the type of its argument and prints a row with it; without it
// the row would appear as raw bytes.
void PrintTo(const THashTreeCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Variant << " " << ACase.Position << " depth " << ACase.Depth;
}

// Keep one row for each variant, in registration order: the last test compares the order, and the
// variant names serve as test names, which must be unique. A new position has to hold the kinds
// listed beside it within its depth.
const THashTreeCase cHashTreeCases[] = {
    {"chess", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, "capture castle enpassant"},
    {"chess960", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 3, "capture castle enpassant"},
    {"shuffle", "bbrnkr1n/1pp2p2/4p2q/p2Q2Pp/P6P/8/BPPPP1P1/B1RN1RKN b cf - 0 8", 3, "capture castle enpassant"},
    {"random256", "rnbqkbnr/3pp3/p1p4p/1P3p2/6p1/NPP4P/3PPPP1/R1BQKBNR b Aha - 0 5", 3, "capture enpassant"},
    {"nocastle", "rnb1kb1r/p1qppppp/2p4n/1p6/8/P1P3P1/RP1PPPBP/1NBQK1NR b - - 1 5", 3, "capture"},
    {"horde", "rnbqkbnr/1ppppp1p/P3P3/6p1/P1PP1PPP/PPPPPPPP/PPPPPPPP/PPPPPPPP b kq - 0 4", 3, "capture"},
    {"giveaway", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", 5, "capture enpassant promotion"},
    {"3Check", "1nb1k2r/3p1pp1/1p3n2/r6p/P2Pp2q/bRPBP1PN/5P1P/1NBQK2R b Kk - 0 15", 3, "capture castle enpassant"},
    {"kingOfTheHill", "rnbqkbnr/2pppppp/8/p7/1pP1P3/N7/PP1PNPPP/R1BQKB1R b KQkq c3 0 4", 3, "capture enpassant"},
    {"racingKings", "8/8/6r1/1R2N3/8/3B3b/K3nb1k/QRBN2rq b - - 0 4", 3, "capture"},
    {"atomic", "rn2kb1r/1pp1p2p/p2q1pp1/3P4/2P3b1/4PN2/PP3PPP/R2QKB1R b KQkq - 0 1", 3, "capture castle enpassant"},
    {"crazyhouse", "r1b1kbnr/1ppp3p/n5p1/pq1pp3/4P1P1/5PQ1/P2P3P/RNB1KBNR[Pp] w KQkq - 0 13", 3, "capture enpassant promotion drop"},
    {"shogi", "lnsk2snl/1r1g1g3/2pp1p1pp/p3p1B2/1p7/9/PPP2PPPP/1BSG1S2L/LNG1KR1N1 b P2p 13", 3, "capture promotion drop"},
    {"minishogi", "rB1g1/1s3/5/P2k1/K+r3 b Bgsp 7", 3, "capture promotion drop"},
    {"dobutsushogi", "r2/Pk1/3/BKR w Bp 4", 4, "capture promotion drop"},
};

// The order of the tests matters, since a move gets only one name. A promotion that captures
// counts as a promotion, so a row that asks for a capture needs one by a piece that does not
// promote.
const char* MoveKindName(const TMove& AMove)
{
    if (AMove.Kind == mkKingSideCastle || AMove.Kind == mkQueenSideCastle)
        return "castle";
    if (AMove.Kind == mkEnPassant)
        return "enpassant";
    if (AMove.Kind == mkDrop)
        return "drop";
    // Must come before the test for a captured piece, or capturing promotions would be reported as
    // captures.
    if (IsPromotion(AMove.Kind))
        return "promotion";
    return AMove.CapturedPiece != 0 ? "capture" : "plain";
}

// Walks the tree; after every make the incremental key must equal the key computed from the
// whole position, and every revert must give back the position and the key it had before.
// Returns the moves leading to the first fault, empty when there is none.
std::string FirstHashFault(test::TVariantGame& AGame, int ADepth, std::set<std::string>& AKinds)
{
    // Nothing is left to check at a leaf: the caller compared its key right after making the move.
    if (ADepth == 0)
        return "";
    // Text and key are taken once for the node, and the state after each revert is measured
    // against them.
    const std::string position = AGame.Position->ToFENString();
    const THash       hash     = AGame.Position->Hash();
    // The list is still being walked when deeper calls open scopes of their own on the same
    // generator, so each level needs its own.
    TMoveListScope    scope(*AGame.Generator);
    for (const TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove()) {
        // Recorded before the move is made, so the moves of the last ply count as well.
        AKinds.insert(MoveKindName(*move));
        // The text is made first, while the position is still the one the move belongs to.
        const std::string text = AGame.Position->MoveToString(*move);
        AGame.Position->MakeRevertableMove(*move);
        if (AGame.Position->Hash() != AGame.Position->GetHash())
            return text + " (incremental key)";
        std::string fault = FirstHashFault(AGame, ADepth - 1, AKinds);
        AGame.Position->RevertMove(*move);
        // Each level puts its own move in front, so the result reads from the root down, like
        // "e2e4 d7d5 (reverted key)".
        if (!fault.empty())
            return text + " " + fault;
        // The text shows counters, rights and pieces in hand as well as the board, so a revert
        // that restores the key but not one of these is caught.
        if (AGame.Position->ToFENString() != position)
            return text + " (reverted position)";
        if (AGame.Position->Hash() != hash)
            return text + " (reverted key)";
    }
    return "";
}

// Holds nothing of its own; TEST_P needs a class that carries the parameter.
class TVariantHashTree : public testing::TestWithParam<THashTreeCase> {};
}  // namespace

TEST_P(TVariantHashTree, MakeAndRevertKeepTheKeyOfEveryNode)
{
    test::TVariantGame    game = MakeGame(GetParam().Variant, GetParam().Position);
    std::set<std::string> kinds;
    // This walk must come first because it fills the set of kinds read below. A fault ends it
    // early, so complaints about missing kinds may follow from that fault.
    EXPECT_EQ(FirstHashFault(game, GetParam().Depth, kinds), "");
    std::istringstream wanted(GetParam().Kinds);
    // Reading with >> splits the list at its blanks. This guards the table itself: a walk that
    // never met a castling move, say, would prove nothing about its key.
    for (std::string kind; wanted >> kind;)
        EXPECT_EQ(kinds.count(kind), 1u) << "no " << kind << " in the tree";
}

INSTANTIATE_TEST_SUITE_P(EveryVariant, TVariantHashTree, testing::ValuesIn(cHashTreeCases),
                         [](const testing::TestParamInfo<THashTreeCase>& AInfo) {
                             // Names each test after its variant instead of a number. GoogleTest
                             // accepts only letters, digits and underscores here, so a variant
                             // name with a blank or hyphen would not do.
                             return std::string(AInfo.param.Variant);
                         });

// A variant registered later gets a row of the tree table too.
TEST(TVariantHashTree, CoversEveryRegisteredVariant)
{
    std::vector<std::string> names;
    for (const THashTreeCase& c : cHashTreeCases)
        names.push_back(c.Variant);
    std::vector<std::string> registered;
    for (std::size_t i = 0; i < TestVariants().Count(); ++i)
        registered.push_back(TestVariants().Items(i)->Name());
    // Whole lists are compared, so a missing row, an extra one, a different order or another
    // spelling such as 3check for 3Check fails.
    EXPECT_EQ(names, registered);
}
}  // namespace app
