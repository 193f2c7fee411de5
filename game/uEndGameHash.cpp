/*
 * Classifies pawnless endings by looking up a hash of the piece counts. The constructor expands
 * each listed balance into a count vector, and where the sides differ also its colour-swapped
 * twin, storing both under their keys. Find hashes the caller's counts the same way, so they must
 * include both kings.
 */
#include "game/uEndGameHash.h"

namespace app {
namespace {
int KindOfLetter(char ALetter)
{
    switch (ALetter) {
    case 'P': return 1;
    case 'N': return 2;
    case 'B': return 3;
    case 'R': return 4;
    case 'Q': return 5;
    // K lands here, as does any other character.
    default: return 6;
    }
}
}  // namespace

TEndGameHash::TEndGameHash()
{
    Insert("K", "K", erLowMaterial, false);
    Insert("KN", "K", erLowMaterial, true);
    Insert("KB", "K", erLowMaterial, true);
    Insert("KNN", "K", erLowMaterial, true);
    Insert("KN", "KN", erLowMaterial, false);
    Insert("KB", "KB", erDraw, false);
    Insert("KR", "KR", erDraw, false);
    Insert("KQ", "KQ", erDraw, false);
    Insert("KB", "KN", erDraw, true);
    Insert("KNN", "KN", erDraw, true);
    Insert("KNN", "KB", erDraw, true);
    Insert("KNN", "KR", erDraw, true);
    Insert("KBB", "KR", erDraw, true);
    Insert("KBN", "KR", erDraw, true);
    Insert("KR", "KN", erDraw, true);
    Insert("KR", "KB", erDraw, true);
    Insert("KQ", "KRR", erDraw, true);
    Insert("KQ", "KNN", erDraw, true);
    Insert("KQ", "KBB", erFirstWin, true);
    Insert("KQ", "KBN", erFirstWin, true);
    Insert("KBN", "K", erFirstWin, true);
    Insert("KBB", "K", erFirstWin, true);
    Insert("KQ", "KN", erFirstWin, true);
    Insert("KQ", "KB", erFirstWin, true);
    Insert("KQ", "KR", erFirstWin, true);
}

std::uint32_t TEndGameHash::Key(const TPieceCounts& ACounts)
{
    std::uint32_t h = 0;
    for (int code = -6; code <= 6; ++code)
        if (code != 0)
            h = h * 1284865837u + ACounts[static_cast<std::size_t>(code + 6)] - 144211633u;
    // The slot comes from the low eight bits of this result, which are bits 5 to 12 of h.
    return h >> 5;
}

TEndGameResult TEndGameHash::Find(const TPieceCounts& ACounts) const
{
    const std::uint32_t key  = Key(ACounts);
    const TItem&        item = FEndGameHashItems[key % 256];
    // Comparing the whole key turns a shared slot into erUnknown rather than another balance's
    // result; unfilled slots hold erUnknown already.
    return item.Key == key ? item.Result : erUnknown;
}

void TEndGameHash::Insert(const TPieceCounts& ACounts, TEndGameResult AResult)
{
    const std::uint32_t key     = Key(ACounts);
    FEndGameHashItems[key % 256] = {key, AResult};
}

void TEndGameHash::Insert(const char* AWhite, const char* ABlack, TEndGameResult AResult,
                          bool AMirror)
{
    TPieceCounts counts{};
    TPieceCounts mirror{};
    for (const char* c = AWhite; *c != 0; ++c) {
        // KQ against KR sets indices 12, 11, 0 and 2 in counts, and 0, 1, 12 and 10 in mirror.
        ++counts[static_cast<std::size_t>(6 + KindOfLetter(*c))];
        ++mirror[static_cast<std::size_t>(6 - KindOfLetter(*c))];
    }
    for (const char* c = ABlack; *c != 0; ++c) {
        ++counts[static_cast<std::size_t>(6 - KindOfLetter(*c))];
        ++mirror[static_cast<std::size_t>(6 + KindOfLetter(*c))];
    }
    Insert(counts, AResult);
    // White's win becomes a loss once colours swap; the other results read the same.
    if (AMirror)
        Insert(mirror, AResult == erFirstWin ? erFirstLose : AResult);
}
}  // namespace app
