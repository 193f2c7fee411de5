// The walk of marrow-perft --diff: both divides of one position, their moves matched in the
// game's notation, then one ply deeper into the first move whose counts differ.
#include "perft/uPerftDiff.h"

#include <ostream>
#include <regex>

#include "game/uMoveGenerator.h"
#include "game/uPosition.h"
#include "perft/uPerftOtherProgram.h"
#include "perft/uPerftSuite.h"
#include "support/uErrors.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"
#include "variants/uGameVariant.h"

namespace app {
namespace {
// Marrow's divide of a position: its legal moves, their texts and subtree counts.
struct TOurDivide {
    // The three vectors run in parallel: index i is the same move in each, in the generator's
    // order.
    std::vector<TMove>         Moves;
    std::vector<std::string>   Texts;
    std::vector<std::uint64_t> Counts;
    std::uint64_t              Total = 0;
};

// Counts each legal move of the current position by making it, counting perft ADepth - 1 below it
// and reverting it, so the position ends as it began.
TOurDivide CountOurDivide(TPerftGame& AGame, int ADepth, TMoveNotation ANotation)
{
    TOurDivide divide;
    {
        // The moves are copied out and the list scope is closed before counting starts, because
        // CountPerft works with the same generator.
        AGame.Generator->SetPosition(AGame.Position.get());
        TMoveListScope scope(*AGame.Generator);
        for (TMove* move = scope.List().FirstMove(); move != nullptr; move = scope.List().NextMove())
            divide.Moves.push_back(*move);
    }
    for (const TMove& move : divide.Moves) {
        divide.Texts.push_back(AGame.Position->MoveToString(move, ANotation));
        AGame.Position->MakeRevertableMove(move);
        // At ADepth 1 this asks for perft 0, which is 1 by definition, so Total is then the number
        // of legal moves.
        divide.Counts.push_back(CountPerft(*AGame.Position, *AGame.Generator, ADepth - 1));
        AGame.Position->RevertMove(move);
        divide.Total += divide.Counts.back();
    }
    return divide;
}

// The index of the generated move that AText names (its written form first, then every
// other accepted form), or -1.
int FindMove(const TPosition& APosition, const std::vector<TMove>& AMoves, const std::vector<std::string>& ATexts,
             const std::string& AText, TMoveNotation ANotation)
{
    // The written forms of all moves are tried before any alternative form, so a text that is one
    // move's own form cannot be claimed by an earlier move that merely accepts it.
    for (std::size_t i = 0; i < AMoves.size(); ++i)
        if (SameText(ATexts[i], AText))
            return static_cast<int>(i);
    for (std::size_t i = 0; i < AMoves.size(); ++i)
        if (APosition.IsAlternativeMoveText(AMoves[i], AText, ANotation))
            return static_cast<int>(i);
    return -1;
}

// Whether AText has the shape of a move text of the notation, legal or not: a text that has
// not is written in another notation, which is no difference of the move lists.
bool LooksLikeMove(const std::string& AText, TMoveNotation ANotation)
{
    // The whole text has to match. Ranks may have two digits, so a10a9 passes as well as e7e8q,
    // P@e4 and O-O, while Nf3 or e4 does not.
    static const std::regex chess("([a-z][0-9]{1,2}){2}[a-z]?|[A-Za-z]@[a-z][0-9]{1,2}|[O0]-[O0](-[O0])?");
    // Squares are a digit and then a letter here, so 7g7f, 7g7f+ and P*5e pass and e2e4 does not.
    static const std::regex shogi("[0-9][a-z][0-9][a-z][+=]?|[A-Za-z][*@][0-9][a-z]");
    return std::regex_match(AText, ANotation == mnUSI ? shogi : chess);
}

// Rewrites the piece letters of AText found in ALetters' pairs (ours at even, theirs at odd
// places when AToTheirs, the other way round otherwise), keeping letter case.
std::string TranslateLetters(const std::string& AText, const std::string& ALetters, bool AToTheirs)
{
    std::string result = AText;
    for (char& c : result) {
        // The pairs are compared in upper case and the letter's own case is put back below. With
        // the pairs "AB" and AToTheirs, A becomes B and a becomes b; the other way round, b
        // becomes a. Characters in no pair stay as they are.
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (std::size_t i = 0; i + 1 < ALetters.size(); i += 2)
            if (upper == ALetters[AToTheirs ? i : i + 1]) {
                const char other = ALetters[AToTheirs ? i + 1 : i];
                c                = c == upper ? other : static_cast<char>(std::tolower(static_cast<unsigned char>(other)));
                // The first matching pair decides, and each character is replaced at most once.
                // Pairs that swap two letters, such as "ABBA", therefore work: A turns into B and
                // is not turned back.
                break;
            }
    }
    return result;
}

// A position string in the other side's letters: the placement field (with a crazyhouse
// pocket) and, in shogi's SFEN, the pieces in hand; the side letter stays.
std::string PositionForOther(const std::string& APosition, const TForeignGame& AForeign)
{
    if (AForeign.Letters.empty())
        return APosition;
    std::vector<std::string> fields;
    std::size_t              start = 0;
    while (start < APosition.size()) {
        // For the last field find returns npos, which the minimum cuts to the string's length;
        // start then lies beyond the end and the loop stops. Two spaces in a row give an empty
        // field, so joining the fields restores them.
        const std::size_t end = std::min(APosition.find(' ', start), APosition.size());
        fields.push_back(APosition.substr(start, end - start));
        start = end + 1;
    }
    std::string result;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Field 2 holds the pieces in hand in SFEN but the castling rights in FEN, so it is
        // translated for USI only. Field 1, the side to move, is a letter that could match a pair
        // and must not be touched.
        const bool pieces = i == 0 || (AForeign.USI && i == 2);
        result += (i > 0 ? " " : "") + (pieces ? TranslateLetters(fields[i], AForeign.Letters, true) : fields[i]);
    }
    return result;
}

// A drop's piece letter in the other side's letters (the first character, before "*" or "@").
std::string MoveForOther(const std::string& AMove, const TForeignGame& AForeign, bool AToTheirs)
{
    // A drop is known by its second character: P*5e and P@e4 are translated, while 7g7f and e2e4
    // have a letter or digit there and are returned unchanged.
    if (AForeign.Letters.empty() || AMove.size() < 2 || (AMove[1] != '*' && AMove[1] != '@'))
        return AMove;
    return TranslateLetters(AMove.substr(0, 1), AForeign.Letters, AToTheirs) + AMove.substr(1);
}

// Puts one space between the words; AEmpty stands in for an empty list, so a sentence built around
// it still reads well.
std::string Joined(const std::vector<std::string>& AWords, const std::string& AEmpty)
{
    std::string result;
    for (const std::string& word : AWords)
        result += (result.empty() ? "" : " ") + word;
    return result.empty() ? AEmpty : result;
}

// Both bounds are included. Callers rely on this check when they cast the result to a narrower or
// unsigned type.
std::int64_t NumberArgument(const std::string& AOption, const std::string& AValue, std::int64_t AMin, std::int64_t AMax)
{
    std::int64_t value = 0;
    try {
        value = StrToInt64(AValue);
    } catch (const EError&) {
        // The parser's own error is replaced so that the message names the option the user has to
        // correct.
        throw EArgumentException("Option " + AOption + ": '" + EchoedToken(AValue) + "' is not a number.");
    }
    if (value < AMin || value > AMax)
        throw EArgumentException("Option " + AOption + ": " + AValue + " is outside " + std::to_string(AMin) + ".." +
                                 std::to_string(AMax) + ".");
    return value;
}

// The walk over one game against one other program.
class TPerftDiffWalk {
public:
    // FForeign is read from FGame's variant, so FGame must stay declared before it: members are
    // initialized in the order of their declaration, not in the order of this list.
    TPerftDiffWalk(const TPerftDiffOptions& AOptions, std::ostream& AOutput)
        : FOptions(AOptions), FOutput(AOutput), FGame(CreatePerftGame(AOptions.Variant)),
          FForeign(FGame.Variant->ForeignGame())
    {
        // USI is tested first and wins over Chess960 castling; plain UCI is what remains.
        FNotation = FForeign.USI ? mnUSI : FGame.Variant->Chess960Castling() ? mnUCIChess960 : mnUCI;
    }

