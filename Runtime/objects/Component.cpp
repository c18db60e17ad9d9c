#include "Runtime/objects/Component.h"

#include <string>

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"

namespace Velto
{
Component::Component(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

Component::~Component() {}

void Component::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    m_GameObject.Get();
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = m_GameObject.Get();
    if (gameObject == nullptr || IsListedUnderItsClass(*gameObject))
        return;
    const std::string message = std::string("CheckConsistency: GameObject does not reference component ") +
                                GetClassName() + ". Fixing.";
    LogMessage(message.c_str(), 0, "", __LINE__, 1, gameObject->GetInstanceID());
    // Listed without waking: this runs among the repairs of a load, whose objects are not all
    // repaired yet (a wake-up walking them could loop), and the load wakes this component anyway.
    gameObject->AddComponentQuiet(this);
    SetHideFlags(gameObject->GetHideFlags());
    gameObject->UpdateMessageMask();
}

bool Component::IsListedUnderItsClass(GameObject& gameObject)
{
    // An entry under another class is dropped by the game object's own check, whichever of the
    // two checks runs first; one under the real class is what keeps the component with it.
    const GameObject::Container& entries = gameObject.GetComponentContainerInternal();
    for (uint32_t i = 0; i < entries.Size(); ++i)
    {
        if (entries[i].classID == GetClassID() && gameObject.GetComponentAtIndex(int(i)) == this)
            return true;
    }
    return false;
}

const char* Component::GetName() const
{
    GameObject* gameObject = m_GameObject.Get();
    return gameObject != nullptr ? gameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    GameObject* gameObject = m_GameObject.Get();
    if (gameObject != nullptr)
        gameObject->SetName(name);
}

uint32_t Component::ComputeMessageMask()
{
    return 0;
}

void Component::MessageMaskChanged(uint32_t) {}

void Component::BeforeComponentDestroy() {}

void Component::Deactivate(int) {}

GameObject* Component::GetGameObject() const
{
    return m_GameObject.Get();
}

void Component::DispatchMessage(const EngineMessageId& message, MessageData& data)
{
    GameObject* gameObject = m_GameObject.Get();
    if (gameObject != nullptr)
        gameObject->DispatchMessage(message, data);
}

void Component::DispatchMessage(const EngineMessageId& message)
{
    MessageData none;
    DispatchMessage(message, none);
}

void DispatchMessageToComponent(Component* component, const EngineMessageId& message, MessageData& data)
{
    const MessageDispatchTable* table = GetFrozenMessageDispatchTable();
    if (component == nullptr || table == nullptr)
        return;
    const int classID = component->GetClassID();
    if (table->HasHandler(classID, message.messageID))
        table->Invoke(component, classID, message.messageID, &data);
}

IMPLEMENT_OBJECT_SERIALIZE(Component)
} // namespace Velto
