#pragma once

// The diagnostic pictures of the rules layer's state (ShowBoard, Eval). The position and the
// move generator only hold the data; drawing it on the console is the program's business.

#include <string>
#include <vector>

namespace app {
class TMoveGenerator;
class TPosition;

// The board with the names of its files and ranks around it (as its notation writes squares:
// a … h and 1 … 8 in chess, USI's file numbers and rank letters in shogi), squares in two greys,
// the pieces in English letters (the first player's white on white, the second's black on
// black) and the captured pieces, or the shogi hands, below. Nothing for a game family
// without a picture.
void WriteBoardToConsole(const TPosition& APosition);
// The same board as plain text lines (a dot for an empty square), for an output that is no
// console; none for a game family without a picture.
std::vector<std::string> BoardTextLines(const TPosition& APosition);
// The evaluation table of the generator's last scoring (name, the first and the second player
// as the position names them, and their difference) through the program's message output;
// nothing without one, or for a generator without a table.
void WriteScoresToOutput(const TMoveGenerator& AMoveGenerator);
}  // namespace app
