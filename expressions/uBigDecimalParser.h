#pragma once

#include <string>

#include "expressions/uBigDecimal.h"
#include "support/uVyParser.h"

namespace app {
// Reads one number from a character reader: an optional base prefix ("#" binary, "$" hex,
// "%<n>R" base n, "0b" "0d" "0o" "0k" "0x"), an optional sign, digits with an optional
// fraction, a decimal ("E") or binary ("P") exponent, and a trailing "%" or "‰".
class TBigDecimalParser {
public:
    explicit TBigDecimalParser(TVyStringParser& AParser) : FSxParser(AParser) { }

    // Reads from the actual character on; raises EConvertError with the reason for a text
    // that is not a number, leaving the reader after the characters that made it up.
    void Parse();

    const BigDecimal& Value() const { return FValue; }
    int               Base() const { return FBase; }
    bool              AcceptFloatNumber() const { return FAcceptFloatNumber; }
    void              SetAcceptFloatNumber(bool AValue) { FAcceptFloatNumber = AValue; }
    // Only the first character counts; a blank also stands for the no-break space.
    void SetThousandSep(const std::string& AValue) { FThousandSep = AValue.empty() ? '\0' : AValue[0]; }
    void SetDecimalSep(const std::string& AValue) { FDecimalSep = AValue.empty() ? '.' : AValue[0]; }

private:
    bool IsThousandSepAt(std::size_t APeek, std::size_t& ALength) const;
    bool IsDigitOfBase(char AChar) const;
    void ReadBasePrefix();
    // After "E" or "P": a signed decimal integer, or false with nothing consumed.
    bool ReadExponent(std::int64_t& AExponent);
    void SkipNumberCharacters();

    TVyStringParser& FSxParser;
    BigDecimal       FValue;
    int              FBase              = 10;
    bool             FAcceptFloatNumber = true;
    char             FThousandSep       = ',';
    char             FDecimalSep        = '.';
};

// The value of a digit character in bases up to 36 ("A" = 10, either case), or 99.
int DigitValue(char AChar);
}  // namespace app
