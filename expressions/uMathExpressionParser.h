#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "expressions/uBigDecimalParser.h"
#include "expressions/uExpressionTree.h"
#include "support/uMainTimer.h"
#include "support/uParserMessages.h"
#include "support/uVyParser.h"

namespace app {
enum TInput : std::uint8_t {
    itUnknown, itEmpty, itEOI, itIdent, itNumber, itPlus, itMinus, itMul, itDiv, itPower,
    itLeftParenthesis, itRightParenthesis, itLeftSquareBracket, itRightSquareBracket,
    itLeftCurlyBracket, itRightCurlyBracket, itLess, itGreater, itEqual, itComma, itSemicolon,
    itExclamation, itNotSign,
    itColon,  // only where clock times are read
};

enum TMesId : std::uint8_t {
    mtIUserInfo, mtIUnitSuccess, mtIProgramSuccess, mtNUserHint, mtNInsertSpaceBefore, mtNInsertSpaceAfter,
    mtNSpaceToTabInBegin, mtNTabToSpaceInMiddle, mtNRemoveBlanks, mtNCaseMishmash, mtNEmptyCommand,
    mtWUserWarning, mtWVariableNotUsed, mtWTextAfterIgnored, mtWIllegalNumberOfParameters, mtEUserError,
    mtEUnterminatedString, mtEIllegalChar, mtEIdentifierExpected, mtEExpressionExpected, mtEStringExpected,
    mtEStrokeOrSemicolonExpected, mtEStrokeOrColonExpected, mtEExpected, mtEInternal, mtEOrdinalExpected,
    mtEUndeclaredIdentifier, mtEMissingOperatorOrSemicolon, mtESemicolonExpected, mtEIdentRedeclared,
    mtEUnitRecurse, mtEColonExpected, mtEStatementsNotAllowed, mtEBeginExpected, mtEDeclarationExpected,
    mtEProgramIdentifier, mtEProgramExpected, mtEUnitIdentifier, mtEUnitExpected, mtEInterfaceExpected,
    mtEPeriodExpected, mtEUnexpectedEndOfFile, mtEStatementExpected, mtEUnusedChars, mtEOverload,
    mtCUserFatalError, mtCCouldNotCompileUnit, mtCCouldNotCompileProgram, mtCFileNotFound,
    mtCCompilationTerminated, mtCCompileTerminatedByUser,
};
// The template of a message, "%1" … standing for its parameters.
const char* MessageTemplate(TMesId AMesId);

// Reads one arithmetic expression into a tree and evaluates it. Problems become reader
// messages (line and columns), never exceptions; see ReadNum.
class TMathExpressionParser {
public:
    static constexpr int          cMaxBracketDepth = 100;
    static constexpr std::int64_t cMaxNodeCount    = 4096;
    static constexpr int          cMaxTreeDepth    = 500;
    static constexpr std::int64_t cMaxMessages     = 100;

    // AMessages collects the messages (not owned); without it they are kept internally.
    explicit TMathExpressionParser(TParserMessages* AMessages = nullptr);
    virtual ~TMathExpressionParser() = default;

    void SetText(const std::string& AText);
    void SetThousandSep(const std::string& AValue) { FThousandSep = AValue; }
    void SetDecimalSep(const std::string& AValue) { FDecimalSep = AValue; }

    void ReadInput();
    // Parses and evaluates the whole text; the first element, or ADefault for no value.
    BigDecimal   ReadNum(const BigDecimal& ADefault);
    BigDecimal   ReadNum(const BigDecimal& AMinimum, const BigDecimal& ADefault, const BigDecimal& AMaximum);
    std::int64_t ReadInt(std::int64_t AMinimum, std::int64_t ADefault, std::int64_t AMaximum);
    // Parses and evaluates the text into its vector; empty when a message was added. Without
    // AList one expression is read and any text after it is left alone; with it the text is
    // a list of expressions separated by ";" or "," up to its end, as in brackets, and
    // anything else after an expression is an error.
    TValue ReadValue(bool AList = false);
    // Parses the text into a tree (see ReadValue) and hands it to a new evaluator.
    std::unique_ptr<TExpressionTreeEvaluator> CreateExpressionTreeEvaluator(bool AList = false);
    // Every message counts towards the 100 after which reading stops.
    void AddMes(TMesId AMesId, const std::vector<std::string>& AParameters, TMessageLevel ALevel = mlError,
                const std::string& ASuffix = "");

