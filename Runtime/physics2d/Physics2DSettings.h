#pragma once
// Physics2DSettings: the project-wide 2D physics settings manager (manager slot 16). It holds the
// world gravity, the iteration counts, the solver tuning values, the default material, the query
// and callback switches and the 32 x 32 layer collision matrix. Its class callbacks create and
// destroy the 2D physics module.
//
// This host's Box2D fixes nine of the tuning values at compile time. All of them are stored,
// clamped and reported as set; two reach Box2D: the velocity threshold goes into every new
// fixture, and the penetration-for-penalty value becomes the skin radius of every new polygon
// and edge shape (GetPhysics2DTuning).
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtr.h"

class PhysicsMaterial2D;

// The values that new shapes and fixtures take, as last applied by the settings.
struct Physics2DTuning
{
    float velocityThreshold = 1.0F;
    float polygonRadius = 0.01F;
};
const Physics2DTuning& GetPhysics2DTuning();

class Physics2DSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(Physics2DSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kLayerCount = 32,
    };

    Physics2DSettings(int memLabel, int creationMode);
    ~Physics2DSettings() override;

    // The field rename and the module.
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity);

    int GetVelocityIterations() const { return m_VelocityIterations; }
    int GetPositionIterations() const { return m_PositionIterations; }
    void SetVelocityIterations(int iterations);
    void SetPositionIterations(int iterations);

    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    float GetMaxLinearCorrection() const { return m_MaxLinearCorrection; }
    float GetMaxAngularCorrection() const { return m_MaxAngularCorrection; }
    float GetMaxTranslationSpeed() const { return m_MaxTranslationSpeed; }
    float GetMaxRotationSpeed() const { return m_MaxRotationSpeed; }
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    float GetBaumgarteScale() const { return m_BaumgarteScale; }
    float GetBaumgarteTimeOfImpactScale() const { return m_BaumgarteTimeOfImpactScale; }
    float GetTimeToSleep() const { return m_TimeToSleep; }
    float GetLinearSleepTolerance() const { return m_LinearSleepTolerance; }
    float GetAngularSleepTolerance() const { return m_AngularSleepTolerance; }
    void SetVelocityThreshold(float value);
    void SetMaxLinearCorrection(float value);
    void SetMaxAngularCorrection(float value);
    void SetMaxTranslationSpeed(float value);
    void SetMaxRotationSpeed(float value);
    void SetMinPenetrationForPenalty(float value);
    void SetBaumgarteScale(float value);
    void SetBaumgarteTimeOfImpactScale(float value);
    void SetTimeToSleep(float value);
    void SetLinearSleepTolerance(float value);
    void SetAngularSleepTolerance(float value);

    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    void SetRaycastsStartInColliders(bool value) { m_RaycastsStartInColliders = value; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }

    PhysicsMaterial2D* GetDefaultMaterial() const;
    void SetDefaultMaterial(PhysicsMaterial2D* material);

    // Out-of-range layers log an error and change nothing; the getter then answers false.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    const DynamicArray<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // The values this host's Box2D takes (see the top of the file), and the world's gravity.
    void ApplyTuningValues();
    void ApplyGravity();

private:
    DynamicArray<uint32_t> m_LayerCollisionMatrix;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Vector2f m_Gravity;
    int m_VelocityIterations;
    int m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
};

// The manager in slot 16, or null when there is none.
Physics2DSettings* GetPhysics2DSettingsOrNull();

// Attaches every 2D physics class to its row of the class table (start-up, before the class
// callbacks are registered).
void RegisterPhysics2DClasses();
