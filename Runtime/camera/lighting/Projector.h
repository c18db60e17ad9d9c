#pragma once
// Projector (119): projects its material onto the geometry inside its frustum (blob shadows,
// decals, cookies). It is a custom renderable of the render manager at its material's queue and
// re-draws the camera's visible objects inside its frustum with three built-in matrices that map
// world positions into its texture space, its distance and its clip range.
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Material.h"

struct CullResults;

class Projector : public Behaviour, public ICustomRenderable
{
    DECLARE_OBJECT_CLASS(Projector, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Projector(int memLabel, int creationMode);
    ~Projector() override;

    // The two old field names of the orthographic settings.
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void RenderCustom(int queue) override;
    void Render(const CullResults& results);

    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers.m_Bits = layers; }
    Velto::Material* GetMaterial() const { return m_Material; }
    // Takes effect at the next enable, which reads the material's queue again.
    void SetMaterial(Velto::Material* material) { m_Material = material; }
    // The queue it is drawn at: the material's, except 2000 and no material give 2501.
    int GetRenderQueue() const;

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    BitField m_IgnoreLayers;
    PPtr<Velto::Material> m_Material;
};

template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", 2048);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", 2048);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", 2048);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", 2048);
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}
