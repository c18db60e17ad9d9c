/*
 * Keeps a group's alpha and flags and tells the hierarchy below when they may have changed. The
 * setters, loading, reparenting and the manager callbacks end in NotifyChanged, which sends a
 * message without data, so receivers have to read the new state themselves.
 * GetAccumulatedGroupAlpha is such a reader: it climbs the parents and multiplies the alphas.
 */
#include "Runtime/gui/canvas/CanvasGroup.h"

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
void HandleParentChanged(Object* receiver, int, MessageData*)
{
    static_cast<CanvasGroup*>(receiver)->NotifyChanged();
}
} // namespace

CanvasGroup::CanvasGroup(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Alpha(1.0F), m_Interactable(true), m_BlocksRaycasts(true),
      m_IgnoreParentGroups(false)
{
    m_Enabled = 1;
}

CanvasGroup::~CanvasGroup() {}

IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)

void CanvasGroup::InitializeClass()
{
    Velto::GameObject::RegisterMessageCallback(kClassIDCanvasGroup, kOnTransformParentChanged,
                                               &HandleParentChanged, kMessageParameterNone);
}

void CanvasGroup::CleanupClass() {}

void CanvasGroup::Reset()
{
    Super::Reset();
    m_Enabled = 1;
    m_Alpha = 1.0F;
    m_Interactable = true;
    m_BlocksRaycasts = true;
    m_IgnoreParentGroups = false;
}

void CanvasGroup::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // The message is left out only when both bits are set; a load with one of them, or with
    // neither, still announces.
    if ((loadMode & (kLoadModeFromFile | kLoadModeCreatedFromCode)) !=
        (kLoadModeFromFile | kLoadModeCreatedFromCode))
        NotifyChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    m_Alpha = m_Alpha < 0.0F ? 0.0F : (m_Alpha > 1.0F ? 1.0F : m_Alpha);
}

void CanvasGroup::AddToManager()
{
    NotifyChanged();
}

void CanvasGroup::RemoveFromManager()
{
    NotifyChanged();
}

void CanvasGroup::SetAlpha(float alpha)
{
    // Setting the same value again costs no message, which matters because each one visits the
    // whole branch.
    if (alpha == m_Alpha)
        return;
    m_Alpha = alpha;
    NotifyChanged();
}

void CanvasGroup::SetInteractable(bool value)
{
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    NotifyChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    if (value == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = value;
    NotifyChanged();
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    if (value == m_IgnoreParentGroups)
        return;
    m_IgnoreParentGroups = value;
    NotifyChanged();
}

void CanvasGroup::NotifyChanged()
{
    Velto::GameObject* gameObject = GetGameObject();
    // A change made while the object is inactive is stored, but nobody is told at that moment.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (Transform* transform = gameObject->GetTransform())
    {
        MessageData none;
        transform->DispatchMessageToHierarchy(kOnCanvasGroupChanged, none);
    }
}

float GetAccumulatedGroupAlpha(Transform* start, Transform* stop, float initialFactor)
{
    float product = 1.0F;
    for (Transform* t = start; t != nullptr && t != stop; t = t->GetParent())
    {
        Velto::GameObject* gameObject = t->GetGameObject();
        if (gameObject == nullptr)
            continue;
        CanvasGroup* group =
            static_cast<CanvasGroup*>(gameObject->FindComponentOfExactClass(kClassIDCanvasGroup));
        // A disabled group neither multiplies nor ends the walk, even when its ignore flag is set.
        if (group == nullptr || !group->GetEnabled())
            continue;
        product *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return product;
    }
    return initialFactor * product;
}
