/*
 * Joins a behaviour to its update managers and takes it out again as its enabled flag and game
 * object change. Loading and SetEnabled both end in UpdateManagerState, which calls the derived
 * AddToManager or RemoveFromManager only when the registration has to change. Deactivate leaves
 * directly, whatever the enabled flag says.
 */
#include "Runtime/objects/Behaviour.h"

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// A behaviour without a game object counts as inactive, so it is not registered.
bool IsGameObjectActive(Velto::GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

Behaviour::Behaviour(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Enabled(0), m_IsAddedToManager(0)
{
}

Behaviour::~Behaviour() {}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void Behaviour::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    UpdateManagerState(IsGameObjectActive(GetGameObject()));
}

void Behaviour::Deactivate(int)
{
    // Keeps RemoveFromManager paired with an earlier AddToManager.
    if (m_IsAddedToManager == 0)
        return;
    m_IsAddedToManager = 0;
    RemoveFromManager();
}

void Behaviour::Update() {}

void Behaviour::FixedUpdate() {}

void Behaviour::LateUpdate() {}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    // Resolving stores the pointer back into the reference.
    UpdateManagerState(IsGameObjectActive(GetGameObjectRef().Get()));
}

void Behaviour::UpdateManagerState(bool active)
{
    // The flag changes before the derived operation runs, so a re-entrant call sees the new state.
    if (active)
    {
        // Already in line when both flags agree; enabled 0 with added 1, for example, goes on to
        // the removal.
        if ((m_IsAddedToManager != 0) == (m_Enabled != 0))
            return;
        if (m_Enabled != 0)
        {
            m_IsAddedToManager = 1;
            AddToManager();
        }
        else
        {
            m_IsAddedToManager = 0;
            RemoveFromManager();
        }
    }
    else if (m_IsAddedToManager != 0)
    {
        m_IsAddedToManager = 0;
        RemoveFromManager();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
