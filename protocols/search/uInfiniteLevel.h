#pragma once

#include "protocols/search/uCustomLevel.h"

namespace app {
// No limit: it never asks to stop.
class TInfiniteLevel final : public TCustomLevel {
public:
    std::string GetAsString() const override { return "Infinite"; }
};
}  // namespace app
