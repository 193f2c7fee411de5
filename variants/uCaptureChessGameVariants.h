#pragma once

// "atomic" and "crazyhouse": two variants that change what a capture does.

#include <memory>

#include "variants/uChessGameVariant.h"

namespace app {
class TAtomicChessGameVariant final : public TChessGameVariant {
public:
    TAtomicChessGameVariant();
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;

protected:
    std::unique_ptr<TChessPosition> NewPosition() const override;
};

class TCrazyhouseChessGameVariant final : public TChessGameVariant {
public:
    TCrazyhouseChessGameVariant();
    std::unique_ptr<TMoveGenerator> CreateMoveGenerator() const override;

protected:
    std::unique_ptr<TChessPosition> NewPosition() const override;
};
}  // namespace app
