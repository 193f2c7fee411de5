/*
 * Collects what text readers report and hands it on as one text: Add appends, ToString formats in
 * the order added, and ShowAndClear shows the lot and empties the list.
 */
#include "support/uParserMessages.h"

#include "support/uLog.h"
#include "support/uNumberText.h"
#include "support/uTextUtilities.h"

namespace app {
void TParserMessages::Add(std::int32_t AFileNameIndex, std::int64_t ALine, std::int64_t AX0, std::int64_t AX1,
                          const std::string& AText, TMessageLevel AMsgType)
{
    FData.push_back(TParserMessage { AFileNameIndex, ALine, AX0, AX1, AText, AMsgType });
}

std::string TParserMessages::ToString() const
{
    std::string result;
    for (const TParserMessage& message : FData) {
        if (!result.empty())
            result += "\r\n";
        result += "[" + MessageLevelName(message.MsgType) + "] (" + FormatDisplayNumber(message.Line + 1) + ", "
            + FormatDisplayNumber(message.X0 + 1) + ".." + FormatDisplayNumber(message.X1 + 1) + "): " + message.Text;
    }
    return result;
}

void TParserMessages::ShowAndClear(const std::string& AFileName, const TShowFunction& AShow)
{
    // Without messages AShow is not called at all.
    if (FData.empty())
        return;
    const std::string heading = AFileName.empty() ? "Parsing" : "Parsing file " + QuotedStr(AFileName);
    AShow(mlError, heading + "\n" + ToString());
    // Cleared after AShow returns, so the messages survive an AShow that throws.
    Clear();
}
}  // namespace app
