// perft-fault-engine: Marrow's own move generator with one planted fault, speaking UCI, USI
// ("go perft N" as Stockfish answers it) or perftree's script form, for the tests of
// marrow-perft --diff. Usage:
//   perft-fault-engine [--fault NAME] [--variant NAME] [--notation dashed]            (UCI/USI)
//   perft-fault-engine [--fault NAME] [--variant NAME] DEPTH "POSITION" "MOVES"      (perftree)
// Faults: none; ep-pin (an en passant capture the king's safety forbids is allowed);
// castle-check (castling through an attacked square); knight-twice (promotions to a knight
// are generated twice); drop-mate (a pawn dropped to mate is allowed, shogi); drop-last-rank
// (crazyhouse pawns may be dropped on the first and last ranks). --notation dashed writes
// moves as e2-e4.

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/uChessBoard.h"
#include "game/uChessPosition.h"
#include "game/uMoveGenerator.h"
#include "game/uSquaredBoard.h"
#include "perft/uPerftSuite.h"
#include "support/uErrors.h"
#include "support/uTextUtilities.h"
#include "variants/uGameVariant.h"

namespace {
using namespace app;

// Holds one game and counts its moves with the chosen fault added. SetVariant must run first,
// since the other methods use the position, generator and variant it puts into Game. Legal gives
// the true moves and Moves adds the faulty ones; Count and Divide walk Moves, while Play accepts
// what Legal lists.
struct TFaultEngine {
    std::string   Fault = "none";
    // Affects written moves alone; Play compares its input with the form without the dash.
    bool          Dashed = false;
    TMoveNotation Notation = mnUCI;
    TPerftGame    Game;

    // Replaces position, generator and variant together, so moves played before are gone. Notation
    // follows the new variant: USI is tested first, then Chess960 castling, and plain UCI is left
    // for the rest.
    void SetVariant(const std::string& AName)
    {
        // Other engines' names ("dobutsu") are not needed by the tests; ours are read.
        Game     = CreatePerftGame(AName);
        Notation = Game.Variant->ForeignGame().USI ? mnUSI : Game.Variant->Chess960Castling() ? mnUCIChess960 : mnUCI;
    }

    // The cast is unchecked: each game used here must have a position derived from TChessPosition.
    TChessPosition& Position() { return static_cast<TChessPosition&>(*Game.Position); }

    // Copies the moves out of the generator's list, which is held through the scope object.
    // Callers can then make moves and call the shared generator again while they loop over the
    // result.
    std::vector<TMove> Legal()
    {
        Game.Generator->SetPosition(Game.Position.get());
        TMoveListScope     scope(*Game.Generator);
        std::vector<TMove> moves;
        for (TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove())
            moves.push_back(*move);
        return moves;
    }

    // Compares the four fields that tell moves apart here. Kind also carries the promotion piece,
    // so e7e8q and e7e8n count as different moves.
    static bool Contains(const std::vector<TMove>& AMoves, const TMove& AMove)
    {
        for (const TMove& move : AMoves)
            if (move.FromSquare == AMove.FromSquare && move.ToSquare == AMove.ToSquare && move.Kind == AMove.Kind &&
                move.MovingPiece == AMove.MovingPiece)
                return true;
        return false;
    }

    // Whether the side not to move attacks ASquare: some move of it other than a pawn's step
    // lands there when it is given the move (on a copy, so the undo records stay).
    bool Attacked(std::int8_t ASquare)
    {
        // The side letter follows the first blank of the FEN, so changing that one character gives
        // the move to the other side.
        std::string       fen  = Game.Position->ToFENString();
        const std::size_t side = fen.find(' ');
        fen[side + 1]          = fen[side + 1] == 'w' ? 'b' : 'w';
        std::unique_ptr<TPosition> copy = Game.Position->Clone();
        try {
            copy->FromString(fen);
        } catch (const EError&) {
            // The reader refuses a side not to move in check: the mover's king is attacked.
            return true;
        }
        // The en passant square was meant for the side that had the move, so it is cleared after
        // the flip. The hash is built last, from the changed position.
        static_cast<TChessPosition&>(*copy).SetEnPassant(0);
        copy->InitializeHash();
        std::unique_ptr<TMoveGenerator> generator = Game.Variant->CreateMoveGenerator();
        generator->SetPosition(copy.get());
        TMoveListScope     scope(*generator);
        const TChessBoard& board = static_cast<TChessPosition&>(*copy).Board();
        for (TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove()) {
            std::int64_t fromX = 0, fromY = 0, toX = 0, toY = 0;
            board.IToXY(move->FromSquare, fromX, fromY);
            board.IToXY(move->ToSquare, toX, toY);
            // A drop lands on an empty square and attacks nothing, and a pawn that stays on its
            // column is stepping, not capturing.
            if (move->ToSquare == ASquare && move->Kind != mkDrop && !(std::abs(move->MovingPiece) == cPawn && fromX == toX))
                return true;
        }
        return false;
    }

