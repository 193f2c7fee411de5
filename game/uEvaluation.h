#pragma once

// Static evaluation tables. TEvaluation owns a time-seeded generator used only when
// RandomValue asks for jittered weights (nothing in the program sets it).

#include <array>
#include <cstdint>
#include <memory>

namespace app {
class TRandomGenerator;
class TSquaredBoard;

class TEvaluation {
public:
    TEvaluation();
    TEvaluation(const TEvaluation&)            = delete;
    TEvaluation& operator=(const TEvaluation&) = delete;
    virtual ~TEvaluation();

    virtual void Update() = 0;  // rebuilds every table

    // AValue unchanged while RandomValue is 0, else scaled by (100 + d) / 100 with d drawn
    // from −RandomValue … +RandomValue, rounded half away from zero.
    std::int64_t Jitter(std::int64_t AValue);

    std::int64_t RandomValue() const { return FRandomValue; }
    void         SetRandomValue(std::int64_t AValue) { FRandomValue = AValue; }

private:
    std::unique_ptr<TRandomGenerator> FRandomGenerator;
    std::int64_t                      FRandomValue = 0;
};

class TSquaredBoardEvaluation : public TEvaluation {
public:
    const TSquaredBoard* SquaredBoard() const { return FSquaredBoard; }
    // Not owned; setting it rebuilds the tables.
    void SetSquaredBoard(const TSquaredBoard* AValue)
    {
        FSquaredBoard = AValue;
        Update();
    }

    void Update() override;

    std::array<std::int8_t, 128> Pri{};  // centrality: 1 on the edge, 4 in the centre of 8 × 8

protected:
    const TSquaredBoard* FSquaredBoard = nullptr;
};

// Division rounded half away from zero.
std::int64_t RoundedDivision(std::int64_t ANumerator, std::int64_t ADenominator);
}  // namespace app
