#pragma once
// Animation of a sprite renderer's sprite (binding type 23): reference curves named "m_Sprite"
// whose values are sprites (class 213).
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0F; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bind, int instanceID) const override;
    int GetPPtrValue(const BoundCurve& bind) const override;
    // Exactly "m_Sprite", on a reference curve only.
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                         GenericBinding& outBinding) const override;
    // 213; the bound attribute is not written.
    int GetPPtrReferencedClassID(Object*, const GenericBinding&, uint32_t&) const override { return 213; }
};

// Made and registered for class 212 when the sprite renderer class initialises; freed at clean-up.
void InitializeSpriteRendererAnimationBinding();
void CleanupSpriteRendererAnimationBinding();
