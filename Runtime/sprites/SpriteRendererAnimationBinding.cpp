/*
 * Lets animation curves swap the sprite of a SpriteRenderer. GenerateBinding accepts the one
 * bindable attribute, and the set and get calls then cast the bound target and go through the
 * renderer's sprite reference by instance ID. One shared binding object lives between the
 * initialise and clean-up functions, both of which do nothing when repeated.
 */
#include "Runtime/sprites/SpriteRendererAnimationBinding.h"

#include <new>

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/sprites/SpriteRenderer.h"

namespace
{
const int kSpriteRendererBindingType = 23;
SpriteRendererAnimationBinding* s_Binding = nullptr;
} // namespace

bool SpriteRendererAnimationBinding::GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                                     GenericBinding& outBinding) const
{
    if (!isPPtrCurve || attribute != "m_Sprite")
        return false;
    outBinding.attribute = 0;
    return true;
}

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundCurve& bind, int instanceID) const
{
    if (SpriteRenderer* renderer = DynamicObjectCast<SpriteRenderer>(bind.targetObject))
        renderer->SetSprite(PPtr<Sprite>::FromInstanceID(instanceID));
}

int SpriteRendererAnimationBinding::GetPPtrValue(const BoundCurve& bind) const
{
    // A target that is not a SpriteRenderer reads as instance ID 0, and SetPPtrValue leaves it
    // alone.
    SpriteRenderer* renderer = DynamicObjectCast<SpriteRenderer>(bind.targetObject);
    return renderer != nullptr ? renderer->GetSpriteReference().GetInstanceID() : 0;
}

void InitializeSpriteRendererAnimationBinding()
{
    if (s_Binding != nullptr)
        return;
    void* storage = NewWithLabel(sizeof(SpriteRendererAnimationBinding), kMemAnimation, 0,
                                 alignof(SpriteRendererAnimationBinding), __FILE__, __LINE__);
    // Built in place in labelled memory, so clean-up must run the destructor by hand and free with
    // the same label.
    s_Binding = storage != nullptr ? new (storage) SpriteRendererAnimationBinding() : nullptr;
    GetAnimationBindingRegistry().RegisterBinding(kClassIDSpriteRenderer, kSpriteRendererBindingType,
                                                  s_Binding);
}

void CleanupSpriteRendererAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    // The registry entry is replaced with null before the object it was given is destroyed.
    GetAnimationBindingRegistry().RegisterBinding(0, kSpriteRendererBindingType, nullptr);
    s_Binding->~SpriteRendererAnimationBinding();
    FreeWithLabel(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}
