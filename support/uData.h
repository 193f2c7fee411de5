#pragma once

// Small growable containers. TData is an array either of fixed-size plain records (the undo
// records of positions, integer keys) or of owned objects. None of them is thread-safe: each
// belongs to the thread of its owner.

#include <cstdint>
#include <cstring>
#include <string>

namespace app {
// Items a TData holds in object mode; the data owns them unless told otherwise.
class TDataObject {
public:
    virtual ~TDataObject() = default;
    virtual std::string ToString() const { return std::string(); }
};

class TData {
public:
    TData();  // item size 8 (one reference), object mode, empty
    TData(const TData&)            = delete;
    TData& operator=(const TData&) = delete;
    virtual ~TData();

    virtual void Clear();
    virtual void Delete(std::int64_t AIndex);

    // Switches to plain items of this size (0 = variable size): leaves object mode and clears.
    void         SetItemSize(std::int64_t AValue);
    std::int64_t ItemSize() const { return FItemSize; }
    std::int64_t ItemMemSize() const { return FItemMemSize; }
    bool         Objects() const { return FObjects; }
    bool         ClearCreated() const { return FClearCreated; }
    void         SetClearCreated(bool AValue) { FClearCreated = AValue; }
    std::int64_t Count() const { return FItemCount; }
    void         SetCount(std::int64_t AValue);
    std::int64_t Capacity() const { return FItemAlloc; }
    bool         IsEmpty() const { return FItemCount == 0; }

    // Room for one item at AIndex (later items move up; beyond the end the array is extended
    // to AIndex + 1 items); returns its address.
    void* Insert(std::int64_t AIndex);
    // Hot path (undo records): one item at the end, grown only when the capacity is full.
    void* Add()
    {
        if (FItemCount < FItemAlloc) [[likely]] {
            void* item = Data + (FItemCount++ << FItemSh);
            if (FClearCreated)
                std::memset(item, 0, static_cast<std::size_t>(FItemMemSize));
            return item;
        }
        return Insert(FItemCount);
    }
    void* Add(const void* AItem);
    // Object mode: stores the object; the data owns it when FreeObjectsOnExit is set.
    void AddObject(TDataObject* AObject);

    void* Get(std::int64_t AIndex) const
    {
        return (AIndex >= 0 && AIndex < FItemCount) ? Data + (AIndex << FItemSh) : nullptr;
    }
    TDataObject* GetObject(std::int64_t AIndex) const;
    void*        Last() const { return FItemCount > 0 ? Data + ((FItemCount - 1) << FItemSh) : nullptr; }
    void         Replace(std::int64_t AIndex, const void* AItem);
    void         ReplaceObject(std::int64_t AIndex, TDataObject* AObject);
    void         DeleteFirst() { Delete(0); }
    // Hot path (undo records): the address stays valid until the next Add.
    void* GetAndDeleteLast()
    {
        if (FItemCount == 0)
            return nullptr;
        return Data + (--FItemCount << FItemSh);
    }
    void DeleteLast()
    {
        if (FItemCount > 0)
            Delete(FItemCount - 1);
    }
    // The copy of the first item goes to AItem (item-size bytes); false when empty.
    bool GetAndDeleteFirst(void* AItem);
    void Swap(std::int64_t AIndex1, std::int64_t AIndex2);

    // Walk by address; nullptr after the last item.
    void* GetFirst();
    void* Next();

    std::string ToString() const;

    bool FreeObjectsOnExit = true;

private:
    void Grow(std::int64_t ACount);
    void FreeObjects();

    bool          FObjects      = true;
    std::uint8_t* Data          = nullptr;
    bool          FClearCreated = false;
    std::int64_t  FItemSize     = 8;
    std::int64_t  FItemSh       = 3;
    std::int64_t  FItemMemSize  = 8;
    std::int64_t  FItemCount    = 0;
    std::int64_t  FItemAlloc    = 0;
    std::int64_t  FObjectCounter = 0;
};

// Index iterator; the element read is the subclass's.
class TInterator {
public:
    explicit TInterator(std::int64_t ACount) : FCount(ACount) { }
    virtual ~TInterator() = default;

    bool HasNext() const { return FIndex < FCount; }
    // The element at the index, then the index grows; nullptr after the end.
    void* Next()
    {
        if (!HasNext())
            return nullptr;
        return Element(FIndex++);
    }
    void Reset() { FIndex = 0; }

protected:
    virtual void* Element(std::int64_t AIndex) = 0;

private:
    std::int64_t FIndex = 0;
    std::int64_t FCount = 0;
};

// Iterates a TData; the count is taken at creation.
class TDataInterator final : public TInterator {
public:
    explicit TDataInterator(const TData& AData) : TInterator(AData.Count()), FData(AData) { }

protected:
    void* Element(std::int64_t AIndex) override { return FData.Get(AIndex); }

private:
    const TData& FData;
};
}  // namespace app