    // The faulty generator: the legal moves and what the fault adds.
    std::vector<TMove> Moves()
    {
        std::vector<TMove> moves = Legal();
        TChessPosition&    position = Position();
        const TSquares&    cells    = position.Board().Squares();
        const int          side     = position.Side();
        // Pieces of side 0 are positive and those of side 1 negative.
        const std::int8_t  pawn     = side == 0 ? cPawn : static_cast<std::int8_t>(-cPawn);
        if (Fault == "knight-twice") {
            // The count is taken before the loop because the loop appends to the same vector; with
            // a live size the new knight promotions would be copied again without end.
            const std::size_t count = moves.size();
            for (std::size_t i = 0; i < count; ++i)
                if (moves[i].Kind == cKnight)
                    moves.push_back(moves[i]);
        } else if (Fault == "ep-pin" && position.EnPassant() != 0) {
            const std::int8_t ep = position.EnPassant();
            for (int dx : {-1, 1}) {
                std::int64_t x = 0, y = 0;
                position.Board().IToXY(ep, x, y);
                // The capturing pawn stands beside the target's column, one row back from its own
                // side's view. For White taking on e6, square 75, that is d5, 64, or f5, 66.
                const std::int64_t from = position.Board().XYToI(x + dx, side == 0 ? y - 1 : y + 1);
                if (x + dx < 0 || x + dx >= position.Board().SqXC() || cells[static_cast<std::size_t>(from)] != pawn)
                    continue;
                TMove move {};
                move.FromSquare  = static_cast<std::int8_t>(from);
                move.ToSquare    = ep;
                move.MovingPiece = pawn;
                move.Kind        = mkEnPassant;
                // An en passant capture that is already legal is not added again, so the count
                // changes only where the generator refused one.
                if (!Contains(moves, move))
                    moves.push_back(move);
            }
        } else if (Fault == "castle-check") {
            const TCastles& castles = position.Castles();
            // Each side has three entries, picked by caKing, caKingSide and caQueenSide. A zero
            // stands for no square, and such a castling is skipped below.
            const std::int8_t king  = castles[static_cast<std::size_t>(side * 3 + caKing)];
            for (int type : {caKingSide, caQueenSide}) {
                const std::int8_t rook = castles[static_cast<std::size_t>(side * 3 + type)];
                if (king == 0 || rook == 0 || std::abs(cells[static_cast<std::size_t>(king)]) != cKing)
                    continue;
                const int step = rook > king ? 1 : -1;
                bool      clear = true;
                // Every square between king and rook must be empty. With the king on 25 and the
                // rook on 21 the step is -1 and squares 24, 23 and 22 are tested.
                for (int square = king + step; square != rook; square += step)
                    clear = clear && cells[static_cast<std::size_t>(square)] == 0;
                // The king moves two squares, from 25 to 27 or 23. Start and destination must be
                // free of attack and the square between them attacked, so a king in check gains no
                // castling here.
                const std::int8_t to = static_cast<std::int8_t>(king + 2 * step);
                TMove             move {};
                move.FromSquare  = king;
                move.ToSquare    = to;
                move.MovingPiece = cells[static_cast<std::size_t>(king)];
                move.Kind        = type == caKingSide ? mkKingSideCastle : mkQueenSideCastle;
                // The attack tests are slow: only for a castling the generator refused.
                if (clear && !Contains(moves, move) && !Attacked(king) && !Attacked(to) &&
                    Attacked(static_cast<std::int8_t>(king + step)))
                    moves.push_back(move);
            }
        } else if (Fault == "drop-mate" || Fault == "drop-last-rank") {
            AddPawnDrops(moves, Fault == "drop-mate");
        }
        return moves;
    }

