/*
 * Gives render loops their shared steps: replacement-shader drawing, per-object constants,
 * lightmap binding, pass sorting and comparison, full-screen projections and shader warmup.
 * Replacement drawing turns nodes or object records into entries, sorts them and draws the passes
 * of the chosen sub-shader. Per-object setup writes a renderer's property block into its
 * material's sheet, either each time or through AppliedPropertyBlock, which skips repeats. Most
 * results are left in the graphics device, the global keyword mask or a property sheet rather than
 * returned, so call order matters. BeginRenderLoopList and EndRenderLoopList bracket a list, and
 * CustomRenderableSteps slots custom renderables between its queues.
 */
#include "Runtime/camera/renderloops/RenderHelpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>

#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/ParseTreeTags.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/shaders/shaderlab/ShaderProgram.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/Texture2D.h"

namespace
{
// Indices of two keyword pairs. SetupLightmaps enables one of each pair and disables the other, so
// a shader never sees both or neither after it has run.
struct LightmapKeywords
{
    int off, on, dirOff, dirOn;
};

const LightmapKeywords& GetLightmapKeywords()
{
    // A function-local static: the names are looked up on the first call only, and later calls
    // return the same indices.
    static const LightmapKeywords s_Keywords = {
        GetShaderKeywordIndex("LIGHTMAP_OFF"), GetShaderKeywordIndex("LIGHTMAP_ON"),
        GetShaderKeywordIndex("DIRLIGHTMAP_OFF"), GetShaderKeywordIndex("DIRLIGHTMAP_ON")};
    return s_Keywords;
}

// One draw of one material slot with the replacement shader. It holds plain pointers to the node
// and material, so entries must be drawn before the caller's node array changes; both callers do
// so before they return.
struct ReplacementEntry
{
    float distance;
    int subShaderIndex;
    Velto::Material* material;
    const VisibleNode* node;
    Shader* shader;
    // The material slot, not the mesh subset: GetSubsetIndex turns it into a subset when the entry
    // is drawn.
    int materialIndex;
    int sortingValue;
    uint16_t secondarySortId;
};

// Orders by sorting value, then sub-shader, then distance, then subsort key. The explicit sorting
// value comes first, so grouping by sub-shader happens only among entries that share it.
bool ReplacementLess(const ReplacementEntry& a, const ReplacementEntry& b)
{
    if (const int sorting = CompareSortingValues(a.sortingValue, b.sortingValue))
        return sorting < 0;
    if (a.subShaderIndex != b.subShaderIndex)
        return a.subShaderIndex < b.subShaderIndex;
    // Larger distances go first. For the node overload this is view-space z, so an object at -2 is
    // drawn before one at -10.
    if (a.distance != b.distance)
        return a.distance > b.distance;
    return a.secondarySortId > b.secondarySortId;
}

// Adds an entry for one material slot, or nothing when there is no material or no matching
// sub-shader. The node's renderer must not be null; both callers check that first.
void AddReplacementEntry(DynamicArray<ReplacementEntry>& entries, const VisibleNode& node, int materialIndex,
                         float distance, Shader* replacement, int tagID, bool tagged)
{
    Velto::Material* material = node.renderer->GetMaterial(materialIndex);
    // An empty slot is drawn with the default material, and it is then that material's shader
    // whose tag is matched.
    if (material == nullptr)
        material = Velto::Material::GetDefaultMaterial();
    if (material == nullptr)
        return;
    int subShader = 0;
    if (tagged)
    {
        // The tag value comes from the object's own shader, and the replacement must have a
        // sub-shader with the same value. An object whose shader lacks the tag, or whose value the
        // replacement does not list, is left out of the picture.
        const int value = GetShaderTagValue(material->GetShader(), tagID);
        if (value < 0)
            return;
        subShader = replacement->FindSubShaderWithTag(tagID, value);
        if (subShader == -1)
            return;
    }
    ReplacementEntry entry;
    entry.distance = distance;
    entry.subShaderIndex = subShader;
    entry.material = material;
    entry.node = &node;
    entry.shader = replacement;
    entry.materialIndex = materialIndex;
    entry.sortingValue = int(node.renderer->GetSortingKey());
    // Only the low 16 bits of the subsort key are kept, so keys that differ above them compare
    // equal here.
    entry.secondarySortId = uint16_t(node.renderer->GetSubsortKey());
    entries.PushBack(entry);
}

void DrawReplacementEntries(DynamicArray<ReplacementEntry>& entries, const Matrix4x4f& worldToCamera)
{
    // The stable sort keeps entries that tie on all four criteria in the order they were
    // collected, so their draw order does not change from frame to frame.
    std::stable_sort(entries.begin(), entries.end(), &ReplacementLess);
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(worldToCamera.GetPtr());
    for (const ReplacementEntry& entry : entries)
    {
        device.SetObjectScale(1.0F);
        ShaderLab::IntShader* runtime = entry.shader->GetShaderLabShader();
        // Without a tag the index is 0 and was never looked up, so this test also catches a
        // replacement shader that has no sub-shaders at all.
        if (runtime == nullptr || entry.subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        // The properties go into the object's own material, because SetPassWithShader is called on
        // that material with the replacement's pass. They are written once, ahead of the pass
        // loop.
        ApplyCustomProperties(*entry.node->renderer, *entry.material);
        const int passCount = runtime->GetSubShader(entry.subShaderIndex).GetPassCount();
        for (int pass = 0; pass < passCount; ++pass)
        {
            const VertexChannelBindings* channels =
                entry.material->SetPassWithShader(pass, entry.shader, entry.subShaderIndex);
            // No channel bindings means there is nothing to feed the vertices with, so this pass
            // is skipped and the next one is still tried.
            if (channels == nullptr)
                continue;
            const TransformInfo& info = entry.node->transformInfo;
            ApplyWorldMatrixAndType(info.worldMatrix, info.transformType);
            entry.node->renderer->Render(entry.node->renderer->GetSubsetIndex(entry.materialIndex),
                                         *channels);
        }
    }
}

// Falls back to identity when there is no render manager or no current camera; view space then
// equals world space.
Matrix4x4f CurrentWorldToCamera()
{
    if (RenderManager* manager = GetRenderManager())
        if (Camera* camera = manager->GetCurrentCamera())
            return camera->GetWorldToCameraMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    return identity;
}

// One zeroed triangle of every channel into the dynamic buffer; false when it has no room.
bool FillWarmupTriangle(DynamicVBO& vbo)
{
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    if (!vbo.GetChunk(kShaderChannelsAll, 3, 0, kPrimitiveTriangles, &vertices, &indices))
        return false;
    std::memset(vertices, 0, 3 * 60);
    vbo.ReleaseChunk(3, 0);
    return true;
}

// Takes a fresh chunk for each draw. Its three vertices are all zero and coincide, so the triangle
// has no area. With null channels the chunk is filled but not drawn.
void DrawWarmupTriangle(GfxDevice& device, const VertexChannelBindings* channels)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    if (!FillWarmupTriangle(vbo))
        return;
    if (channels != nullptr)
        vbo.DrawChunk(*channels);
}
} // namespace

