#pragma once

#include "protocols/search/uTimeLevel.h"

namespace app {
// A time per move, read as at least, exactly, on average or at most that time. The time
// fields inherited from TTimeLevel stay zero.
class TMoveTimeLevel : public TTimeLevel {
public:
    bool        StopDepth() const override;
    bool        StopMove() const override;
    bool        StopNode() const override;
    std::string GetAsString() const override;

    TLevelValueType ValueType() const { return FValueType; }
    void            SetValueType(TLevelValueType AValue) { FValueType = AValue; }
    TTimeSpan       Value() const { return FValue; }
    void            SetValue(TTimeSpan AValue) { FValue = AValue; }

private:
    TLevelValueType FValueType = lvtEqual;
    TTimeSpan       FValue     = 0;
};
}  // namespace app
