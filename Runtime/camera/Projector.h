/*
 * Holds a projector's values as plain fields, which Transfer reads or writes by name and the
 * inline accessors expose. The setters store what they are given without a range check, so code
 * that uses the values has to cope with zero or negative ones. The two manager hooks are empty, so
 * enabling the component registers it nowhere.
 */
#pragma once
// Projector (119): the settings of a material projected from the game object along its forward
// axis (clip planes, field of view or orthographic size, aspect, the layers it ignores). This
// player keeps and reports the settings; the component draws nothing.
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Material.h"

class Projector : public Behaviour
{
    DECLARE_OBJECT_CLASS(Projector, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Projector(int memLabel, int creationMode);
    ~Projector() override;

    void Reset() override;
    // The component is only read.
    void AddToManager() override {}
    void RemoveFromManager() override {}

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
    int GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetIgnoreLayers(int mask) { m_IgnoreLayers = mask; }
    Velto::Material* GetMaterial() const { return m_Material; }
    // Only the instance id is kept, not the pointer. A null material is stored as id 0, which is
    // how the reference is cleared.
    void SetMaterial(Velto::Material* material)
    {
        m_Material.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    }

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    PPtr<Velto::Material> m_Material;
    int m_IgnoreLayers;
};

// The field names and their order make up the stored layout, so moving, renaming or dropping a
// line changes what existing data loads into.
template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_FieldOfView, "m_FieldOfView");
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    // Pads the stream after the single bool, so that the float that follows starts on an aligned
    // position.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}
