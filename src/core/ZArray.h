// The engine's growable array.
//
// The capacity doubles when an element does not fit (0 becomes 1) and is
// halved, one step per operation, when the count falls to a quarter of it,
// as long as the capacity is above the minimum and the no-shrink flag is
// clear. The block always holds `capacity` constructed elements; elements
// move between blocks by copy assignment.
#pragma once

#include <cstring>
#include <type_traits>

#include "core/ZTypes.h"

template <class T>
class ZArray
{
public:
    ZArray() = default;
    ZArray(const ZArray& other) { Assign(other); }
    ~ZArray() { Clear(); }

    ZArray& operator=(const ZArray& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    // Copies count, elements, minimum and flag. The capacity follows from
    // this array's own history and the resize/shrink steps.
    ZArray& Assign(const ZArray& src)
    {
        if (this == &src)
            return *this;
        Resize(src.count);
        for (u32 i = 0; i < src.count; ++i)
            data[i] = src.data[i];
        minimum = src.minimum;
        while (capacity < minimum)
            GrowTo(capacity == 0 ? 1 : capacity * 2);
        ShrinkStep();
        noShrink = src.noShrink;
        ShrinkStep();
        return *this;
    }

    void Clear()
    {
        delete[] data;
        data = nullptr;
        count = 0;
        capacity = 0;
        minimum = 0;
        noShrink = false;
    }

    void Reset()
    {
        count = 0;
        if (!noShrink && capacity > minimum)
        {
            capacity /= 2;
            Reallocate(true);
        }
    }

    T& operator[](u32 index) { return data[index]; }
    const T& operator[](u32 index) const { return data[index]; }

    void Add(const T& value)
    {
        T copy(value); // the value may live in this array's block
        if (count + 1 > capacity)
            Grow();
        data[count] = copy;
        ++count;
    }

    void PushBack(const T& value) { Add(value); }

    u32 AddUnique(const T& value)
    {
        for (u32 i = 0; i < count; ++i)
            if (data[i] == value)
                return i;
        Add(value);
        return count - 1;
    }

    void Append(const ZArray& other)
    {
        // Adding from ourselves must stop at the original count.
        const u32 n = other.count;
        for (u32 i = 0; i < n; ++i)
            Add(other.data[i]);
    }

    void RemoveAt(u32 index)
    {
        if (index >= count)
            return;
        for (u32 i = index + 1; i < count; ++i)
            data[i - 1] = data[i];
        data[count - 1] = T(); // release what the vacated slot owns
        --count;
        ShrinkStep();
    }

    void Resize(u32 n)
    {
        while (count < n)
        {
            if (count + 1 > capacity)
                Grow();
            ++count;
        }
        while (count > n)
        {
            ShrinkStep();
            --count;
        }
    }

    void Reserve(u32 n)
    {
        minimum = n;
        while (capacity < minimum)
            GrowTo(capacity == 0 ? 1 : capacity * 2);
        ShrinkStep();
    }

    // Doubles the capacity (0 stays 0 and becomes 1 in the reallocation).
    void Grow()
    {
        capacity *= 2;
        Reallocate(false);
    }

    // Moves the elements into a new block of the current capacity.
    void Reallocate(bool shrinking)
    {
        if (capacity == 0)
        {
            if (shrinking)
            {
                delete[] data;
                data = nullptr;
                return;
            }
            capacity = 1;
        }
        // Slots of types without a constructor start unset, as with new[].
        T* block = new T[capacity];
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (count)
                std::memcpy(static_cast<void*>(block), data, count * sizeof(T));
        }
        else
        {
            for (u32 i = 0; i < count; ++i)
                block[i] = data[i];
        }
        delete[] data;
        data = block;
    }

    u32 Count() const { return count; }
    u32 Capacity() const { return capacity; }
    u32 Minimum() const { return minimum; }
    bool IsNoShrink() const { return noShrink; }
    void SetNoShrink(bool value) { noShrink = value; }
    T* Data() { return data; }
    const T* Data() const { return data; }

    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }

    // Removes the first element that resolves to the same object as `value`
    // (arrays of handles only; `T::SameObject` decides).
    template <class U = T>
    void RemoveObject(const U& value)
    {
        for (u32 i = 0; i < count; ++i)
        {
            if (U::SameObject(data[i], value))
            {
                RemoveAt(i);
                return;
            }
        }
    }

private:
    void GrowTo(u32 newCapacity)
    {
        capacity = newCapacity;
        Reallocate(false);
    }

    // One halving at most, when a quarter full and above the minimum.
    void ShrinkStep()
    {
        if (!noShrink && count <= capacity / 4 && capacity > minimum)
        {
            capacity /= 2;
            Reallocate(true);
        }
    }

    u32 count = 0;
    u32 capacity = 0;
    u32 minimum = 0;
    bool noShrink = false;
    T* data = nullptr;
};
