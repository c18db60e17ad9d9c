#pragma once
// Skybox (45): a camera's own skybox material, and the routine that draws a skybox material
// around a camera: a cube ten times the far plane across, on a projection whose far plane is at
// infinity, so it stays behind everything.
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Material.h"

class Camera;

class Skybox : public Behaviour
{
    DECLARE_OBJECT_CLASS(Skybox, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Skybox(int memLabel, int creationMode);
    ~Skybox() override;

    // The component is only read.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    Velto::Material* GetMaterial() const;
    void SetMaterial(Velto::Material* material);

private:
    PPtr<Velto::Material> m_CustomSkybox;
};

// The camera's enabled Skybox (exact class) when its material resolves, else the render
// settings' skybox; null when neither exists.
Velto::Material* GetSkyboxMaterial(const Camera& camera);

// Draws the sky cube with the material for the camera; a null material draws nothing. The device's
// world, view and projection matrices are the same after the call as before.
void RenderSkybox(Velto::Material* material, const Camera& camera);

// The script's clear with the skybox: the camera's projection at its near plane and its view,
// with the depth and stencil cleared first when asked; nothing without a camera or a skybox.
void ClearWithSkybox(bool clearDepth, Camera* camera);

template <class TransferFunction> void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", 2048);
}
