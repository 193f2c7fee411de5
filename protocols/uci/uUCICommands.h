#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/uSearchLimits.h"
#include "protocols/uCommonProtocol.h"

namespace app {
class TUCIEngineOutput;

// The UCI commands. Each runs on the reader thread and reports failures by raising; the
// console engine writes them as "info string Error: Command <name>: …". The commands that answer
// through the UCI output get it from the protocol that registers them; it outlives them.


class TIsReadyCommand final : public TSimpleEngineCommand {
public:
    explicit TIsReadyCommand(TUCIEngineOutput& AOutput);

protected:
    void ExecuteNoParam() override;

private:
    TUCIEngineOutput& FOutput;
};

class TSetOptionCommand final : public TCommonSetOptionCommand {
public:
    TSetOptionCommand();
    std::string GetSyntax() const override { return "name {option name} value {option value}"; }
    void        Execute(const std::string& AParameters) override;
    // AName (letter case ignored) then sets the option named ATarget: a dialect may accept the
    // name another dialect's GUIs send for the same setting.
    void        AddAlias(const std::string& AName, const std::string& ATarget);
    // AName (letter case ignored) is accepted and changes nothing: a setting the GUI sends
    // whether or not the engine declared it.
    void        AddIgnored(const std::string& AName) { FIgnored.push_back(AName); }

private:
    std::vector<std::pair<std::string, std::string>> FAliases;
    std::vector<std::string>                         FIgnored;
};

class TNewGameCommand final : public TSimpleEngineCommand {
public:
    explicit TNewGameCommand(TUCIEngineOutput& AOutput);

protected:
    void ExecuteNoParam() override;

private:
    TUCIEngineOutput& FOutput;
};

// A refused position leaves the game as it was before the command, and marks it refused (the
// engine's PositionRefused) until a position is accepted: the GUI believes in another position,
// so the old one must not be searched.
class TPositionCommand final : public TEngineCommand {
public:
    explicit TPositionCommand(TUCIEngineOutput& AOutput);
    std::string GetSyntax() const override
    {
        return "[fen {FEN} | sfen {SFEN} | startpos] moves {game moves}";
    }
    void Execute(const std::string& AParameters) override;

private:
    static void SetPosition(TInternalEngine& AEngine, const std::string& AParameters);

    TUCIEngineOutput& FOutput;
};

// The two dialects of go. UCI names the clocks by colour, "wtime" being the first player's;
// USI names them by the shogi sides, "btime" (Black, sente) being the first player's, and adds
// "byoyomi".
enum TGoDialect : std::uint8_t { gdUCI, gdUSI };

// The words go knows in a dialect, in the order the syntax and the parse error list them.
const std::vector<std::string>& GoKeywords(TGoDialect ADialect);

// What a go asks for: its limits record, and what it had that could not be used.
struct TGoRequest {
    TSearchLimits Limits;
    // USI's "go mate": a mate search, answered by a checkmate line instead of a best move.
    bool          MateSearch = false;
    // One message per word or limit left out: an unknown word, a limit without a readable
    // value or with one out of range, a search move named twice.
    std::vector<std::string> Dropped;
};

// The parameters of go as a request. Only reads: the engine's filter and levels are set from
// the record afterwards. Never raises: what cannot be used is left out and named in Dropped,
// and a go left with no limit (a bare go among them) searches until stop (Infinite).
TGoRequest ParseGo(const std::string& AParameters, TGoDialect ADialect);

// Every go but go perft is answered exactly once, by a best move (held back while it pondered or
// searched without limit until ponderhit or stop) or, for USI's go mate, a checkmate line. After
// a refused position go searches nothing: it answers the error and the no-move best move at once.
class TGoCommand final : public TEngineCommand {
public:
    TGoCommand(TUCIEngineOutput& AOutput, TGoDialect ADialect);
    std::string GetSyntax() const override;
    void        Execute(const std::string& AParameters) override;

private:
    TUCIEngineOutput& FOutput;
    TGoDialect        FDialect;
};

class TStopCommand final : public TSimpleEngineCommand {
public:
    explicit TStopCommand(TUCIEngineOutput& AOutput);

protected:
    void ExecuteNoParam() override;

private:
    TUCIEngineOutput& FOutput;
};

// The move pondered on was played: a held ponder search answers now, under its own limits.
class TPonderHitCommand final : public TSimpleEngineCommand {
public:
    explicit TPonderHitCommand(TUCIEngineOutput& AOutput);

protected:
    void ExecuteNoParam() override;

private:
    TUCIEngineOutput& FOutput;
};
}  // namespace app
