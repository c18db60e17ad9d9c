#include "Runtime/physics2d/Physics2DSettings.h"

#include <cmath>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/CircleCollider2D.h"
#include "Runtime/physics2d/EdgeCollider2D.h"
#include "Runtime/physics2d/Joints2D.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/PhysicsMaterial2D.h"
#include "Runtime/physics2d/PolygonCollider2D.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "Runtime/serialize/FieldRenameRegistry.h"

namespace
{
const float kTuningLow = 0.0001F;
const float kTuningHigh = 1000000.0F;
const float kPenaltyHigh = 1.0F;
const Vector2f kDefaultGravity(0.0F, -9.81F);

Physics2DTuning s_Tuning;

int ClampIterations(int iterations)
{
    return iterations < 2 ? 1 : iterations;
}

float ClampTuning(float value)
{
    return ClampPhysics2D(value, kTuningLow, kTuningHigh);
}

bool IsLayer(int layer)
{
    return layer >= 0 && layer < Physics2DSettings::kLayerCount;
}
} // namespace

const Physics2DTuning& GetPhysics2DTuning()
{
    return s_Tuning;
}

Physics2DSettings::Physics2DSettings(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_LayerCollisionMatrix(kMemDynamicArray)
{
    Reset();
}

Physics2DSettings::~Physics2DSettings() {}

void Physics2DSettings::InitializeClass()
{
    RegisterFieldRename("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    CreatePhysics2DModule();
}

void Physics2DSettings::CleanupClass()
{
    DestroyPhysics2DModule();
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    m_Gravity = kDefaultGravity;
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0F;
    m_MaxLinearCorrection = 0.2F;
    m_MaxAngularCorrection = 8.0F;
    m_MaxTranslationSpeed = 100.0F;
    m_MaxRotationSpeed = 360.0F;
    m_MinPenetrationForPenalty = 0.01F;
    m_BaumgarteScale = 0.2F;
    m_BaumgarteTimeOfImpactScale = 0.75F;
    m_TimeToSleep = 0.5F;
    m_LinearSleepTolerance = 0.01F;
    m_AngularSleepTolerance = 2.0F;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    ApplyTuningValues();
    m_LayerCollisionMatrix.ResizeFill(kLayerCount, 0xFFFFFFFFu);
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_VelocityIterations = ClampIterations(m_VelocityIterations);
    m_PositionIterations = ClampIterations(m_PositionIterations);
    m_VelocityThreshold = ClampTuning(m_VelocityThreshold);
    m_MaxLinearCorrection = ClampTuning(m_MaxLinearCorrection);
    m_MaxAngularCorrection = ClampTuning(m_MaxAngularCorrection);
    m_MaxTranslationSpeed = ClampTuning(m_MaxTranslationSpeed);
    m_MaxRotationSpeed = ClampTuning(m_MaxRotationSpeed);
    m_MinPenetrationForPenalty = ClampPhysics2D(m_MinPenetrationForPenalty, kTuningLow, kPenaltyHigh);
    m_BaumgarteScale = ClampTuning(m_BaumgarteScale);
    m_BaumgarteTimeOfImpactScale = ClampTuning(m_BaumgarteTimeOfImpactScale);
    m_TimeToSleep = ClampTuning(m_TimeToSleep);
    m_LinearSleepTolerance = ClampTuning(m_LinearSleepTolerance);
    m_AngularSleepTolerance = ClampTuning(m_AngularSleepTolerance);
    // A non-finite gravity would reach every body through the world.
    if (!std::isfinite(m_Gravity.x) || !std::isfinite(m_Gravity.y))
        m_Gravity = kDefaultGravity;
    // The matrix is indexed by layer: a file may hold any number of entries.
    if (m_LayerCollisionMatrix.Size() != uint32_t(kLayerCount))
        m_LayerCollisionMatrix.ResizeFill(kLayerCount, 0xFFFFFFFFu);
}

void Physics2DSettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    ApplyGravity();
    ApplyTuningValues();
}

void Physics2DSettings::ApplyTuningValues()
{
    s_Tuning.velocityThreshold = m_VelocityThreshold;
    s_Tuning.polygonRadius = m_MinPenetrationForPenalty;
}

void Physics2DSettings::ApplyGravity()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || IsPhysics2DWorldLocked())
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    if (m_Gravity.x == 0.0F && m_Gravity.y == 0.0F)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0F)
            body->SetAwake(true);
    }
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    // A non-finite component keeps the stored one.
    if (std::isfinite(gravity.x))
        m_Gravity.x = gravity.x;
    if (std::isfinite(gravity.y))
        m_Gravity.y = gravity.y;
    ApplyGravity();
}

