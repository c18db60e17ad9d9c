#pragma once
// OcclusionPortal (41) opens and closes one gate of the scene's occlusion data at run time;
// OcclusionArea (192) only describes a volume the data was baked with. The renderer scene gives
// a portal its gate (its portal index) when it maps the scene's data.
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/SerializeMacros.h"

class OcclusionPortal : public Velto::Component
{
    DECLARE_OBJECT_CLASS(OcclusionPortal, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    OcclusionPortal(int memLabel, int creationMode);
    ~OcclusionPortal() override;

    void OnLoaded(int loadMode) override;
    void Deactivate(int operation) override;
    bool GetOpen() const { return m_Open; }
    void SetOpen(bool open);
    // True without a game object, with an inactive one, or when set open.
    bool IsPortalOpen();
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }

private:
    void UpdateGate(bool open);

    bool m_Open;
    Vector3f m_Center;
    Vector3f m_Size;
    int m_PortalIndex; // the gate; -1 until the renderer scene maps it
};

class OcclusionArea : public Velto::Component
{
    DECLARE_OBJECT_CLASS(OcclusionArea, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    OcclusionArea(int memLabel, int creationMode);
    ~OcclusionArea() override;
    void Reset() override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    bool GetIsViewVolume() const { return m_IsViewVolume; }
    void SetIsViewVolume(bool viewVolume) { m_IsViewVolume = viewVolume; }

private:
    Vector3f m_Size;
    Vector3f m_Center;
    bool m_IsViewVolume;
};

// What the renderer scene asks of portals by instance id; the scene settings install it.
void InstallOcclusionPortalHooks();

template <class TransferFunction> void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

template <class TransferFunction> void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Align();
}
