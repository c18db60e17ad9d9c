#pragma once
// Halos: soft discs drawn around points. The Halo component puts one at its game object, a light
// with its halo on puts one at the light. All of a scene's halos are records of the HaloManager
// (level manager slot 19), a custom renderable at queue 3000 that draws every halo the current
// camera sees as one batch of camera-facing triangle strips. HaloLayer exists and changes nothing.
#include <cstdint>

#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/SerializeMacros.h"

struct CullResults;
namespace Velto
{
class Material;
}

enum
{
    kHaloQueue = 3000,
    kHaloVerticesPerHalo = 21,
    kMaxHalos = 3120, // 65520 vertices in one batch
};

struct HaloRecord
{
    Vector3f position;
    ColorRGBAByte color;
    float size;
    int handle;
    uint32_t layerMask;
};

class HaloManager : public LevelGameManager, public ICustomRenderable
{
    DECLARE_OBJECT_CLASS(HaloManager, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    HaloManager(int memLabel, int creationMode);
    ~HaloManager() override;

    void OnLoaded(int loadMode) override;

    // Never 0: the last record's handle + 1, or 1.
    int AddHalo();
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBAByte& color, float size,
                    uint32_t layerMask);
    void RemoveHalo(int handle);
    const DynamicArray<HaloRecord>& GetRecords() const { return m_Halos; }

    void RenderCustom(int queue) override;
    // Draws the records the current camera sees; nothing with a replacement shader.
    void RenderRenderable(const CullResults* results);

    // The halo's colour as drawn at view depth z for size s; false when it is not drawn.
    static bool ComputeHaloColor(float viewZ, float size, ColorRGBAByte& color);

private:
    DynamicArray<HaloRecord> m_Halos;
};

// The scene's halo manager; null when the scene has none.
HaloManager* GetHaloManager();
// Made from "Hidden/Internal-Halo" the first time the shader is found; null while it is missing.
Velto::Material* GetHaloMaterial();

class Halo : public Behaviour
{
    DECLARE_OBJECT_CLASS(Halo, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Halo(int memLabel, int creationMode);
    ~Halo() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void OnLoaded(int loadMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    const ColorRGBAByte& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAByte& color);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    int GetHandle() const { return m_Handle; }
    void UpdateHalo();

private:
    ColorRGBAByte m_Color;
    float m_Size;
    int m_Handle;
};

class HaloLayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(HaloLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    HaloLayer(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~HaloLayer() override {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

template <class TransferFunction> void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction> void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", 2048);
    transfer.Transfer(m_Size, "m_Size", 2048);
}

template <class TransferFunction> void HaloLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