// Parses before asking for the runtime shader, so callers need not have done it. The result can
// still be null and has to be checked.
ShaderLab::IntShader* GetParsedRuntimeShader(Shader* shader)
{
    if (shader == nullptr)
        return nullptr;
    shader->ParseIfNeeded();
    return shader->GetShaderLabShader();
}

int GetShaderTagValue(Shader* shader, int tagID)
{
    const ShaderLab::IntShader* runtime = GetParsedRuntimeShader(shader);
    if (runtime == nullptr)
        return -1;
    // Asks with true first and with false only if that finds nothing. The result is -1 when
    // neither finds the tag or there is no runtime shader, which AddReplacementEntry takes as no
    // match.
    const int value = runtime->GetTag(tagID, true);
    return value != -1 ? value : runtime->GetTag(tagID, false);
}

// Copies a renderer's property block into the sheet of the material, which other renderers may
// share. Does nothing when either the block or the sheet is missing.
void ApplyCustomProperties(const BaseRenderer& renderer, Velto::Material& material)
{
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    ShaderLab::PropertySheet* sheet = material.GetPropertySheet();
    if (block == nullptr || sheet == nullptr)
        return;
    const float* values = block->GetValues().Data();
    for (const MaterialPropertyBlock::Property& property : block->GetProperties())
    {
        ShaderLab::FastPropertyName name;
        name.index = property.name;
        // Only what the material's shader declares: the block never adds entries to the sheet.
        if (!material.HasProperty(name))
            continue;
        // The offset counts floats in the block's one value array: a vector at offset 4 reads
        // values 4 to 7.
        const float* value = values + property.offset;
        // A block's textures are bound by the device for its own draw only: on the shared sheet they
        // would stay for every later renderer of the material that has no texture of its own.
        if (property.textureDimension != 0)
            continue;
        // Only 1x1, 1x4 and 4x4 properties are passed on; any other shape matches no branch and is
        // ignored.
        if (property.rows == 1 && property.columns == 1)
            sheet->SetFloat(name, value[0]);
        else if (property.rows == 1 && property.columns == 4)
            sheet->SetVector(name, Vector4f(value[0], value[1], value[2], value[3]));
        else if (property.rows == 4 && property.columns == 4)
            sheet->SetArray(name, 16, value);
    }
}

