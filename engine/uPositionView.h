#pragma once

// The diagnostic pictures of the rules layer's state (ShowBoard, Eval). The position and the
// move generator only hold the data; drawing it on the console is the program's business.

namespace app {
class TMoveGenerator;
class TPosition;

// The board with file letters and rank numbers around it, squares in two greys, the pieces in
// English letters (white on white, black on black) and the captured pieces below. Nothing for
// a game family without a picture.
void WriteBoardToConsole(const TPosition& APosition);
// The evaluation table of the generator's last scoring (name, White, Black and their
// difference) through the program's message output; nothing without one, or for a generator
// without a table.
void WriteScoresToOutput(const TMoveGenerator& AMoveGenerator);
}  // namespace app