    // Variant, position and moves are all checked before the other program is started, so bad
    // input is refused without launching anything.
    TPerftDiffResult Run()
    {
        // The name given by the user comes first, then the name the variant itself gives for other
        // programs, then Marrow's own name.
        const std::string otherVariant = !FOptions.VariantAs.empty() ? FOptions.VariantAs
            : !FForeign.Variant.empty()                               ? FForeign.Variant
                                                                      : FGame.Variant->Name();
        // Games with different rules would differ for reasons that are no error in either program,
        // so the run is refused until the user names the other side's game explicitly.
        if (FOptions.VariantAs.empty() && !FForeign.RulesDiffer.empty())
            throw EArgumentException("Marrow's " + FGame.Variant->Name() + " is not the other programs' " + otherVariant + ": " +
                                FForeign.RulesDiffer + ". Name the other side's game for these rules with --variant-as NAME.");
        const bool startPos = SameText(FOptions.Position, "startpos");
        if (!startPos) {
            try {
                FGame.Position->FromString(FOptions.Position);
            } catch (const EError& error) {
                throw EArgumentException("Position '" + EchoedToken(FOptions.Position) + "' cannot be read: " + error.what());
            }
        }
        // Comes after a position has been read and before the first move is made, so that the hash
        // key belongs to the board the moves start from.
        FGame.Position->InitializeHash();
        TOtherGame other;
        other.Variant  = otherVariant;
        other.Chess960 = FForeign.Chess960;
        other.USI      = FForeign.USI;
        other.StartPos = startPos;
        // Taken before the moves of --moves are made: the other program gets this root and the
        // moves separately, so a string taken later would have them applied twice.
        other.Position = PositionForOther(startPos ? FGame.Position->ToFENString() : FOptions.Position, FForeign);
        std::vector<std::string> sent;
        for (const std::string& text : SplitWords(FOptions.Moves)) {
            // Only the moves and their texts are used here; the counts of this divide are not
            // read. It is built anew for each word, because each move must be legal in the
            // position the earlier ones have reached.
            const TOurDivide moves = CountOurDivide(FGame, 0, FNotation);
            const int        found = FindMove(*FGame.Position, moves.Moves, moves.Texts, text, FNotation);
            if (found < 0)
                throw EArgumentException("Move '" + EchoedToken(text) + "' of --moves is not legal in " + FGame.Position->ToFENString() + ".");
            // The move is not reverted: the walk starts from the position after all of --moves.
            FGame.Position->MakeRevertableMove(moves.Moves[static_cast<std::size_t>(found)]);
            // The user's own spelling is passed on, with only a drop's letter translated, not the
            // text Marrow would write for the move.
            sent.push_back(MoveForOther(text, FForeign, true));
        }
        // The multiplication comes before the cast, so fractions of a second survive: 0.25 becomes
        // 250 ms.
        const auto timeout = std::chrono::milliseconds(static_cast<std::int64_t>(FOptions.TimeoutSeconds * 1000));
        FProgram           = TOtherProgram::Create(FOptions.Command, FOptions.Protocol, other, timeout);
        FOutput << "Comparing " << (FOptions.Reverse ? "Marrow with the other program (the reference)" : "the other program with Marrow")
                << " over " << FProgram->Protocol() << ": " << FGame.Variant->Name() << ", depth " << FOptions.Depth << ", from "
                << (startPos ? "startpos" : FOptions.Position) << (sent.empty() ? "" : " after " + FOptions.Moves) << std::endl;
        return Walk(sent);
    }

private:
    static std::vector<std::string> SplitWords(const std::string& AText)
    {
        std::vector<std::string> words;
        std::size_t              index = 0;
        // ReadWord moves index forward, and an empty word marks the end of the text.
        for (std::string word = ReadWord(AText, index); !word.empty(); word = ReadWord(AText, index))
            words.push_back(word);
        return words;
    }

