#pragma once
// The terrain tests that need objects: the player's class table, message handlers and class
// initialisation once per process, with a recording component that hears "OnTerrainChanged", and
// a physics manager in its slot (the kit started by the class initialisation).
#include <string>
#include <vector>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/terrain/Heightmap.h"

namespace terrain_test
{
// A placeholder component class of no other use here.
const int kRecorderClassID = kClassIDMeshFilter;

inline std::vector<std::string>& Received()
{
    static std::vector<std::string> s_Received;
    return s_Received;
}

inline void OnTerrainChanged(Object* receiver, int, MessageData* data)
{
    Velto::GameObject* gameObject = static_cast<Velto::Component*>(receiver)->GetGameObject();
    Received().push_back(std::string(gameObject->GetName()) + ":" + std::to_string(int(data->data)));
}

inline IPhysics* ModulePhysics()
{
    static PhysicsModule s_Module;
    return &s_Module;
}

inline void EnsureTerrainClasses()
{
    static bool s_Ready = false;
    if (s_Ready)
        return;
    s_Ready = true;
    RegisterPlayerClasses();
    if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
        RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    Velto::GameObject::InitializeMessageIdentifiers();
    GetManagerTable().InitializeClassIDs();
    Object::InitializeAllClasses();
    Velto::GameObject::RegisterMessageCallback(kRecorderClassID, kOnTerrainChanged, &OnTerrainChanged,
                                               kMessageParameterInt);
    Velto::GameObject::InitializeMessageHandlers();
    Object* manager = Object::CreateByClassID(kClassIDPhysicsManager);
    SetGameManagerByIndex(kPhysicsManagerSlot, manager);
    manager->OnLoaded(kLoadModeDefault);
}
} // namespace terrain_test
