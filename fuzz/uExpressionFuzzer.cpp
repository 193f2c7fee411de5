// Text a GUI or a user sends as a number or a clock time (the WinBoard time commands, calc), read
// as a number expression and as a clock time, and as the calc command answers it. The readers
// answer with a value or their messages; bounded work and memory come from their own limits.
#include <cstdint>
#include <string>

#include "expressions/uMathExpressionParser.h"
#include "support/uErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize)
{
    using namespace app;
    if (ASize > 1024)
        return 0;
    const std::string text(reinterpret_cast<const char*>(AData), ASize);
    try {
        ReadExpressionText(text);
    } catch (const EError&) {
    }
    try {
        CalculateText(text);
    } catch (const EError&) {
    }
    return 0;
}
