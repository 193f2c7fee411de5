#pragma once

// The key of a position: a short index selecting a hash-table slot and a long code
// verifying the entry. Keys are XORs of component keys, so adding a component twice removes it.

#include <cstdint>

namespace app {
// Packed to 12 bytes: the component-key tables and the undo records hold many. The 64-bit code
// is therefore misaligned in arrays, so the fields are reached only by value, never through a
// reference or pointer.
#pragma pack(push, 4)
struct THash {
public:
    THash() = default;
    THash(std::uint32_t AIndex, std::uint64_t ACode) : FIndex(AIndex), FCode(ACode) { }

    std::uint32_t Index() const { return FIndex; }
    std::uint64_t Code() const { return FCode; }

    void Clear()
    {
        FIndex = 0;
        FCode  = 0;
    }
    void Swap(const THash& AHash)
    {
        FIndex ^= AHash.FIndex;
        FCode ^= AHash.FCode;
    }
    bool operator==(const THash& AOther) const
    {
        return FIndex == AOther.FIndex && FCode == AOther.FCode;
    }

private:
    std::uint32_t FIndex;
    std::uint64_t FCode;
};
#pragma pack(pop)
static_assert(sizeof(THash) == 12);
}  // namespace app