void Physics2DSettings::SetVelocityIterations(int iterations)
{
    m_VelocityIterations = ClampIterations(iterations);
}

void Physics2DSettings::SetPositionIterations(int iterations)
{
    m_PositionIterations = ClampIterations(iterations);
}

#define VELTO_TUNING_SETTER(Name, Field, High)                                                               \
    void Physics2DSettings::Set##Name(float value)                                                           \
    {                                                                                                        \
        Field = ClampPhysics2D(value, kTuningLow, High);                                                     \
        ApplyTuningValues();                                                                                 \
    }
VELTO_TUNING_SETTER(VelocityThreshold, m_VelocityThreshold, kTuningHigh)
VELTO_TUNING_SETTER(MaxLinearCorrection, m_MaxLinearCorrection, kTuningHigh)
VELTO_TUNING_SETTER(MaxAngularCorrection, m_MaxAngularCorrection, kTuningHigh)
VELTO_TUNING_SETTER(MaxTranslationSpeed, m_MaxTranslationSpeed, kTuningHigh)
VELTO_TUNING_SETTER(MaxRotationSpeed, m_MaxRotationSpeed, kTuningHigh)
VELTO_TUNING_SETTER(MinPenetrationForPenalty, m_MinPenetrationForPenalty, kPenaltyHigh)
VELTO_TUNING_SETTER(BaumgarteScale, m_BaumgarteScale, kTuningHigh)
VELTO_TUNING_SETTER(BaumgarteTimeOfImpactScale, m_BaumgarteTimeOfImpactScale, kTuningHigh)
VELTO_TUNING_SETTER(TimeToSleep, m_TimeToSleep, kTuningHigh)
VELTO_TUNING_SETTER(LinearSleepTolerance, m_LinearSleepTolerance, kTuningHigh)
VELTO_TUNING_SETTER(AngularSleepTolerance, m_AngularSleepTolerance, kTuningHigh)
#undef VELTO_TUNING_SETTER

PhysicsMaterial2D* Physics2DSettings::GetDefaultMaterial() const
{
    return m_DefaultMaterial;
}

void Physics2DSettings::SetDefaultMaterial(PhysicsMaterial2D* material)
{
    m_DefaultMaterial = material;
}

void Physics2DSettings::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (!IsLayer(layer1) || !IsLayer(layer2) || m_LayerCollisionMatrix.Size() < uint32_t(kLayerCount))
    {
        const std::string message = FormatString(
            "Failed IgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1);
        VELTO_LOG_ERROR(message.c_str());
        return;
    }
    if (ignore)
    {
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (!IsLayer(layer1) || !IsLayer(layer2) || m_LayerCollisionMatrix.Size() < uint32_t(kLayerCount))
    {
        const std::string message = FormatString(
            "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1);
        VELTO_LOG_ERROR(message.c_str());
        return false;
    }
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
}
IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)

Physics2DSettings* GetPhysics2DSettingsOrNull()
{
    return DynamicObjectCast<Physics2DSettings>(GetGameManagerIfExists(kPhysics2DSettingsSlot));
}

void RegisterPhysics2DClasses()
{
    AttachBuiltClass(kClassIDPhysics2DSettings, &DescribeBuiltClass<Physics2DSettings>);
    AttachBuiltClass(kClassIDRigidbody2D, &DescribeBuiltClass<Rigidbody2D>);
    AttachBuiltClass(kClassIDCollider2D, &DescribeBuiltClass<Collider2D>);
    AttachBuiltClass(kClassIDCircleCollider2D, &DescribeBuiltClass<CircleCollider2D>);
    AttachBuiltClass(kClassIDPolygonCollider2D, &DescribeBuiltClass<PolygonCollider2D>);
    AttachBuiltClass(kClassIDPolygonColliderBase2D, &DescribeBuiltClass<PolygonColliderBase2D>);
    AttachBuiltClass(kClassIDBoxCollider2D, &DescribeBuiltClass<BoxCollider2D>);
    AttachBuiltClass(kClassIDEdgeCollider2D, &DescribeBuiltClass<EdgeCollider2D>);
    AttachBuiltClass(kClassIDPhysicsMaterial2D, &DescribeBuiltClass<PhysicsMaterial2D>);
    RegisterJoint2DClasses();
}
