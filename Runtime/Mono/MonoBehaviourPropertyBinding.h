#pragma once
// Animation of script components: the only animatable property of a MonoBehaviour is its enabled
// flag "m_Enabled". The binding interface and the per-class registry are the least the animation
// clips need to find it; they belong to the animation code once that exists.
#include <cstdint>

#include "Runtime/core/strings/String.h"

class Object;

// A curve bound to its target; the target is the animated component, the bound attribute what
// GetPPtrReferencedClassID wrote for it.
struct BoundCurve
{
    Object* targetObject = nullptr;
    uint32_t boundAttribute = 0;
};

// What a successful binding request resolves to (filled by the bindings that need it).
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int classID = 0;
    int bindingType = 0;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() {}
    virtual float GetFloatValue(const BoundCurve& bind) const = 0;
    virtual void SetFloatValue(const BoundCurve& bind, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bind, int instanceID) const = 0;
    virtual int GetPPtrValue(const BoundCurve& bind) const = 0;
    virtual bool GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                 GenericBinding& outBinding) const = 0;
    // Binds to the target: writes the bound attribute and returns the class id of the curve's
    // values (100002 for a float), -1 when the target can't be bound.
    virtual int GetPPtrReferencedClassID(Object* target, const GenericBinding& binding,
                                         uint32_t& outBoundAttribute) const = 0;
    virtual core::string SerializedPathToAttribute(Object*, const char*) const { return core::string(); }
    virtual core::string AttributeToSerializedPath(const BoundCurve&) const { return core::string(); }
};

// Binding types of the registry.
enum
{
    kMonoBehaviourBindingType = 24,
    kAnimationBindingTypeCount = 32,
};

class AnimationBindingRegistry
{
public:
    // Records (class id, type) and stores the binding in the type's slot; null clears the slot.
    void RegisterBinding(int classID, int bindingType, IAnimationBinding* binding);
    // Null for an unknown type.
    IAnimationBinding* GetBinding(int bindingType) const;
    // -1 when the class registered no binding.
    int GetBindingTypeForClass(int classID) const;
    // The class the type's binding was registered for; 0 for an empty slot.
    int GetBindingClassID(int bindingType) const;

private:
    IAnimationBinding* m_Bindings[kAnimationBindingTypeCount] = {};
    int m_ClassIDs[kAnimationBindingTypeCount] = {};
};

// The process-wide registry.
AnimationBindingRegistry& GetAnimationBindingRegistry();

// The enabled flag of a script component as a curve value (0 or 1).
class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override;
    // Enables for |value| > 0.001, else disables.
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }
    // Only "m_Enabled" (exact case) on a float curve.
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                         GenericBinding& outBinding) const override;
    // The value kind of a boolean property.
    int GetPPtrReferencedClassID(Object*, const GenericBinding&, uint32_t&) const override { return 100001; }
};

// Made and registered for class 114 under type 24 when MonoBehaviour initialises; freed at clean-up.
void InitializeMonoBehaviourPropertyBinding();
void CleanupMonoBehaviourPropertyBinding();
