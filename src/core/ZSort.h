// Quick sort with random pivots.
//
// The comparator receives pointers to two elements and the caller's context
// and returns a negative number when the first belongs before the second.
// Each pivot is the element at ZRand() modulo the length of the range, so
// the order of elements that compare equal is not kept and can differ from
// run to run. Ranges of zero or one element call no comparator and draw no
// random value.
#pragma once

#include <type_traits>
#include <utility>

#include "core/ZRandom.h"
#include "core/ZTypes.h"

class ZString;

template <class T>
using ZSortCompare = i32 (*)(const T* a, const T* b, void* context);

struct ZSort
{
    // Moves the pivot to the end, gathers the elements that compare below
    // it at the front and puts the pivot behind them; returns its index.
    template <class T>
    static u32 Partition(T* elements, u32 count, u32 pivot, std::type_identity_t<ZSortCompare<T>> compare,
                         void* context)
    {
        using std::swap;
        const u32 last = count - 1;
        swap(elements[pivot], elements[last]);
        u32 store = 0;
        for (u32 i = 0; i < last; ++i)
        {
            if (compare(&elements[i], &elements[last], context) < 0)
            {
                if (i != store)
                    swap(elements[i], elements[store]);
                ++store;
            }
        }
        if (store != last)
            swap(elements[store], elements[last]);
        return store;
    }

    // Sorts count elements in place: the part below each pivot recursively,
    // the part behind it in the same loop.
    template <class T>
    static void QuickSort(T* elements, u32 count, std::type_identity_t<ZSortCompare<T>> compare, void* context)
    {
        while (count > 1)
        {
            const u32 pivot = static_cast<u32>(ZRand()) % count;
            const u32 at = Partition(elements, count, pivot, compare, context);
            QuickSort(elements, at, compare, context);
            elements += at + 1;
            count -= at + 1;
        }
    }

    static u32 PartitionStrings(ZString* elements, u32 count, u32 pivot, ZSortCompare<ZString> compare,
                                void* context);
    static void QuickSortStrings(ZString* elements, u32 count, ZSortCompare<ZString> compare, void* context);
};

// The engine's quick sort of arrays of words or pointers.
template <class T>
void ZQuickSort(T* elements, u32 count, std::type_identity_t<ZSortCompare<T>> compare, void* context)
{
    ZSort::QuickSort(elements, count, compare, context);
}