int GetLODFadeKeyword()
{
    static const int s_Keyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    return s_Keyword;
}

void SetLODFadeBuiltins(GfxDevice& device, float lodFade, float inverseScale)
{
    device.SetObjectScale(inverseScale);
    device.SetObjectScaleFade(lodFade);
    // Exactly 0.999 is the value of a finished fade.
    if (lodFade == 0.999F)
        GlobalShaderKeywords.Disable(GetLODFadeKeyword());
    else
        GlobalShaderKeywords.Enable(GetLODFadeKeyword());
}

// Collects every material slot of every node with a renderer. An empty tag means no matching:
// everything is drawn with the replacement's first sub-shader.
void RenderSceneShaderReplacement(const DynamicArray<VisibleNode>& nodes, Shader* shader,
                                  const core::string& tag)
{
    if (shader == nullptr)
        return;
    const int tagID = GetShaderTagID(tag);
    const bool tagged = !tag.empty();
    const Matrix4x4f worldToCamera = CurrentWorldToCamera();
    const float* m = worldToCamera.GetPtr();
    DynamicArray<ReplacementEntry> entries(kMemTempAlloc);
    // A first guess at the size, not a limit: nodes with several materials can yield more entries
    // than there are nodes.
    entries.Reserve(nodes.Size() / 4);
    for (const VisibleNode& node : nodes)
    {
        if (node.renderer == nullptr)
            continue;
        const Vector3f& c = node.transformInfo.worldAABB.m_Center;
        // The third row of the column-major matrix times the box centre, which gives the centre's
        // view-space z.
        const float distance = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
        for (int i = 0; i < node.renderer->GetMaterialCount(); ++i)
            AddReplacementEntry(entries, node, i, distance, shader, tagID, tagged);
    }
    DrawReplacementEntries(entries, worldToCamera);
}

// The same for records that are already split by material. Each adds at most one entry and brings
// its own distance, so the camera matrix is needed only for drawing.
void RenderSceneShaderReplacement(const DynamicArray<RenderObjectData>& objects, Shader* shader,
                                  const core::string& tag)
{
    if (shader == nullptr)
        return;
    const int tagID = GetShaderTagID(tag);
    const bool tagged = !tag.empty();
    DynamicArray<ReplacementEntry> entries(kMemTempAlloc);
    entries.Reserve(objects.Size() / 4);
    for (const RenderObjectData& object : objects)
        if (object.node != nullptr && object.node->renderer != nullptr)
            AddReplacementEntry(entries, *object.node, object.materialIndex, object.distance, shader, tagID,
                                tagged);
    DrawReplacementEntries(entries, CurrentWorldToCamera());
}

