/*
 * Checks a chess position from the outside: a position text is read, moves are read from text or
 * taken from the generator, and the result is judged by the text written back, the error message
 * or the hash key. Positions come from MakeChessPosition, which sizes the board, fills the shared
 * key table on its first call, reads the text and only then sets the running key. StringToMove
 * just builds a move; DoMove plays it for good, while MakeRevertableMove must be paired with
 * RevertMove on the same move. The tests share nothing but that key table, so they can run in any
 * order.
 */
#include "game/uChessPosition.h"

#include <gtest/gtest.h>

#include "game/uChessMoveGenerator.h"
#include "support/uErrors.h"
#include "tests/common/uErrorMessage.h"
#include "tests/game/uChessTestPositions.h"

namespace app {
namespace {
// Everything a revert must restore.
struct TSnapshot {
    TSquares             Squares;
    TCastles             Castles;
    std::int8_t          EnPassant;
    std::uint32_t        LongDraw;
    std::int32_t         MoveIndex;
    std::uint8_t         Side;
    // Captured pieces do not appear in the text of ToFENString, so comparing texts alone would not
    // notice a revert that loses one.
    TChessCapturedPieces Captured;
    THash                Hash;

    explicit TSnapshot(const TChessPosition& APosition)
        : Squares(APosition.Board().Squares()), Castles(APosition.Castles()),
          EnPassant(APosition.EnPassant()), LongDraw(APosition.LongDraw()),
          MoveIndex(APosition.MoveIndex()), Side(APosition.Side()),
          Captured(APosition.CapturedPieces()), Hash(APosition.Hash()) { }
    // The defaulted comparison covers each member, so a field added above and filled in the
    // constructor is checked by the revert test without further changes.
    bool operator==(const TSnapshot&) const = default;
};
}  // namespace

TEST(TChessPosition, PositionStringsRoundTrip)
{
    // Between them the texts cover full, partial and absent castling rights, an en passant square,
    // and clock and move numbers other than 0 and 1.
    const char* texts[] = {cStartPosition, cKiwipete,
                           "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
                           "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                           "r1bqkbr1/p1pp1p1p/4p3/2n5/1p2Pp2/2P5/PPQP2BP/RNB2K1R b q - 1 12"};
    for (const char* text : texts)
        EXPECT_EQ(MakeChessPosition(text)->ToFENString(), text);
}

TEST(TChessPosition, ReadsEnPassantClocksAndMoveNumber)
{
    auto position = MakeChessPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
    // EnPassant() is a square number in the board's own numbering, so the board turns it into
    // text. The square is kept although no white pawn stands on d5 or f5 to capture there.
    EXPECT_EQ(position->Board().SquareToString(position->EnPassant()), "e6");
    EXPECT_EQ(position->LongDraw(), 0u);
    EXPECT_EQ(position->MoveIndex(), 2);
}

TEST(TChessPosition, ReadsFileLetterCastlingRights)
{
    // H and A name the files of the rooks and the letter's case names the side, so HAha must give
    // the same rights as KQkq when the rooks stand on a and h.
    auto position = MakeChessPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
    EXPECT_EQ(position->Castles(), MakeChessPosition(cStartPosition)->Castles());
    EXPECT_EQ(position->ToFENString(), cStartPosition);
    // Changes how the rights are written, not the rights themselves: the same position now gives
    // HAha instead of KQkq.
    position->SetCastleIdAsCoordinate(true);
    EXPECT_EQ(position->ToFENString(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
    // A right needs its rook. Here h1 holds a knight, so the reader drops White's K and keeps
    // Black's k.
    auto knight = MakeChessPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNN w Kk - 0 1");
    EXPECT_EQ(knight->ToFENString(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNN w k - 0 1");
}

TEST(TChessPosition, MissingFieldsTakeTheirEmptyValues)
{
    // Fills the en passant square, clock and move number with values other than the defaults, so
    // that anything left over from this text shows up after the next FromString on the same
    // object.
    auto position = MakeChessPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 30");
    position->CapturedPieces().Add(0, cQueen);
    position->FromString("4k3/8/8/8/8/8/8/4K3 b");
    EXPECT_EQ(position->ToFENString(), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_TRUE(position->CapturedPieces().IsEmpty());
    // Even the side may be missing and then White is to move. The board takes its size from the
    // text, so two rows give a board of two rows, and no king is required.
    position->FromString("8/8");
    EXPECT_EQ(position->ToFENString(), "8/8 w - - 0 1");
}

TEST(TChessPosition, ReaderErrorsCarryTheirMessages)
{
    struct TCase {
        const char* Text;
        const char* Message;
    };
    // Adjacent digits form one number: 10 is a row of ten columns, and a first row of 23 passes
    // the row check that 24 fails. A 10x10 board is refused with just 100 squares because the
    // limit is on square numbers, not on their count. Coordinates in messages count from zero, so
    // z gives 25 and rank 9 gives 8. A text with several possible faults expects one message, so
    // the order of the reader's checks matters here.
    const TCase cases[] = {
        {"9/8/8/8/8/8/8/8 w - - 0 1", "Row 2 size mishmash"},
        {"8 w", "Less that 2 rows"},
        {"1/8 w", "Row 1 too short"},
        {"24/8 w", "Row 1 too long"},
        {"8/9/8 w", "Row 2 too long"},
        {"8/7/8 w", "Row 2 size mishmash"},
        {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "Unknown Piece x"},
        {"rnbqkbnr/pppp*ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "Piece, integer or '/' expected but * found"},
        {"2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2/2 w", "Column overflow"},
        {"10/10/10/10/10/10/10/10/10/10 w", "Board 10x10 too large: square numbers must stay below 128"},
        {"23/23/23/23/23/23 w", "Board 23x6 too large: square numbers must stay below 128"},
        {"8/8/8/8/8/8/8/8 w +", "Parse: '-' or 'letter' expected but token '+' found."},
        {"8/8/8/8/8/8/8/8 w _ - 0 1", "Parse: '-' or 'letter' expected but token '_' found."},
        {"8/8/8/8/8/8/8/8 w KQ+", "Parse: 'En passant square' expected but token '+' found."},
        {"8/8/8/8/8/8/8/8 w * e3", "Parse: '-' or 'letter' expected but token '*' found."},
        {"8/8/8/8/8/8/8/8 w - 3e", "Parse: 'En passant square' expected but token '3' found."},
        {"8/8/8/8/8/8/8/8 w - z3 0 1", "Invalid coordinate x value: 25"},
        {"8/8/8/8/8/8/8/8 w - e9 0 1", "Invalid coordinate y value: 8"},
        {"8/8/8/8/8/8/8/8 w - - 0 0", "Game offset out of range"},
        {"8/8/8/8/8/8/8/8 w - - 0 99999999999", "Game offset out of range"},
        // The last row is bounded as the others: no piece may fall off its end.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ99KBNR w KQkq - 0 1", "Row 8 too long"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRRRRR w KQkq - 0 1", "Row 8 too long"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", "Row 8 size mishmash"},
        {"8/8/", "Row 3 too short"},
        // The undo record holds 16 bits of the clock.
        {"8/8/8/8/8/8/8/8 w - - 65536 1", "Half-move clock 65536 out of range"},
        // Texts that are no position: each names what it lacks.
        {"", "Empty position string"},
        {"  ", "Empty position string"},
        {"b", "Less that 2 rows"},
        {"8", "Less that 2 rows"},
        {"w", "Unknown Piece w"},
        {"-", "Piece, integer or '/' expected but - found"},
        // An en-passant square no pawn can have passed: the found fault shifted bit sets by -7.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq b1 0 1", "En passant square b1 not on rank 6"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1", "En passant square e6 not on rank 3"},
        // Positions no game reaches.
        {"4k3/8/8/8/8/8/8/K3r3 b - - 0 1", "White is in check with Black to move"},
        {"4k3/8/8/8/8/8/4p3/3K4 b - - 0 1", "White is in check with Black to move"},
        {"4k3/8/8/8/8/8/8/K1K5 w - - 0 1", "White has 2 kings"},
        {"8/8/8/8/8/8/8/8 w - - 99999999999999999999 1", "Half-move clock 99999999999999999999 out of range"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // A new position for each case, because a failed read may leave the object half changed
        // and that must not reach the next case.
        auto position = MakeChessPosition(cStartPosition);
        EXPECT_EQ(test::MessageOf<EError>([&] { position->FromString(c.Text); }), c.Message);
    }
}

TEST(TChessPosition, PocketTextStopsAtANonPiece)
{
    // The pocket is read up to the question mark, so PPq is kept and the N behind it is ignored.
    // The fields after the bracket must still be read, as the rights in the written text show.
    auto position = MakeChessPosition("rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR[PPq?Nx] w KQkq - 0 1");
    EXPECT_EQ(position->CapturedPieces().AsString(), "PPq");
    EXPECT_EQ(position->ToFENString(), "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST(TChessPosition, ReadsMoveTexts)
{
    auto start = MakeChessPosition(cStartPosition);
    struct TCase {
        const char* Position;
        const char* Text;
        // Holds either an mk constant or, for a promotion, the piece promoted to: e7e8q gives
        // cQueen.
        int         Kind;
        int         Moving;
        // Signed by colour, with 0 for no capture: -cRook is a black rook, while the plain cRook
        // for e1h1 is White's own rook. Reading a move text is therefore no test of its legality.
        int         Captured;
    };
    const TCase cases[] = {
        {cStartPosition, "e2e4", mkDoubleStep, cPawn, 0},
        {cStartPosition, "g1f3", mkOrdinary, cKnight, 0},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", mkKingSideCastle, cKing, 0},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", mkQueenSideCastle, cKing, 0},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1h1", mkOrdinary, cKing, cRook},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", cQueen, cPawn, 0},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", cKnight, cPawn, -cRook},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", mkOrdinary, cPawn, 0},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8 ", mkOrdinary, cPawn, 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", mkEnPassant, cPawn, 0},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", "P@e4", mkDrop, -cPawn, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        auto position = MakeChessPosition(c.Position);
        auto move     = position->StringToMove(c.Text);
        EXPECT_EQ(move->Kind, c.Kind);
        EXPECT_EQ(move->MovingPiece, c.Moving);
        EXPECT_EQ(move->CapturedPiece, c.Captured);
        // Text[4] is the terminating zero for a text of four characters, so reading it is valid.
        // The expected text is then cut at 5, or at 4 when a space follows: "e7e8q" stays whole
        // and "e7e8 " becomes "e7e8".
        EXPECT_EQ(position->MoveToString(*move), std::string(c.Text).substr(0, 5 - (c.Text[4] == ' ')));
    }
    auto e4 = start->StringToMove("e2e4");
    start->DoMove(*e4);
    // After the double step the en passant field is expected to be "-"; no black pawn stands on d4
    // or f4 to capture on e3. The move number stays 1 until Black has moved.
    EXPECT_EQ(start->ToFENString(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}

TEST(TChessPosition, MoveTextErrorsChangeNothing)
{
    struct TCase {
        const char* Text;
        const char* Message;
    };
    // Coordinates are distances from 'a' and '1', and files are case sensitive: i gives 8, rank 0
    // gives -1, and E gives 69 - 97 = -28.
    const TCase cases[] = {
        {"e2e", "Move e2e too short"},
        {"e3e4", "First square of move e3e4 is empty"},
        {"i2i4", "Invalid coordinate x value: 8"},
        {"e0e4", "Invalid coordinate y value: -1"},
        {"e2e9", "Invalid coordinate y value: 8"},
        {"e2E4", "Invalid coordinate x value: -28"},
        {"X@e4", "Unknown Piece X"},
        {"N@e9", "Invalid coordinate y value: 8"},
    };
    // One position serves all cases on purpose: a change made by any failed reading would still be
    // visible in the final comparison.
    auto position = MakeChessPosition(cStartPosition);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(test::MessageOf<EError>([&] { position->StringToMove(c.Text); }), c.Message);
    }
    EXPECT_EQ(position->ToFENString(), cStartPosition);
}

TEST(TChessPosition, ReadsCastlingTextsByTheRightsOfTheSideToMove)
{
    struct TCase {
        const char* Position;
        const char* Text;
        // Castling is written as the king's two-square move, such as e1g1. Where the king would
        // move one square or none, as from f1 or g1 to g1, it is written as the king taking its
        // own rook.
        const char* Move;  // as the king's move
        int         Kind;
    };
    const TCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1", mkKingSideCastle},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0-0", "e1c1", mkQueenSideCastle},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "o-o ", "e8g8", mkKingSideCastle},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "e8c8", mkQueenSideCastle},
        // Chess960: the king from b1 to c1, the rook from a1 to d1. "b1c1" is the king's step,
        // so the castling is written and read as the king taking its rook.
        {"rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1", "O-O-O", "b1a1", mkQueenSideCastle},
        {"rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1", "b1a1", "b1a1", mkQueenSideCastle},
        {"rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w HAha - 0 1", "b1c1", "b1c1", mkOrdinary},
        {"4k3/8/8/8/8/8/8/R4K1R w KQ - 0 1", "f1h1", "f1h1", mkKingSideCastle},
        {"4k3/8/8/8/8/8/8/R5KR w KQ - 0 1", "g1h1", "g1h1", mkKingSideCastle},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Position) + " " + c.Text);
        auto position = MakeChessPosition(c.Position);
        auto move     = position->StringToMove(c.Text);
        EXPECT_EQ(move->Kind, c.Kind);
        EXPECT_EQ(position->MoveToString(*move), c.Move);
        // Even when the text names the rook's square, as in b1a1, castling must not record the
        // rook as captured.
        EXPECT_EQ(move->CapturedPiece, 0);
    }
    // White's rook stands on h1 but the right K is missing, so the text is refused: the rights
    // decide, not the placement.
    auto position = MakeChessPosition("r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1");
    EXPECT_EQ(test::MessageOf<EError>([&] { position->StringToMove("O-O"); }), "Move O-O has no castling right");
}

TEST(TChessPosition, MakeAndRevertRestoreEverythingForEveryMove)
{
    // The third text offers promotions by capture on c8, the fourth an en passant capture on c6,
    // and the last castling for Black with a clock of 7 that a revert has to bring back.
    const char* texts[] = {
        cKiwipete,
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "4k3/8/8/2pP4/8/8/8/4K3 w - c6 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 40",
    };
    TChessMoveGenerator generator;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto position = MakeChessPosition(text);
        generator.SetPosition(position.get());
        TMoveListScope   scope(generator);
        TMoveList&       list = scope.List();
        const TSnapshot  before(*position);
        // Stops the test on an empty list, which would otherwise pass without checking a single
        // move.
        ASSERT_GT(list.Count, 0u);
        // The list keeps the cursor itself, so a second walk over the same list inside this loop
        // would disturb it. The moves belong to the position before any is played, hence the
        // revert at the end of each pass.
        for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
            SCOPED_TRACE(position->MoveToString(*move));
            position->MakeRevertableMove(*move);
            EXPECT_EQ(position->Hash(), position->GetHash());  // incremental key = full key
            // Playing the text of the move gives the same position.
            auto copy = MakeChessPosition(text);
            copy->DoMove(*copy->StringToMove(generator.ChessPosition()->MoveToString(*move)));
            EXPECT_EQ(copy->ToFENString(), position->ToFENString());
            position->RevertMove(*move);
            EXPECT_TRUE(TSnapshot(*position) == before);
        }
    }
}

