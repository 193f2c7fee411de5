#pragma once

#include <mutex>

#include "protocols/search/uLoggedEngineOutput.h"

namespace app {
class TAnalysisInfo;

// Assembles lines, colours them on an interactive console and writes them to standard
// output. Two threads write (the reader thread and the one-second timer): StartWrite takes a
// re-entrant lock that StopWrite releases, so a message's lines are never interleaved with
// another's, and a TellGUI call inside a bracket does not block. When standard output is
// redirected (a GUI's pipe), nothing reaches it before a WriteLine, and a bracket's lines are
// flushed together at StopWrite.
class TProtocolEngineOutput : public TLoggedEngineOutput {
public:
    using inherited = TLoggedEngineOutput;

    void StartWrite() override;
    void StopWrite() override;  // REQUIRES: the calling thread opened the bracket
    void Write(const std::string& AText, TTextType ATextType) override;
    void WriteLine(const std::string& AText, TTextType ATextType) override;

    // The engine's analysis, which the protocol switch hands over; not owned.
    TAnalysisInfo* AnalysisInfo() const { return FAnalysisInfo; }
    void           SetAnalysisInfo(TAnalysisInfo* AValue) { FAnalysisInfo = AValue; }

    // The console attribute of a text type in the current theme.
    static std::uint16_t TextTypeColor(TTextType ATextType);

private:
    TAnalysisInfo*       FAnalysisInfo = nullptr;  // not owned
    std::recursive_mutex FCriticalSection;
    std::string          FText;  // the pending part of the line on redirected output
};
}  // namespace app
