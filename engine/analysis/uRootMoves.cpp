/*
 * Decides whether the search may try a root move, using one of two sorted lists picked by a mode
 * flag. Include and Exclude shift a move from one list to the other, while Clear and ExcludeAll
 * choose the mode and empty both. Insertions go through AddSorted, which keeps the order that the
 * binary searches rely on.
 */
#include "engine/analysis/uRootMoves.h"

#include <algorithm>

#include "support/uErrors.h"
#include "support/uTextUtilities.h"

namespace app {
namespace {
using TTextList = std::vector<std::string>;

// ASCII order ignoring letter case; allocation-free because the search asks per root move.
bool TextLess(const std::string& A, const std::string& B)
{
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(),
                                        [](char X, char Y) {
                                            // Compared as unsigned, so characters above 127 sort
                                            // after ASCII whatever the sign of char.
                                            return static_cast<unsigned char>(LowerCaseChar(X))
                                                < static_cast<unsigned char>(LowerCaseChar(Y));
                                        });
}

TTextList::iterator Find(TTextList& AList, const std::string& AMove)
{
    auto position = std::lower_bound(AList.begin(), AList.end(), AMove, TextLess);
    // The position holds the first entry not less than AMove. If AMove is not less than that entry
    // either, the two are equal apart from case, so "E2E4" finds "e2e4".
    if (position != AList.end() && !TextLess(AMove, *position))
        return position;
    return AList.end();
}

bool Contains(const TTextList& AList, const std::string& AMove)
{
    auto position = std::lower_bound(AList.begin(), AList.end(), AMove, TextLess);
    return position != AList.end() && !TextLess(AMove, *position);
}

void Remove(TTextList& AList, const std::string& AMove)
{
    auto position = Find(AList, AMove);
    if (position != AList.end())
        AList.erase(position);
}

void AddSorted(TTextList& AList, const std::string& AMove)
{
    auto position = std::lower_bound(AList.begin(), AList.end(), AMove, TextLess);
    // Tested before the insertion, so this list is unchanged when the error is raised.
    if (position != AList.end() && !TextLess(AMove, *position))
        throw EInvalidOperation("String list does not allow duplicates");
    AList.insert(position, AMove);
}
}  // namespace

void TRootMoves::Clear()
{
    FExcludeAllMode = false;
    FIncludeList.clear();
    FExcludeList.clear();
}

void TRootMoves::ExcludeAll()
{
    // With both lists empty, AcceptMove now refuses every move until Include adds one.
    FExcludeAllMode = true;
    FIncludeList.clear();
    FExcludeList.clear();
}

void TRootMoves::Include(const std::string& AMove)
{
    Remove(FExcludeList, AMove);
    AddSorted(FIncludeList, AMove);
}

void TRootMoves::Exclude(const std::string& AMove)
{
    Remove(FIncludeList, AMove);
    AddSorted(FExcludeList, AMove);
}

bool TRootMoves::AcceptMove(const std::string& AMove) const
{
    // Each mode reads one list. Outside exclude-all mode, Include affects the answer just by
    // taking the move off the exclude list.
    if (FExcludeAllMode)
        return Contains(FIncludeList, AMove);
    return !Contains(FExcludeList, AMove);
}

std::string TRootMoves::GetIncludedMoves() const
{
    std::string text;
    for (const std::string& move : FIncludeList)
        text += move + ' ';
    return text;
}
}  // namespace app
