#pragma once
// The materials that draw a terrain's surface: passes of four splat layers each (the first with
// the first-pass shader, the rest with the add-pass shader one render queue later each), and the
// material that draws distant terrain with the base map. The shaders come from a template
// material's shader and its dependencies, else by name.
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Material.h"

class TerrainData;

class SplatMaterials
{
public:
    enum
    {
        kMaxPasses = 32, // 128 layers
    };

    explicit SplatMaterials(TerrainData* data);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void Cleanup();
    void LoadSplatShaders(Velto::Material* templateMaterial);
    // The pass materials for the current splats; passCount receives how many are used.
    Velto::Material** GetMaterials(Velto::Material* templateMaterial, int& passCount);
    Velto::Material* GetSplatBaseMaterial(Velto::Material* templateMaterial);

private:
    void SetupSplat(Velto::Material& material, int slot, int layer, bool withNormals);
    void CopyTemplate(Velto::Material& material, Velto::Material& templateMaterial);

    PPtr<TerrainData> m_TerrainData;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    Velto::Material* m_Materials[kMaxPasses] = {};
    Velto::Material* m_BaseMapMaterial = nullptr;
    const Velto::Material* m_Template = nullptr;
    bool m_TooManyLayersLogged = false;
};

// The three detail materials, by render mode (grass billboards, vertex-lit meshes, waving grass),
// each with "_Cutoff" 0.375; the caller owns them.
void CreateDetailMaterials(Velto::Material* materials[3]);
