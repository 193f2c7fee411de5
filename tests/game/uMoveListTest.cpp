#include "game/uMoveList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace app {
namespace {
TMove Move(std::int8_t AFrom, std::int8_t ATo)
{
    return TMove{sizeof(TMove), 0, AFrom, ATo, 1, 0, 0, 0};
}

// The records as (from, to) pairs, read the way the engine reads a list.
std::vector<std::pair<int, int>> Squares(TMoveList& AList)
{
    std::vector<std::pair<int, int>> result;
    for (const TMove* move = AList.FirstMove(); move != nullptr; move = AList.NextMove())
        result.emplace_back(move->FromSquare, move->ToSquare);
    return result;
}

// Writes AMoves from the add position and commits them, as the generators' hot loops do.
void Append(TMoveList& AList, std::initializer_list<TMove> AMoves)
{
    TMove* out = AList.AddPosition();
    for (const TMove& move : AMoves)
        *out++ = move;
    AList.Commit(out);
}
}  // namespace

// Records written past the add position belong to the list only once committed; a commit
// after single adds continues behind them, and the header's size counts every record, so
// the next list opens behind the last one.
TEST(TMoveList, CommitAppendsWhatWasWrittenAfterTheListsRecords)
{
    TMoveStack stack;
    TMoveList* list = stack.GetNewMoveList();
    *list->Add(sizeof(TMove)) = Move(21, 31);
    Append(*list, {Move(22, 32), Move(23, 33)});
    Append(*list, {});
    EXPECT_EQ(list->Count, 3u);
    EXPECT_EQ(list->Size, sizeof(TMoveList) + 3 * sizeof(TMove));
    EXPECT_EQ(Squares(*list), (std::vector<std::pair<int, int>>{{21, 31}, {22, 32}, {23, 33}}));

    TMoveList* next = stack.GetNewMoveList();
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(next), reinterpret_cast<std::uint8_t*>(list) + list->Size);
    Append(*next, {Move(24, 34)});
    EXPECT_EQ(Squares(*list).size(), 3u) << "the next list must not overwrite this one";
    stack.RemovePrevious();
    EXPECT_EQ(stack.LastMoveList(), list);
}

// RemoveIf keeps the others in their order, asks the predicate once per record in list
// order, and leaves the list ready for more records and for the next list behind it.
TEST(TMoveList, RemoveIfKeepsTheOthersInOrder)
{
    struct TCase {
        const char*      Name;
        std::vector<int> Removed;  // indices of the records to drop
    };
    const TCase cases[] = {
        {"none", {}}, {"first", {0}}, {"last", {4}}, {"middle two", {1, 3}}, {"all", {0, 1, 2, 3, 4}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMoveStack stack;
        TMoveList* list = stack.GetNewMoveList();
        Append(*list, {Move(10, 20), Move(11, 21), Move(12, 22), Move(13, 23), Move(14, 24)});
        std::vector<int> asked;
        list->RemoveIf([&](const TMove& AMove) {
            const int index = AMove.FromSquare - 10;
            asked.push_back(index);
            for (const int removed : c.Removed)
                if (removed == index)
                    return true;
            return false;
        });
        EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3, 4}));
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < 5; ++i)
            if (std::find(c.Removed.begin(), c.Removed.end(), i) == c.Removed.end())
                expected.emplace_back(10 + i, 20 + i);
        EXPECT_EQ(Squares(*list), expected);
        EXPECT_EQ(list->Count, expected.size());
        EXPECT_EQ(list->Size, sizeof(TMoveList) + expected.size() * sizeof(TMove));
        for (std::uint64_t i = 0; i < list->Count; ++i)
            EXPECT_EQ(list->Moves()[i].FromSquare, expected[i].first);

        Append(*list, {Move(30, 40)});
        expected.emplace_back(30, 40);
        EXPECT_EQ(Squares(*list), expected);
        TMoveList* next = stack.GetNewMoveList();
        EXPECT_EQ(reinterpret_cast<std::uint8_t*>(next), reinterpret_cast<std::uint8_t*>(list) + list->Size);
    }
}
}  // namespace app