    // Pawn drops the rules forbid: on a file where a pawn may be dropped, one that mates
    // (shogi), or one on the first or last rank when every other empty square takes one
    // (crazyhouse, not in check).
    void AddPawnDrops(std::vector<TMove>& AMoves, bool AMating)
    {
        TChessPosition& position = Position();
        const TChessBoard& board = position.Board();
        // The legal pawn drops serve as a pattern for the forbidden ones. Without any there is no
        // pawn to drop or no square for it, and nothing is added.
        std::vector<TMove> drops;
        for (const TMove& move : AMoves)
            if (move.Kind == mkDrop && std::abs(move.MovingPiece) == 1)
                drops.push_back(move);
        if (drops.empty())
            return;
        std::int64_t empty = 0;
        for (std::int64_t y = 1; y + 1 < board.SqYC(); ++y)
            for (std::int64_t x = 0; x < board.SqXC(); ++x)
                empty += board.Squares()[static_cast<std::size_t>(board.XYToI(x, y))] == 0;
        // Counts the empty squares off the first and last ranks. In check only blocking squares
        // take a drop, say 3 of 30, and the unequal numbers end the method before it adds a drop
        // that leaves the king in check.
        if (!AMating && static_cast<std::int64_t>(drops.size()) != empty)
            return;
        for (std::int64_t y = 0; y < board.SqYC(); ++y)
            for (std::int64_t x = 0; x < board.SqXC(); ++x) {
                const auto square = static_cast<std::int8_t>(board.XYToI(x, y));
                if (board.Squares()[static_cast<std::size_t>(square)] != 0)
                    continue;
                TMove move = drops.front();
                move.ToSquare   = square;
                // The new drop follows the first legal one: its FromSquare is either zero or a
                // repeat of the target square. Contains compares this field, so the form has to
                // match.
                move.FromSquare = drops.front().FromSquare == 0 ? 0 : square;
                if (Contains(AMoves, move))
                    continue;
                if (!AMating) {
                    if (y == 0 || y == board.SqYC() - 1)
                        AMoves.push_back(move);
                    continue;
                }
                // A file without a legal pawn drop is left out, so that a drop barred by another
                // rule, such as a second pawn on the file, is not taken for a drop that mates.
                bool fileOpen = false;
                for (const TMove& drop : drops) {
                    std::int64_t dx = 0, dy = 0;
                    board.IToXY(drop.ToSquare, dx, dy);
                    fileOpen = fileOpen || dx == x;
                }
                if (!fileOpen)
                    continue;
                position.MakeRevertableMove(move);
                // Legal is asked for the opponent's replies, not Moves, which would lead back into
                // this method. The move is taken back before the next square is tried.
                const bool mates = Legal().empty();
                position.RevertMove(move);
                if (mates)
                    AMoves.push_back(move);
            }
    }

    // Counts the leaves below the current position and leaves it as it was. At depth 1 the number
    // of moves is the answer, so the last ply is not played out; from the chess start that gives
    // 20, and depth 2 sums 20 replies for each of 20 moves, 400. The fault applies at each ply.
    std::uint64_t Count(int ADepth)
    {
        const std::vector<TMove> moves = Moves();
        if (ADepth <= 1)
            return moves.size();
        std::uint64_t sum = 0;
        for (const TMove& move : moves) {
            Game.Position->MakeRevertableMove(move);
            sum += Count(ADepth - 1);
            Game.Position->RevertMove(move);
        }
        return sum;
    }

    std::string Text(const TMove& AMove) const
    {
        std::string text = Game.Position->MoveToString(AMove, Notation);
        // The dash goes after the two characters of the origin square: e7e8q becomes e7-e8q. Drops
        // such as P@e4 or P*5e have no origin and stay unchanged.
        if (Dashed && text.size() >= 4 && text[1] != '@' && text[1] != '*')
            text.insert(2, "-");
        return text;
    }

    // Plays the moves (texts in the game's notation); false at the first that is not legal.
    bool Play(const std::vector<std::string>& ATexts)
    {
        for (const std::string& text : ATexts) {
            bool found = false;
            // The list is taken before a move is made. Once found is set, the remaining moves are
            // no longer compared, since the position they belong to has changed. Moves played stay
            // on the position, also when a later text fails.
            for (const TMove& move : Legal())
                if (!found && (SameText(Game.Position->MoveToString(move, Notation), text) ||
                               Game.Position->IsAlternativeMoveText(move, text, Notation))) {
                    Game.Position->MakeRevertableMove(move);
                    found = true;
                }
            if (!found)
                return false;
        }
        return true;
    }