// Selects the lightmap keywords and, if the index names a lightmap, binds its textures and
// transform. Returns false for null settings, an index out of range or an entry without its main
// texture; then only the keywords change, and tilingOffset is not read.
bool SetupLightmaps(const LightmapSettings* settings, int lightmapIndex, const float tilingOffset[4],
                    bool setMatrix)
{
    const LightmapKeywords& keywords = GetLightmapKeywords();
    const Texture2D* far = nullptr;
    if (settings != nullptr && lightmapIndex >= 0 && lightmapIndex < int(settings->GetLightmaps().size()))
        far = settings->GetLightmaps()[size_t(lightmapIndex)].m_Lightmap;
    if (far == nullptr)
    {
        GlobalShaderKeywords.Enable(keywords.off);
        GlobalShaderKeywords.Disable(keywords.on);
        GlobalShaderKeywords.Enable(keywords.dirOff);
        GlobalShaderKeywords.Disable(keywords.dirOn);
        return false;
    }
    GlobalShaderKeywords.Enable(keywords.on);
    GlobalShaderKeywords.Disable(keywords.off);
    // The directional variant is used in mode 2 only; any other mode takes the plain one.
    if (settings->GetLightmapsMode() == 2)
    {
        GlobalShaderKeywords.Enable(keywords.dirOn);
        GlobalShaderKeywords.Disable(keywords.dirOff);
    }
    else
    {
        GlobalShaderKeywords.Enable(keywords.dirOff);
        GlobalShaderKeywords.Disable(keywords.dirOn);
    }
    const LightmapData& data = settings->GetLightmaps()[size_t(lightmapIndex)];
    Texture2D* textures[3] = {data.m_Lightmap, data.m_IndirectLightmap, data.m_ThirdLightmap};
    // The main texture is known to exist by now, but the other two may be missing. Black stands in
    // for them, so that no slot keeps a texture from an earlier object.
    for (Texture2D*& texture : textures)
        if (texture == nullptr)
            texture = Texture2D::GetBlackTexture();
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const int slots[3] = {ShaderLab::kShaderTexEnvVeltoLightmap, ShaderLab::kShaderTexEnvVeltoLightmapInd,
                          ShaderLab::kShaderTexEnvVeltoLightmapThird};
    for (int i = 0; i < 3; ++i)
        values.GetWritableTexEnvParam(slots[i]).SetTextureObject(textures[i], nullptr, -1);
    values.SetVectorParam(ShaderLab::kShaderVecLightmapST,
                          Vector4f(tilingOffset[0], tilingOffset[1], tilingOffset[2], tilingOffset[3]));
    if (setMatrix)
    {
        // The same transform as the vector, in matrix form: scale on the diagonal, offset in the
        // last column. With {0.5, 0.25, 0.1, 0.2} the coordinate (1, 1) becomes (0.6, 0.45).
        Matrix4x4f matrix;
        matrix.SetIdentity();
        matrix.Get(0, 0) = tilingOffset[0];
        matrix.Get(1, 1) = tilingOffset[1];
        matrix.Get(0, 3) = tilingOffset[2];
        matrix.Get(1, 3) = tilingOffset[3];
        values.SetMatrixParam(ShaderLab::kShaderMatLightmapMatrix, matrix);
    }
    return true;
}

int GetQualityShaderOptions()
{
    return GetRenderQuality().softVegetation;
}

bool PassEnabledAtQualityLevel(int requiredOptions)
{
    // Every required bit must be among the available ones. Required 3 against options 1 leaves 2,
    // so the pass is off; a requirement of 0 passes at any quality.
    return (requiredOptions & ~GetQualityShaderOptions()) == 0;
}

