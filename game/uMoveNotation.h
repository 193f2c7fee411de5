#pragma once

#include <cstdint>

namespace app {
// The dialects protocols read and write moves in. The protocol chooses one, from the variant
// where the variant matters (UCI asks whether the variant castles the Chess960 way); the
// position writes and reads its moves in it, so the engine holds no game's move text.
enum TMoveNotation : std::uint8_t {
    mnUCI,          // coordinates "e2e4", promotions "e7e8q", drops "P@e4", castling "e1g1" (the
                    // king onto its rook where "e1f1" would read as a king step)
    mnUCIChess960,  // as mnUCI, but castling as the king taking its own rook: "e1h1"
    mnWinBoard,     // as mnUCI for chess; shogi as xboard draws its board: "c3c4", "b2h8+", "P@e4"
    mnUSI,          // shogi's "7g7f", "7g7f+", "P*5e": no game of the program writes it yet
    mnWinBoardCastleTexts,  // as mnWinBoard, castling "O-O" / "O-O-O" (Chess960, shuffle chess)
};
}  // namespace app
