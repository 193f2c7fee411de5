#pragma once

#include "protocols/search/uCustomLevel.h"

namespace app {
// A mate search in a number of plies (UCI go mate n stores 2n).
class TWinInLevel : public TCustomLevel {
public:
    bool        StopDepth() const override;
    std::string GetAsString() const override { return "WinIn " + std::to_string(FValue); }

    int  Value() const { return FValue; }
    void SetValue(int AValue) { FValue = AValue; }

private:
    int FValue = 0;
};
}  // namespace app
