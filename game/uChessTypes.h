#pragma once

// Value types shared by the whole game model: cell codes, chess pieces, castling vocabulary,
// piece languages and their letters.

#include <array>
#include <cstdint>

namespace app {
// Cell values of a board: 0 empty, 127 off the board (border and holes), anything else a piece.
constexpr std::int8_t cEmptySquare    = 0;
constexpr std::int8_t cOffBoardSquare = 127;

// Chess pieces of White; Black's are negated.
constexpr std::int8_t cPawn   = 1;
constexpr std::int8_t cKnight = 2;
constexpr std::int8_t cBishop = 3;
constexpr std::int8_t cRook   = 4;
constexpr std::int8_t cQueen  = 5;
constexpr std::int8_t cKing   = 6;

// One side's piece kind: the unsigned code 1 … 6.
using TOneSideChessPiece = std::uint8_t;

constexpr bool PieceOnSquare(std::int8_t ASquare)
{
    return ASquare != cEmptySquare && ASquare != cOffBoardSquare;
}

enum TCastleType : std::uint8_t { caKingSide, caQueenSide };
enum TCastlePiece : std::uint8_t { caKingRook, caQueenRook, caKing };

// Per side (White first): king-side rook square, queen-side rook square, king square; 0 = none.
using TCastles = std::array<std::int8_t, 6>;
inline std::int8_t& CastleByte(TCastles& ACastles, int APlayer, TCastlePiece APiece)
{
    return ACastles[static_cast<std::size_t>(APlayer * 3 + APiece)];
}

// Cell values of the first 64 used squares in used-square order.
using TPackedBoard = std::array<std::int8_t, 64>;

enum TPieceLanguage : std::uint8_t {
    plUnicode,
    plCzech,
    plDanish,
    plDutch,
    plEnglish,
    plEstonian,
    plFinnish,
    plFrench,
    plGerman,
    plHungarian,
    plIcelandic,
    plItalian,
    plNorwegian,
    plPolish,
    plPortuguese,
    plRomanian,
    plSpanish,
    plSwedish
};

// Upper-case letters pawn … king per language; the entry of plUnicode is unused.
constexpr std::array<const char*, 18> cPieceLetters = {
    "      ", "PJSVDK", "BSLTDK", "OPLTDK", "PNBRQK", "PROVLK", "PRLTDK", "PCFTDR", "BSLTDK",
    "GHFBVK", "PRBHDK", "PCATDR", "BSLTDK", "PSGWHK", "PCBTDR", "PCNTDR", "PCATDR", "BSLTDK"};

// Figurines of the signed codes −6 … 6 (UTF-8), a blank for 0.
constexpr std::array<const char*, 13> cPieceFigurines = {
    "\u265A", "\u265B", "\u265C", "\u265D", "\u265E", "\u265F", " ",
    "\u2659", "\u2658", "\u2657", "\u2656", "\u2655", "\u2654"};
}  // namespace app
