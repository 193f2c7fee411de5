#pragma once

// A pointer stack; the engine keeps the moves it has played on one that owns them. Belongs
// to the thread of its owner.

#include <cstdint>
#include <cstdlib>
#include <new>

#include "support/uErrors.h"

namespace app {
template <class T>
class TStack {
public:
    TStack() = default;
    TStack(const TStack&)            = delete;
    TStack& operator=(const TStack&) = delete;
    ~TStack()
    {
        Clear();
        std::free(FList);
    }

    void Push(T* AData)
    {
        if (FCount == FCapacity) {
            // 16 first, then a quarter more rounded up to a multiple of 4.
            const std::uint32_t capacity =
                FCapacity == 0 ? 16 : FCapacity + 4 * ((FCapacity + 15) / 16);
            auto* list = static_cast<T**>(std::realloc(FList, capacity * sizeof(T*)));
            if (list == nullptr)
                throw std::bad_alloc();
            FList     = list;
            FCapacity = capacity;
        }
        FList[FCount++] = AData;
    }
    // The most recently pushed pointer; ownership passes to the caller.
    T* Pop()
    {
        if (FCount == 0)
            throw EError("Number of pop calls is bigger then number of push calls.");
        return FList[--FCount];
    }
    void Clear()
    {
        if (FOwnPointers)
            for (std::uint32_t i = 0; i < FCount; ++i)
                delete FList[i];
        FCount = 0;
    }

    std::uint32_t Count() const { return FCount; }
    std::uint32_t Capacity() const { return FCapacity; }
    T*            Item(std::uint32_t AIndex) const { return FList[AIndex]; }
    bool          OwnPointers() const { return FOwnPointers; }
    void          SetOwnPointers(bool AValue) { FOwnPointers = AValue; }

private:
    T**           FList       = nullptr;
    std::uint32_t FCapacity   = 0;
    std::uint32_t FCount      = 0;
    bool          FOwnPointers = false;
};
}  // namespace app
