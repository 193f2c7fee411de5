#pragma once

// Move lists live on a move stack: each Generate opens a list on top of one preallocated
// 128 KiB block and the caller closes it with RemovePrevious, so recursive callers (perft)
// allocate nothing per node. Lists must be closed in reverse order of opening. Belongs to the
// thread of its generator.

#include <cstdint>
#include <cstring>
#include <memory>

#include "game/uMove.h"

namespace app {
// The list header; its moves follow it directly in memory.
//
// Generators append either one record at a time (Add) or, in their hot loops, by writing
// fixed-size records straight from AddPosition and handing the end to Commit. The operations
// on the finished list (Moves, RemoveIf) assume chess-sized records, which is all chess and its
// variants make.
struct TMoveList {
    std::uint64_t Size;  // header plus moves, in bytes
    std::uint64_t Count;
    TMoveList*    LastMoveList;
    std::uint64_t Index;

    // Reserves AMoveSize bytes at the add position, writes the size into its first byte.
    TMove* Add(std::uint8_t AMoveSize)
    {
        TMove* move = FAddMovePointer;
        reinterpret_cast<std::uint8_t*>(move)[0] = AMoveSize;
        FAddMovePointer = reinterpret_cast<TMove*>(reinterpret_cast<std::uint8_t*>(move) + AMoveSize);
        Size += AMoveSize;
        ++Count;
        return move;
    }
    // Where the next record goes. A generator writes TMove records from here on and then
    // calls Commit with the end of what it wrote; until then the list does not hold them.
    TMove* AddPosition() const { return FAddMovePointer; }
    void   Commit(TMove* AEnd)
    {
        const auto added = static_cast<std::uint64_t>(AEnd - FAddMovePointer);
        FAddMovePointer  = AEnd;
        Count += added;
        Size += added * sizeof(TMove);
    }
    // The records as an array (chess-sized records only).
    TMove*       Moves() { return FStartMovePointer; }
    const TMove* Moves() const { return FStartMovePointer; }
    // Drops the records for which APredicate holds; the rest keep their order.
    template <class TPredicate>
    void RemoveIf(TPredicate APredicate)
    {
        TMove* out = FStartMovePointer;
        for (std::uint64_t i = 0; i < Count; ++i) {
            const TMove& move = FStartMovePointer[i];
            if (!APredicate(move))
                *out++ = move;
        }
        const auto kept = static_cast<std::uint64_t>(out - FStartMovePointer);
        Size -= (Count - kept) * sizeof(TMove);
        Count           = kept;
        FAddMovePointer = out;
    }
    // nullptr when empty.
    TMove* FirstMove()
    {
        Index           = 0;
        FGetMovePointer = FStartMovePointer;
        return Count == 0 ? nullptr : FGetMovePointer;
    }
    // nullptr after the last move.
    TMove* NextMove()
    {
        if (++Index >= Count)
            return nullptr;
        FGetMovePointer = reinterpret_cast<TMove*>(reinterpret_cast<std::uint8_t*>(FGetMovePointer) +
                                                   reinterpret_cast<std::uint8_t*>(FGetMovePointer)[0]);
        return FGetMovePointer;
    }
    // Indexed access assumes equal-sized records (the size of the first move).
    TMove* Get(std::uint64_t AIndex) const
    {
        const std::uint8_t size = reinterpret_cast<const std::uint8_t*>(FStartMovePointer)[0];
        return reinterpret_cast<TMove*>(reinterpret_cast<std::uint8_t*>(FStartMovePointer) + AIndex * size);
    }
    void Clear()
    {
        Count           = 0;
        Size            = sizeof(TMoveList);
        FAddMovePointer = FStartMovePointer;
    }

private:
    friend class TMoveStack;

    // Opens an empty list whose records start at AMove.
    void Open(TMoveList* ALast, TMove* AMove)
    {
        Size              = sizeof(TMoveList);
        Count             = 0;
        LastMoveList      = ALast;
        Index             = 0;
        FStartMovePointer = AMove;
        FGetMovePointer   = AMove;
        FAddMovePointer   = AMove;
    }

    TMove* FStartMovePointer;
    TMove* FGetMovePointer;
    TMove* FAddMovePointer;
};

class TMoveStack {
public:
    static constexpr std::size_t cMemorySize = 131072;

    TMoveStack();
    TMoveStack(const TMoveStack&)            = delete;
    TMoveStack& operator=(const TMoveStack&) = delete;

    // A zeroed header at the end of the top list (or at the start of the block), made the top.
    TMoveList* GetNewMoveList()
    {
        std::uint8_t* at = FLastMoveList == nullptr
                               ? FMemory.get()
                               : reinterpret_cast<std::uint8_t*>(FLastMoveList) + FLastMoveList->Size;
        auto* list = reinterpret_cast<TMoveList*>(at);
        list->Open(FLastMoveList, reinterpret_cast<TMove*>(at + sizeof(TMoveList)));
        FLastMoveList = list;
        return list;
    }
    void RemovePrevious()
    {
        if (FLastMoveList != nullptr)
            FLastMoveList = FLastMoveList->LastMoveList;
    }
    TMoveList* LastMoveList() const { return FLastMoveList; }

private:
    std::unique_ptr<std::uint8_t[]> FMemory;
    TMoveList*                      FLastMoveList = nullptr;
};
}  // namespace app
