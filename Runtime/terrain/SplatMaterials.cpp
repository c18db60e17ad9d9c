/*
 * Builds and caches the materials that draw a terrain's surface, and creates the three detail
 * materials. GetMaterials and GetSplatBaseMaterial both start with LoadSplatShaders, which picks
 * the shaders and throws the cached materials away when the template changes. GetMaterials then
 * walks the splat layers four to a pass, creates a pass material on first use and refreshes its
 * textures on later calls through CopyTemplate and SetupSplat. The object owns the cached
 * materials, so a pointer it handed out is dead after the next Cleanup.
 */
#include "Runtime/terrain/SplatMaterials.h"

#include <algorithm>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/terrain/TerrainData.h"

namespace
{
const int kRuntimeHideFlags = 13;

// Null when there is no script mapper, so callers test the result before creating a material from
// it.
Shader* FindShaderByName(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// Takes the slot by reference so that the owner's pointer is nulled too; a second Cleanup then
// finds an empty slot, not a deleted material.
void DeleteMaterial(Velto::Material*& material)
{
    DeleteObject(material);
    material = nullptr;
}
} // namespace

SplatMaterials::SplatMaterials(TerrainData* data) : m_TerrainData(data) {}

SplatMaterials::~SplatMaterials()
{
    Cleanup();
}

// Returns the object to its state after construction. The shaders and the template are not owned,
// so their pointers are just dropped, while the materials are deleted.
void SplatMaterials::Cleanup()
{
    m_BaseMapShader = m_FirstPassShader = m_AddPassShader = nullptr;
    for (Velto::Material*& material : m_Materials)
        DeleteMaterial(material);
    DeleteMaterial(m_BaseMapMaterial);
    m_Template = nullptr;
}

void SplatMaterials::LoadSplatShaders(Velto::Material* templateMaterial)
{
    // A null base map shader means that nothing is loaded yet or that the last search failed, so
    // in both cases the lookup runs again.
    if (m_BaseMapShader != nullptr && templateMaterial == m_Template)
        return;
    if (templateMaterial != m_Template)
    {
        // The cached materials were made with the old template's shaders. Cleanup also nulls the
        // shader pointers, without which the lookups by name below would be skipped when the new
        // template is null.
        Cleanup();
        m_Template = templateMaterial;
    }
    if (templateMaterial != nullptr)
    {
        m_FirstPassShader = templateMaterial->GetShader();
        m_AddPassShader =
            m_FirstPassShader != nullptr ? m_FirstPassShader->GetDependency("AddPassShader") : nullptr;
        m_BaseMapShader =
            m_FirstPassShader != nullptr ? m_FirstPassShader->GetDependency("BaseMapShader") : nullptr;
    }
    // Each shader falls back on its own: a template whose shader lacks just the add-pass
    // dependency keeps its first-pass shader and gets the add-pass one by name.
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindShaderByName("Diffuse");
    if (m_FirstPassShader == nullptr)
        m_FirstPassShader = FindShaderByName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindShaderByName("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    // Covers the two pass shaders alone, because "Diffuse" is the normal choice for the base map
    // and no error there. If "Diffuse" is not found either, the pointers stay null and
    // GetMaterials stops at that pass.
    bool fellBack = false;
    for (Shader** shader : {&m_FirstPassShader, &m_AddPassShader})
    {
        if (*shader == nullptr)
        {
            *shader = FindShaderByName("Diffuse");
            fellBack = true;
        }
    }
    // Static, so the error appears once per run and not once per terrain.
    static bool s_Logged = false;
    if (fellBack && !s_Logged)
    {
        s_Logged = true;
        VELTO_LOG_ERROR(
            "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
            "shader in Graphics settings.");
    }
}

void SplatMaterials::CopyTemplate(Velto::Material& material, Velto::Material& templateMaterial)
{
    material.CopyPropertiesFromMaterial(templateMaterial);
    material.SetShaderKeywords(templateMaterial.GetShaderKeywords());
}

// Returns the whole slot array; just the first passCount entries belong to the current splats, and
// later slots may be null or left from a longer list. Layer 5, for example, lands in pass 5 / 4 =
// 1, slot 5 % 4 = 1.
Velto::Material** SplatMaterials::GetMaterials(Velto::Material* templateMaterial, int& passCount)
{
    static const ShaderLab::FastPropertyName mainTex("_MainTex");
    static const ShaderLab::FastPropertyName control("_Control");
    passCount = 0;
    TerrainData* data = m_TerrainData;
    LoadSplatShaders(templateMaterial);
    if (data == nullptr)
        return m_Materials;
    SplatDatabase& splats = data->GetSplatDatabase();
    // At least one layer, so a terrain without splats still gets its first pass.
    const int layers = std::max(1, splats.GetDepth());
    // The slots hold 128 layers; the rest are not drawn.
    const int drawn = std::min(layers, int(kMaxPasses) * 4);
    if (drawn < layers && !m_TooManyLayersLogged)
    {
        m_TooManyLayersLogged = true;
        VELTO_LOG_ERROR(FormatString("Terrain data '%s' has %d splat layers; only the first %d are drawn.",
                                     data->GetName(), layers, drawn)
                            .c_str());
    }
    for (int k = 0; k < drawn; ++k)
    {
        const int pass = k / 4;
        Velto::Material* material = m_Materials[pass];
        // The first layer of a pass prepares the material that the next three layers then fill.
        if (k % 4 == 0)
        {
            if (material == nullptr)
            {
                Shader* shader = pass == 0 ? m_FirstPassShader : m_AddPassShader;
                // Leaving here keeps passCount at the passes already set up, or 0 if the first one
                // failed.
                if (shader == nullptr)
                    break;
                material = m_Materials[pass] = Velto::Material::CreateMaterial(*shader, kRuntimeHideFlags);
                if (material == nullptr)
                    break;
                // Done once, at creation: adding the pass number again on later calls would push
                // the queue up each time.
                material->SetCustomRenderQueue(material->GetRenderQueue() + pass);
            }
            // Copied before the textures are set, so that the terrain's own values win over the
            // template's.
            if (templateMaterial != nullptr)
                CopyTemplate(*material, *templateMaterial);
            if (material->HasProperty(mainTex))
                material->SetTexture(mainTex, splats.GetBasemap());
            passCount = pass + 1;
            // A shader that does not splat draws the base map alone.
            if (material->GetTag("SplatCount", false, "") != "4")
                break;
            material->SetTexture(control, splats.GetAlphamapTexture(pass));
        }
        SetupSplat(*material, k % 4, k, true);
    }
    return m_Materials;
}

// Binds one layer to one of the four slots, 0 to 3, and skips properties the shader does not have.
// A layer past the end of the list clears the slot; from GetMaterials that happens for layer 0 of
// an empty list.
void SplatMaterials::SetupSplat(Velto::Material& material, int slot, int layer, bool withNormals)
{
    static const ShaderLab::FastPropertyName splatNames[4] = {
        ShaderLab::FastPropertyName("_Splat0"), ShaderLab::FastPropertyName("_Splat1"),
        ShaderLab::FastPropertyName("_Splat2"), ShaderLab::FastPropertyName("_Splat3")};
    static const ShaderLab::FastPropertyName normalNames[4] = {
        ShaderLab::FastPropertyName("_Normal0"), ShaderLab::FastPropertyName("_Normal1"),
        ShaderLab::FastPropertyName("_Normal2"), ShaderLab::FastPropertyName("_Normal3")};
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const bool hasSplat = material.HasProperty(splatNames[slot]);
    const bool hasNormal = withNormals && material.HasProperty(normalNames[slot]);
    const std::vector<SplatPrototype>& splats = data->GetSplatDatabase().splats;
    if (layer < int(splats.size()))
    {
        const SplatPrototype& splat = splats[size_t(layer)];
        const Vector3f size = data->GetHeightmap().GetSize();
        // Tiling is how often the texture repeats across the terrain: 3000 units with a tile size
        // of 15 give 200. The offset comes out in tiles: a tile offset of 7.5 gives 200 * (7.5 /
        // 3000) = 0.5.
        const Vector2f tiling(size.x / splat.tileSize.x, size.z / splat.tileSize.y);
        const Vector2f offset(tiling.x * (splat.tileOffset.x / size.x),
                              tiling.y * (splat.tileOffset.y / size.z));
        if (hasSplat)
        {
            material.SetTexture(splatNames[slot], static_cast<Texture2D*>(splat.texture));
            material.SetTextureScale(splatNames[slot], tiling);
            material.SetTextureOffset(splatNames[slot], offset);
        }
        if (hasNormal)
            material.SetTexture(normalNames[slot], static_cast<Texture2D*>(splat.normalMap));
        return;
    }
    if (hasSplat)
        material.SetTexture(splatNames[slot], nullptr);
    if (hasNormal)
        material.SetTexture(normalNames[slot], nullptr);
}

Velto::Material* SplatMaterials::GetSplatBaseMaterial(Velto::Material* templateMaterial)
{
    static const ShaderLab::FastPropertyName mainTex("_MainTex");
    LoadSplatShaders(templateMaterial);
    TerrainData* data = m_TerrainData;
    Texture2D* baseMap = data != nullptr ? data->GetSplatDatabase().GetBasemap() : nullptr;
    // A material without a main texture is replaced, so a pointer from an earlier call may be dead
    // after this one.
    if (m_BaseMapMaterial == nullptr || m_BaseMapMaterial->GetTexture(mainTex) == nullptr)
    {
        DeleteMaterial(m_BaseMapMaterial);
        if (m_BaseMapShader == nullptr)
            return nullptr;
        m_BaseMapMaterial = Velto::Material::CreateMaterial(*m_BaseMapShader, kRuntimeHideFlags);
        if (m_BaseMapMaterial == nullptr)
            return nullptr;
        m_BaseMapMaterial->SetTexture(mainTex, baseMap);
    }
    if (templateMaterial != nullptr)
    {
        CopyTemplate(*m_BaseMapMaterial, *templateMaterial);
        // Set again because the copy above may have brought in the template's own main texture.
        m_BaseMapMaterial->SetTexture(mainTex, baseMap);
    }
    return m_BaseMapMaterial;
}

// Entries are written in render mode order, and one stays null if its shader or material cannot be
// had, so the caller must test each.
void CreateDetailMaterials(Velto::Material* materials[3])
{
    static const char* const kShaders[3] = {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                            "Hidden/TerrainEngine/Details/Vertexlit",
                                            "Hidden/TerrainEngine/Details/WavingDoublePass"};
    static const ShaderLab::FastPropertyName cutoff("_Cutoff");
    bool fellBack = false;
    for (int mode = 0; mode < 3; ++mode)
    {
        materials[mode] = nullptr;
        Shader* shader = FindShaderByName(kShaders[mode]);
        if (shader == nullptr)
        {
            shader = FindShaderByName("Diffuse");
            fellBack = true;
        }
        if (shader == nullptr)
            continue;
        materials[mode] = Velto::Material::CreateMaterial(*shader, kRuntimeHideFlags);
        if (materials[mode] != nullptr)
            materials[mode]->SetFloat(cutoff, 0.375F);
    }
    static bool s_Logged = false;
    if (fellBack && !s_Logged)
    {
        s_Logged = true;
        VELTO_LOG_ERROR(
            "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
            "shader in Graphics settings.");
    }
}