// Takes the required options from the low 16 bits of the pass's type word. A missing shader, a
// shader without sub-shaders or a pass index out of range counts as disabled.
bool PassEnabledAtQualityLevel(int passIndex, const Velto::Material& material)
{
    Shader* shader = material.GetShader();
    ShaderLab::IntShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return false;
    const ShaderLab::SubShader& active = runtime->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= active.GetPassCount())
        return false;
    ShaderLab::Pass* pass = active.GetPass(passIndex);
    pass->GetLightMode(); // refreshes the pass's type word
    return PassEnabledAtQualityLevel(pass->GetLightModeWord() & 0xffff);
}

// Draws one tiny triangle with each keyword combination of each loaded shader's programs, so that
// work a driver puts off until first use happens now and not in the middle of a frame.
void WarmupAllShaders()
{
    const auto start = std::chrono::steady_clock::now();
    GfxDevice& device = GetGfxDevice();
    // A trial fill before any state is touched: without room in the dynamic buffer there is
    // nothing to draw, and nothing to restore.
    if (!FillWarmupTriangle(device.GetDynamicVBO()))
        return;
    // Copies of all three matrices, since LoadDeviceFullScreenOrtho replaces all three.
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedProjection(device.GetProjectionMatrix());
    LoadDeviceFullScreenOrtho();

    std::set<const ShaderLab::Pass*> warmedPasses;
    std::set<const ShaderLab::Program*> warmedPrograms;
    int shaderCount = 0;
    int drawCount = 0;
    DynamicArray<Object*> shaders(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(Shader::GetClassIDStatic(), shaders, true);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
            continue;
        ShaderLab::IntShader& runtime = *shader->GetShaderLabShader();
        const ShaderLab::PropertySheet* sheet = runtime.GetDefaultSheet();
        const uint64_t savedKeywords = GlobalShaderKeywords.GetMask();
        for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
        {
            ShaderLab::SubShader& subShader = runtime.GetSubShader(s);
            for (int p = 0; p < subShader.GetPassCount(); ++p)
            {
                ShaderLab::Pass* pass = subShader.GetPass(p);
                // The insert doubles as the test for passes already seen, so a pass that is
                // reached twice is drawn only once.
                if (pass->GetKind() != ShaderLab::kPassNormal || !warmedPasses.insert(pass).second)
                    continue;
                ShaderLab::Program* vertex = pass->GetState().GetProgram(1);
                ShaderLab::Program* fragment = pass->GetState().GetProgram(2);
                ShaderLab::Program* program = vertex;
                // The program with more variants supplies the keyword combinations, the vertex one
                // on a tie. With 4 vertex and 12 fragment variants the pass is drawn 12 times. The
                // null test comes first because the comparison reads the vertex program.
                if (program == nullptr ||
                    (fragment != nullptr && fragment->GetSubProgramCount() > vertex->GetSubProgramCount()))
                    program = fragment;
                if (program == nullptr)
                {
                    // A pass with neither program has no variants to go through, so one draw is
                    // enough.
                    DrawWarmupTriangle(device, pass->Apply(0, sheet, shader));
                    ++drawCount;
                    continue;
                }
                if (!warmedPrograms.insert(program).second)
                    continue;
                for (int v = 0; v < program->GetSubProgramCount(); ++v)
                {
                    // Replaces the whole global mask, not just single keywords, which is why it is
                    // saved before and put back after each shader.
                    GlobalShaderKeywords.SetMask(program->GetSubProgramKeywords(v));
                    DrawWarmupTriangle(device, pass->Apply(0, sheet, shader));
                    ++drawCount;
                }
            }
        }
        GlobalShaderKeywords.SetMask(savedKeywords);
        ++shaderCount;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ConsolePrintf("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, drawCount, seconds);
    device.SetProjectionMatrix(savedProjection.GetPtr());
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

// Records what must match for two passes to draw alike, for Equals to compare. The object needs a
// node with a renderer.
void RenderPassDrawState::Set(const RenderObjectData& object, const RenderLoopObjectData& entry,
                              int passIndex)
{
    const BaseRenderer& renderer = *object.node->renderer;
    rendererType = renderer.GetRendererType();
    transformType = object.node->transformInfo.transformType;
    invScale = entry.invScale;
    lodFade = entry.lodFade;
    material = object.material;
    shader = object.shader;
    subShader = entry.subShaderIndex;
    pass = passIndex;
    lightmapIndex = object.lightmapIndex;
    if (object.staticBatchIndex != 0)
    {
        // Statically batched objects all get the identity transform, so their own lightmap tiling
        // does not keep them apart in Equals.
        const float identityST[4] = {1.0F, 1.0F, 0.0F, 0.0F};
        std::memcpy(lightmapST, identityST, sizeof(identityST));
    }
    else
    {
        std::memcpy(lightmapST, renderer.GetLightmapTilingOffset(), sizeof(lightmapST));
    }
    propertyBlockHash = renderer.GetPropertyBlockHash();
}

bool RenderPassDrawState::Equals(const RenderPassDrawState& o) const
{
    // Scales within round-off and fades within a sixteenth draw alike.
    return rendererType == o.rendererType && transformType == o.transformType && material == o.material &&
           shader == o.shader && subShader == o.subShader && pass == o.pass &&
           std::fabs(invScale - o.invScale) < 1e-6F && std::fabs(lodFade - o.lodFade) < 0.0625F &&
           lightmapIndex == o.lightmapIndex &&
           std::memcmp(lightmapST, o.lightmapST, sizeof(lightmapST)) == 0 &&
           propertyBlockHash == o.propertyBlockHash;
}

void SortRenderPasses(RenderLoop& loop, bool isOpaque, const DynamicArray<RenderObjectData>& objects,
                      DynamicArray<RenderPassRecord>& passes, RenderPassLess less,
                      const RenderPassRecordLayout& layout)
{
    // Only the pass records move. They refer to objects by index, so the object array must keep
    // its order while they are in use.
    SortPasses(passes.Data(), int(passes.Size()), less, objects.Data());
    GetGfxDevice().GetFrameStats().counters.renderLoopSortedEntries += int(passes.Size());
    // Traced after the sort, so the trace sees the order in which the passes will be drawn.
    if (RenderPassTraceFunction trace = GetRenderPassTraceFunction())
        trace(*loop.camera, isOpaque, layout, objects.Data(), passes.Data(), int(passes.Size()));
}

// Maps the unit square to the whole viewport, so (0.5, 0.5) is its centre. The world matrix is
// left alone and has to be set by the caller.
void LoadFullScreenOrtho(float nearPlane, float farPlane)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    projection.SetOrtho(0.0F, 1.0F, 0.0F, 1.0F, nearPlane, farPlane);
    device.SetProjectionMatrix(projection.GetPtr());
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity.GetPtr());
}

// Unlike LoadFullScreenOrtho, this converts the projection to the device's convention itself, with
// the current inversion setting, and resets the world matrix too.
void LoadDeviceFullScreenOrtho()
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0F, 1.0F, 0.0F, 1.0F, -1.0F, 100.0F);
    Matrix4x4f identity;
    identity.SetIdentity();
    float deviceOrtho[16];
    ToDeviceProjectionMatrix(deviceOrtho, ortho.GetPtr(), device.GetInvertProjection());
    device.SetProjectionMatrix(deviceOrtho);
    device.SetViewMatrix(identity.GetPtr());
    device.SetWorldMatrix(identity.GetPtr());
}

