/*
 * Instantiates the header's partition and quick sort templates for ZString, which the header only
 * forward-declares, and forwards the arguments unchanged.
 */
#include "core/ZSort.h"

#include "core/ZString.h"

u32 ZSort::PartitionStrings(ZString* elements, u32 count, u32 pivot, ZSortCompare<ZString> compare,
                            void* context)
{
    return Partition(elements, count, pivot, compare, context);
}

void ZSort::QuickSortStrings(ZString* elements, u32 count, ZSortCompare<ZString> compare, void* context)
{
    QuickSort(elements, count, compare, context);
}
