// The two ways of asking another program for its perft divide: an engine kept running for the
// whole walk, and a perftree script started afresh for every question.
#include "perft/uPerftOtherProgram.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "support/uChildProcess.h"
#include "support/uTextUtilities.h"
#include "support/uVyParser.h"

namespace app {
namespace {
// How much of what a failing program printed a message repeats.
constexpr std::size_t cShownLines = 12;

// A count as another program prints it: digits that fit 64 bits or nearly.
bool IsCount(const std::string& AText)
{
    // 20 is the number of digits in 18446744073709551615, the largest 64-bit value, so longer text
    // is refused before std::stoull sees it.
    return AText.size() <= 20 && IsDigits(AText);
}

std::string JoinWords(const std::vector<std::string>& AWords)
{
    // An empty list gives an empty string; the perftree script still receives that as its last
    // argument, so the argument count stays the same.
    std::string result;
    for (const std::string& word : AWords)
        result += (result.empty() ? "" : " ") + word;
    return result;
}

// What a program said, for a message: its last lines on standard output and standard error.
std::string Printed(const std::vector<std::string>& ALines, const std::string& AErrors)
{
    std::string result;
    if (ALines.empty())
        result = "; it printed nothing";
    else {
        result = "; it printed:";
        const std::size_t first = ALines.size() > cShownLines ? ALines.size() - cShownLines : 0;
        if (first > 0)
            result += "\n  (" + std::to_string(first) + " lines before)";
        for (std::size_t i = first; i < ALines.size(); ++i)
            result += "\n  " + ALines[i];
    }
    const std::string errors = Trim(AErrors);
    if (!errors.empty()) {
        result += "\nOn standard error:";
        std::size_t start = 0;
        while (start <= errors.size()) {
            // After the last newline find gives npos, which min turns into the text's size; start
            // then becomes size + 1 and the loop ends. For "a\nb" the pieces are 0 to 1 and 2 to
            // 3.
            const std::size_t end = std::min(errors.find('\n', start), errors.size());
            result += "\n  " + errors.substr(start, end - start);
            start = end + 1;
        }
    }
    return result;
}

std::string Seconds(TOtherProgram::TDuration ATimeout)
{
    char text[32];
    // The duration counts milliseconds, and %g drops trailing zeros: 60000 gives "60", 2500 gives
    // "2.5".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(ATimeout.count()) / 1000.0);
    return text;
}

// An engine that answers "go perft N" and stays running between questions.
class TEngineProgram final : public TOtherProgram {
public:
    TEngineProgram(const std::string& ACommand, const TOtherGame& AGame, TDuration ATimeout)
        : FCommand(ACommand), FGame(AGame), FTimeout(ATimeout)
    {
        // The process starts here, but no question goes out yet: Handshake must come next, then
        // Prepare, and only then Divide.
        FChild.Start(SplitShellWords(ACommand));
    }
    ~TEngineProgram() override
    {
        // Asked to go first; a program that does not is killed.
        if (FChild.Running() && FChild.WriteLine("quit"))
            FChild.WaitForExit(std::chrono::milliseconds(500));
        FChild.Kill();
    }

    // Sends "uci" or "usi" and reads up to "uciok"/"usiok". False when the program ended
    // first and AMayEnd (detection: it is no engine); raises on a timeout.
    bool Handshake(bool AUSI, bool AMayEnd)
    {
        // Set before anything is sent, because Prepare and Divide choose their option names and
        // position keywords by it.
        FUSI                              = AUSI;
        const std::string        question = AUSI ? "usi" : "uci";
        const std::string        answer   = question + "ok";
        std::vector<std::string> lines;
        // One deadline covers the whole handshake, so a program that keeps printing lines cannot
        // extend it.
        const TDeadline          deadline = Deadline();
        // When ending is not allowed, a failed write is not reported here: the Read below raises,
        // with what the program printed.
        if (!Send(question) && AMayEnd)
            return false;
        for (;;) {
            std::string                      line;
            const TChildProcess::TReadResult result = Read(line, question, lines, AMayEnd, deadline);
            if (result == TChildProcess::rrEnded)
                return false;
            if (Trim(line) == answer)
                return true;
            // Lines other than the answer are looked at only for option declarations, which
            // Prepare needs; the rest is ignored.
            ReadOption(Trim(line));
        }
    }

