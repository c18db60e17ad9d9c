#pragma once
// How animation curves reach renderer properties: blend-shape weights of a skinned mesh renderer
// (type 20), material slots (21) and material properties written into the renderer's own
// property block (22). Each binding is one stateless process-wide object registered with the
// animation binding registry while its class is initialised; all string work happens when a curve
// is bound, the value calls read only the bound attribute.
#include <cstdint>

#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

enum RendererBindingType
{
    kBlendShapeBindingType = 20,
    kRendererMaterialSlotBindingType = 21,
    kRendererMaterialPropertyBindingType = 22,
    kSpriteRendererBindingType = 23,
};

// The value class of a float curve.
const int kFloatCurveClassID = 100002;

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override;
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                         GenericBinding& outBinding) const override;
    int GetPPtrReferencedClassID(Object* target, const GenericBinding& binding,
                                 uint32_t& outBoundAttribute) const override;
    core::string SerializedPathToAttribute(Object* target, const char* path) const override;
    core::string AttributeToSerializedPath(const BoundCurve& bind) const override;
};

class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0F; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bind, int instanceID) const override;
    int GetPPtrValue(const BoundCurve& bind) const override;
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                         GenericBinding& outBinding) const override;
    int GetPPtrReferencedClassID(Object* target, const GenericBinding& binding,
                                 uint32_t& outBoundAttribute) const override;
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override;
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                         GenericBinding& outBinding) const override;
    int GetPPtrReferencedClassID(Object* target, const GenericBinding& binding,
                                 uint32_t& outBoundAttribute) const override;
};

// CRC-32 (ISO 3309, zlib) of the bytes: the name hash of blend-shape channels.
uint32_t ComputeNameCRC32(const char* bytes, size_t length);

// Made and registered at class initialisation, freed at clean-up.
void InitializeRendererAnimationBindings();
void CleanupRendererAnimationBindings();
void InitializeBlendShapeAnimationBinding();
void CleanupBlendShapeAnimationBinding();
