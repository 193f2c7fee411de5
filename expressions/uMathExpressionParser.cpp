/*
 * Reads typed arithmetic and clock times and turns them into numbers, time spans or display text.
 * ReadInput keeps one current token; Expression, Term, Factor and Primary descend by precedence,
 * each starting on its own first token and, on success, leaving the token after it as current.
 * They build nodes in FExpressionTree, which passes to an evaluator that ReadValue runs only if no
 * message was counted. The time parser uses the tokens alone and builds no operations. The free
 * functions at the end set the separators, then the text, then read, and decide whether messages
 * are thrown or left to the caller.
 */
#include "expressions/uMathExpressionParser.h"

#include <algorithm>

#include "support/uErrors.h"
#include "support/uRegionalSettings.h"
#include "support/uTextEscaping.h"
#include "support/uTextUtilities.h"
#include "support/uUtf8.h"

namespace app {
namespace {
// A UTF-8 code point at the reader's actual character and its length in bytes; a byte that
// does not start a valid sequence stands for itself.
std::uint32_t PeekCodePoint(const TVyStringParser& AParser, std::size_t& ALength)
{
    ALength = 1;
    if (AParser.EndOfInput())
        return static_cast<unsigned char>(AParser.ActualChar());
    // Index() counts from 1 while the decoder takes an offset from 0. The decoder moves the offset
    // past the sequence, so the difference from the start is the length in bytes.
    std::size_t         position = AParser.Index() - 1;
    const std::uint32_t code     = NextCodePoint(AParser.Text(), position);
    ALength                      = position - (AParser.Index() - 1);
    return code;
}

// Letters beyond ASCII (Latin, Greek, Cyrillic …), but not the signs × and ÷ among them.
bool IsLetterCodePoint(std::uint32_t ACode)
{
    return ACode >= 0xC0 && ACode < 0x2000 && ACode != 0xD7 && ACode != 0xF7;
}

bool IsOpening(TInput AInput)
{
    return AInput == itLeftParenthesis || AInput == itLeftSquareBracket || AInput == itLeftCurlyBracket;
}
bool IsClosing(TInput AInput)
{
    return AInput == itRightParenthesis || AInput == itRightSquareBracket || AInput == itRightCurlyBracket;
}
bool IsSeparator(TInput AInput)
{
    return AInput == itComma || AInput == itSemicolon;
}
// Comparisons share one level with plus and minus and group from the left: "1+2=3" is (1+2)=3, but
// "1=2+3" is (1=2)+3.
bool IsAdditive(TInput AInput)
{
    return AInput == itPlus || AInput == itMinus || AInput == itLess || AInput == itGreater || AInput == itEqual;
}

std::string HexCode(std::uint32_t ACode)
{
    static const char cDigits[] = "0123456789ABCDEF";
    std::string       text;
    // Four digits up to FFFF, six beyond: ':' gives 003A and 0x1F600 gives 01F600.
    for (int shift = ACode > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
        text += cDigits[(ACode >> shift) & 0xF];
    return text;
}

// Indexed by the position of a part counted from the right, so seconds come first. The summing
// loop in the time parser stops at 4, which must stay equal to the number of entries.
const BigDecimal cSecondsPerUnit[] = { BigDecimal(1), BigDecimal(60), BigDecimal(3600), BigDecimal(86400) };
// Reading stops at this many parts, so a long run of colons cannot grow the list without bound.
constexpr std::size_t cMaxTimeParts = 32;
}  // namespace

// %1 and %2 mark where AddMes puts its parameters. An id without a case of its own shows just its
// first parameter.
const char* MessageTemplate(TMesId AMesId)
{
    switch (AMesId) {
    case mtWUserWarning:
    case mtEUserError:
    case mtIUserInfo:
    case mtNUserHint:
    case mtCUserFatalError: return "%1";
    case mtWIllegalNumberOfParameters: return "Illegal number of parameters (%1)";
    case mtEIllegalChar: return "Illegal character in input file: '%1'";
    case mtEExpressionExpected: return "Expression expected but '%1' found";
    case mtEExpected: return "'%1' expected but '%2' found";
    case mtEUndeclaredIdentifier: return "Undeclared identifier '%1'";
    case mtCCompilationTerminated: return "Compilation terminated; too many errors";
    case mtEUnterminatedString: return "Unterminated string";
    case mtEIdentifierExpected: return "Identifier expected but '%1' found";
    case mtNEmptyCommand: return "Empty command";
    case mtCFileNotFound: return "File not found: '%1'";
    case mtEMissingOperatorOrSemicolon: return "Missing operator or semicolon";
    default: return "%1";
    }
}

// The number parser works on the same character reader, so both share one position. AMessages is
// kept as a pointer and must outlive the parser; with null, the messages go to the parser's own
// list.
TMathExpressionParser::TMathExpressionParser(TParserMessages* AMessages)
    : FNumberParser(FSxParser), FMessages(AMessages != nullptr ? AMessages : &FOwnMessages)
{
}

// Resets the state of a reading so that a parser can be used again. The separators, the colon
// setting and the messages already collected stay as they are.
void TMathExpressionParser::SetText(const std::string& AText)
{
    FSxParser.SetText(AText);
    FInputType    = itEmpty;
    FInputId.clear();
    FBracketDepth = 0;
    FTerminated   = false;
    FErrorCount   = 0;
}

void TMathExpressionParser::AddMes(TMesId AMesId, const std::vector<std::string>& AParameters,
                                   TMessageLevel ALevel, const std::string& ASuffix)
{
    if (FTerminated)
        return;
    // Parameters are placed as they are: the templates carry their own quotes.
    std::string text = MessageTemplate(AMesId);
    // The highest number goes first, so that looking for "%1" could not hit the start of a "%10".
    // Only the first occurrence of each placeholder is replaced.
    for (std::size_t i = AParameters.size(); i > 0; --i) {
        const std::string placeholder = "%" + std::to_string(i);
        const std::size_t at          = text.find(placeholder);
        if (at != std::string::npos)
            text.replace(at, placeholder.size(), EchoedToken(AParameters[i - 1]));
    }
    FMessages->Add(0, FInputLine, FInputStart, FSxParser.ColumnIndex(), text + ASuffix, ALevel);
    // Warnings count here as well as errors, and ReadValue refuses a text as soon as the count is
    // above zero. The closing message is added directly to the list, on top of the cMaxMessages
    // ones.
    if (++FErrorCount == cMaxMessages) {
        FMessages->Add(0, FInputLine, FInputStart, FSxParser.ColumnIndex(), MessageTemplate(mtCCompilationTerminated),
                       mlFatalError);
        FTerminated = true;  // the reader stops: every further token is the end of the text
    }
}

// Hands the shared reader to the number parser and takes up again where that stopped. The
// separators are passed on for each number, so a change made between two tokens takes effect.
void TMathExpressionParser::ReadNumberToken()
{
    const std::size_t start = FSxParser.Index();
    FNumberParser.SetThousandSep(FThousandSep);
    FNumberParser.SetDecimalSep(FDecimalSep);
    FInputType = itNumber;
    try {
        FNumberParser.Parse();
        FInputBigDecimal = FNumberParser.Value();
    } catch (const EError& error) {
        // The token stays a number, with the value zero, so parsing can go on and report further
        // problems. The counted message keeps ReadValue from evaluating it.
        FInputBigDecimal = BigDecimal();
        AddMes(mtEUserError, { error.what() });
    }
    // The source text of the number, kept for messages that quote the current token. Start and
    // Index() count from 1, hence the minus one for substr.
    FInputId = FSxParser.Text().substr(start - 1, FSxParser.Index() - start);
}

void TMathExpressionParser::ReadInput()
{
    FInputId.clear();
    if (FTerminated) {
        FInputType = itEOI;
        return;
    }
    for (;;) {
        const char c = FSxParser.ActualChar();
        if (FSxParser.EndOfInput())
            break;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            FSxParser.ReadNextChar();
        else if (c == '\xC2' && FSxParser.NextChar() == '\xA0') {
            // A no-break space is the two bytes C2 A0 in UTF-8, so both are skipped together.
            FSxParser.ReadNextChar();
            FSxParser.ReadNextChar();
        } else
            break;
    }
    // Taken after the blanks, so that a message points at the token itself and not at the gap
    // before it.
    FInputStart = FSxParser.ColumnIndex();
    FInputLine  = FSxParser.LineIndex();
    if (FSxParser.EndOfInput()) {
        FInputType = itEOI;
        return;
    }
    const char c = FSxParser.ActualChar();
    const TCharClass charClass = CharClass(c);
    if (charClass == ccDigit || charClass == ccNumberPrefix) {
        ReadNumberToken();
        return;
    }
    std::size_t         length = 1;
    const std::uint32_t code   = PeekCodePoint(FSxParser, length);
    if (charClass == ccLetter || IsLetterCodePoint(code)) {
        // Digits belong to the name after its first letter: "Pi2" is a name of its own, not
        // π followed by a 2 that nobody reads.
        for (;;) {
            const std::uint32_t next = PeekCodePoint(FSxParser, length);
            const char          actual = FSxParser.ActualChar();
            if (!(IsClassLetter(actual) || IsClassDigit(actual) || IsLetterCodePoint(next)) || FSxParser.EndOfInput())
                break;
            // A code point is consumed with all its bytes; stopping inside one would leave its
            // tail to be read as a separate character.
            for (std::size_t i = 0; i < length; ++i) {
                FInputId += FSxParser.ActualChar();
                FSxParser.ReadNextChar();
            }
        }
        FInputType = itIdent;
        return;
    }
    // Copied before the reader moves on, since Index() changes with each character read.
    FInputId = FSxParser.Text().substr(FSxParser.Index() - 1, length);
    for (std::size_t i = 0; i < length; ++i)
        FSxParser.ReadNextChar();
    // The choice is made on the code point, not the byte, so the typographic minus (2212), × (D7),
    // ÷ (F7) and ¬ (AC) work as operators.
    switch (code) {
    case '!': FInputType = itExclamation; break;
    case '(': FInputType = itLeftParenthesis; break;
    case ')': FInputType = itRightParenthesis; break;
    case '[': FInputType = itLeftSquareBracket; break;
    case ']': FInputType = itRightSquareBracket; break;
    case '{': FInputType = itLeftCurlyBracket; break;
    case '}': FInputType = itRightCurlyBracket; break;
    case '*':
        FInputType = itMul;
        if (FSxParser.ActualChar() == '*') {
            FSxParser.ReadNextChar();
            FInputType = itPower;
            FInputId   = "**";
        }
        break;
    case '^': FInputType = itPower; break;
    case '+': FInputType = itPlus; break;
    case '-':
    case 0x2212: FInputType = itMinus; break;
    case '/':
    case 0xF7: FInputType = itDiv; break;
    case 0xD7: FInputType = itMul; break;
    case ',': FInputType = itComma; break;
    case ';': FInputType = itSemicolon; break;
    case '<': FInputType = itLess; break;
    case '>': FInputType = itGreater; break;
    case '=': FInputType = itEqual; break;
    case 0xAC: FInputType = itNotSign; break;
    // Only the time parser turns the colon into a token; elsewhere it falls through and is
    // reported as an illegal character, "':' ($003A)".
    case ':':
        if (FColonIsToken) {
            FInputType = itColon;
            break;
        }
        [[fallthrough]];
    default:
        FInputType = itUnknown;
        // The code follows the quoted character: "'@' ($0040)".
        AddMes(mtEIllegalChar, { FInputId }, mlError, " ($" + HexCode(code) + ")");
        break;
    }
}

// Bounds the recursion of the descent, for exponents and the not sign as well as for brackets.
// After true the caller must call LeaveNesting once; after false it must not, because the depth
// has already been taken back.
bool TMathExpressionParser::EnterNesting()
{
    if (++FBracketDepth <= FMaxBracketDepth)
        return true;
    --FBracketDepth;
    // The message has to come before FTerminated is set, as AddMes says nothing afterwards. From
    // then on ReadInput delivers only the end of the text, which lets the outer levels unwind.
    AddMes(mtEUserError, { "Brackets nested deeper than " + std::to_string(FMaxBracketDepth) + "." });
    FTerminated = true;
    return false;
}

// Makes a function node that owns its operands, left before right. Unary operators pass null for
// the right one. Null is returned when the tree has grown past a limit, and callers must give up
// then.
std::unique_ptr<TExpressionNode> TMathExpressionParser::Operation(const std::string& AFunction,
                                                                  std::unique_ptr<TExpressionNode> ALeft,
                                                                  std::unique_ptr<TExpressionNode> ARight)
{
    auto node = FExpressionTree->NewFunctionNode(&OperatorFunction(AFunction), AFunction);
    if (ALeft)
        FExpressionTree->AddFunctionNodeArgument(*node, std::move(ALeft));
    if (ARight)
        FExpressionTree->AddFunctionNodeArgument(*node, std::move(ARight));
    // Long chains ("1+1+1…") make deep trees: bounded, so that evaluating one cannot exhaust
    // the stack nor take long.
    if (FExpressionTree->NodeCount() > cMaxNodeCount || node->Depth > cMaxTreeDepth) {
        AddMes(mtEUserError, { "Expression too long." });
        FTerminated = true;
        return nullptr;
    }
    return node;
}

// Joins terms from the left: "8-3-2" is (8-3)-2. A sign is accepted only at the start of an
// expression, so "-2^2" negates the power, while "2*-3" needs brackets: "2*(-3)".
std::unique_ptr<TExpressionNode> TMathExpressionParser::Expression()
{
    std::unique_ptr<TExpressionNode> left;
    if (!IsAdditive(FInputType)) {
        left = Term();
        if (!left)
            return nullptr;
    }
    while (IsAdditive(FInputType)) {
        const TInput operation = FInputType;
        ReadInput();
        std::string function;
        switch (operation) {
        case itPlus: function = "Plus"; break;
        case itMinus: function = "Minus"; break;
        case itEqual: function = "Equal"; break;
        case itLess:
        case itGreater:
            function = operation == itLess ? "Less" : "Greater";
            // "<=" and ">=" arrive as two tokens and are joined here, so a blank between the two
            // signs is allowed.
            if (FInputType == itEqual) {
                function += "OrEqual";
                ReadInput();
            }
            break;
        default: break;
        }
        auto right = Term();
        if (!right)
            return nullptr;
        if (!left)
            left = FExpressionTree->NewNumberNode({});  // "-5" is the empty vector minus 5
        left = Operation(function, std::move(left), std::move(right));
        if (!left)
            return nullptr;
    }
    return left;
}

std::unique_ptr<TExpressionNode> TMathExpressionParser::Term()
{
    auto left = Factor();
    while (left) {
        std::string function;
        if (FInputType == itMul)
            function = "Mul";
        else if (FInputType == itDiv)
            function = "Div";
        else if (FInputType == itIdent) {
            // A function name between two operands acts as an operator with the precedence of "*",
            // provided the function takes two arguments or any number (-1). Any other name is left
            // as the current token for the caller to judge.
            const TFunction* infix = Functions().Find(FInputId);
            if (infix == nullptr || (infix->ArgCount != 2 && infix->ArgCount != -1))
                break;
            function = infix->Name;
        } else
            break;
        ReadInput();
        auto right = Factor();
        if (!right)
            return nullptr;
        // When Operation fails, left becomes null, which ends the loop and is returned as the
        // failure.
        left = Operation(function, std::move(left), std::move(right));
    }
    return left;
}

std::unique_ptr<TExpressionNode> TMathExpressionParser::Factor()
{
    auto base = Primary();
    if (!base || FInputType != itPower)
        return base;
    ReadInput();
    // Each further "^" recurses once more, so a chain of powers counts against the same limit as
    // brackets.
    if (!EnterNesting())
        return nullptr;
    // The exponent starts with Primary, so "2^3!" raises 2 to 3!, and a negative exponent needs
    // brackets: "2^(-1)".
    auto exponent = Factor();  // right-associative: 2^3^2 is 2^9
    LeaveNesting();
    if (!exponent)
        return nullptr;
    return Operation("Power", std::move(base), std::move(exponent));
}

// Fills ANode with expressions parted by commas or semicolons. The opening bracket must already
// have been read. With AToEnd the list runs to the end of the text, otherwise to a closing
// bracket, which is consumed and may be of another kind than the opening one: "(1]" is accepted. A
// failure shows only in the messages; arguments read before it stay in the node.
void TMathExpressionParser::ReadArgumentList(TExpressionNode& ANode, bool AToEnd)
{
    const auto closing = [this, AToEnd] { return AToEnd ? FInputType == itEOI : IsClosing(FInputType); };
    for (;;) {
        if (closing()) {
            if (!AToEnd)
                ReadInput();
            return;
        }
        if (IsSeparator(FInputType)) {
            ReadInput();  // empty arguments are skipped
            continue;
        }
        if (FInputType == itEOI) {
            // The template supplies the outermost quotes, so the parameter begins and ends without
            // them.
            AddMes(mtEExpected, { ")', ',' or 'expression", FInputId });
            return;
        }
        auto argument = Expression();
        if (!argument)
            return;
        FExpressionTree->AddFunctionNodeArgument(ANode, std::move(argument));
        // Arguments added here do not pass through Operation, so the size limits are checked
        // again.
        if (ANode.Depth > cMaxTreeDepth || FExpressionTree->NodeCount() > cMaxNodeCount) {
            AddMes(mtEUserError, { "Expression too long." });
            FTerminated = true;
            return;
        }
        if (!closing() && !IsSeparator(FInputType)) {
            if (AToEnd) {
                if (FInputType != itUnknown)  // reported as it was read
                    AddMes(mtEMissingOperatorOrSemicolon, {});
            }
            else
                AddMes(mtEExpected, { ")", FInputId });
            return;
        }
    }
}

// Reads one operand with its postfix signs. A bare name is a function node without arguments, so
// constants and calls take the same path.
std::unique_ptr<TExpressionNode> TMathExpressionParser::Primary()
{
    std::unique_ptr<TExpressionNode> node;
    switch (FInputType) {
    case itNumber:
        node = FExpressionTree->NewNumberNode({ FInputBigDecimal });
        ReadInput();
        break;
    case itIdent: {
        const TFunction* function = Functions().Find(FInputId);
        if (function == nullptr)
            AddMes(mtEUndeclaredIdentifier, { FInputId });
        // An unknown name still gets a node, with a null function, so that its arguments are read
        // and further mistakes in them are reported too.
        node = FExpressionTree->NewFunctionNode(function, FInputId);
        ReadInput();
        if (IsOpening(FInputType)) {
            ReadInput();
            if (!EnterNesting())
                return nullptr;
            ReadArgumentList(*node);
            LeaveNesting();
        }
        // A negative ArgCount means any number of arguments. A name without brackets counts as
        // zero arguments, so a function that needs one is reported here as well.
        if (function != nullptr && function->ArgCount >= 0
            && static_cast<std::size_t>(function->ArgCount) != node->Arguments.size())
            AddMes(mtWIllegalNumberOfParameters, { std::to_string(node->Arguments.size()) });
        break;
    }
    case itLeftParenthesis:
    case itLeftSquareBracket:
    case itLeftCurlyBracket: {
        ReadInput();
        if (!EnterNesting())
            return nullptr;
        node = ReadVector(false);
        LeaveNesting();
        break;
    }
    case itNotSign: {
        ReadInput();
        if (!EnterNesting())
            return nullptr;
        // The operand is a Primary, so "¬" binds tighter than "^" but looser than "!": "¬2^2" is
        // (¬2)^2 and "¬3!" is ¬(3!).
        auto operand = Primary();
        LeaveNesting();
        if (!operand)
            return nullptr;
        node = Operation("not", std::move(operand), nullptr);
        break;
    }
    default:
        AddMes(mtEExpressionExpected, { FInputId });
        return nullptr;
    }
    // Postfix signs nest from the inside out: "3!!" is fact of fact of 3. A null from Operation
    // ends the loop.
    while (node && FInputType == itExclamation) {
        ReadInput();
        node = Operation("fact", std::move(node), nullptr);
    }
    return node;
}

std::unique_ptr<TExpressionNode> TMathExpressionParser::ReadVector(bool AToEnd)
{
    auto vector = FExpressionTree->NewFunctionNode(&VectorFunction(), VectorFunction().Name);
    ReadArgumentList(*vector, AToEnd);
    // A single element stands for itself, so "(5)" is the same as 5, whereas "(1;2)" and the empty
    // "()" remain vector nodes.
    return vector->Arguments.size() == 1 ? std::move(vector->Arguments.front()) : std::move(vector);
}

// Needs SetText first. The tree must exist before the descent starts, because the grammar methods
// allocate their nodes from it. Afterwards it belongs to the evaluator and FExpressionTree is
// null. After a failed parse the root may be null or incomplete.
std::unique_ptr<TExpressionTreeEvaluator> TMathExpressionParser::CreateExpressionTreeEvaluator(bool AList)
{
    FExpressionTree = std::make_unique<TExpressionTree>();
    ReadInput();
    // Without AList, text after one complete expression is not read.
    auto root = AList ? ReadVector(true) : Expression();
    FExpressionTree->SetRoot(std::move(root));
    return std::make_unique<TExpressionTreeEvaluator>(std::move(FExpressionTree));
}

TValue TMathExpressionParser::ReadValue(bool AList)
{
    // Blank text is an empty value without a message, which is how ReadNum comes to return its
    // default quietly.
    if (Trim(FSxParser.Text()).empty())
        return {};
    auto evaluator = CreateExpressionTreeEvaluator(AList);
    if (FErrorCount > 0)
        return {};
    try {
        return evaluator->EvaluateRoot();
    } catch (const EError& error) {
        // Evaluation problems concern the whole text.
        FInputLine  = 0;
        FInputStart = 0;
        AddMes(mtEUserError, { error.what() });
        return {};
    }
}

BigDecimal TMathExpressionParser::ReadNum(const BigDecimal& ADefault)
{
    const TValue value = ReadValue();
    // Only the first item of a vector is used. The default also stands in after an error, so the
    // messages tell whether the text was really read.
    return value.empty() ? ADefault : value.front();
}

BigDecimal TMathExpressionParser::ReadNum(const BigDecimal& AMinimum, const BigDecimal& ADefault,
                                          const BigDecimal& AMaximum)
{
    // The default is held to the range too: a default outside it is clamped and reported like
    // typed input.
    const BigDecimal value = ReadNum(ADefault);
    if (value >= AMinimum && value <= AMaximum)
        return value;
    AddMes(mtWUserWarning, { "Value " + value.ToString() + " out of range " + AMinimum.ToString() + ".."
                             + AMaximum.ToString() },
           mlWarning);
    return value < AMinimum ? AMinimum : AMaximum;
}

std::int64_t TMathExpressionParser::ReadInt(std::int64_t AMinimum, std::int64_t ADefault, std::int64_t AMaximum)
{
    std::int64_t result = ADefault;
    // The range is checked before rounding. As both bounds are whole numbers, rounding cannot
    // leave it. Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    ReadNum(BigDecimal(AMinimum), BigDecimal(ADefault), BigDecimal(AMaximum)).SetScale(0, rmHalfEven).ToInt64(result);
    return result;
}

std::int32_t TMathExpressionParser::ValueAsS4() const
{
    const std::int64_t value = ValueAsS8();
    return value >= INT32_MIN && value <= INT32_MAX ? static_cast<std::int32_t>(value) : 0;
}

std::int64_t TMathExpressionParser::ValueAsS8() const
{
    // A scale of -20 means a whole number times 10^20, which is either zero or larger than 64 bits
    // hold, so 0 is the answer in both cases.
    if (FInputBigDecimal.Scale() < -19)
        return 0;  // a magnitude beyond 64 bits, without building it
    const mpz_class value = FInputBigDecimal.ToInteger();
    return value.fits_slong_p() ? value.get_si() : 0;
}

// --- Clock times -------------------------------------------------------------------------------

void TTimeExpressionParser::Parse()
{
    FColonIsToken = true;
    FExpressionTree = std::make_unique<TExpressionTree>();
    std::vector<BigDecimal> parts;
    ReadInput();
    while (FInputType != itEOI) {
        if (FInputType != itNumber) {
            AddMes(mtEExpressionExpected, { FInputId });
            break;
        }
        parts.push_back(FInputBigDecimal);
        ReadInput();
        if (FInputType != itColon || parts.size() == cMaxTimeParts)
            break;
        ReadInput();
    }
    // Parts are weighted from the right: "1:02:03" gives 3 + 2*60 + 1*3600 = 3723. With more than
    // four parts the leftmost ones are left out. A part has no upper limit of its own, so "1:90"
    // is 150 seconds.
    BigDecimal seconds;
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i)
        seconds = seconds + parts[parts.size() - 1 - i] * cSecondsPerUnit[i];
    FSeconds = seconds < FMinimalSeconds ? FMinimalSeconds : seconds > FMaximalSeconds ? FMaximalSeconds : seconds;
    // Said as a number out of its range is: a reader that keeps its messages refuses the time
    // (calc), one that does not takes the bound (the clock commands).
    if (FSeconds != seconds)
        AddMes(mtWUserWarning, { "Value " + seconds.ToString() + " out of range " + FMinimalSeconds.ToString() + ".."
                                 + FMaximalSeconds.ToString() },
               mlWarning);
}

// Multiplies by the timer frequency before rounding, so fractions of a second survive: 0.5 s at
// 1000 ticks per second is 500 ticks.
TTimeSpan TTimeExpressionParser::Value() const
{
    std::int64_t ticks = 0;
    (FSeconds * BigDecimal(static_cast<long long>(MainTimer().Frequency()))).SetScale(0, rmHalfEven).ToInt64(ticks);
    return static_cast<TTimeSpan>(ticks);
}

// --- Readers -----------------------------------------------------------------------------------

namespace {
void SetSeparators(TMathExpressionParser& AParser, bool ARegional)
{
    if (ARegional) {
        AParser.SetDecimalSep(RegionalSettings().DecimalSeparator);
        AParser.SetThousandSep(RegionalSettings().ThousandSeparator);
    } else {
        AParser.SetDecimalSep(".");
        AParser.SetThousandSep(",");
    }
}

// Throws on any message, warnings included, with the text of the whole list.
void RaiseMessages(const TParserMessages& AMessages)
{
    if (AMessages.Count() > 0)
        throw EConvertError(AMessages.ToString());
}
}  // namespace

BigDecimal ReadNumberExpression(const std::string& AText, bool ARegional, const BigDecimal& ADefault,
                                TParserMessages* AMessages)
{
    TParserMessages       own;
    TMathExpressionParser parser(AMessages != nullptr ? AMessages : &own);
    SetSeparators(parser, ARegional);
    parser.SetText(AText);
    const BigDecimal result = parser.ReadNum(ADefault);
    // The local list is filled only when the caller passed none. So a caller with a list gets a
    // result and reads the messages there, and one without gets an exception.
    RaiseMessages(own);
    return result;
}

BigDecimal ReadNumberExpression(const std::string& AText, bool ARegional, const BigDecimal& AMinimum,
                                const BigDecimal& ADefault, const BigDecimal& AMaximum, TParserMessages* AMessages)
{
    TParserMessages       own;
    TMathExpressionParser parser(AMessages != nullptr ? AMessages : &own);
    SetSeparators(parser, ARegional);
    parser.SetText(AText);
    const BigDecimal result = parser.ReadNum(AMinimum, ADefault, AMaximum);
    // Without a list from the caller, a value out of range therefore throws; the clamped number is
    // returned only to a caller that collects messages.
    RaiseMessages(own);
    return result;
}

BigDecimal ReadTimeExpressionSeconds(const std::string& AText, bool ARegional, TParserMessages* AMessages)
{
    // Unlike the number readers, this one does not throw for messages when no list is given: they
    // are dropped and the time read so far, held to its bounds, is returned.
    TParserMessages       ignored;
    TTimeExpressionParser parser(AMessages != nullptr ? AMessages : &ignored);
    SetSeparators(parser, ARegional);
    parser.SetText(AText);
    parser.Parse();
    return parser.Seconds();
}

TTimeSpan ReadTimeExpression(const std::string& AText, bool ARegional, TParserMessages* AMessages)
{
    TParserMessages       ignored;
    TTimeExpressionParser parser(AMessages != nullptr ? AMessages : &ignored);
    SetSeparators(parser, ARegional);
    parser.SetText(AText);
    parser.Parse();
    return parser.Value();
}

// Runs both readers over the text and discards the results. The shared list takes their messages,
// which keeps the number reader from throwing on them.
void ReadExpressionText(const std::string& AText)
{
    TParserMessages messages;
    ReadNumberExpression(AText, false, BigDecimal(), &messages);
    ReadTimeExpression(AText, false, &messages);
}

// Exact numbers and zero are shown in full. An inexact one is rounded where its digits stop being
// reliable, or at cShownInexactDigits significant digits if that comes first.
std::string ShownNumber(const BigDecimal& AValue)
{
    if (!AValue.Inexact() || AValue.IsZero())
        return AValue.ToString();
    // Two digits above the error bound, which may be a few times the true error.
    constexpr std::int64_t cErrorGuardDigits = 2;
    // The power of ten of the leading digit: 12.345 has precision 5 and scale 3, which gives 1.
    const std::int64_t     exponent = AValue.Precision() - 1 - AValue.Scale();
    // The power of ten of the last digit kept, the coarser of the two limits. With an
    // ErrorExponent of -10 nothing below 10^-8 is shown, so the scale is at most 8.
    const std::int64_t     last     = std::max(exponent - (cShownInexactDigits - 1), AValue.ErrorExponent() + cErrorGuardDigits);
    return AValue.SetScale(-last, rmHalfEven).ToString();
}

std::string CalculateText(const std::string& AText)
{
    TParserMessages messages;
    // A colon anywhere sends the whole text to the time reader, which does no arithmetic; the
    // result is shown in seconds, so "1:30" gives 90.
    if (AText.find(':') != std::string::npos) {
        const BigDecimal seconds = ReadTimeExpressionSeconds(AText, false, &messages);
        RaiseMessages(messages);
        return ShownNumber(seconds);
    }
    TMathExpressionParser parser(&messages);
    SetSeparators(parser, false);
    parser.SetText(AText);
    const TValue value = parser.ReadValue(true);
    // Comes before the test for an empty value, since a failed reading is empty too; "No value."
    // is left for readings without any message, such as blank text.
    RaiseMessages(messages);
    if (value.empty())
        return "No value.";
    std::string text;
    for (const BigDecimal& item : value)
        text += (text.empty() ? "" : "; ") + ShownNumber(item);
    return text;
}
}  // namespace app
