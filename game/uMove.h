#pragma once

// The move record shared by chess, its variants and the shogi family. Every record begins
// with its own size, so move lists may hold records of any size; chess moves take 8 bytes.

#include <cstdint>

namespace app {
enum TMoveKind : std::int8_t {
    mkOrdinary        = 0,
    // 2 … 6: promotion; the kind is the unsigned code of the new piece
    mkDrop            = 15,
    mkKingSideCastle  = 16,  // to-square = the king's destination
    mkQueenSideCastle = 17,
    mkEnPassant       = 18,  // to-square = the square passed over; captured byte 0
    mkDoubleStep      = 19
};

struct TMove {
    std::uint8_t Size;           // 8; 0 in records made from text
    std::uint8_t Priority;       // ordering priority filled by the generator
    std::int8_t  FromSquare;     // for a drop 0, or the to-square in generated drops
    std::int8_t  ToSquare;
    std::int8_t  MovingPiece;    // signed code; 0 = the null move
    std::int8_t  CapturedPiece;  // signed code of the piece on the to-square; 0 = none
    std::int8_t  Kind;           // TMoveKind or a promotion kind
    std::uint8_t Spare;
};
static_assert(sizeof(TMove) == 8);

constexpr bool IsPromotion(std::int8_t AKind)
{
    return AKind >= 2 && AKind <= 14;
}
}  // namespace app
