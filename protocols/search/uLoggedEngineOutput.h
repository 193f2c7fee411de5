#pragma once

#include "protocols/search/uEngineOutput.h"

namespace app {
// Mirrors what is written into the program log: each write bracket becomes one debug entry,
// "–>: " and the bracket's lines. Only while the log takes debug messages; otherwise nothing
// is buffered. The buffer is touched inside the bracket only, under the lock of the class
// below.
class TLoggedEngineOutput : public TEngineOutput {
public:
    using inherited = TEngineOutput;

    void StartWrite() override { }
    void StopWrite() override;
    void Write(const std::string& AText, TTextType ATextType) override;
    void WriteLine(const std::string& AText, TTextType ATextType) override;

private:
    std::string FText;  // the log buffer of the current bracket
};
}  // namespace app