    // At the top of each turn FGame.Position, path and ASent describe the same node. ASent also
    // begins with the moves of --moves, which path leaves out, so an empty path means the given
    // position.
    TPerftDiffResult Walk(std::vector<std::string>& ASent)
    {
        std::vector<std::string> path;  // Marrow's texts of the moves walked
        // Sum of Marrow's totals so far, checked against --max-nodes, where 0 means no cap. With a
        // cap of 1000 and 900 counted, a next divide of 150 stops the walk, while one of 100 still
        // runs because 1000 is not above the cap.
        std::uint64_t            counted = 0;
        // Both sides' counts of the move last walked into, kept for the case where its children
        // turn out to agree.
        std::uint64_t            parentOurs = 0, parentTheirs = 0;
        // The loop needs no end condition: each turn either returns or goes one ply deeper, and
        // the turn at depth 1 returns in every branch.
        for (int depth = FOptions.Depth;; --depth) {
            const TOurDivide ours = CountOurDivide(FGame, depth, FNotation);
            // Marrow's own count is quick; the cap bounds what the other program is asked for.
            if (FOptions.MaxNodes > 0 && counted + ours.Total > FOptions.MaxNodes)
                throw EError("Stopped by --max-nodes " + std::to_string(FOptions.MaxNodes) + " after " + std::to_string(counted) +
                                    " nodes: the next count, at depth " + std::to_string(depth) + " after " + Joined(path, "the given position") +
                                    ", needs " + std::to_string(ours.Total) + " more.");
            counted += ours.Total;
            const TDivideAnswer theirs = FProgram->Divide(depth, ASent);
            // The other side's line of each of our moves, -1 where it has none.
            std::vector<int>         lineOf(ours.Moves.size(), -1);
            std::vector<std::string> onlyTheirs, onlyOurs;
            for (std::size_t i = 0; i < theirs.Moves.size(); ++i) {
                const std::string text  = MoveForOther(theirs.Moves[i].Move, FForeign, false);
                const int         found = FindMove(*FGame.Position, ours.Moves, ours.Texts, text, FNotation);
                if (found < 0 && !LooksLikeMove(text, FNotation))
                    throw EOtherProgram("The other program's move '" + EchoedToken(theirs.Moves[i].Move) + "' (answering " + theirs.Question +
                                        ") is no move text of " + FGame.Variant->Name() + ": it writes moves in another notation than " +
                                        NotationExample() + ".");
                // The test for a negative index must come first, as it guards the access to
                // lineOf. The first line naming a move takes its slot; a second line for the same
                // move is reported as "listed twice" instead of overwriting it.
                if (found < 0 || lineOf[static_cast<std::size_t>(found)] >= 0)
                    onlyTheirs.push_back(theirs.Moves[i].Move + " (" + std::to_string(theirs.Moves[i].Count) +
                                         (found >= 0 ? ", listed twice" : "") + ")");
                else
                    lineOf[static_cast<std::size_t>(found)] = static_cast<int>(i);
            }
            // Added up from the lines, because the total the other program states is optional and
            // may disagree with them.
            std::uint64_t theirSum = 0;
            for (const TDivideLine& line : theirs.Moves)
                theirSum += line.Count;
            for (std::size_t i = 0; i < ours.Moves.size(); ++i)
                if (lineOf[i] < 0)
                    onlyOurs.push_back(ours.Texts[i] + " (" + std::to_string(ours.Counts[i]) + ")");
            // Differing move lists end the walk before counts are compared. Past this block every
            // move of ours has exactly one line of theirs and the reverse, so lineOf holds no -1
            // and can be used as an index unchecked.
            if (!onlyTheirs.empty() || !onlyOurs.empty()) {
                ReportNode(path, depth);
                FOutput << "Moves the other program has and Marrow has not: " << Joined(onlyTheirs, "none") << "\n"
                        << "Moves Marrow has and the other program has not: " << Joined(onlyOurs, "none") << std::endl;
                return pdDifferent;
            }
            const int step = FirstDifferentMove(ours, theirs, lineOf);
            if (step < 0) {
                if (path.empty()) {
                    // Only the given position gets this check, and only when the other program
                    // stated a total. All moves may agree while the stated total does not, which
                    // still counts as a difference.
                    if (theirs.Total && *theirs.Total != theirSum) {
                        FOutput << "The other program's total " << *theirs.Total << " is not the sum of its moves' counts, " << theirSum
                                << "." << std::endl;
                        return pdDifferent;
                    }
                    FOutput << "No difference: " << ours.Total << " nodes at depth " << depth << "." << std::endl;
                    return pdSame;
                }
                // The walk came here because the parent's counts differed, yet all children agree.
                // If Marrow had 20 for the parent and the other program 21, and the children add
                // up to 20 on both sides, the 21 contradicts the other program's own parts.
                ReportNode(path, depth);
                FOutput << "The move lists and every count here agree, but one ply up the other program counted " << parentTheirs
                        << " for " << path.back() << " (Marrow " << parentOurs << "), while its moves here add up to " << theirSum
                        << ": its count of that move is not the sum of its parts." << std::endl;
                return pdDifferent;
            }
            const auto          index = static_cast<std::size_t>(step);
            const TDivideLine& line  = theirs.Moves[static_cast<std::size_t>(lineOf[index])];
            // Below depth 1 there are no moves left to compare, so a count other than 1 for a
            // single move is itself the finding.
            if (depth == 1) {
                ReportNode(path, depth);
                FOutput << "The other program counts " << line.Move << " as " << line.Count << " at depth 1, Marrow as 1." << std::endl;
                return pdDifferent;
            }
            FOutput << "  " << ours.Texts[index] << ": Marrow " << ours.Counts[index] << ", the other program " << line.Count
                    << " (depth " << depth << ")" << std::endl;
            // Saved before descending, since the next turn builds new divides and these counts are
            // gone by then.
            parentOurs   = ours.Counts[index];
            parentTheirs = line.Count;
            path.push_back(ours.Texts[index]);
            // The other program's own spelling goes back to it untranslated, while path keeps
            // Marrow's text for the report.
            ASent.push_back(line.Move);
            // Never reverted, because the walk does not go back up and ReportNode prints the
            // position reached here.
            FGame.Position->MakeRevertableMove(ours.Moves[index]);
        }
    }