    // Chooses the game and waits until the engine is ready.
    void Prepare()
    {
        // Relies on the options Handshake collected. A USI engine that does not declare
        // USI_Variant is addressed through UCI_Variant instead.
        const std::string variantOption = FUSI && FOptions.count("USI_Variant") > 0 ? "USI_Variant" : "UCI_Variant";
        const auto        option        = FOptions.find(variantOption);
        const std::string standard      = FUSI ? "shogi" : "chess";
        // Without a variant option the engine can only be taken to play its protocol's standard
        // game, so any other game is refused rather than compared under the wrong rules.
        if (option == FOptions.end()) {
            if (!SameText(FGame.Variant, standard))
                throw EOtherProgram(Name() + " has no " + variantOption + " option: it cannot be set to " + FGame.Variant + ".");
        } else {
            const std::vector<std::string>& choices = option->second;
            // An option declared without values leaves nothing to check against, so the name is
            // then sent as it is.
            if (!choices.empty() && std::none_of(choices.begin(), choices.end(), [this](const std::string& AChoice) {
                    return SameText(AChoice, FGame.Variant);
                }))
                throw EOtherProgram(Name() + " does not offer " + FGame.Variant + " among the values of its " + variantOption + " option.");
            // The result of Send is not needed here: if the program has gone, the Read after
            // "isready" raises.
            Send("setoption name " + variantOption + " value " + FGame.Variant);
        }
        if (FGame.Chess960) {
            if (FOptions.count("UCI_Chess960") == 0)
                throw EOtherProgram(Name() + " has no UCI_Chess960 option: it cannot play castling the Chess960 way.");
            Send("setoption name UCI_Chess960 value true");
        }
        if (FUSI)
            Send("usinewgame");
        else
            Send("ucinewgame");
        // "readyok" comes only after the engine has taken in the options sent before it, so the
        // first Divide meets an engine already set to the right game.
        Send("isready");
        std::vector<std::string> lines;
        std::string              line;
        const TDeadline          deadline = Deadline();
        // Other output before "readyok" is skipped. The loop cannot run on without end, as Read
        // raises on the deadline or when the program ends.
        do
            Read(line, "isready", lines, false, deadline);
        while (Trim(line) != "readyok");
    }

    TDivideAnswer Divide(int ADepth, const std::vector<std::string>& AMoves) override
    {
        // The full position and all moves are sent with each question, so an answer does not
        // depend on the one before it.
        std::string position = "position ";
        if (FGame.StartPos)
            position += "startpos";
        else
            position += (FUSI ? "sfen " : "fen ") + FGame.Position;
        if (!AMoves.empty())
            position += " moves " + JoinWords(AMoves);
        const std::string go = "go perft " + std::to_string(ADepth);
        TDivideAnswer     answer;
        // Starts with a quote mark, by which Quoted knows not to add another pair.
        answer.Question = "'" + go + "' after '" + position + "'";
        Send(position);
        Send(go);
        std::vector<std::string> lines;
        const TDeadline          deadline = Deadline();
        for (;;) {
            std::string line;
            Read(line, answer.Question, lines, false, deadline);
            const std::string text = Trim(line);
            // Blank lines and search information may stand anywhere in the answer, including a
            // blank line left over after the previous question's total.
            if (text.empty() || text.rfind("info", 0) == 0)
                continue;
            // Tested before the move counts, since ParseDivideLine refuses "Nodes searched: 20"
            // for the blank in its name and the line would then raise. The total is also the sole
            // sign that the answer is complete.
            if (const auto total = ParseNodesSearched(text)) {
                answer.Total = total;
                return answer;
            }
            // An unknown line raises instead of being skipped, so that a move count in an
            // unexpected form is not later taken for a missing move.
            if (const auto move = ParseDivideLine(text))
                answer.Moves.push_back(*move);
            else
                throw EOtherProgram(Name() + " answered " + answer.Question + " with a line that is no move count: '" + line + "'" +
                                    Printed(lines, FChild.ErrorText()));
        }
    }

