#pragma once

// Blocks of zero-filled memory taken straight from the system, for tables of gigabytes. A page
// costs memory only once it is touched; the start of a block can be kept in huge pages (where a
// table's probes go), the rest in small ones (a huge page touched for one entry costs as much
// as 512 small ones). A dropped block is returned to the system on a thread of its own, so that
// the owner never waits for the pages its entries touched to be freed.
//
// Thread safety: a block belongs to its owner's thread. The blocks of all owners go back
// through one process-wide releaser, which any thread may use.

#include <cstddef>
#include <cstdint>

namespace app {
class TLargePageBlock {
public:
    static constexpr std::size_t cHugePageSize = 2 * 1048576;

    TLargePageBlock() = default;
    // At least ASize zero bytes on a huge-page boundary, all in small pages for now. Raises
    // std::bad_alloc when the system refuses. REQUIRES: ASize > 0.
    explicit TLargePageBlock(std::size_t ASize);
    TLargePageBlock(TLargePageBlock&& AOther) noexcept;
    TLargePageBlock& operator=(TLargePageBlock&& AOther) noexcept;
    TLargePageBlock(const TLargePageBlock&)            = delete;
    TLargePageBlock& operator=(const TLargePageBlock&) = delete;
    ~TLargePageBlock() { Release(); }

    // nullptr without a block.
    std::uint8_t* Data() const { return FData; }
    // The whole mapping, rounded up to huge pages; 0 without a block.
    std::size_t   MappedSize() const { return FMappedSize; }

    // Keeps the first ASize bytes (rounded up to huge pages) in huge pages; what was advised
    // before stays so. Nothing without a block.
    void AdviseHugePages(std::size_t ASize);
    // Replaces every page by the system's zero page: the block reads as zeros again, and no
    // page is touched to make it so.
    void Discard();
    // Hands the block to the releaser; the object has none afterwards.
    void Release();

    // Makes the process-wide releaser, so that it outlives every owner made after the call
    // (static ones too): an owner calls it in its constructor.
    static void PrepareReleaser();

private:
    std::uint8_t* FData            = nullptr;
    std::size_t   FMappedSize      = 0;
    std::size_t   FHugeAdvisedSize = 0;  // bytes from the start
};
}  // namespace app
