#pragma once
// PhysicMaterial: surface friction and bounce for 3D colliders. Each material owns one kit
// material in the main scene; colliders put its index into their shapes. When it is the
// manager's default material its values also go into the scene's material 0.
//
// Without a kit material (physics off, or refused at a scene recreation) the setters still
// check and store their values and skip the kit: nothing dereferences a missing material.
#include <cstdint>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/NamedObject.h"

class PhysicMaterial : public NamedObject
{
    DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    PhysicMaterial(int memLabel, int creationMode);
    ~PhysicMaterial() override;

    // The "bouncyness" rename.
    static void InitializeClass();
    static void CleanupClass() {}

    bool ReleaseMainThreadResources() override;
    void OnLoaded(int loadMode) override;
    void Reset() override;

    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetDynamicFriction(float value);
    float GetStaticFriction() const { return m_StaticFriction; }
    void SetStaticFriction(float value);
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float value);
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    void SetDynamicFriction2(float value);
    float GetStaticFriction2() const { return m_StaticFriction2; }
    void SetStaticFriction2(float value);
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    void SetFrictionDirection2(const Vector3f& direction);
    // Script numbering in and out; stored in the kit's.
    int GetFrictionCombine() const;
    void SetFrictionCombine(int mode);
    int GetBounceCombine() const;
    void SetBounceCombine(int mode);
    int GetStoredFrictionCombine() const { return m_FrictionCombine; }
    int GetStoredBounceCombine() const { return m_BounceCombine; }

    int GetMaterialIndex() const { return m_MaterialIndex; }
    NxMaterial* GetKitMaterial() const { return m_KitMaterial; }
    // Scene recreation: the kit material goes, a new one (or none) comes.
    void ReleaseKitMaterial();
    void AdoptKitMaterial(NxMaterial* material);

    // The per-object copy behind Collider.material.
    static PhysicMaterial* GetInstance(PhysicMaterial* shared, Object* owner);
    int GetInstanceOwner() const { return m_InstanceOwner; }

private:
    void UpdateAnisotropy();
    void RefreshDefault();
    void ReportBadValue(const char* field, float value);

    Vector3f m_FrictionDirection2;
    int m_FrictionCombine;
    int m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    float m_DynamicFriction2;
    float m_StaticFriction2;
    int m_MaterialIndex;
    NxMaterial* m_KitMaterial;
    int m_InstanceOwner;
};

// Script numbering to the kit's (0 average, 2 minimum, 1 multiply, 3 maximum) and back; values
// out of range become average.
int MapCombineMode(int mode);
