#pragma once

#include <cstdint>
#include <string>

#include "engine/uCommonProtocol.h"
#include "engine/uSearchLimits.h"

namespace app {
class TUCIEngineOutput;

// The UCI commands. Each runs on the reader thread and reports failures by raising; the
// console engine writes them as "info string Error: Command <name>: …".

// Reads a signed decimal number at AIndex as UCI values are read: blanks and tabs skipped, any
// run of "+" and "-" (each "-" flips the sign), then digits; 0 without digits, the index then
// not moved past the non-digit text. A number beyond 64 bits raises
// EArgumentOutOfRangeException.
std::int64_t ReadUCINumber(const std::string& AText, std::size_t& AIndex);
// The next word up to a blank, after skipping blanks; AIndex moves past it.
std::string ReadUCIWord(const std::string& AText, std::size_t& AIndex);

class TIsReadyCommand final : public TSimpleEngineCommand {
public:
    TIsReadyCommand();

protected:
    void ExecuteNoParam() override;
};

class TSetOptionCommand final : public TCommonSetOptionCommand {
public:
    TSetOptionCommand();
    std::string GetSyntax() const override { return "name {option name} value {option value}"; }
    void        Execute(const std::string& AParameters) override;
};

class TNewGameCommand final : public TSimpleEngineCommand {
public:
    TNewGameCommand();

protected:
    void ExecuteNoParam() override;
};

class TPositionCommand final : public TEngineCommand {
public:
    TPositionCommand();
    std::string GetSyntax() const override
    {
        return "[fen {FEN} | sfen {SFEN} | startpos] moves {game moves}";
    }
    void Execute(const std::string& AParameters) override;

private:
    static void SetPosition(TInternalEngine& AEngine, const std::string& AParameters);
};

// The parameters of go as a limits record. Only reads: the engine's filter and levels are set
// from the record afterwards. Raises EParseError (expecting the go keywords) for an empty text
// or a word outside them, and EArgumentOutOfRangeException for a depth, mate or node count out
// of range.
TSearchLimits ParseUCIGo(const std::string& AParameters);

class TGoCommand final : public TEngineCommand {
public:
    TGoCommand();
    std::string GetSyntax() const override;
    void        Execute(const std::string& AParameters) override;
};

class TStopCommand final : public TSimpleEngineCommand {
public:
    TStopCommand();

protected:
    void ExecuteNoParam() override;
};

class TPonderHitCommand final : public TSimpleEngineCommand {
public:
    TPonderHitCommand();

protected:
    void ExecuteNoParam() override { }
};

// The engine's UCI output, or nullptr before the UCI switch.
TUCIEngineOutput* UCIOutputOf(TInternalEngine* AEngine);
}  // namespace app