    std::string Protocol() const override { return FUSI ? "USI" : "UCI"; }

private:
    using TDeadline = std::chrono::steady_clock::time_point;

    std::string Name() const { return "The other program (" + FCommand + ")"; }
    // Computed afresh by each caller, so the timeout applies to each question and not to the whole
    // walk.
    TDeadline   Deadline() const { return std::chrono::steady_clock::now() + FTimeout; }

    bool Send(const std::string& ALine)
    {
        if (FChild.WriteLine(ALine))
            return true;
        // A failed write usually means the program is ending; the short wait lets it finish.
        // Nothing is raised, so callers that ignore the result rely on the next Read.
        FChild.WaitForExit(std::chrono::milliseconds(200));
        return false;
    }

    // The next line of the answer to AQuestion; raises when the answer is not complete by the
    // deadline (the question's timeout) or the program ends (unless AMayEnd).
    TChildProcess::TReadResult Read(std::string& ALine, const std::string& AQuestion, std::vector<std::string>& ALines,
                                    bool AMayEnd, TDeadline ADeadline)
    {
        // Rounded up, so 0.4 ms left still waits 1 ms instead of 0; a deadline already passed
        // gives 0, not a negative wait.
        const auto left = std::max(TDuration(0), std::chrono::ceil<TDuration>(ADeadline - std::chrono::steady_clock::now()));
        const TChildProcess::TReadResult result = FChild.ReadLine(ALine, left);
        if (result == TChildProcess::rrLine) {
            // Kept before the caller judges the line, so that error messages can show it along
            // with those before it.
            ALines.push_back(ALine);
            return result;
        }
        if (result == TChildProcess::rrTimeout)
            throw EOtherProgram(Name() + " did not answer " + Quoted(AQuestion) + " within " + Seconds(FTimeout) + " s" +
                                Printed(ALines, FChild.ErrorText()));
        // The output can close slightly before the process ends; waiting first lets
        // ExitDescription tell how it ended.
        FChild.WaitForExit(std::chrono::milliseconds(1000));
        if (AMayEnd)
            return result;
        throw EOtherProgram(Name() + " " + FChild.ExitDescription() + " while answering " + Quoted(AQuestion) +
                            Printed(ALines, FChild.ErrorText()));
    }

    static std::string Quoted(const std::string& AQuestion)
    {
        // AQuestion must not be empty, as front() needs a character. "uci" gets quotes here; the
        // question built by Divide already has them.
        return AQuestion.front() == '\'' ? AQuestion : "'" + AQuestion + "'";
    }

    // Keeps the names of the declared options and a combo's values.
    void ReadOption(const std::string& ALine)
    {
        if (ALine.rfind("option name ", 0) != 0)
            return;
        const std::size_t typeAt = ALine.find(" type ");
        if (typeAt == std::string::npos)
            return;
        // 12 is the length of "option name ". The entry is created even when no values follow, so
        // its presence alone means the option was declared.
        std::vector<std::string>& choices = FOptions[Trim(ALine.substr(12, typeAt - 12))];
        // Each value runs from after " var " (5 characters) to the next " var " or the line's end:
        // "option name UCI_Variant type combo default chess var chess var atomic" gives "chess"
        // and "atomic".
        for (std::size_t at = ALine.find(" var "); at != std::string::npos; at = ALine.find(" var ", at + 1)) {
            const std::size_t next = ALine.find(" var ", at + 1);
            choices.push_back(Trim(ALine.substr(at + 5, next == std::string::npos ? std::string::npos : next - at - 5)));
        }
    }

