#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/uMessageLevel.h"

namespace app {
// What a text reader found wrong, and where: 0-based line and first and last column.
struct TParserMessage {
    std::int32_t  FileNameIndex = 0;
    std::int64_t  Line          = 0;
    std::int64_t  X0            = 0;
    std::int64_t  X1            = 0;
    std::string   Text;
    TMessageLevel MsgType = mlError;
};

// The messages of one or more readers, kept for the caller to show or inspect.
class TParserMessages {
public:
    void Add(std::int32_t AFileNameIndex, std::int64_t ALine, std::int64_t AX0, std::int64_t AX1,
             const std::string& AText, TMessageLevel AMsgType);
    void          Clear() { FData.clear(); }
    std::int64_t  Count() const { return static_cast<std::int64_t>(FData.size()); }
    const TParserMessage& operator[](std::size_t AIndex) const { return FData[AIndex]; }
    const std::vector<TParserMessage>& Data() const { return FData; }
    // "[Error] (1, 1..4): text", one line per message, joined by CR LF; 1-based positions.
    std::string ToString() const;
    // Hands the messages to AShow at the error level, headed "Parsing file %1" (or "Parsing"),
    // and clears them. The message output lives above this layer, so the caller passes it in.
    using TShowFunction = std::function<void(TMessageLevel, const std::string&)>;
    void ShowAndClear(const std::string& AFileName, const TShowFunction& AShow);

private:
    std::vector<TParserMessage> FData;
};
}  // namespace app
