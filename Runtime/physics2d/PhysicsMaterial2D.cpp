#include "Runtime/physics2d/PhysicsMaterial2D.h"

#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/physics2d/Physics2DModule.h"

namespace
{
const float kMaterialHigh = 100000.0F;
} // namespace

PhysicsMaterial2D::PhysicsMaterial2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), friction(0.4F), bounciness(0.0F)
{
}

PhysicsMaterial2D::~PhysicsMaterial2D() {}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    friction = 0.4F;
    bounciness = 0.0F;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    friction = ClampPhysics2D(friction, 0.0F, kMaterialHigh);
    bounciness = ClampPhysics2D(bounciness, 0.0F, kMaterialHigh);
}

void PhysicsMaterial2D::SetFriction(float value)
{
    friction = ClampPhysics2D(value, 0.0F, kMaterialHigh);
}

void PhysicsMaterial2D::SetBounciness(float value)
{
    bounciness = ClampPhysics2D(value, 0.0F, kMaterialHigh);
}

template <class TransferFunction> void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(friction, "friction", 0x800);
    transfer.Transfer(bounciness, "bounciness", 0x800);
}
IMPLEMENT_OBJECT_SERIALIZE(PhysicsMaterial2D)
