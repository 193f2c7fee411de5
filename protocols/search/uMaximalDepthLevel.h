#pragma once

#include "protocols/search/uCustomLevel.h"

namespace app {
// A depth in plies: no iteration starts once it is reached.
class TMaximalDepthLevel : public TCustomLevel {
public:
    bool        StopDepth() const override;
    std::string GetAsString() const override { return "Maximal Depth: " + std::to_string(FValue); }

    int  Value() const { return FValue; }
    void SetValue(int AValue) { FValue = AValue; }

private:
    int FValue = 0;
};
}  // namespace app
