#pragma once

#include "game/uMoveNotation.h"
#include "protocols/uConsoleEngine.h"

namespace app {
class TGameVariant;

// The line xboard: makes the program a WinBoard/XBoard engine for the rest of the run. Nothing
// is written until the GUI sends protover.
class TXBoardCommand final : public TProtocolCommand {
public:
    TXBoardCommand();

protected:
    void ExecuteNoParam() override;
};

// WinBoard's moves: coordinates, and castling in Chess960 games as the king taking its own rook,
// which xboard reads as castling there (it sends "O-O" itself, which the engine reads too).
TMoveNotation WinBoardMoveNotation(const TGameVariant& AVariant);
}  // namespace app
