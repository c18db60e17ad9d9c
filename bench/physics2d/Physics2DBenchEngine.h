#pragma once
// The engine side of the 2D physics benchmarks, started once per process: the 2D physics classes,
// the class table and a settings manager in its slot.
#include "Runtime/objects/GameManager.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "bench/support/BenchClassTable.h"

inline void EnsurePhysics2DBenchEngine()
{
    static const bool s_Ready = []
    {
        RegisterPhysics2DClasses();
        StartBenchClassTable(BenchManagerTable::kInitialize);
        SetGameManagerByIndex(kPhysics2DSettingsSlot, Object::CreateByClassID(kClassIDPhysics2DSettings));
        return true;
    }();
    (void)s_Ready;
}
