#pragma once

// Chess from a randomly drawn start arrangement: "chess960", "shuffle" and "random256". Each
// arrangement has a number; the variant draws one with its own generator for every start
// position, and a generator routine turns the number into White's half of the board, mirrored
// for Black. Everything else is chess.

#include <cstdint>
#include <memory>

#include "variants/uChessGameVariant.h"

namespace app {
class TRandomGenerator;

// Generator routines. REQUIRES: ABoard holds the standard start arrangement; it is rewritten.
class TChess960RandomPosition {
public:
    static constexpr std::uint32_t cCount = 960;  // numbers 0 … 959; 518 is the standard array
    static void Generate(std::int64_t AId, TChessBoard& ABoard);
};
class TShuffleChessRandomPosition {
public:
    static constexpr std::uint32_t cCount = 2880;
    static void Generate(std::int64_t AId, TChessBoard& ABoard);
};
class TRandom256ChessRandomPosition {
public:
    static constexpr std::uint32_t cCount = 256;  // bit x set: the pawn of file x on rank 3
    static void Generate(std::int64_t AId, TChessBoard& ABoard);
};

class TRandomChessGameVariant : public TChessGameVariant {
public:
    TRandomChessGameVariant();
    ~TRandomChessGameVariant() override;

    std::unique_ptr<TPosition>   CreateStartPosition() override;
    // Draws a number and builds its arrangement.
    std::unique_ptr<TChessBoard> CreateBoard() override;

    // Properties. Assigning a generator does not free the previous one; the caller keeps
    // ownership of what it assigns (the variant frees only the one it created).
    TRandomGenerator* RandomGenerator() const { return FRandomGenerator; }
    void              SetRandomGenerator(TRandomGenerator* AValue) { FRandomGenerator = AValue; }

protected:
    virtual std::uint32_t ArrangementCount() const                             = 0;
    virtual void          Arrange(std::int64_t AId, TChessBoard& ABoard) const = 0;
    // Castling written "O-O" and rights as file letters.
    virtual bool          UseCastleTexts() const                               = 0;

private:
    std::unique_ptr<TRandomGenerator> FOwnGenerator;
    TRandomGenerator*                 FRandomGenerator;  // FOwnGenerator or the caller's
};

class TChess960GameVariant final : public TRandomChessGameVariant {
public:
    TChess960GameVariant();

    bool Chess960Castling() const override { return true; }

protected:
    std::uint32_t ArrangementCount() const override { return TChess960RandomPosition::cCount; }
    void Arrange(std::int64_t AId, TChessBoard& ABoard) const override { TChess960RandomPosition::Generate(AId, ABoard); }
    bool UseCastleTexts() const override { return true; }
};

class TShuffleChessGameVariant final : public TRandomChessGameVariant {
public:
    TShuffleChessGameVariant();

    bool ShuffledCastling() const override { return true; }

protected:
    std::uint32_t ArrangementCount() const override { return TShuffleChessRandomPosition::cCount; }
    void Arrange(std::int64_t AId, TChessBoard& ABoard) const override { TShuffleChessRandomPosition::Generate(AId, ABoard); }
    bool UseCastleTexts() const override { return false; }
};

class TRandom256ChessGameVariant final : public TRandomChessGameVariant {
public:
    TRandom256ChessGameVariant();

protected:
    std::uint32_t ArrangementCount() const override { return TRandom256ChessRandomPosition::cCount; }
    void Arrange(std::int64_t AId, TChessBoard& ABoard) const override { TRandom256ChessRandomPosition::Generate(AId, ABoard); }
    bool UseCastleTexts() const override { return true; }
};
}  // namespace app