    TChildProcess                                   FChild;
    std::string                                     FCommand;
    TOtherGame                                      FGame;
    TDuration                                       FTimeout;
    bool                                            FUSI = false;
    std::map<std::string, std::vector<std::string>> FOptions;  // declared option → combo values
};

// A perftree script: COMMAND DEPTH "POSITION" "MOVES", once per question.
class TPerftreeScript final : public TOtherProgram {
public:
    // ADetected: it was taken for a script because it ended instead of answering as an engine.
    TPerftreeScript(const std::string& ACommand, const TOtherGame& AGame, TDuration ATimeout, bool ADetected)
        : FCommand(ACommand), FWords(SplitShellWords(ACommand)), FGame(AGame), FTimeout(ATimeout),
          FName(ADetected ? "The other program (run as a perftree script: it ended instead of answering '" + std::string(AGame.USI ? "usi" : "uci") +
                                "')"
                          : "The other program")
    {
        // Checked here because Divide appends its arguments to these words: with none, the depth
        // would become the name of the program to run.
        if (FWords.empty())
            throw EOtherProgram("No program to run: the command is empty.");
    }

    TDivideAnswer Divide(int ADepth, const std::vector<std::string>& AMoves) override
    {
        // A copy, so that FWords stays the bare command for the next question.
        std::vector<std::string> arguments = FWords;
        arguments.push_back(std::to_string(ADepth));
        arguments.push_back(FGame.Position);
        arguments.push_back(JoinWords(AMoves));
        TDivideAnswer answer;
        // Counted from the end, because the command may have several words of its own: the last
        // three are depth, position and moves. This text is for messages only; the child gets the
        // separate arguments.
        answer.Question = "'" + FCommand + " " + arguments[arguments.size() - 3] + " \"" + arguments[arguments.size() - 2] + "\" \"" +
                          arguments.back() + "\"'";
        const std::string& name = FName;
        TChildProcess      child;
        child.Start(arguments);
        child.CloseInput();  // a script that reads its input finds nothing there
        std::vector<std::string> lines;
        const auto               deadline = std::chrono::steady_clock::now() + FTimeout;
        for (;;) {
            std::string line;
            const auto  left = std::max(TDuration(0), std::chrono::duration_cast<TDuration>(deadline - std::chrono::steady_clock::now()));
            const TChildProcess::TReadResult result = child.ReadLine(line, left);
            if (result == TChildProcess::rrTimeout)
                throw EOtherProgram(name + " did not finish " + answer.Question + " within " + Seconds(FTimeout) + " s" +
                                    Printed(lines, child.ErrorText()));
            // The output is read to its end before any line is judged, so a script that failed is
            // reported by its exit and not by the first odd line it printed.
            if (result == TChildProcess::rrEnded)
                break;
            lines.push_back(line);
        }
        // The end of output is not the end of the process, and the exit code checked next exists
        // only once it has ended.
        if (!child.WaitForExit(std::chrono::milliseconds(1000)))
            throw EOtherProgram(name + " closed its output but did not end after " + answer.Question + Printed(lines, child.ErrorText()));
        const std::string ended = child.ExitDescription();
        // Compares the exact wording of ExitDescription; the two must be changed together.
        if (ended != "exited with code 0")
            throw EOtherProgram(name + " " + ended + " after " + answer.Question + Printed(lines, child.ErrorText()));
        bool blankSeen = false;
        for (const std::string& line : lines) {
            const std::string text = Trim(line);
            if (text.empty()) {
                // Blank lines ahead of the first move do not count as the separator before the
                // total.
                blankSeen = blankSeen || !answer.Moves.empty() || answer.Total.has_value();
                continue;
            }
            const auto move = ParseDivideLine(text);
            // ParseDivideLine also accepts the engines' "e2e4: 20", which is refused here by its
            // colon. For "e2e4 600", a blank line and "600", the first goes to Moves and the last
            // to Total; a move after the blank line, or a second total, raises.
            if (!blankSeen && move && text.find(':') == std::string::npos) {
                answer.Moves.push_back(*move);
            } else if (blankSeen && !answer.Total && IsCount(text)) {
                answer.Total = std::stoull(text);
            } else {
                throw EOtherProgram(name + " answered " + answer.Question + " with a line that is no perftree line ('move count', a blank "
                                    "line, the total): '" + line + "'" + Printed(lines, child.ErrorText()));
            }
        }
        // A script that exits with code 0 but prints no line at all has given no answer. If it
        // prints moves without a total, Total stays unset for the caller to see.
        if (!answer.Total && answer.Moves.empty() && lines.empty())
            throw EOtherProgram(name + " " + ended + " after " + answer.Question + Printed(lines, child.ErrorText()));
        return answer;
    }