// Starts a list and returns the view matrix that was set before; the caller hands it to
// EndRenderLoopList when the list is done.
Matrix4x4f BeginRenderLoopList(RenderLoop& loop, bool srgbWrite, bool isFirstList)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView(device.GetViewMatrix());
    device.SetViewMatrix(loop.worldToCamera.GetPtr());
    device.SetSRGBWrite(srgbWrite);
    // Only the first list clears, or a later one would wipe what the earlier ones drew. The clear
    // comes after the sRGB switch and so runs in the same write mode as the draws.
    if (isFirstList)
        loop.camera->Clear(false);
    return savedView;
}

void EndRenderLoopList(const Matrix4x4f& savedView)
{
    GfxDevice& device = GetGfxDevice();
    // Turns sRGB writing off whatever it was before the list; only the view matrix is really
    // restored.
    device.SetSRGBWrite(false);
    device.SetViewMatrix(savedView.GetPtr());
}

void SetupRenderObjectBuiltins(GfxDevice& device, const RenderSettings* settings,
                               const RenderObjectData& object, const RenderLoopObjectData& entry)
{
    if (settings != nullptr)
        settings->SetupAmbient();
    SetLODFadeBuiltins(device, entry.lodFade, entry.invScale);
    ApplyCustomProperties(*object.node->renderer, *object.material);
}

