#pragma once

// What xboard is told of a game, and xboard's position texts made into the game's own: both
// follow the variant's xboard facts (TGameVariant::XBoard).

#include <string>
#include <vector>

namespace app {
class TGameVariant;

// The lines that describe a game xboard has no rules for: "setup", the piece slots, the board
// and the start position in xboard's form ("setup (PNBRQKpnbrqk) 8x8+0_fairy <FEN>"), then one
// "piece" line per piece with its moves where the variant gives them.
std::vector<std::string> WinBoardSetupLines(TGameVariant& AVariant);
// xboard's position text as the game's reader takes it. A text without the castling field
// ("… w - 0 1" in nocastle) gets an empty one back, which reads the same whichever field was
// left out; a game whose positions xboard writes in its shogi form gets that form, "rkb/1p1/
// 1P1/BKR[Pb] w 0 1", as its position string, the move number counting plies. Other texts are
// returned as they are. Raises EConvertError for a shogi form whose hands or side are not
// written as xboard writes them.
std::string XBoardPositionText(const TGameVariant& AVariant, const std::string& AText);
}  // namespace app
