#pragma once
// Lens flares: textured quads drawn over the image along the line from a light's screen position
// through the screen centre. Flare is the asset (its elements and texture), LensFlare the component
// that puts one at its game object, FlareLayer makes the camera on its game object draw flares, and
// the flare manager keeps one record per active flare with each camera's visibility of it, fading
// with occlusion tests, and draws them after the camera rendered.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/SerializeMacros.h"

class Texture;
namespace Velto
{
class Material;
}

struct FlareElement // 32 bytes
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0F;
    float m_Size = 0.5F;
    ColorRGBAf m_Color = ColorRGBAf(1.0F, 1.0F, 1.0F, 0.0F);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ImageIndex, "m_ImageIndex", 2048);
        transfer.Transfer(m_Position, "m_Position", 2048);
        transfer.Transfer(m_Size, "m_Size", 2048);
        transfer.Transfer(m_Color, "m_Color", 2048);
        transfer.Transfer(m_UseLightColor, "m_UseLightColor");
        transfer.Transfer(m_Rotate, "m_Rotate");
        transfer.Transfer(m_Zoom, "m_Zoom");
        transfer.Transfer(m_Fade, "m_Fade");
    }
};

class Flare : public NamedObject
{
    DECLARE_OBJECT_CLASS(Flare, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Flare(int memLabel, int creationMode);
    ~Flare() override;

    void Reset() override;
    void OnLoaded(int loadMode) override;

    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout;
    bool m_UseFog;
    float m_HalfTexelX, m_HalfTexelY; // -1: not computed yet
};

// The image rectangle of a layout and image index, inset by the half texel.
void GetFlareImageRect(int layout, uint32_t image, float hx, float hy, float& umin, float& umax, float& vmin,
                       float& vmax);

struct FlareRecord
{
    ColorRGBAf color;
    Vector3f position; // the direction the light points along for directional flares
    int flare;         // instance id
    uint32_t layerMask;
    uint32_t ignoreLayers;
    float brightness;
    float fadeSpeed;
    bool directional;
    bool inUse;
};

// Answers whether something hides a flare (true: hit). Null: nothing ever does.
typedef bool (*FlareRaycastFunction)(const Ray& ray, float length, uint32_t layerMask);
void SetFlareRaycastFunction(FlareRaycastFunction function);
FlareRaycastFunction GetFlareRaycastFunction();

class FlareManager
{
public:
    int AddFlare();
    void UpdateFlare(int index, Flare* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreLayers);
    void RemoveFlare(int index);
    // Arrays are kept by camera instance id, so a destroyed camera's array never passes to another.
    void AddCamera(Camera& camera);
    void RemoveCamera(int cameraInstanceID);
    void RenderFlares();
    void UpdateVisibility(Camera& camera);

    const std::vector<FlareRecord>& GetRecords() const { return m_Records; }
    // Null when the camera has no array.
    const std::vector<float>* GetVisibility(int cameraInstanceID) const;
    int GetCameraArrayCount() const { return int(m_Cameras.size()); }
    // Counts the pass set-ups of the last RenderFlares (one per texture change).
    int GetLastPassSetupCount() const { return m_LastPassSetups; }

private:
    void DropDestroyedCameras();
    void DrawFlare(Flare& flare, const Vector3f& q, float intensity, const FlareRecord& record,
                   const void* channels);

    std::vector<FlareRecord> m_Records;
    std::map<int, std::vector<float>> m_Cameras;
    int m_LastPassSetups = 0;
};

FlareManager& GetFlareManager();
// Made from "Hidden/Internal-Flare" the first time the shader is found; null while it is missing.
Velto::Material* GetFlareMaterial();
// Installs the flare drawing into the camera's render hooks.
void InstallFlareRenderHook();

class LensFlare : public Behaviour
{
    DECLARE_OBJECT_CLASS(LensFlare, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    LensFlare(int memLabel, int creationMode);
    ~LensFlare() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void OnLoaded(int loadMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetFlareInstanceID(int id);
    int GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
    void SetBrightness(float value);
    float GetBrightness() const { return m_Brightness; }
    void SetFadeSpeed(float value);
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetIgnoreLayers(uint32_t mask);
    int GetHandle() const { return m_Handle; }
    void UpdateFlare();

private:
    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color;
    float m_Brightness;
    float m_FadeSpeed;
    BitField m_IgnoreLayers;
    int m_Handle;
    bool m_Directional;
};

class FlareLayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(FlareLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    FlareLayer(int memLabel, int creationMode) : Super(memLabel, creationMode), m_CameraID(0)
    {
        m_Enabled = 1;
    }
    ~FlareLayer() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int m_CameraID; // the camera registered at add, so removal needs no second lookup
};

template <class TransferFunction> void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", 2048);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", 2048);
    transfer.Transfer(m_Elements, "m_Elements", 2048);
    transfer.Transfer(m_UseFog, "m_UseFog");
}

template <class TransferFunction> void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", 2048);
    transfer.Transfer(m_Color, "m_Color", 2048);
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
}

template <class TransferFunction> void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
