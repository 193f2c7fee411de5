#pragma once

// A variant's position and generator for tests: the registered variant's start position,
// optionally replaced by a position string, with its own generator.

#include <memory>
#include <string>

#include "game/uChessMoveGenerator.h"
#include "game/uChessPosition.h"
#include "tests/common/uMoveTexts.h"
#include "variants/uAllGameVariants.h"
#include "variants/uGameVariant.h"

namespace app::test {
inline TGameVariants& TestVariants()
{
    static TGameVariants variants;
    static const bool    registered = (RegisterGameVariants(variants), true);
    (void)registered;
    return variants;
}

struct TVariantGame {
    std::unique_ptr<TChessPosition>      Position;
    std::unique_ptr<TChessMoveGenerator> Generator;

    // The listed moves as texts, separated by blanks.
    std::string MoveTexts() { return test::MoveTexts(*Generator); }
    std::uint64_t Perft(int ADepth)
    {
        TMoveListScope scope(*Generator);
        TMoveList&     list = scope.List();
        if (ADepth <= 1)
            return list.Count;
        std::uint64_t sum = 0;
        for (const TMove* move = list.FirstMove(); move != nullptr; move = list.NextMove()) {
            Position->MakeRevertableMove(*move);
            sum += Perft(ADepth - 1);
            Position->RevertMove(*move);
        }
        return sum;
    }
    // Makes the moves given as texts, revertably.
    void Play(std::initializer_list<const char*> AMoves)
    {
        for (const char* text : AMoves) {
            const std::unique_ptr<TMove> move = Position->StringToMove(text);
            Position->MakeRevertableMove(*move);
        }
    }
};

// APosition empty: the variant's start position. AEvaluate: the generator scores too.
inline TVariantGame MakeGame(const std::string& AVariant, const std::string& APosition = std::string(),
                             bool AEvaluate = false)
{
    TGameVariant* variant = TestVariants().FindByName(AVariant);
    TVariantGame  game;
    std::unique_ptr<TPosition> position = variant->CreateStartPosition();
    game.Position.reset(static_cast<TChessPosition*>(position.release()));
    if (!APosition.empty()) {
        game.Position->FromString(APosition);
        game.Position->InitializeHash();
    }
    std::unique_ptr<TMoveGenerator> generator = variant->CreateMoveGenerator();
    game.Generator.reset(static_cast<TChessMoveGenerator*>(generator.release()));
    game.Generator->SetEvaluate(AEvaluate);
    game.Generator->SetPosition(game.Position.get());
    return game;
}
}  // namespace app::test
