#pragma once

#include "protocols/search/uCustomLevel.h"

namespace app {
// A node count, read as at least, exactly, on average or at most that many nodes.
class TNodesLevel : public TCustomLevel {
public:
    bool        StopDepth() const override;
    bool        StopNode() const override;
    std::string GetAsString() const override;

    TLevelValueType ValueType() const { return FValueType; }
    void            SetValueType(TLevelValueType AValue) { FValueType = AValue; }
    std::uint64_t   Value() const { return FValue; }
    void            SetValue(std::uint64_t AValue) { FValue = AValue; }

private:
    TLevelValueType FValueType = lvtMinimal;  // builders choose the type
    std::uint64_t   FValue     = 0;
};
}  // namespace app
