#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace app {
// Base of every error that is reported per command, per input line or at initialisation.
// Anything not derived from it propagates.
class EError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EArgumentException : public EError {
public:
    using EError::EError;
};
class EArgumentOutOfRangeException : public EArgumentException {
public:
    using EArgumentException::EArgumentException;
};
class ENotSupportedException : public EError {
public:
    using EError::EError;
};
class EInvalidOperation : public EError {
public:
    using EError::EError;
};
// A text that should hold a number does not: "'12x' is not a valid integer value".
class EConvertError : public EError {
public:
    using EError::EError;
};
class EFileNotFoundException : public EError {
public:
    using EError::EError;
};
class EDirectoryNotFoundException : public EError {
public:
    using EError::EError;
};
// A failed system call on a file: system error text, ": " and the path.
class EIOException : public EError {
public:
    using EError::EError;
};
// Ends an operation silently: never reported.
class EAbort : public EError {
public:
    EAbort() : EError("Operation aborted") { }
};

// The error of every text reader: "Parse: 'a', 'b' or 'c' expected but token 'x' found."
// The leading word may be replaced ("Argument 'x' is switch, "); a blank always follows it.
class EParseError : public EError {
public:
    EParseError(const std::vector<std::string>& AExpected, const std::string& AFound,
                const std::string& ALeadingWord = "Parse:");
    // The character form: each of AExpectedChars is one expected token; AFound is the
    // character found (empty at the end of the input).
    static EParseError FromChars(const std::string& AExpectedChars, const std::string& AFound,
                                 const std::string& ALeadingWord = "Parse:");
    // Joins quoted tokens with ", " and " or " before the last one; "nothing" when empty.
    static std::string ExpectedList(const std::vector<std::string>& AExpected);
};

// "'<text>' is not a valid integer value" unless the whole text is a signed 64-bit decimal.
long long StrToInt64(const std::string& AText);
}  // namespace app