TEST(TChessPosition, RevertRestoresTheLargestClockRead)
{
    // The undo record keeps 16 bits of the clock, so the reader takes no larger clock; every
    // clock the engine writes reads back.
    for (const char* text : {"4k3/8/8/8/8/8/8/4K3 w - - 300 151", "4k3/8/8/8/8/8/8/4K3 w - - 65535 200"}) {
        SCOPED_TRACE(text);
        auto position = MakeChessPosition(text);
        const std::uint32_t clock = position->LongDraw();
        auto move     = position->StringToMove("e1e2");
        position->MakeRevertableMove(*move);
        // The clock stops at the largest value the reader accepts: 300 becomes 301, but 65535
        // stays, since 65536 would be refused when the written text is read back.
        EXPECT_EQ(position->LongDraw(), clock < UINT16_MAX ? clock + 1 : clock);
        EXPECT_EQ(MakeChessPosition(position->ToFENString())->ToFENString(), position->ToFENString());
        position->RevertMove(*move);
        // The old clock must come from the saved value. Counting back by one would turn the
        // stopped 65535 into 65534.
        EXPECT_EQ(position->ToFENString(), text);
    }
}

TEST(TChessPosition, HashesTranspositionsAndSideAlike)
{
    auto position = MakeChessPosition(cStartPosition);
    const THash start = position->Hash();
    // The knights go out, return and go out again, reaching the position of the four moves below
    // with a clock of 6 instead of 2 and move number 5 instead of 3. Equal keys show that neither
    // counter enters the key.
    for (const char* text : {"e2e4", "e7e5", "g1f3", "b8c6", "f3g1", "c6b8", "g1f3", "b8c6"})
        position->DoMove(*position->StringToMove(text));
    auto direct = MakeChessPosition(cStartPosition);
    for (const char* text : {"e2e4", "e7e5", "g1f3", "b8c6"})
        direct->DoMove(*direct->StringToMove(text));
    EXPECT_EQ(position->Hash(), direct->Hash());
    EXPECT_EQ(position->Hash(), position->GetHash());
    EXPECT_FALSE(position->Hash() == start);

    auto white = MakeChessPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    auto black = MakeChessPosition("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    THash difference = white->Hash();
    // Combining the two keys cancels all they share. As the positions differ only in the side to
    // move, what remains must be the side key alone.
    difference.Swap(black->Hash());
    THash side{};
    ChessPositionHash().SwapSideToMove(side);
    EXPECT_EQ(difference, side);
    // Rights without a king add nothing.
    auto noKing = MakeChessPosition("8/8/8/8/8/8/8/R6R w - - 0 1");
    const THash bare = noKing->GetHash();
    // Sets the right directly, past the reader and the moves, so the running key knows nothing of
    // it; GetHash, which computes the key from the position, is compared instead.
    CastleByte(noKing->Castles(), 0, caKingRook) = 28;
    EXPECT_EQ(noKing->GetHash(), bare);
}

TEST(TChessPosition, WritesPiecesInLanguagesAndReadsThemBack)
{
    auto        position = MakeChessPosition(cStartPosition);
    std::size_t index    = 0;
    EXPECT_EQ(position->PieceToString(-cKnight, plGerman), "s");
    // U+2654 is the white king; in letters the colour shows as case instead, as the lower-case
    // German s for a black knight does.
    EXPECT_EQ(position->PieceToString(cKing, plUnicode), "\u2654");
    EXPECT_EQ(position->PieceToString(12, plEnglish), "?");
    EXPECT_EQ(position->StringToPiece("n", index, true, plEnglish), -cKnight);
    // A successful reading moves the index past the piece, so it is set back before each new text.
    // A failed one returns 0 and leaves the index where it was, so the caller can tell that
    // nothing was consumed.
    index = 0;
    EXPECT_EQ(position->StringToPiece("N", index, true, plEnglish), cKnight);
    index = 0;
    EXPECT_EQ(position->StringToPiece("p", index, false, plEnglish), -cPawn);
    EXPECT_EQ(index, 1u);
    index = 0;
    EXPECT_EQ(position->StringToPiece("x", index, true, plEnglish), 0);
    EXPECT_EQ(index, 0u);
}
}  // namespace app
