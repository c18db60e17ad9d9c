#pragma once
// The global managers of a "mainData" file: a reset instance of every manager class in the table,
// in slot order.
#include <cstdint>
#include <vector>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/SerializedFileWriter.h"

namespace startup_test
{
// `fill(manager)` runs on each before it is written; the managers go into `made` for the caller to
// delete. The table's class ids must be initialized.
template <class Fill>
void AddGlobalManagers(SerializedFileWriter& writer, int32_t& localID, std::vector<Object*>& made, Fill fill)
{
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const int classID = GetManagerTable().classIDs[slot];
        Object* manager = classID >= 0 ? Object::CreateByClassID(classID) : nullptr;
        if (manager == nullptr)
            continue;
        manager->Reset();
        fill(*manager);
        made.push_back(manager);
        writer.AddObject(*manager, localID++);
    }
}
} // namespace startup_test