    std::string Protocol() const override { return "perftree"; }

private:
    std::string              FCommand;
    std::vector<std::string> FWords;
    TOtherGame               FGame;
    TDuration                FTimeout;
    std::string              FName;  // for messages
};
}  // namespace

std::optional<TDivideLine> ParseDivideLine(const std::string& ALine)
{
    std::string       move, count;
    // The colon decides the form: "e2e4: 20" is split there, "e2e4 20" at its first blank.
    const std::size_t colon = ALine.find(':');
    if (colon != std::string::npos) {
        move  = Trim(ALine.substr(0, colon));
        count = Trim(ALine.substr(colon + 1));
    } else {
        const std::string text  = Trim(ALine);
        const std::size_t blank = text.find_first_of(" \t");
        if (blank == std::string::npos)
            return std::nullopt;
        move  = text.substr(0, blank);
        count = Trim(text.substr(blank));
    }
    // A name with a blank inside is no move text, which keeps out lines such as "Nodes searched:
    // 20".
    if (move.empty() || move.find_first_of(" \t") != std::string::npos || !IsCount(count))
        return std::nullopt;
    return TDivideLine {move, std::stoull(count)};
}

std::optional<std::uint64_t> ParseNodesSearched(const std::string& ALine)
{
    const std::string text = Trim(ALine);
    if (text.rfind("Nodes searched", 0) != 0)
        return std::nullopt;
    const std::size_t colon = text.find(':');
    // 14 is the length of "Nodes searched"; only blanks may stand between it and the colon.
    if (colon == std::string::npos || Trim(text.substr(14, colon - 14)) != "")
        return std::nullopt;
    const std::string count = Trim(text.substr(colon + 1));
    if (!IsCount(count))
        return std::nullopt;
    return std::stoull(count);
}

std::unique_ptr<TOtherProgram> TOtherProgram::Create(const std::string& ACommand, const std::string& AProtocol, const TOtherGame& AGame,
                                                     TDuration ATimeout)
{
    try {
        if (AProtocol == "perftree")
            return std::make_unique<TPerftreeScript>(ACommand, AGame, ATimeout, false);
        auto engine = std::make_unique<TEngineProgram>(ACommand, AGame, ATimeout);
        // With a protocol named, the program must answer as an engine, and ending early raises.
        // With none, it is asked in the game's own protocol; a program that stays silent raises on
        // the timeout and is not tried as a script.
        if (!AProtocol.empty())
            engine->Handshake(AProtocol == "usi", false);
        else if (!engine->Handshake(AGame.USI, true)) {
            // It ended instead of answering: no engine, so a script that wants its arguments.
            engine.reset();
            return std::make_unique<TPerftreeScript>(ACommand, AGame, ATimeout, true);
        }
        // Must follow Handshake, which fills in the protocol and the options that Prepare reads.
        engine->Prepare();
        return engine;
    } catch (const EChildProcess& error) {
        // Failures to start or split the command reach the caller as EOtherProgram, the same type
        // as the other reasons a comparison cannot run.
        throw EOtherProgram(error.what());
    } catch (const EConvertError& error) {
        throw EOtherProgram(error.what());
    }
}
}  // namespace app
