/*
 * Lets an animation curve drive the enabled flag of a behaviour. Start-up places one binding
 * object in a slot of the process-wide registry. A lookup by type then returns that object, whose
 * get and set calls cast the curve's target to Behaviour and read or write the flag as a float.
 * Clean-up empties the slot before it frees the object, so the registry keeps no dangling pointer.
 */
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include <new>

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/ClassIDs.h"

namespace
{
MonoBehaviourPropertyBinding* s_Binding = nullptr;

Behaviour* TargetBehaviour(const BoundCurve& bind)
{
    // A target of another class casts to null, which reads as 0 and makes a write do nothing.
    return DynamicObjectCast<Behaviour>(bind.targetObject);
}
} // namespace

void AnimationBindingRegistry::RegisterBinding(int classID, int bindingType, IAnimationBinding* binding)
{
    if (bindingType < 0 || bindingType >= kAnimationBindingTypeCount)
        return;
    m_Bindings[bindingType] = binding;
    m_ClassIDs[bindingType] = binding != nullptr ? classID : 0;
}

IAnimationBinding* AnimationBindingRegistry::GetBinding(int bindingType) const
{
    return (bindingType >= 0 && bindingType < kAnimationBindingTypeCount) ? m_Bindings[bindingType] : nullptr;
}

int AnimationBindingRegistry::GetBindingTypeForClass(int classID) const
{
    for (int type = 0; type < kAnimationBindingTypeCount; ++type)
    {
        // An empty slot has class id 0, so the null test keeps a query for class 0 from matching
        // it. The lowest type wins when a class has several.
        if (m_Bindings[type] != nullptr && m_ClassIDs[type] == classID)
            return type;
    }
    return -1;
}

int AnimationBindingRegistry::GetBindingClassID(int bindingType) const
{
    return (bindingType >= 0 && bindingType < kAnimationBindingTypeCount) ? m_ClassIDs[bindingType] : 0;
}

AnimationBindingRegistry& GetAnimationBindingRegistry()
{
    static AnimationBindingRegistry registry;
    return registry;
}

float MonoBehaviourPropertyBinding::GetFloatValue(const BoundCurve& bind) const
{
    Behaviour* behaviour = TargetBehaviour(bind);
    return (behaviour != nullptr && behaviour->GetEnabled()) ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    // 0.0005 disables and -0.5 enables. A NaN fails both comparisons, so it disables.
    if (Behaviour* behaviour = TargetBehaviour(bind))
        behaviour->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                                   GenericBinding&) const
{
    // The output binding is left untouched; the answer is only yes or no.
    return attribute == "m_Enabled" && !isPPtrCurve;
}

void InitializeMonoBehaviourPropertyBinding()
{
    if (s_Binding == nullptr)
    {
        void* storage =
            MallocWithLabel(sizeof(MonoBehaviourPropertyBinding), alignof(MonoBehaviourPropertyBinding),
                            kMemAnimation, 0, __FILE__, __LINE__);
        // With no memory nothing is registered, and a later call tries again.
        if (storage == nullptr)
            return;
        s_Binding = new (storage) MonoBehaviourPropertyBinding();
    }
    GetAnimationBindingRegistry().RegisterBinding(kClassIDMonoBehaviour, kMonoBehaviourBindingType,
                                                  s_Binding);
}

void CleanupMonoBehaviourPropertyBinding()
{
    if (s_Binding == nullptr)
        return;
    // A different binding registered under this type since then keeps its slot.
    if (GetAnimationBindingRegistry().GetBinding(kMonoBehaviourBindingType) == s_Binding)
        GetAnimationBindingRegistry().RegisterBinding(kClassIDMonoBehaviour, kMonoBehaviourBindingType,
                                                      nullptr);
    // Placement new built the object in labelled memory, so it is destroyed by hand and freed
    // under the same label.
    s_Binding->~MonoBehaviourPropertyBinding();
    FreeWithLabel(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}
