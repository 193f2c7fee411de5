#pragma once

// The key of a position: a short index selecting a hash-table slot and a long code
// verifying the entry. Keys are XORs of component keys, so adding a component twice removes it.

#include <cstdint>

namespace app {
#pragma pack(push, 4)
struct THash {
    std::uint32_t Index;
    std::uint64_t Code;

    void Clear()
    {
        Index = 0;
        Code  = 0;
    }
    void Swap(const THash& AHash)
    {
        Index ^= AHash.Index;
        Code ^= AHash.Code;
    }
    bool operator==(const THash& AOther) const
    {
        return Index == AOther.Index && Code == AOther.Code;
    }
};
#pragma pack(pop)
static_assert(sizeof(THash) == 12);
}  // namespace app
