/*
 * Applies option settings sent by a GUI to the engine's options and reads integers out of protocol
 * text. Setting an option looks it up, logs it and assigns it, with a rollback when the value is
 * refused. The number reader works on a caller's index, which it moves only after a complete
 * number, so a caller can go on parsing from there.
 */
#include "protocols/uCommonProtocol.h"

#include <functional>
#include <limits>

#include "engine/uInternalEngine.h"
#include "support/uErrors.h"
#include "support/uLog.h"
#include "support/uTextEscaping.h"

namespace app {
void TCommonSetOptionCommand::SetOption(const std::string& AName, const std::string& AValue)
{
    TCustomArgument* option = InternalEngine()->Options().FindByString(AName);
    if (option == nullptr) {
        // These two names, in exactly this spelling, are accepted without effect when the engine
        // has no such option, so a GUI sending them gets no error.
        if (AName == "NalimovCache" || AName == "NalimovPath")
            return;
        throw EConvertError("Option '" + EchoedToken(AName) + "' not found.");
    }
    if (MainLogInformation())
        MainLogAdd("setoption " + AName + "=" + AValue, mlInformation);
    // A refused value changes nothing: the option classes keep an out-of-range number, which
    // a running engine must never use (Threads 0). The refused value's own error is the one
    // reported, so the old value is put back without being read again.
    const std::function<void()> restore = option->Restorer();
    try {
        option->SetValueFromString(AValue);
    } catch (const EError&) {
        restore();
        throw;
    }
}
std::int64_t ReadProtocolNumber(const std::string& AText, std::size_t& AIndex)
{
    std::size_t index = AIndex;
    while (index < AText.size() && (AText[index] == ' ' || AText[index] == '\t'))
        ++index;
    bool negative = false;
    while (index < AText.size() && (AText[index] == '+' || AText[index] == '-')) {
        // Each minus flips the sign, so "--5" reads as 5 and "+-5" as -5.
        negative = negative != (AText[index] == '-');
        ++index;
    }
    if (index >= AText.size() || AText[index] < '0' || AText[index] > '9')
        return 0;
    const std::size_t start = index;
    std::uint64_t     value = 0;
    while (index < AText.size() && AText[index] >= '0' && AText[index] <= '9') {
        const auto digit = static_cast<std::uint64_t>(AText[index] - '0');
        // Testing before multiplying keeps value within the signed maximum, so the negation at the
        // end cannot overflow. After 922337203685477580 a digit 7 still fits, while an 8 throws.
        if (value > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - digit) / 10) {
            std::size_t end = index;
            // The error quotes at most 40 digits, however long the input is.
            while (end < AText.size() && end - start < 40 && AText[end] >= '0' && AText[end] <= '9')
                ++end;
            throw EArgumentOutOfRangeException("Number " + AText.substr(start, end - start) + " is out of range.");
        }
        value = value * 10 + digit;
        ++index;
    }
    AIndex = index;
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}
}  // namespace app
