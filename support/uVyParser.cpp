/*
 * Classifies bytes through a table built at compile time and moves the parsers through their text.
 * ReadExpectedChar works on the virtual reading methods alone, so it serves any source. In the
 * line parser ReadNextChar wraps Advance, which moves the source, with the counting of lines and
 * columns; calling Advance directly would leave those counts behind.
 */
#include "support/uVyParser.h"

#include <algorithm>
#include <array>

#include "support/uErrors.h"

namespace app {
namespace {
constexpr std::array<TCharClass, 256> MakeCharClasses()
{
    std::array<TCharClass, 256> classes {};
    // The zero that initialization leaves is ccLetter, so each unlisted byte, those from 0x80 up
    // included, needs ccOther set explicitly.
    for (auto& item : classes)
        item = ccOther;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] = classes[c - 'A' + 'a'] = ccLetter;
    classes['_']  = ccLetter;
    classes['\t'] = classes[' '] = ccBlank;
    classes['\r'] = classes['\n'] = ccLineBreak;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = ccDigit;
    classes['#'] = classes['$'] = classes['%'] = ccNumberPrefix;
    classes['+'] = ccPlus;
    classes['-'] = ccMinus;
    classes['^'] = ccCaret;
    classes['*'] = ccStar;
    classes['/'] = ccSlash;
    classes['('] = ccOpenParen;
    classes[')'] = ccCloseParen;
    classes['.'] = ccPeriod;
    classes[','] = ccComma;
    classes[';'] = ccSemicolon;
    return classes;
}
constexpr std::array<TCharClass, 256> cCharClasses = MakeCharClasses();
}  // namespace

TCharClass CharClass(char AChar)
{
    return cCharClasses[static_cast<unsigned char>(AChar)];
}

std::string ReadWord(const std::string& AText, std::size_t& AIndex)
{
    SkipBlanks(AText, AIndex);
    const std::size_t start = AIndex;
    // Only blank and tab end a word; a line break is taken into it.
    while (AIndex < AText.size() && !IsClassBlank(AText[AIndex]))
        ++AIndex;
    return AText.substr(start, AIndex - start);
}

bool IsDigits(const std::string& AText)
{
    // all_of is true for an empty range, hence the separate test.
    return !AText.empty() && std::all_of(AText.begin(), AText.end(), IsClassDigit);
}

void TVyCustomParser::ReadExpectedChar(const std::string& AExpected)
{
    const char actual = ActualChar();
    // The end is tested first because a parser may report NUL there, which could match a NUL in
    // AExpected.
    if (!EndOfInput() && AExpected.find(actual) != std::string::npos) {
        ReadNextChar();
        return;
    }
    throw EParseError::FromChars(AExpected, EndOfInput() ? std::string() : std::string(1, actual));
}

void TVyCustomLineParser::ReadNextChar()
{
    // Read before Advance, after which the actual character is already the next one.
    const char leaving = ActualChar();
    Advance();
    // CR LF, LF and a lone CR all end a line; the character after a CR already stands on the
    // new line, so a CR LF pair counts as one line break.
    if (leaving == '\n') {
        FLineIndex++;
        FColumnIndex = 0;
    } else if (FLastChar == '\r') {
        FLineIndex++;
        FColumnIndex = leaving == '\r' ? 0 : 1;
    } else {
        FColumnIndex++;
    }
    FLastChar = leaving;
}

void TVyStringParser::SetText(const std::string& AText)
{
    FText  = AText;
    FIndex = 1;
    // The counts would otherwise carry over from the text read before.
    ResetPosition();
}
}  // namespace app
