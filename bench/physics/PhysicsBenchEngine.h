#pragma once
// The engine side of the physics benchmarks, started once per process: memory as the player sets
// it up, the mesh and physics classes, the class table and a physics manager in its slot.
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/physics/PhysicsManager.h"
#include "bench/support/BenchClassTable.h"
#include "bench/support/BenchMemory.h"

inline void EnsurePhysicsBenchEngine()
{
    static const bool s_Ready = []
    {
        StartBenchPlayerMemory();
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
