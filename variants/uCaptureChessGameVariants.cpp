/*
 * Supplies the names, engine settings and matching position and generator classes of two variants,
 * while the starting board and the assembly of the start position stay with the base class.
 * Position and generator belong together: the atomic generator expects captures to explode, which
 * a plain chess position would not do.
 */
#include "variants/uCaptureChessGameVariants.h"

#include "variants/uAtomicChessMoveGenerator.h"
#include "variants/uAtomicChessPosition.h"
#include "variants/uCrazyhouseChessMoveGenerator.h"
#include "variants/uCrazyhouseChessPosition.h"

namespace app {
TAtomicChessGameVariant::TAtomicChessGameVariant()
{
    SetName("atomic");
    SetURL("https://lichess.org/variant/atomic");
    SetXBoard({.OwnRules = true});
}

std::unique_ptr<TMoveGenerator> TAtomicChessGameVariant::CreateMoveGenerator() const
{
    return std::make_unique<TAtomicChessMoveGenerator>();
}

// Returned without a board; the base's CreateStartPosition attaches one and sets castling rights
// and key.
std::unique_ptr<TChessPosition> TAtomicChessGameVariant::NewPosition() const
{
    return std::make_unique<TAtomicChessPosition>();
}

TCrazyhouseChessGameVariant::TCrazyhouseChessGameVariant()
{
    SetName("crazyhouse");
    SetURL("https://lichess.org/variant/crazyhouse");
    SetXBoard({.OwnRules = true});
}

std::unique_ptr<TMoveGenerator> TCrazyhouseChessGameVariant::CreateMoveGenerator() const
{
    return std::make_unique<TCrazyhouseChessMoveGenerator>();
}

std::unique_ptr<TChessPosition> TCrazyhouseChessGameVariant::NewPosition() const
{
    return std::make_unique<TCrazyhouseChessPosition>();
}
}  // namespace app