    // The divide, one "move<ASeparator>count" line per move; returns the total.
    std::uint64_t Divide(int ADepth, const std::string& ASeparator)
    {
        std::uint64_t total = 0;
        for (const TMove& move : Moves()) {
            Game.Position->MakeRevertableMove(move);
            const std::uint64_t count = ADepth <= 1 ? 1 : Count(ADepth - 1);
            // The move is taken back before it is written, so that Text sees the position it was
            // played from. A doubled knight promotion gives two lines with the same text.
            Game.Position->RevertMove(move);
            std::cout << Text(move) << ASeparator << count << "\n";
            total += count;
        }
        return total;
    }
};

std::vector<std::string> Words(const std::string& AText)
{
    std::istringstream       stream(AText);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Answers commands line by line until "quit" or the end of input. Replies end with std::endl
// because the program at the other end waits for them and the output must be flushed. Unknown
// commands are ignored.
int RunEngine(TFaultEngine& AEngine)
{
    std::string startPosition;
    for (std::string line; std::getline(std::cin, line);) {
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        if (words[0] == "uci" || words[0] == "usi") {
            if (words[0] == "usi")
                AEngine.SetVariant("shogi");
            std::cout << "id name perft-fault-engine\n"
                      << "option name UCI_Variant type combo default " << (words[0] == "usi" ? "shogi" : "chess")
                      << " var chess var crazyhouse var shogi var minishogi\n"
                      << words[0] << "ok" << std::endl;
        } else if (words[0] == "setoption" && line.find("_Variant value ") != std::string::npos) {
            AEngine.SetVariant(words.back());
        } else if (words[0] == "isready") {
            std::cout << "readyok" << std::endl;
        } else if (words[0] == "position" && words.size() >= 2) {
            // Index 2 is the first word after "startpos" or after the keyword that announces a
            // position string.
            std::size_t at = 2;
            if (words[1] == "startpos") {
                // Setting the same variant again creates a fresh game and so discards the moves of
                // the previous position command.
                AEngine.SetVariant(AEngine.Game.Variant->Name());
            } else {
                std::string position;
                // The position string contains blanks itself, so its words are joined again up to
                // "moves" or the end of the line.
                while (at < words.size() && words[at] != "moves")
                    position += (position.empty() ? "" : " ") + words[at++];
                AEngine.Game.Position->FromString(position);
                AEngine.Game.Position->InitializeHash();
            }
            if (at < words.size() && words[at] == "moves")
                AEngine.Play(std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end()));
        } else if (words[0] == "go" && words.size() == 3 && words[1] == "perft") {
            const std::uint64_t total = AEngine.Divide(std::stoi(words[2]), ": ");
            std::cout << "\nNodes searched: " << total << "\n" << std::endl;
        } else if (words[0] == "quit") {
            return 0;
        }
    }
    return 0;
}
}  // namespace

int main(int argc, char* argv[])
{
    TFaultEngine             engine;
    std::string              variant = "chess";
    std::vector<std::string> plain;
    // An option given last without its value falls through to the plain arguments, where the
    // number of arguments then decides what happens.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--fault" && i + 1 < argc)
            engine.Fault = argv[++i];
        else if (argument == "--variant" && i + 1 < argc)
            variant = argv[++i];
        else if (argument == "--notation" && i + 1 < argc)
            engine.Dashed = std::string(argv[++i]) == "dashed";
        else
            plain.push_back(argument);
    }
    // The variant is set after all arguments are read, so the options may come in any order.
    engine.SetVariant(variant);
    // No plain arguments means the protocol loop; exactly three mean a single perftree run.
    if (plain.empty())
        return RunEngine(engine);
    if (plain.size() != 3) {
        std::cerr << "usage: perft-fault-engine [--fault NAME] [--variant NAME] DEPTH POSITION MOVES" << std::endl;
        return 2;
    }
    engine.Game.Position->FromString(plain[1]);
    engine.Game.Position->InitializeHash();
    if (!engine.Play(Words(plain[2]))) {
        std::cerr << "illegal move in " << plain[2] << std::endl;
        return 2;
    }
    // The script form separates move and count with a blank and prints the bare total after an
    // empty line.
    const std::uint64_t total = engine.Divide(std::stoi(plain[0]), " ");
    std::cout << "\n" << total << std::endl;
    return 0;
}