// Skips the copy when the previous one had the same material and hash. For hashes 7, 7, 9 on one
// material the second call is skipped. Only the last pair is remembered, so materials A, B, A copy
// three times. The skip relies on nothing else writing to that sheet in between.
void AppliedPropertyBlock::Apply(const RenderObjectData& object)
{
    const BaseRenderer& renderer = *object.node->renderer;
    // Without a block nothing is applied, whatever the hash of a bare float buffer says.
    if (renderer.GetCustomProperties() == nullptr)
        return;
    // A block set without its hash taken (the canvas's) reads 0: it is always applied.
    const uint32_t hash = renderer.GetPropertyBlockHash();
    if (hash != 0 && object.material == m_Material && hash == m_Hash)
        return;
    ApplyCustomProperties(renderer, *object.material);
    m_Material = object.material;
    m_Hash = hash;
}

void SetupRenderObjectBuiltins(GfxDevice& device, const RenderSettings* settings,
                               const RenderObjectData& object, const RenderLoopObjectData& entry,
                               AppliedPropertyBlock& applied)
{
    if (settings != nullptr)
        settings->SetupAmbient();
    SetLODFadeBuiltins(device, entry.lodFade, entry.invScale);
    applied.Apply(object);
}

// Warms the cache in three stages, each following a pointer that the one before has fetched. For
// record 20 the node pointer is fetched at i = 8, the node at 12 and the renderer's fields at 16.
// Nodes must not be null, but a renderer may be.
void PrefetchPassObjects(const RenderPassRecord* passes, uint32_t i, uint32_t count,
                         const RenderObjectData* objects)
{
    const uint32_t kRecordAhead = 12, kNodeAhead = 8, kRendererAhead = 4;
    if (i + kRecordAhead < count)
        __builtin_prefetch(&objects[passes[i + kRecordAhead].objectIndex].node);
    if (i + kNodeAhead < count)
    {
        const VisibleNode* node = objects[passes[i + kNodeAhead].objectIndex].node;
        __builtin_prefetch(node);
        // The renderer pointer may lie on another cache line than the start of the node, and the
        // last stage reads it.
        __builtin_prefetch(&node->renderer);
    }
    if (i + kRendererAhead < count)
        if (const BaseRenderer* renderer = objects[passes[i + kRendererAhead].objectIndex].node->renderer)
            renderer->PrefetchDrawFields();
}

// To be called with each pass's queue in ascending order. When the queue has moved up, it draws
// the custom renderables in between and returns true, so the caller knows that other draws came
// in. With 2000 reached, 2450 draws and a second 2450 returns false.
bool CustomRenderableSteps::Reach(int queue, BatchRenderer& batch)
{
    if (queue <= m_LastQueue)
        return false;
    // Pending batched draws belong to lower queues, so they must go out before the custom
    // renderables.
    batch.Flush();
    RenderCustomRenderables(m_Loop, m_LastQueue, queue, !m_Drawn);
    m_Drawn = true;
    m_LastQueue = queue;
    return true;
}

// Draws the custom renderables from the last queue reached to the end of the loop's range. If
// Reach never drew, this is the first call and passes true for the last argument. It takes no
// batch, so pending draws have to be flushed beforehand.
void CustomRenderableSteps::Finish()
{
    RenderCustomRenderables(m_Loop, m_LastQueue, m_Loop.customQueueEnd - 1, !m_Drawn);
}
