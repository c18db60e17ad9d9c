#pragma once
// PhysicsMaterial2D: the friction and bounciness of 2D colliders. The values are copied into the
// fixtures when a collider builds its shapes; Box2D mixes two fixtures of a contact as the square
// root of the product of the frictions and the larger bounciness.
#include "Runtime/objects/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
    DECLARE_OBJECT_CLASS(PhysicsMaterial2D, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    PhysicsMaterial2D(int memLabel, int creationMode);
    ~PhysicsMaterial2D() override;

    void CheckConsistency() override;
    void Reset() override;

    float GetFriction() const { return friction; }
    float GetBounciness() const { return bounciness; }
    // Clamped to [0, 100000]; colliders that already built keep the old value until they rebuild.
    void SetFriction(float value);
    void SetBounciness(float value);

private:
    float friction;
    float bounciness;
};
