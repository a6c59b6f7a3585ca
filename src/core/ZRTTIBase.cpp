#include "core/ZRTTIBase.h"

ZRTTIBase::ZRTTIBase()
{
    handleId = 0;
    handleId = ZHandleTable::GetInstance()->Register(this).GetId();
}

ZRTTIBase::~ZRTTIBase()
{
    // Without a table (after shut-down) there is nothing to remove.
    if (ZHandleTable* table = ZHandleTable::GetExisting())
        table->Unregister(handleId);
}
