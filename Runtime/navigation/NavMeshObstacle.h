#pragma once
// NavMeshObstacle: makes its game object an obstacle for agents, as a moving cylinder the crowd
// steers around or, with carving on, as a hole cut into the mesh. It follows its Transform and
// keeps what it looked like at its last carve, so that carving is redone only after it moved,
// turned or scaled by more than its threshold.
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Behaviour.h"

class Transform;

// The transform and half extents a carve cuts with.
struct NavMeshCarveShape
{
    Matrix4x4f localToWorld;
    Vector3f extents;
};

class NavMeshObstacle : public Behaviour
{
    DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 4,
        kForceRecarve = 8,
    };

    NavMeshObstacle(int memLabel, int creationMode);
    ~NavMeshObstacle() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetFromContext() override;
    uint32_t ComputeMessageMask() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void OnTransformChanged(int mask);
    void OnDidVelocityChange(const Vector3f& velocity);
    // The manager's notices: a mesh was loaded (the crowd obstacle is made again) or unloaded.
    void OnNavMeshChanged();
    void OnNavMeshCleanup();

    bool NeedsRecarve() const;
    void CaptureCarveShape(NavMeshCarveShape& shape);

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity);
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve);
    float GetCarvingMoveThreshold() const { return m_MoveThreshold; }
    void SetCarvingMoveThreshold(float threshold) { m_MoveThreshold = threshold; }

    int GetCrowdHandle() const { return m_CrowdHandle; }
    int GetChangeFlags() const { return m_Flags; }
    int& ManagerIndex() { return m_ManagerIndex; }
    int& CarvingIndex() { return m_CarvingIndex; }

private:
    void AddToCrowd();
    void RemoveFromCrowd();
    void UpdateCarvingState();
    void UpdateCrowdShape();
    Transform* GetTransformOrNull() const;
    void ScaledSize(float& radius, float& height) const;

    int m_ManagerIndex = -1;
    int m_CrowdHandle = -1;
    float m_Radius;
    float m_Height;
    Vector3f m_Velocity = Vector3f(0.0F, 0.0F, 0.0F);
    float m_MoveThreshold;
    // The transform at the last carve.
    Vector3f m_CarvedPosition = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf m_CarvedRotation = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    Vector3f m_CarvedScale = Vector3f(1.0F, 1.0F, 1.0F);
    float m_CarvedSizeSquared = 0.0F;
    int m_Flags = kForceRecarve;
    int m_CarvingIndex = -1;
    bool m_Carve;
};
