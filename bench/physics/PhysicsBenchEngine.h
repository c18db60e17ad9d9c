#pragma once
// The engine side of the physics benchmarks, started once per process: the mesh and physics
// classes, the class table and a physics manager in its slot.
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/physics/PhysicsManager.h"
#include "bench/support/BenchClassTable.h"

inline void EnsurePhysicsBenchEngine()
{
    static const bool s_Ready = []
    {
        RegisterMeshClasses();
        RegisterPhysicsClasses();
        StartBenchClassTable(BenchManagerTable::kInitialize);
        Object* manager = Object::CreateByClassID(kClassIDPhysicsManager);
        SetGameManagerByIndex(kPhysicsManagerSlot, manager);
        manager->OnLoaded(kLoadModeDefault);
        return true;
    }();
    (void)s_Ready;
}
