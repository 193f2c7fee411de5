/*
 * Keeps a growable array in one realloc-managed block, whose slots hold either plain records or
 * pointers to objects the array may own. Each slot's size is a power of two, so an item's address
 * is its index shifted left by FItemSh. Grow alone enlarges the block; SetCount and Insert call
 * it, and adding reaches it through Insert once the capacity is used up. Growth may move the
 * block, so item addresses obtained earlier must not be used after it.
 */
#include "support/uData.h"

#include <cstdlib>
#include <new>

namespace app {
namespace {
std::int64_t Log2Ceiling(std::int64_t AValue)
{
    // Finds the smallest shift whose power of two holds AValue: 12 passes 1, 2, 4 and 8 and stops
    // at 16, giving 4, while 8 gives 3. Values of 1 or less give 0.
    std::int64_t shift = 0;
    while ((std::int64_t(1) << shift) < AValue)
        ++shift;
    return shift;
}
}  // namespace

TData::TData() = default;

TData::~TData()
{
    Clear();
}

void TData::FreeObjects()
{
    if (!FObjects || !FreeObjectsOnExit)
        return;
    for (std::int64_t i = 0; i < FItemCount; ++i)
        delete GetObject(i);
}

void TData::Clear()
{
    FreeObjects();
    std::free(Data);
    Data           = nullptr;
    FItemCount     = 0;
    FItemAlloc     = 0;
    FObjectCounter = 0;
}

void TData::SetItemSize(std::int64_t AValue)
{
    // Clearing comes first because FreeObjects still needs the old FObjects flag and the old slot
    // size to find the objects it deletes.
    Clear();
    FObjects  = false;
    FItemSize = AValue < 0 ? 0 : AValue;
    // A variable-size item is kept as one reference to it.
    FItemSh      = Log2Ceiling(FItemSize == 0 ? 8 : FItemSize);
    FItemMemSize = std::int64_t(1) << FItemSh;
}

void TData::Grow(std::int64_t ACount)
{
    if (ACount <= FItemAlloc)
        return;
    std::int64_t capacity = 8;
    while (capacity < ACount)
        capacity <<= 1;
    auto* block = static_cast<std::uint8_t*>(
        std::realloc(Data, static_cast<std::size_t>(capacity << FItemSh)));
    // A failed realloc leaves the old block intact, and as Data and FItemAlloc are not changed
    // yet, the array stays usable after the throw.
    if (block == nullptr)
        throw std::bad_alloc();
    if (FClearCreated)
        std::memset(block + (FItemAlloc << FItemSh), 0,
                    static_cast<std::size_t>((capacity - FItemAlloc) << FItemSh));
    Data       = block;
    FItemAlloc = capacity;
}

void TData::SetCount(std::int64_t AValue)
{
    if (AValue < 0)
        AValue = 0;
    Grow(AValue);
    // Grow zeroes fresh capacity, but slots below it may still hold bytes of items removed
    // earlier, so the newly counted ones are zeroed here.
    if (FClearCreated && AValue > FItemCount)
        std::memset(Data + (FItemCount << FItemSh), 0,
                    static_cast<std::size_t>((AValue - FItemCount) << FItemSh));
    FItemCount = AValue;
}

void* TData::Insert(std::int64_t AIndex)
{
    if (AIndex < 0)
        AIndex = 0;
    if (AIndex >= FItemCount) {
        // With 3 items and index 5 the count becomes 6, so slots 3 and 4 come into being as well,
        // zeroed if FClearCreated is set.
        SetCount(AIndex + 1);
    } else {
        Grow(FItemCount + 1);
        std::memmove(Data + ((AIndex + 1) << FItemSh), Data + (AIndex << FItemSh),
                     static_cast<std::size_t>((FItemCount - AIndex) << FItemSh));
        ++FItemCount;
    }
    void* item = Data + (AIndex << FItemSh);
    if (FClearCreated)
        std::memset(item, 0, static_cast<std::size_t>(FItemMemSize));
    return item;
}

void* TData::Add(const void* AItem)
{
    void* item = Add();
    // Copies the item size, not the slot size: a 12-byte record sits in a 16-byte slot, and
    // reading 16 bytes would overrun the caller's record.
    if (AItem != nullptr)
        std::memcpy(item, AItem, static_cast<std::size_t>(FItemSize == 0 ? 8 : FItemSize));
    return item;
}

void TData::AddObject(TDataObject* AObject)
{
    void* item = Add();
    std::memcpy(item, &AObject, sizeof(AObject));
}

TDataObject* TData::GetObject(std::int64_t AIndex) const
{
    void* item = Get(AIndex);
    if (item == nullptr)
        return nullptr;
    TDataObject* object = nullptr;
    std::memcpy(&object, item, sizeof(object));
    return object;
}

void TData::Replace(std::int64_t AIndex, const void* AItem)
{
    void* item = Get(AIndex);
    if (item != nullptr && AItem != nullptr)
        std::memcpy(item, AItem, static_cast<std::size_t>(FItemSize == 0 ? 8 : FItemSize));
}

void TData::ReplaceObject(std::int64_t AIndex, TDataObject* AObject)
{
    void* item = Get(AIndex);
    if (item == nullptr)
        return;
    if (FObjects && FreeObjectsOnExit)
        delete GetObject(AIndex);
    std::memcpy(item, &AObject, sizeof(AObject));
}

void TData::Delete(std::int64_t AIndex)
{
    if (AIndex < 0 || AIndex >= FItemCount)
        return;
    if (FObjects && FreeObjectsOnExit)
        delete GetObject(AIndex);
    std::memmove(Data + (AIndex << FItemSh), Data + ((AIndex + 1) << FItemSh),
                 static_cast<std::size_t>((FItemCount - AIndex - 1) << FItemSh));
    --FItemCount;
}

bool TData::GetAndDeleteFirst(void* AItem)
{
    if (FItemCount == 0)
        return false;
    // In object mode this copies the pointer out and deletes nothing, so the object passes to the
    // caller.
    std::memcpy(AItem, Data, static_cast<std::size_t>(FItemSize == 0 ? 8 : FItemSize));
    std::memmove(Data, Data + FItemMemSize,
                 static_cast<std::size_t>((FItemCount - 1) << FItemSh));
    --FItemCount;
    return true;
}

void TData::Swap(std::int64_t AIndex1, std::int64_t AIndex2)
{
    auto* a = static_cast<std::uint8_t*>(Get(AIndex1));
    auto* b = static_cast<std::uint8_t*>(Get(AIndex2));
    if (a == nullptr || b == nullptr)
        return;
    for (std::int64_t i = 0; i < FItemMemSize; ++i) {
        std::uint8_t t = a[i];
        a[i]           = b[i];
        b[i]           = t;
    }
}

void* TData::GetFirst()
{
    FObjectCounter = 0;
    return Get(0);
}

void* TData::Next()
{
    if (FObjectCounter >= FItemCount)
        return nullptr;
    // The counter is shared with GetFirst, so one walk runs at a time. With 3 items Next gives
    // items 1 and 2, then nullptr.
    return Get(++FObjectCounter);
}

std::string TData::ToString() const
{
    std::string result = "ItemSize: ";
    result += FItemSize == 0 ? std::string("VariableSize") : std::to_string(FItemSize);
    result += ", ItemCount: " + std::to_string(FItemCount);
    if (FObjects) {
        result += ", Items: ";
        for (std::int64_t i = 0; i < FItemCount; ++i) {
            TDataObject* object = GetObject(i);
            result += (object != nullptr ? object->ToString() : std::string()) + ",";
        }
    } else if (FItemSize == 4) {
        result += ", Items: ";
        for (std::int64_t i = 0; i < FItemCount; ++i) {
            std::int32_t value = 0;
            std::memcpy(&value, Get(i), sizeof(value));
            result += std::to_string(value) + ",";
        }
    }
    if (!result.empty() && result.back() == ',')
        result.pop_back();
    return result;
}
}  // namespace app
