#pragma once

// The position of "crazyhouse": captured pieces go to the capturing side's pocket (the
// position's captured pieces) and come back as drops. Promoted pieces are marked, so a captured
// promoted piece enters the pocket as a pawn; the position string writes the marker as "~"
// after the piece letter and the pocket in brackets after the placement:
// rnbQ~kb1r/…/RNBQKBNR[PPQ] b KQkq - 0 5. Belongs to one thread, as every position.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/uChessPosition.h"

namespace app {
class TCrazyhouseChessPosition final : public TChessPosition {
public:
    using inherited = TChessPosition;

    TCrazyhouseChessPosition();

    void                       Assign(const TPosition& ASource) override;
    // The chess key with the pocket's: every (side, kind, count) in the pocket has a key, so
    // positions that differ only in pocket never share one.
    THash                      GetHash() const override;
    std::unique_ptr<TPosition> Clone() const override;
    void                       DoMove(const TMove& AMove) override;
    void                       MakeRevertableMove(const TMove& AMove) override;
    void                       RevertMove(const TMove& AMove) override;

    // The chess placement with the promotion markers, then the pocket when it is not empty.
    std::string BoardToString() const override;
    std::string PieceMarker(std::int64_t ASquare) const override;
    // Accepts the markers; raises EConvertError for a marker on a pawn, a king or nothing.
    void        ReadBoard(const std::string& ALine, std::size_t& AInLineIndex, TChessPositionRecord& ARecord) const override;
    // Raises EConvertError for a character of the pocket that is no piece.
    void        ReadCapturedPieces(const std::string& ALine, std::size_t& AInLineIndex,
                                   TChessPositionRecord& ARecord) const override;
    // The chess fields and the markers.
    void        Adopt(const TPositionRecord& ARecord) override;

    bool IsPromoted(std::int64_t ASquare) const { return FPromoted[static_cast<std::size_t>(ASquare & 127)]; }

private:
    std::array<bool, 128> FPromoted{};  // per square: the piece there was a pawn
};
}  // namespace app
