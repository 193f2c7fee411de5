#include "variants/uShogiMoveGenerator.h"

#include "variants/uShogiPosition.h"

namespace app {
namespace {
// Direction bits as Black sees them; White's are turned by half a circle.
constexpr std::uint8_t cN     = 1 << 0;
constexpr std::uint8_t cNE    = 1 << 1;
constexpr std::uint8_t cE     = 1 << 2;
constexpr std::uint8_t cSE    = 1 << 3;
constexpr std::uint8_t cS     = 1 << 4;
constexpr std::uint8_t cSW    = 1 << 5;
constexpr std::uint8_t cW     = 1 << 6;
constexpr std::uint8_t cNW    = 1 << 7;
constexpr std::uint8_t cOrth  = cN | cE | cS | cW;
constexpr std::uint8_t cDiag  = cNE | cSE | cSW | cNW;
constexpr std::uint8_t cGold  = cN | cNE | cNW | cE | cW | cS;
constexpr std::uint8_t cSilver = cN | cNE | cNW | cSE | cSW;

constexpr std::uint8_t Turned(std::uint8_t AMask)
{
    return static_cast<std::uint8_t>((AMask << 4) | (AMask >> 4));
}
constexpr std::int8_t Kind(std::int8_t APiece)
{
    return APiece < 0 ? static_cast<std::int8_t>(-APiece) : APiece;
}
}  // namespace

void TShogiMoveGenerator::SetPosition(TPosition* APosition)
{
    inherited::SetPosition(APosition);
    FShogiPosition = static_cast<TShogiPosition*>(APosition);
    FStride        = -1;
    if (FShogiPosition != nullptr)
        PrepareShogiTables();
}

void TShogiMoveGenerator::PrepareShogiTables()
{
    const TChessBoard& board = FShogiPosition->Board();
    FStride = board.SqXC2();
    FWidth  = board.SqXC();
    FHeight = board.SqYC();
    FRules  = TShogiRules::ForBoard(FWidth, FHeight);
    const std::int64_t s = FStride;
    FDir       = {s, s + 1, 1, 1 - s, -s, -s - 1, -1, s - 1};
    FKnight[0] = {2 * s + 1, 2 * s - 1};
    FKnight[1] = {-2 * s - 1, -2 * s + 1};

    std::array<std::uint8_t, 16> steps{};
    std::array<std::uint8_t, 16> slides{};
    steps[cShogiPawn]   = cN;
    slides[cShogiLance] = cN;
    steps[cShogiSilver] = cSilver;
    for (std::int8_t kind : {cShogiGold, cShogiPromotedPawn, cShogiPromotedLance, cShogiPromotedKnight,
                             cShogiPromotedSilver})
        steps[static_cast<std::size_t>(kind)] = cGold;
    steps[cShogiKing]            = cOrth | cDiag;
    slides[cShogiBishop]         = cDiag;
    slides[cShogiRook]           = cOrth;
    slides[cShogiPromotedBishop] = cDiag;
    steps[cShogiPromotedBishop]  = cOrth;
    slides[cShogiPromotedRook]   = cOrth;
    steps[cShogiPromotedRook]    = cDiag;
    if (FRules.Game == sgDobutsu) {
        // Elephant and giraffe take one step.
        steps[cShogiBishop]  = cDiag;
        steps[cShogiRook]    = cOrth;
        slides[cShogiBishop] = 0;
        slides[cShogiRook]   = 0;
    }
    FStepKinds  = {};
    FSlideKinds = {};
    for (int side = 0; side < 2; ++side)
        for (std::size_t kind = 0; kind < 16; ++kind) {
            FStepMask[side][kind]  = side == 0 ? steps[kind] : Turned(steps[kind]);
            FSlideMask[side][kind] = side == 0 ? slides[kind] : Turned(slides[kind]);
            for (int a = 0; a < 8; ++a) {
                if (((FStepMask[side][kind] | FSlideMask[side][kind]) >> a) & 1)
                    FStepKinds[side][a] |= static_cast<std::uint16_t>(1u << kind);
                if ((FSlideMask[side][kind] >> a) & 1)
                    FSlideKinds[side][a] |= static_cast<std::uint16_t>(1u << kind);
            }
        }
    FFarDistance = {};
    FColumn      = {};
    for (std::int64_t y = 0; y < FHeight; ++y)
        for (std::int64_t x = 0; x < FWidth; ++x) {
            const auto square      = static_cast<std::size_t>(board.XYToI(x, y));
            FFarDistance[0][square] = static_cast<std::uint8_t>(FHeight - 1 - y);
            FFarDistance[1][square] = static_cast<std::uint8_t>(y);
            FColumn[square]         = static_cast<std::uint8_t>(x);
        }
}

bool TShogiMoveGenerator::Attacked(std::int64_t ATarget, int ABy) const
{
    const std::int8_t* cells = FCells;
    for (int a = 0; a < 8; ++a) {
        const std::int64_t dir = FDir[static_cast<std::size_t>(a)];
        std::int64_t       p   = ATarget - dir;
        std::int8_t        c   = cells[p];
        if (c == cEmptySquare) {
            const std::uint16_t sliders = FSlideKinds[static_cast<std::size_t>(ABy)][static_cast<std::size_t>(a)];
            if (sliders == 0)
                continue;
            do {
                p -= dir;
                c = cells[p];
            } while (c == cEmptySquare);
            if (IsSide(c, ABy) && ((sliders >> Kind(c)) & 1))
                return true;
        } else if (IsSide(c, ABy) &&
                   ((FStepKinds[static_cast<std::size_t>(ABy)][static_cast<std::size_t>(a)] >> Kind(c)) & 1)) {
            return true;
        }
    }
    if (FRules.Game == sgShogi) {
        const auto knight = static_cast<std::int8_t>(ABy == 0 ? cShogiKnight : -cShogiKnight);
        for (std::int64_t jump : FKnight[static_cast<std::size_t>(ABy)])
            if (cells[ATarget - jump] == knight)
                return true;
    }
    return false;
}

bool TShogiMoveGenerator::PawnDropMates(std::int64_t ATo, std::int64_t AKing, int AUs)
{
    std::int8_t* cells = FCells;
    const int    them  = AUs ^ 1;
    const auto   pawn  = static_cast<std::int8_t>(AUs == 0 ? cShogiPawn : -cShogiPawn);
    cells[ATo]         = pawn;
    bool mates         = true;
    // The king's escapes, the captured pawn among them.
    const std::int8_t king = cells[AKing];
    cells[AKing]           = cEmptySquare;
    for (int a = 0; a < 8 && mates; ++a) {
        const std::int64_t e = AKing + FDir[static_cast<std::size_t>(a)];
        const std::int8_t  c = cells[e];
        if (c != cOffBoardSquare && !IsSide(c, them) && !Attacked(e, AUs))
            mates = false;
    }
    cells[AKing] = king;
    // Another piece taking the pawn, unless that exposes the king.
    auto takes = [&](std::int64_t AFrom) {
        const std::int8_t piece = cells[AFrom];
        cells[AFrom]            = cEmptySquare;
        cells[ATo]              = piece;
        const bool safe         = !Attacked(AKing, AUs);
        cells[ATo]              = pawn;
        cells[AFrom]            = piece;
        return safe;
    };
    for (int a = 0; a < 8 && mates; ++a) {
        const std::int64_t dir = FDir[static_cast<std::size_t>(a)];
        std::int64_t       p   = ATo - dir;
        std::int8_t        c   = cells[p];
        std::uint16_t      kinds = FStepKinds[static_cast<std::size_t>(them)][static_cast<std::size_t>(a)];
        if (c == cEmptySquare) {
            kinds = FSlideKinds[static_cast<std::size_t>(them)][static_cast<std::size_t>(a)];
            if (kinds == 0)
                continue;
            do {
                p -= dir;
                c = cells[p];
            } while (c == cEmptySquare);
        }
        if (IsSide(c, them) && Kind(c) != cShogiKing && ((kinds >> Kind(c)) & 1) && takes(p))
            mates = false;
    }
    if (mates && FRules.Game == sgShogi) {
        const auto knight = static_cast<std::int8_t>(them == 0 ? cShogiKnight : -cShogiKnight);
        for (std::int64_t jump : FKnight[static_cast<std::size_t>(them)])
            if (cells[ATo - jump] == knight && takes(ATo - jump))
                mates = false;
    }
    cells[ATo] = cEmptySquare;
    return mates;
}

template <bool ACount>
std::uint64_t TShogiMoveGenerator::Run(TMove* AOut)
{
    const TChessBoard& board = FShogiPosition->Board();
    if (board.SqXC2() != FStride || board.SqYC() != FHeight || board.SqXC() != FWidth)
        PrepareShogiTables();
    std::int8_t* const cells = FShogiPosition->Board().Squares().data();
    FCells                   = cells;
    const int us             = FShogiPosition->Side();
    const int them           = us ^ 1;
    const bool dobutsu       = FRules.Game == sgDobutsu;

    // The board in used-square order (Black from the top row, White from the bottom).
    std::int8_t        pieces[128];
    std::int8_t        empties[128];
    std::int64_t       pieceCount = 0, emptyCount = 0;
    std::int64_t       king = 0, enemyKing = 0;
    std::uint32_t      pawnFiles = 0;
    const std::int8_t* used  = board.UsedSquares().data();
    const std::int64_t count = board.UsedSquareCount();
    for (std::int64_t n = 0; n < count; ++n) {
        const std::int8_t square = used[us == 0 ? n : count - 1 - n];
        const std::int8_t cell   = cells[square];
        if (cell == cEmptySquare) {
            empties[emptyCount++] = square;
        } else if (IsSide(cell, us)) {
            const std::int8_t kind = Kind(cell);
            if (kind == cShogiKing)
                king = square;
            else
                pieces[pieceCount++] = square;
            if (kind == cShogiPawn)
                pawnFiles |= 1u << FColumn[static_cast<std::size_t>(square)];
        } else if (Kind(cell) == cShogiKing) {
            enemyKing = square;
        }
    }
    // Dobutsu's try: the lion that has just reached its far rank unattacked has won.
    if (dobutsu && enemyKing != 0 && FFarDistance[static_cast<std::size_t>(them)][static_cast<std::size_t>(enemyKing)] == 0 &&
        !Attacked(enemyKing, us))
        return 0;

    if (++FStamp == 0) {
        FEvasion.fill(0);
        FPinStamp.fill(0);
        FStamp = 1;
    }
    const std::uint32_t stamp  = FStamp;
    int                 checks = 0;
    if (king != 0) {
        for (int a = 0; a < 8; ++a) {
            const std::int64_t dir     = FDir[static_cast<std::size_t>(a)];
            const auto         towards = static_cast<std::size_t>((a + 4) & 7);  // from the far piece to the king
            std::int64_t       p       = king + dir;
            std::int8_t        c       = cells[p];
            while (c == cEmptySquare) {
                p += dir;
                c = cells[p];
            }
            if (IsSide(c, them)) {
                const bool adjacent = p == king + dir;
                const std::uint16_t kinds = adjacent ? FStepKinds[static_cast<std::size_t>(them)][towards]
                                                     : FSlideKinds[static_cast<std::size_t>(them)][towards];
                if ((kinds >> Kind(c)) & 1) {
                    ++checks;
                    for (std::int64_t q = king + dir; q != p + dir; q += dir)
                        FEvasion[static_cast<std::size_t>(q)] = stamp;
                }
            } else if (IsSide(c, us) && FSlideKinds[static_cast<std::size_t>(them)][towards] != 0) {
                const std::int64_t own = p;
                do {
                    p += dir;
                    c = cells[p];
                } while (c == cEmptySquare);
                if (IsSide(c, them) && ((FSlideKinds[static_cast<std::size_t>(them)][towards] >> Kind(c)) & 1)) {
                    FPinStamp[static_cast<std::size_t>(own)] = stamp;
                    FPinAxis[static_cast<std::size_t>(own)]  = static_cast<std::uint8_t>(a & 3);
                }
            }
        }
        if (FRules.Game == sgShogi) {
            const auto knight = static_cast<std::int8_t>(them == 0 ? cShogiKnight : -cShogiKnight);
            for (std::int64_t jump : FKnight[static_cast<std::size_t>(them)])
                if (cells[king - jump] == knight) {
                    ++checks;
                    FEvasion[static_cast<std::size_t>(king - jump)] = stamp;
                }
        }
    }

    std::uint64_t result = 0;
    TMove*        out    = AOut;
    auto emit = [&](std::int64_t AFrom, std::int64_t ATo, std::int8_t APiece, std::int8_t ACaptured,
                    std::int8_t AKind) {
        if (ACount)
            ++result;
        else
            *out++ = TMove{sizeof(TMove), 0, static_cast<std::int8_t>(AFrom), static_cast<std::int8_t>(ATo),
                           APiece, ACaptured, AKind, 0};
    };
    const auto& far = FFarDistance[static_cast<std::size_t>(us)];
    const std::int64_t zone = FRules.ZoneDepth;
    // A board move with its promotion choices.
    auto add = [&](std::int64_t AFrom, std::int64_t ATo, std::int8_t APiece, std::int8_t ACaptured,
                   std::int8_t AKind) {
        const std::int8_t promoted = ShogiPromoted(AKind);
        const std::uint8_t toFar   = far[static_cast<std::size_t>(ATo)];
        bool canPromote;
        bool mustPromote;
        if (dobutsu) {
            canPromote  = AKind == cShogiPawn && toFar == 0;
            mustPromote = false;
        } else {
            canPromote  = promoted != 0 && (toFar < zone || far[static_cast<std::size_t>(AFrom)] < zone);
            mustPromote = ((AKind == cShogiPawn || AKind == cShogiLance) && toFar == 0) ||
                          (AKind == cShogiKnight && toFar <= 1);
        }
        if (canPromote)
            emit(AFrom, ATo, APiece, ACaptured, promoted);
        if (!mustPromote)
            emit(AFrom, ATo, APiece, ACaptured, mkOrdinary);
    };
    auto target = [&](std::int64_t ATo, std::int8_t ACell) {
        return (ACell == cEmptySquare || IsSide(ACell, them)) &&
               (checks == 0 || FEvasion[static_cast<std::size_t>(ATo)] == stamp);
    };

    if (checks < 2) {
        const auto& stepMasks  = FStepMask[static_cast<std::size_t>(us)];
        const auto& slideMasks = FSlideMask[static_cast<std::size_t>(us)];
        for (std::int64_t n = 0; n < pieceCount; ++n) {
            const std::int64_t s      = pieces[n];
            const std::int8_t  piece  = cells[s];
            const std::int8_t  kind   = Kind(piece);
            const bool         pinned = FPinStamp[static_cast<std::size_t>(s)] == stamp;
            const int          axis   = FPinAxis[static_cast<std::size_t>(s)];
            unsigned           mask   = stepMasks[static_cast<std::size_t>(kind)];
            while (mask != 0) {
                const int a = __builtin_ctz(mask);
                mask &= mask - 1;
                if (pinned && (a & 3) != axis)
                    continue;
                const std::int64_t t = s + FDir[static_cast<std::size_t>(a)];
                const std::int8_t  c = cells[t];
                if (target(t, c))
                    add(s, t, piece, c, kind);
            }
            if (kind == cShogiKnight && !pinned)
                for (std::int64_t jump : FKnight[static_cast<std::size_t>(us)]) {
                    const std::int64_t t = s + jump;
                    const std::int8_t  c = cells[t];
                    if (c != cOffBoardSquare && target(t, c))
                        add(s, t, piece, c, kind);
                }
            mask = slideMasks[static_cast<std::size_t>(kind)];
            while (mask != 0) {
                const int a = __builtin_ctz(mask);
                mask &= mask - 1;
                if (pinned && (a & 3) != axis)
                    continue;
                const std::int64_t dir = FDir[static_cast<std::size_t>(a)];
                for (std::int64_t t = s + dir;; t += dir) {
                    const std::int8_t c = cells[t];
                    if (c == cEmptySquare) {
                        if (checks == 0 || FEvasion[static_cast<std::size_t>(t)] == stamp)
                            add(s, t, piece, c, kind);
                        continue;
                    }
                    if (IsSide(c, them) && (checks == 0 || FEvasion[static_cast<std::size_t>(t)] == stamp))
                        add(s, t, piece, c, kind);
                    break;
                }
            }
        }
    }
    if (king != 0) {
        const std::int8_t piece = cells[king];
        cells[king]             = cEmptySquare;
        for (int a = 0; a < 8; ++a) {
            const std::int64_t t = king + FDir[static_cast<std::size_t>(a)];
            const std::int8_t  c = cells[t];
            if ((c == cEmptySquare || IsSide(c, them)) && !Attacked(t, them))
                emit(king, t, piece, c, mkOrdinary);
        }
        cells[king] = piece;
    }
    if (checks < 2) {
        const TShogiCapturedPieces& hands   = FShogiPosition->CapturedPieces();
        const std::int64_t          forward = FDir[us == 0 ? 0 : 4];
        for (std::int8_t kind = cShogiRook; kind >= cShogiPawn; --kind) {
            if (hands.Count(us, kind) <= 0)
                continue;
            const auto piece = static_cast<std::int8_t>(us == 0 ? kind : -kind);
            // Ranks from the far one on which the piece could never move.
            const std::uint8_t dead = dobutsu                                             ? 0
                                    : kind == cShogiPawn || kind == cShogiLance ? 1
                                    : kind == cShogiKnight                              ? 2
                                                                                        : 0;
            for (std::int64_t n = 0; n < emptyCount; ++n) {
                const std::int64_t t = empties[n];
                if (checks != 0 && FEvasion[static_cast<std::size_t>(t)] != stamp)
                    continue;
                if (far[static_cast<std::size_t>(t)] < dead)
                    continue;
                if (kind == cShogiPawn && !dobutsu) {
                    if ((pawnFiles >> FColumn[static_cast<std::size_t>(t)]) & 1)
                        continue;
                    if (t + forward == enemyKing && PawnDropMates(t, enemyKing, us))
                        continue;
                }
                emit(t, t, piece, cEmptySquare, mkDrop);
            }
        }
    }
    if (!ACount)
        result = static_cast<std::uint64_t>(out - AOut);
    return result;
}

TMoveList* TShogiMoveGenerator::Generate()
{
    FMoveList = TMoveGenerator::Generate();
    TMove* start = FMoveList->AddPosition();
    const std::uint64_t listed = Run<false>(start);
    FMoveList->Commit(start + listed);
    if (Evaluate())
        UpdateScore();
    return FMoveList;
}

std::uint64_t TShogiMoveGenerator::CountMoves()
{
    return Run<true>(nullptr);
}

std::int64_t TShogiMoveGenerator::PieceValue(std::int8_t AKind) const
{
    // Dobutsu's pieces take single steps: values by how many squares they reach.
    static constexpr std::array<std::int64_t, 15> cShogi = {0,   100, 350, 400, 550, 600,  800, 1000,
                                                            0,   600, 600, 600, 600, 1050, 1250};
    static constexpr std::array<std::int64_t, 15> cDobutsu = {0, 100, 0, 0, 0, 0, 300, 400, 0, 500, 0, 0, 0, 0, 0};
    const auto kind = static_cast<std::size_t>(AKind < 0 ? -AKind : AKind);
    if (kind >= cShogi.size())
        return 0;
    return FRules.Game == sgDobutsu ? cDobutsu[kind] : cShogi[kind];
}

void TShogiMoveGenerator::UpdateScore()
{
    if (FShogiPosition == nullptr)
        return;
    FScores.Clear();
    const TChessBoard& board = FShogiPosition->Board();
    const TSquares&    cells = board.Squares();
    for (std::int64_t i = 0; i < board.UsedSquareCount(); ++i) {
        const std::int8_t cell = cells[static_cast<std::size_t>(board.UsedSquares()[static_cast<std::size_t>(i)])];
        if (PieceOnSquare(cell))
            FScores.Scores[cell > 0 ? 0 : 1].Add(PieceValue(cell), stMaterial);
    }
    // A piece in hand is worth a little more than on the board: it can go anywhere.
    const TShogiCapturedPieces& hands = FShogiPosition->CapturedPieces();
    for (int side = 0; side < 2; ++side)
        for (std::int8_t kind = cShogiPawn; kind <= cShogiRook; ++kind)
            FScores.Scores[static_cast<std::size_t>(side)].Add(
                hands.Count(side, kind) * PieceValue(kind) * 11 / 10, stMaterial);
    const std::int64_t score = FScores.Scores[0].FTotal - FScores.Scores[1].FTotal;
    FScore = static_cast<std::int16_t>(score > 32000 ? 32000 : score < -32000 ? -32000 : score);
}
}  // namespace app