    // The first move whose counts differ, in the reference's order; -1 when all agree.
    int FirstDifferentMove(const TOurDivide& AOurs, const TDivideAnswer& ATheirs, const std::vector<int>& ALineOf) const
    {
        // Holds indices into our moves in the order they are to be compared; the order decides
        // which of several differing moves the walk follows.
        std::vector<std::size_t> order;
        if (FOptions.Reverse) {
            for (std::size_t line = 0; line < ATheirs.Moves.size(); ++line)
                for (std::size_t i = 0; i < ALineOf.size(); ++i)
                    if (ALineOf[i] == static_cast<int>(line))
                        order.push_back(i);
        } else {
            for (std::size_t i = 0; i < AOurs.Moves.size(); ++i)
                order.push_back(i);
        }
        // Counts are compared through ALineOf, since the two programs may list the same moves in
        // different orders.
        for (std::size_t i : order)
            if (AOurs.Counts[i] != ATheirs.Moves[static_cast<std::size_t>(ALineOf[i])].Count)
                return static_cast<int>(i);
        return -1;
    }

    // Prints the current board, so it must be called while FGame.Position still stands at the end
    // of APath.
    void ReportNode(const std::vector<std::string>& APath, int ADepth)
    {
        if (APath.empty())
            FOutput << "First difference at the given position, depth " << ADepth << ":\n";
        else
            FOutput << "First difference after " << Joined(APath, "") << " (" << APath.size() << (APath.size() == 1 ? " ply" : " plies")
                    << "), depth " << ADepth << ":\n";
        FOutput << "Position: " << FGame.Position->ToFENString() << "\n";
    }

