#pragma once
// SkinnedCloth: turns the mesh of the SkinnedMeshRenderer on its game object into a kit cloth in a
// cloth scene. Every frame the skinned vertices become the cloth's constraint positions and
// normals; per-vertex coefficients bound how far each vertex may leave its skinned position; the
// simulated vertices then replace the skinned ones in the renderer's output. The root's world
// motion adds inertia, and the effect fades in and out.
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/physics/Cloth.h"

class SkinnedMeshRenderer;
class Transform;

struct ClothConstrainCoefficients
{
    float maxDistance = 0.05F;
    float maxDistanceBias = 0.0F;
    float collisionSphereRadius = 0.5F;
    float collisionSphereDistance = 0.0F;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(maxDistanceBias, "maxDistanceBias");
        transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

class SkinnedCloth : public Cloth
{
    DECLARE_OBJECT_CLASS(SkinnedCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    SkinnedCloth(int memLabel, int creationMode);
    ~SkinnedCloth() override;

    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Release() override;
    // Unlinks the renderer while every component of the game object still exists.
    void BeforeComponentDestroy() override;

    const DynamicArray<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    // An array of exactly one entry per cloth vertex is copied and applied; any other length logs
    // "Number of coefficients must match number of vertices!" and changes nothing.
    bool SetCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t count);
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float scale) { m_WorldVelocityScale = scale; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float scale) { m_WorldAccelerationScale = scale; }
    void SetEnabledFading(bool enabled, float interpolationTime);

    // The renderer's hand-over of its skinned vertices (strided); normals and tangents may be null.
    void SetUpSkinnedBuffers(void* vertices, void* normals, void* tangents, int stride);
    // After the cloth scene's step: the simulated vertices into the handed-over buffers.
    void ReadBackSimulation();
    void ApplyCoefficients();

    float GetFadeCurrent() const { return m_FadeCurrent; }

private:
    SkinnedMeshRenderer* GetRenderer() const;
    Transform* GetRoot() const;
    void LinkRenderer(bool link);

    float m_FadeCurrent;
    float m_FadeTarget;
    float m_FadeTime;
    bool m_FirstFrame;
    uint8_t* m_OutVertices;
    uint8_t* m_OutNormals;
    uint8_t* m_OutTangents;
    Matrix3x3f m_InverseRootRotation;
    int m_OutStride;
    Vector3f m_LastRootPosition;
    Vector3f m_RootVelocity;
    Vector3f m_LastAcceleration;
    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    BehaviourManagerNode m_LateNode;
    DynamicArray<ClothConstrainCoefficients> m_Coefficients;
};