    TParserMessages& Messages() { return *FMessages; }
    std::int64_t     ErrorCount() const { return FErrorCount; }
    TInput           InputType() const { return FInputType; }
    const BigDecimal& InputBigDecimal() const { return FInputBigDecimal; }
    std::int32_t     ValueAsS4() const;
    std::int64_t     ValueAsS8() const;

protected:
    std::unique_ptr<TExpressionNode> Expression();
    std::unique_ptr<TExpressionNode> Term();
    std::unique_ptr<TExpressionNode> Factor();
    std::unique_ptr<TExpressionNode> Primary();
    // Arguments up to the closing bracket, whose opening bracket has been read, or up to the
    // end of the text (AToEnd).
    void ReadArgumentList(TExpressionNode& ANode, bool AToEnd = false);
    // The list as a vector node, or its one expression alone.
    std::unique_ptr<TExpressionNode> ReadVector(bool AToEnd);
    std::unique_ptr<TExpressionNode> Operation(const std::string& AFunction, std::unique_ptr<TExpressionNode> ALeft,
                                               std::unique_ptr<TExpressionNode> ARight);
    bool EnterNesting();
    void LeaveNesting() { --FBracketDepth; }
    void ReadNumberToken();

    std::unique_ptr<TExpressionTree> FExpressionTree;
    TVyStringParser                  FSxParser;
    TBigDecimalParser                FNumberParser;
    TParserMessages                  FOwnMessages;
    TParserMessages*                 FMessages;
    std::string                      FThousandSep = ",";
    std::string                      FDecimalSep  = ".";
    TInput                           FInputType   = itEmpty;
    std::string                      FInputId;       // the identifier (or token text) just read
    BigDecimal                       FInputBigDecimal;
    std::int64_t                     FInputStart     = 0;  // column where the token began
    std::int64_t                     FInputLine      = 0;
    int                              FBracketDepth   = 0;
    int                              FMaxBracketDepth = cMaxBracketDepth;
    bool                             FTerminated     = false;
    bool                             FColonIsToken   = false;
    std::int64_t                     FErrorCount     = 0;
};

// A clock time: numbers separated by ":", read from the right as seconds, minutes, hours
// and days, clamped to 0 … 365 days (a clamped time adds a warning).
class TTimeExpressionParser : public TMathExpressionParser {
public:
    using TMathExpressionParser::TMathExpressionParser;

    void Parse();
    // The exact number of seconds read (clamped); Value the same in main-timer ticks.
    const BigDecimal& Seconds() const { return FSeconds; }
    TTimeSpan         Value() const;
    void SetMinimalSeconds(const BigDecimal& AValue) { FMinimalSeconds = AValue; }
    void SetMaximalSeconds(const BigDecimal& AValue) { FMaximalSeconds = AValue; }

private:
    BigDecimal FSeconds;
    BigDecimal FMinimalSeconds;
    BigDecimal FMaximalSeconds { 365LL * 24 * 3600 };
};

// Evaluates the text as one expression. Separators: the regional ones when ARegional, else
// "." decimals and "," thousands. Messages go to AMessages when given; otherwise any message
// raises EConvertError with the messages' text.
BigDecimal ReadNumberExpression(const std::string& AText, bool ARegional, const BigDecimal& ADefault,
                                TParserMessages* AMessages = nullptr);
BigDecimal ReadNumberExpression(const std::string& AText, bool ARegional, const BigDecimal& AMinimum,
                                const BigDecimal& ADefault, const BigDecimal& AMaximum,
                                TParserMessages* AMessages = nullptr);
// A clock time in main-timer ticks; without AMessages, what could be read is used silently.
TTimeSpan ReadTimeExpression(const std::string& AText, bool ARegional, TParserMessages* AMessages = nullptr);
// The same in exact seconds.
BigDecimal ReadTimeExpressionSeconds(const std::string& AText, bool ARegional, TParserMessages* AMessages = nullptr);

// Text that a user or a GUI sent, read both ways: as a number expression and as a clock time.
// Raises nothing but EError; for fuzzing and for callers that only need "does it survive".
void ReadExpressionText(const std::string& AText);

// Significant digits shown of an inexact number: its last digits of the 64 or more it holds
// carry the rounding of a quotient or a root (1/7*7 holds 1.000…0003).
constexpr std::int64_t cShownInexactDigits = 30;
// A number as calc shows it: an exact one with all its digits, an inexact one rounded to
// cShownInexactDigits significant digits and to no digit that its error reaches (so a
// difference that is only error shows as 0); no trailing zeros after the point.
std::string ShownNumber(const BigDecimal& AValue);

// The answer of the calc command: the elements separated by "; " (a clock time when the text
// holds ":", in seconds); the text is a list as ReadValue reads it with AList. Raises
// EConvertError with the reader's messages.
std::string CalculateText(const std::string& AText);
}  // namespace app