    std::string NotationExample() const
    {
        return FNotation == mnUSI ? "shogi's (7g7f, 7g7f+, P*5e)" : "the chess family's (e2e4, e7e8q, e1g1 or O-O, P@e4)";
    }

    // Held by reference: the options and the stream must outlive the walk.
    const TPerftDiffOptions&       FOptions;
    std::ostream&                  FOutput;
    TPerftGame                     FGame;
    TForeignGame                   FForeign;
    TMoveNotation                  FNotation = mnUCI;
    std::unique_ptr<TOtherProgram> FProgram;
};
}  // namespace

// Options may stand anywhere among the two plain arguments, and a repeated option keeps its last
// value.
TPerftDiffOptions ParsePerftDiffArguments(const std::vector<std::string>& AArguments)
{
    TPerftDiffOptions options;
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < AArguments.size(); ++i) {
        const std::string& argument = AArguments[i];
        // The only option without a value, so it is handled before the code below takes the next
        // argument as one.
        if (argument == "--reverse") {
            options.Reverse = true;
            continue;
        }
        // Only a leading double dash marks an option; an argument such as -x counts as a plain
        // one.
        if (argument.rfind("--", 0) != 0) {
            plain.push_back(argument);
            continue;
        }
        if (i + 1 >= AArguments.size())
            throw EArgumentException("Option " + argument + " needs a value.");
        // The next argument is consumed whatever it looks like, even if it begins with two dashes.
        // Several moves must therefore come as a single argument.
        const std::string& value = AArguments[++i];
        if (argument == "--protocol") {
            if (value != "uci" && value != "usi" && value != "perftree")
                throw EArgumentException("Option --protocol: '" + EchoedToken(value) + "' is none of uci, usi, perftree.");
            options.Protocol = value;
        } else if (argument == "--variant") {
            options.Variant = value;
        } else if (argument == "--variant-as") {
            options.VariantAs = value;
        } else if (argument == "--depth") {
            options.Depth = static_cast<int>(NumberArgument(argument, value, 1, TPerftSuite::cMaxDepth));
        } else if (argument == "--moves") {
            options.Moves = value;
        } else if (argument == "--timeout") {
            options.TimeoutSeconds = static_cast<double>(NumberArgument(argument, value, 1, 86400));
        } else if (argument == "--max-nodes") {
            // The lower bound of 1 keeps the cast to unsigned exact and means that 0, no cap,
            // cannot be given on the command line.
            options.MaxNodes = static_cast<std::uint64_t>(NumberArgument(argument, value, 1, INT64_MAX));
        } else {
            throw EArgumentException("Unknown option " + EchoedToken(argument) + ".");
        }
    }
    // A position string with spaces has to arrive as one argument; split into words it gives more
    // than two plain arguments and is refused here.
    if (plain.size() != 2)
        throw EArgumentException("--diff takes a command and a position (or startpos), the position last.");
    options.Command  = plain[0];
    options.Position = plain[1];
    return options;
}

int PerftDiffMain(const std::vector<std::string>& AArguments, std::ostream& AOutput, std::ostream& AErrors)
{
    TPerftDiffOptions options;
    try {
        options = ParsePerftDiffArguments(AArguments);
    } catch (const EError& error) {
        // The usage text follows errors in the arguments only; an error during the run prints just
        // its message.
        AErrors << error.what() << "\n" << cPerftDiffUsage << std::endl;
        return pdFailed;
    }
    return RunPerftDiff(options, AOutput, AErrors);
}

TPerftDiffResult RunPerftDiff(const TPerftDiffOptions& AOptions, std::ostream& AOutput, std::ostream& AErrors)
{
    try {
        // Built inside the try block, so an EError raised while the game is created also ends as
        // pdFailed. A difference found is a result, not an error, and is returned by Run.
        TPerftDiffWalk walk(AOptions, AOutput);
        return walk.Run();
    } catch (const EError& error) {
        // Pushes out the progress lines before the error is written, so they come first when both
        // streams go to the same place.
        AOutput.flush();
        AErrors << error.what() << std::endl;
        return pdFailed;
    }
}
}  // namespace app
