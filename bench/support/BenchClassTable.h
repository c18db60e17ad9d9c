#pragma once
// The class table started as the engine starts it, once a benchmark has registered the classes of
// the subsystems it needs: the callbacks and the classes, then the message identifiers, the
// manager table's class ids (for benchmarks that make managers), the classes' initialisers and
// the message handlers.
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"

enum class BenchManagerTable
{
    kLeave,
    kInitialize
};

inline void StartBenchClassTable(BenchManagerTable managers = BenchManagerTable::kLeave)
{
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    Velto::GameObject::InitializeMessageIdentifiers();
    if (managers == BenchManagerTable::kInitialize)
        GetManagerTable().InitializeClassIDs();
    Object::InitializeAllClasses();
    Velto::GameObject::InitializeMessageHandlers();
}
