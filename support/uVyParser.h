#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace app {
// Character classes shared by every text reader (expressions, position strings): one small
// number per byte, so that a reader asks "is this a letter" the same way everywhere.
enum TCharClass : std::uint8_t {
    ccLetter       = 0,   // "A"–"Z", "a"–"z", "_"
    ccBlank        = 1,   // TAB, blank
    ccLineBreak    = 2,   // CR, LF
    ccOther        = 4,
    ccDigit        = 5,
    ccNumberPrefix = 6,   // "#", "$", "%"
    ccPlus         = 7,
    ccMinus        = 8,
    ccCaret        = 9,
    ccStar         = 10,
    ccSlash        = 11,
    ccOpenParen    = 12,
    ccCloseParen   = 13,
    ccPeriod       = 14,
    ccComma        = 15,
    ccSemicolon    = 16,
};

TCharClass CharClass(char AChar);
inline bool IsClassLetter(char AChar) { return CharClass(AChar) == ccLetter; }
inline bool IsClassDigit(char AChar) { return CharClass(AChar) == ccDigit; }
inline bool IsClassBlank(char AChar) { return CharClass(AChar) == ccBlank; }

// Moves AIndex past blanks and tabs: the one way every line reader steps between words.
inline void SkipBlanks(const std::string& AText, std::size_t& AIndex)
{
    while (AIndex < AText.size() && IsClassBlank(AText[AIndex]))
        ++AIndex;
}
// The word after AIndex's blanks, up to the next blank or tab; AIndex moves past it. "" at the
// end of the text.
std::string ReadWord(const std::string& AText, std::size_t& AIndex);
// Whether AText is one or more decimal digits and nothing else.
bool IsDigits(const std::string& AText);

// A reader of one character at a time; the actual character is the one not yet consumed.
class TVyCustomParser {
public:
    virtual ~TVyCustomParser() = default;

    virtual char ActualChar() const = 0;
    virtual bool EndOfInput() const = 0;
    virtual void ReadNextChar()     = 0;
    // Consumes the actual character when it is one of AExpected; raises the character form
    // of EParseError otherwise.
    void ReadExpectedChar(const std::string& AExpected);
};

// Keeps the 0-based line and column of the actual character.
class TVyCustomLineParser : public TVyCustomParser {
public:
    void         ReadNextChar() override;
    std::int64_t LineIndex() const { return FLineIndex; }
    std::int64_t ColumnIndex() const { return FColumnIndex; }

protected:
    // Moves the source one character on; ReadNextChar does the counting around it.
    virtual void Advance() = 0;
    void         ResetPosition()
    {
        FLastChar    = '\0';
        FColumnIndex = 0;
        FLineIndex   = 0;
    }

private:
    char         FLastChar    = '\0';
    std::int64_t FColumnIndex = 0;
    std::int64_t FLineIndex   = 0;
};

// Reads a string; past its end the actual character is NUL.
class TVyStringParser : public TVyCustomLineParser {
public:
    TVyStringParser() = default;
    explicit TVyStringParser(const std::string& AText) { SetText(AText); }

    void               SetText(const std::string& AText);
    const std::string& Text() const { return FText; }
    // 1-based index of the actual character.
    std::size_t Index() const { return FIndex; }

    char ActualChar() const override { return FIndex <= FText.size() ? FText[FIndex - 1] : '\0'; }
    bool EndOfInput() const override { return FIndex > FText.size(); }
    // The character APeek positions after the actual one (NUL past the end).
    char NextChar(std::size_t APeek = 1) const
    {
        return FIndex + APeek <= FText.size() ? FText[FIndex + APeek - 1] : '\0';
    }

protected:
    void Advance() override
    {
        if (FIndex <= FText.size())
            ++FIndex;
    }

private:
    std::string FText;
    std::size_t FIndex = 1;
};
}  // namespace app
