/*
 * Draws a camera's objects with their lighting worked out separately from their materials. The
 * objects are drawn once into a normals texture while the stencil records what kind of surface
 * each pixel holds, then lights are gathered into a light buffer by stencil-tested volumes or
 * quads, and a second draw of the same objects reads that buffer. The three steps share the depth
 * and stencil of the camera's target, so their order is fixed. Objects whose shader has no
 * sub-shader for this path are collected in a remainder list for the caller.
 */
#include "Runtime/camera/renderloops/PrePassRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/effects/DepthTextures.h"
#include "Runtime/camera/effects/ImageFilters.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightManager.h"
#include "Runtime/camera/lighting/LightProbes.h"
#include "Runtime/camera/lighting/LightSelection.h"
#include "Runtime/camera/renderloops/RenderHelpers.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/shadows/ShadowCulling.h"
#include "Runtime/camera/shadows/ShadowKeywords.h"
#include "Runtime/camera/shadows/ShadowMapRendering.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/shaderlab/IntShader.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "Runtime/shaders/shaderlab/ShaderState.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/Texture2D.h"

namespace
{
// Plain integers that go straight into the device state structures and the render-path lookup, so
// each value has to match the numbering used there; renumbering one here changes the state without
// a compile error.
enum
{
    kPathSlotPrePass = 3,
    kPathSlotForward = 2,
    kCompareLEqual = 4,
    kCompareGreater = 5,
    kCompareEqual = 3,
    kCompareNotEqual = 6,
    kCompareAlways = 8,
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilReplace = 2,
    kStencilInvert = 5,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

// Not owned. Null turns tracing off, and each hook inside may be null on its own, which is why the
// callers test both the structure and the member.
const PrePassTraceHooks* s_Trace = nullptr;
PrePassLightShadowsFunction s_LightShadows = nullptr;
// Instance ids rather than pointers: an object that has been unloaded then resolves to null and is
// made or looked up again, where a kept pointer would dangle. Zero means nothing has been obtained
// yet.
int s_LightingMaterialID = 0;
int s_CombineMaterialID = 0;
int s_CollectorMaterialID = 0;
Mesh* s_MeshOverride[3] = {nullptr, nullptr, nullptr};
int s_MeshIDs[3] = {0, 0, 0};
// The order is shared with s_MeshOverride, s_MeshIDs, the LightMesh calls in DrawLightShape and
// SetPrePassLightMeshes: 0 is the fine sphere, 1 the coarse one, 2 the spot light's pyramid.
const char* const kMeshNames[3] = {"icosphere.fbx", "icosahedron.fbx", "pyramid.fbx"};

void TraceStep(const char* name, RenderTexture* texture)
{
    if (s_Trace != nullptr && s_Trace->step != nullptr)
        s_Trace->step(name, texture);
}

// Made once from a hidden shader and kept; a material whose shader went away is made again.
Velto::Material* HiddenMaterial(int& id, const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (Velto::Material* material = PPtr<Velto::Material>::FromInstanceID(id))
        if (material->GetShader() != nullptr)
            return material;
    if (shader == nullptr)
        return nullptr;
    Velto::Material* material = Velto::Material::CreateMaterial(*shader, 13);
    // A failed creation stores 0, so the next call tries again instead of keeping a stale id.
    id = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Looked up again whenever the reference no longer resolves.
Mesh* LightMesh(int which)
{
    // An override wins over the built-in mesh and leaves the cached id alone, so clearing the
    // override brings the built-in mesh back.
    if (s_MeshOverride[which] != nullptr)
        return s_MeshOverride[which];
    if (Mesh* mesh = PPtr<Mesh>::FromInstanceID(s_MeshIDs[which]))
        return mesh;
    Object* found = GetBuiltinResourceTable().GetResource(kClassIDMesh, kMeshNames[which]);
    Mesh* mesh = dynamic_cast<Mesh*>(found);
    s_MeshIDs[which] = mesh != nullptr ? mesh->GetInstanceID() : 0;
    return mesh;
}

// Uses the index already stored in the object when there is one, and otherwise asks the parsed
// shader. A result of -1, also given for a shader without a parsed form, sends the object to the
// remainder in the base pass and makes the later object loops skip it, so these loops agree on
// which objects belong to this path.
int PrePassSubShader(const RenderObjectData& object)
{
    if (object.subShaderIndex >= 0)
        return object.subShaderIndex;
    ShaderLab::IntShader* runtime = GetParsedRuntimeShader(object.shader);
    return runtime != nullptr ? runtime->GetRenderPathSubShader(kPathSlotPrePass) : -1;
}

int MaterialID(const RenderObjectData& data)
{
    return data.material != nullptr ? data.material->GetInstanceID() : 0;
}

// Strict ordering for the sort: the first key that differs decides. Sorting value, queue, lightmap
// index and material id ascend, while static batch index, distance and secondary id descend. With
// equal sorting value, queue and lightmap, an object in static batch 7 comes before one in batch
// 0, whatever their materials. An object without a material compares as id 0.
bool PrePassLess(const RenderObjectData& a, const RenderObjectData& b)
{
    if (const int sorting = CompareSortingValues(a.sortingValue, b.sortingValue))
        return sorting < 0;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    if (MaterialID(a) != MaterialID(b))
        return MaterialID(a) < MaterialID(b);
    if (a.distance != b.distance)
        return a.distance > b.distance;
    return a.secondarySortId > b.secondarySortId;
}

// Intermediate renderers derive from BaseRenderer and carry no probe setting, so they are answered
// by type before the cast. Another renderer that is not a Renderer component also answers false.
bool UsesLightProbes(const BaseRenderer& renderer)
{
    if (renderer.GetRendererType() == kRendererIntermediate)
        return false;
    const Renderer* component = dynamic_cast<const Renderer*>(&renderer);
    return component != nullptr && component->GetUseLightProbes();
}

LightProbes* GetProbes()
{
    LightmapSettings* lightmaps = GetLightmapSettings();
    return lightmaps != nullptr ? dynamic_cast<LightProbes*>(lightmaps->GetLightProbes()) : nullptr;
}

bool DualLightmaps()
{
    LightmapSettings* lightmaps = GetLightmapSettings();
    return lightmaps != nullptr && lightmaps->GetLightmapsMode() == kDualLightmapsMode;
}

ColorRGBAf Ambient(bool linear)
{
    RenderSettings* settings = GetRenderSettings();
    const ColorRGBAf ambient = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 1);
    return linear ? GammaToLinearSpace(ambient) : ambient;
}

// The device's colour format for temporaries. The ES 2 device answers with the bound target's
// format, which is a depth format while the pre-pass depth texture is bound.
int DefaultColorFormat(bool hdr)
{
    GfxDevice& device = GetGfxDevice();
    const int format =
        hdr ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat();
    return IsDepthRTFormat(format) ? kRTFormatRGBA32 : format;
}

// The result comes from the temporary pool and may be null. The caller has to pass it on to the
// loop's temporary buffers or release it. It is created here at once because callers take its
// surfaces and size straight away.
RenderTexture* CameraSizedTexture(int depthFormat, int colorFormat)
{
    RenderTexture* texture = GetTempBufferPool().GetTempBuffer(-1, -1, depthFormat, colorFormat, 0, 0, 1);
    if (texture != nullptr)
    {
        texture->SetFilterMode(0);
        if (!texture->IsCreated())
            texture->Create();
    }
    return texture;
}

// The target's depth surface: the camera's current render target, else the back buffer's.
RenderSurfaceHandle TargetDepthSurface(Camera& camera)
{
    RenderTexture* target = camera.GetCurrentRenderTarget();
    if (target != nullptr)
    {
        if (!target->IsCreated())
            target->Create();
        return target->GetDepthSurfaceHandle();
    }
    return GetGfxDevice().GetBackBufferDepthSurface();
}

// Pairs a temporary colour texture with the depth and stencil of the camera's target. This is what
// lets the light pass test the stencil values and depth that the base pass wrote, although the two
// passes write to different colour textures. The viewport is set to the texture's size after the
// switch.
void MakeActiveWithTargetDepth(RenderTexture* texture, Camera& camera, uint32_t flags)
{
    RenderSurfaceHandle color = texture->GetColorSurfaceHandle();
    RenderTexture::SetActiveSurfaces(1, &color, TargetDepthSurface(camera), texture, 0, -1, flags);
    GetGfxDevice().SetViewport(0, 0, texture->GetWidth(), texture->GetHeight());
}

void SetViewMatrix(const RenderLoop& loop)
{
    GetGfxDevice().SetViewMatrix(loop.worldToCamera.GetPtr());
}

// Applies the same function and operations to front and back faces. The light marking step relies
// on this, since it counts both faces of a volume. Mind the argument order: operation on pass, on
// stencil fail, then on depth fail.
const DeviceStencilState* StencilState(uint8_t readMask, uint8_t writeMask, int func, int pass, int fail,
                                       int zfail)
{
    GfxStencilState state = {};
    state.stencilEnable = 1;
    state.readMask = readMask;
    state.writeMask = writeMask;
    state.stencilFuncFront = state.stencilFuncBack = func;
    state.stencilPassOpFront = state.stencilPassOpBack = pass;
    state.stencilFailOpFront = state.stencilFailOpBack = fail;
    state.stencilZFailOpFront = state.stencilZFailOpBack = zfail;
    return GetGfxDevice().CreateStencilState(state);
}

void SetRasterAndDepth(int cullMode, bool depthWrite, int depthFunc)
{
    GfxDevice& device = GetGfxDevice();
    GfxRasterState raster = {};
    raster.cullMode = cullMode;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth = {};
    depth.depthWrite = depthWrite ? 1 : 0;
    depth.depthFunc = depthFunc;
    device.SetDepthState(device.CreateDepthState(depth));
}

// One and zero as blend factors overwrite the target; the mask 15 opens the four colour channels
// and 0 closes them, leaving a draw that touches depth or stencil alone.
void SetColorWrites(bool on)
{
    GfxBlendState blend = {};
    blend.srcBlend = 1; // one
    blend.dstBlend = 0; // zero
    blend.srcBlendAlpha = 1;
    blend.dstBlendAlpha = 0;
    blend.renderTargetWriteMask = on ? 15 : 0;
    GfxDevice& device = GetGfxDevice();
    device.SetBlendState(device.CreateBlendState(blend), 0.0F);
}

// State shared by the passes of one PrePassRenderLoop call. It holds references to the caller's
// data, so it must not outlive that call. The receivers pointer is null until the base pass has
// gathered the box and it has been padded; the fade terms are copied.
struct PrePassContext
{
    RenderLoop& loop;
    DynamicArray<RenderObjectData>& objects;
    const LightLayerTable& layers;
    const MinMaxAABB* receivers;
    float fade[4];
};

// ---- Base pass.

RenderTexture* RenderPrePassBase(PrePassContext& context, DynamicArray<RenderObjectData>& remainder,
                                 MinMaxAABB& receivers)
{
    RenderLoop& loop = context.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    const float shadowDistance = GetRenderQuality().shadowDistance;
    RenderTexture* normals = CameraSizedTexture(kDepthFormatNone, DefaultColorFormat(false));
    if (normals == nullptr)
        return nullptr;
    // A camera that does not clear keeps the depth and stencil already in its target, so earlier
    // content still hides the new objects. The normals texture is a temporary with unknown
    // content, so its colour is cleared in both cases.
    const bool keep = camera.GetClearFlags() == kCameraClearDontClear;
    MakeActiveWithTargetDepth(normals, camera, keep ? 4u : 12u);
    AddRenderLoopTempBuffer(loop, normals);
    const float clear[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    GraphicsHelper::Clear(keep ? kGfxClearColor : kGfxClearAll, clear, 1.0F, 0);
    SetViewMatrix(loop);

    LightProbes* probes = GetProbes();
    // With dual lightmaps in use, light probes do not count as baked light here, and a probe-lit
    // object without a lightmap gets the same stencil value as an unbaked one.
    const bool probeLit = probes != nullptr && !probes->tetrahedra.empty() && !DualLightmaps();
    remainder.Reserve(context.objects.Size() / 16);
    const float* m = loop.worldToCamera.GetPtr();
    BatchRenderer batch;
    int previousPass = -1, previousRef = -1;
    for (const RenderObjectData& object : context.objects)
    {
        const VisibleNode& node = *object.node;
        const Vector3f& e = node.transformInfo.worldAABB.m_Extent;
        // Half the depth of the world box along the view axis: the extents weighted by the
        // absolute third row of the column-major view matrix. For a camera looking straight down z
        // the row is (0, 0, -1) and the result is the z extent. With a view depth of 45, an extent
        // of 10 and a shadow distance of 40, the near side lies at 35, so the object counts as
        // within shadow distance.
        const float radius = std::fabs(m[2]) * e.x + std::fabs(m[6]) * e.y + std::fabs(m[10]) * e.z;
        const bool withinShadow = !(object.viewDepth - radius > shadowDistance);
        BaseRenderer* renderer = node.renderer;
        const int sub = PrePassSubShader(object);
        if (sub < 0)
        {
            // A remainder object widens the receiver box only when it can show a shadow. The
            // pre-pass objects further down add their box without these two tests, once for each
            // base pass they draw.
            if (withinShadow && renderer->GetReceiveShadows())
            {
                const AABB& box = node.transformInfo.worldAABB;
                receivers.Encapsulate(box.m_Center - box.m_Extent);
                receivers.Encapsulate(box.m_Center + box.m_Extent);
            }
            remainder.PushBack(object);
            continue;
        }
        // Indices from 254 up mean that the object has no lightmap.
        const bool lightmapped = object.lightmapIndex < 254;
        const int layer = renderer->GetLayer() & 31;
        // A layer that no light excludes has -1 in the table and adds nothing to the reference.
        // The other values lie in 0..3, so the bit is 1, 2, 4 or 8 and stays clear of the flags
        // above it.
        const int layerBit = context.layers.bit[layer] >= 0 ? (1 << context.layers.bit[layer]) : 0;
        const int ref = PrePassStencilRef(lightmapped || (probeLit && UsesLightProbes(*renderer)),
                                          withinShadow, layerBit);
        if (s_Trace != nullptr && s_Trace->baseObject != nullptr)
            s_Trace->baseObject(*renderer, ref);
        SetLODFadeBuiltins(device, node.lodFade, node.transformInfo.invScale);
        ApplyCustomProperties(*renderer, *object.material);
        ShaderLab::IntShader* runtime = GetParsedRuntimeShader(object.shader);
        if (runtime == nullptr || sub >= runtime->GetSubShaderCount())
            continue;
        ShaderLab::SubShader& subShader = runtime->GetSubShader(sub);
        // The reference replaces the stencil just where the object passes the depth test, so a
        // pixel ends up with the value of its nearest surface. Write mask 239 is 255 without 16:
        // that bit is left for RenderPrePassLight, which marks light volumes with it.
        const DeviceStencilState* stencil =
            StencilState(255, 239, kCompareAlways, kStencilReplace, kStencilKeep, kStencilKeep);
        for (int pass = 0; pass < subShader.GetPassCount(); ++pass)
        {
            if (subShader.GetPass(pass)->GetLightMode() != ShaderLab::kLightModePrePassBase)
                continue;
            // Draws still held in the batch belong to the previous object's material and stencil
            // reference. They must go out before either changes, or they would be drawn with this
            // object's state.
            batch.Flush();
            previousPass = pass;
            previousRef = ref;
            const VertexChannelBindings* channels =
                object.material->SetPassWithShader(pass, object.shader, sub);
            device.SetStencilState(stencil, ref);
            const AABB& box = node.transformInfo.worldAABB;
            receivers.Encapsulate(box.m_Center - box.m_Extent);
            receivers.Encapsulate(box.m_Center + box.m_Extent);
            if (channels != nullptr)
                batch.Add(renderer, object.subsetIndex, channels, node.transformInfo.worldMatrix,
                          node.transformInfo.transformType);
        }
    }
    (void)previousPass;
    (void)previousRef;
    batch.Flush();
    return normals;
}

// ---- Light pass.

// The shadow step of one light through the shadow system: its map, its constants, and for a
// directional light the shadows collected into a camera-sized screen-space texture.
RenderTexture* RenderPrePassLightShadows(RenderLoop& loop, const ActiveLight& active, bool /*isMainLight*/,
                                         RenderTexture* lightBuffer, const MinMaxAABB& receivers)
{
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    const Light& light = *active.light;
    const int quality = GetRenderQuality().shadows;
    // Quality level 1 reduces any shadow type to type 1. A light asking for type 2 gets 1 at
    // quality 1 and keeps 2 at quality 2; the blur further down runs for an effective 2 alone.
    const int effective = quality == 1 && light.GetShadows() != 0 ? 1 : light.GetShadows();
    // The camera's matrices, which the light draws that follow need back after the map.
    const Matrix4x4f savedView(device.GetViewMatrix()), savedProjection(device.GetProjectionMatrix());
    SetShadowsKeywords(active.lightType, effective, false, true);
    device.SetViewMatrix(loop.worldToCamera.GetPtr());
    if (loop.cullResults == nullptr)
    {
        SetNoShadowsKeywords();
        return nullptr;
    }
    ShadowCullData data = loop.cullResults->shadowCullData;
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    RenderTexture* map = RenderShadowMap(data, active, receivers, worldToShadow);
    RenderTexture* result = nullptr;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    static const ShaderLab::FastPropertyName kShadowMap("_ShadowMapTexture");
    Velto::Material* lighting = HiddenMaterial(s_LightingMaterialID, "Hidden/Internal-PrePassLighting");
    if (map == nullptr)
    {
        SetNoShadowsKeywords();
    }
    else
    {
        values.SetVectorParam(ShaderLab::kShaderVecLightShadowData,
                              Vector4f(1.0F - light.GetShadowStrength(), 0.0F, 0.0F, 0.0F));
        // A point light gets no world-to-shadow matrix. For a directional light the first matrix
        // set here is followed by the full set of cascades.
        if (active.lightType != kLightPoint)
            values.SetMatrixParam(ShaderLab::kShaderMatWorld2Shadow, worldToShadow[0]);
        result = map;
        Velto::Material* collector =
            active.lightType == kLightDirectional
                ? HiddenMaterial(s_CollectorMaterialID, "Hidden/Internal-PrePassCollectShadows")
                : nullptr;
        if (active.lightType == kLightDirectional)
            SetCascadedShadowShaderParams(worldToShadow, data.splitDistances, data.splitSpheres);
        if (collector != nullptr)
        {
            // The keywords change twice around the collect step: this set is for sampling the
            // shadow map in the full-screen draw, and the set after it is for the light draw that
            // reads the collected texture. Exchanging them would select the wrong shader variant
            // for both draws.
            SetShadowsKeywords(kLightDirectional, effective, false, false);
            RenderTexture* collected = CameraSizedTexture(kDepthFormatNone, DefaultColorFormat(false));
            if (collected != nullptr)
            {
                RenderTexture::SetActive(collected);
                device.SetViewport(0, 0, collected->GetWidth(), collected->GetHeight());
                // White is the starting value, so a pixel that the collecting draw leaves alone
                // counts as unshadowed.
                const float white[4] = {1, 1, 1, 1};
                GraphicsHelper::Clear(kGfxClearColor, white, 1.0F, 0);
                LoadFullScreenOrtho(-1.0F, 100.0F);
                collector->SetTexture(kShadowMap, map);
                collector->SetPass(0, 0);
                Matrix4x4f toCamera;
                toCamera.SetIdentity();
                if (Velto::GameObject* cameraObject = camera.GetGameObject())
                    if (Transform* transform = cameraObject->GetTransform())
                        toCamera = transform->GetWorldToLocalMatrixNoScale();
                const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                device.ImmediateBegin(kPrimitiveQuads);
                for (const float* c : corners)
                {
                    // Each corner carries its far-plane point, in the space of the camera's
                    // transform, in the normal slot. Interpolation gives every pixel its own
                    // far-plane point, from which a position can be found with the pixel's depth.
                    const Vector3f far = camera.ViewportToWorldPoint(Vector3f(c[0], c[1], camera.GetFar()));
                    const Vector3f local = toCamera.MultiplyPoint3(far);
                    device.ImmediateTexCoordAll(c[0], c[1], 0.0F);
                    device.ImmediateNormal(local.x, local.y, local.z);
                    device.ImmediateVertex(c[0], c[1], 0.1F);
                }
                device.ImmediateEnd();
                // From here on the light reads the collected texture, so the map goes back to the
                // pool. If no texture could be had for collecting, this block is skipped and the
                // map itself stays the result.
                GetTempBufferPool().ReleaseTempBuffer(map);
                SetShadowsKeywords(kLightDirectional, effective, true, true);
                result = collected;
                if (effective == 2 && SoftShadowsEnabled())
                    result = BlurScreenShadowMap(collected, camera.GetProjectionFar(),
                                                 light.GetShadowSoftness(), light.GetShadowSoftnessFade());
            }
        }
        if (result != nullptr)
        {
            const float w = float(result->GetWidth()), h = float(result->GetHeight());
            // Four offsets of half a texel towards the diagonal neighbours, measured in the
            // texture that will be sampled, collected or not. At a width of 1024 the horizontal
            // step is 0.5 / 1024, about 0.00049.
            values.SetVectorParam(ShaderLab::kShaderVecShadowOffsets0 + 0,
                                  Vector4f(-0.5F / w, -0.5F / h, 0, 0));
            values.SetVectorParam(ShaderLab::kShaderVecShadowOffsets0 + 1,
                                  Vector4f(0.5F / w, -0.5F / h, 0, 0));
            values.SetVectorParam(ShaderLab::kShaderVecShadowOffsets0 + 2,
                                  Vector4f(-0.5F / w, 0.5F / h, 0, 0));
            values.SetVectorParam(ShaderLab::kShaderVecShadowOffsets0 + 3,
                                  Vector4f(0.5F / w, 0.5F / h, 0, 0));
            if (lighting != nullptr)
                lighting->SetTexture(kShadowMap, result);
        }
        // Rendering the map and collecting shadows changed the active target. Without this step
        // the light would be drawn into a shadow texture. There is no light buffer to return to
        // when the caller passes null.
        if (lightBuffer != nullptr)
            MakeActiveWithTargetDepth(lightBuffer, camera, 4u);
    }
    device.SetProjectionMatrix(savedProjection.GetPtr());
    device.SetViewMatrix(savedView.GetPtr());
    device.SetUserBackfaceMode(false);
    return result;
}

// Draws the screen area a light can reach, with the states and shader pass the caller has already
// set, and records the chosen shape in draw. RenderPrePassLight calls it once to mark the stencil
// and again for the lighting itself; both calls must get the same arguments to cover the same
// pixels.
void DrawLightShape(PrePassContext& context, const ActiveLight& active, const Matrix4x4f& lightToWorld,
                    bool asQuad, const VertexChannelBindings* channels, PrePassLightDraw& draw)
{
    Camera& camera = *context.loop.camera;
    GfxDevice& device = GetGfxDevice();
    const Light& light = *active.light;
    const int type = light.GetType();
    if (asQuad || (type != kLightPoint && type != kLightSpot))
    {
        draw.shape = kPrePassShapeQuad;
        // The orthographic setup for the quad replaces the matrices, and the next light still
        // needs the camera's, so they are saved and put back around it.
        const Matrix4x4f world(device.GetWorldMatrix()), view(device.GetViewMatrix()),
            projection(device.GetProjectionMatrix());
        const Rectf& r = active.screenRect;
        Matrix4x4f inverse;
        InvertMatrix4x4Full(camera.GetProjectionMatrix(), inverse);
        // Slightly beyond the near plane: 0.3 becomes 0.3003.
        const float nearPlane = camera.GetProjectionNear() * 1.001F;
        const float corners[4][2] = {
            {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
        LoadFullScreenOrtho(0.0F, camera.GetProjectionFar());
        device.ImmediateBegin(kPrimitiveQuads);
        for (const float* c : corners)
        {
            const Vector3f ndc(c[0] * 2.0F - 1.0F, c[1] * 2.0F - 1.0F, -1.0F);
            Vector3f p = inverse.MultiplyPoint3(ndc);
            // Scales the unprojected corner so that it lies exactly at depth nearPlane in front of
            // the camera, where view space looks down negative z. For p = (0.2, 0.1, -0.5) and a
            // near plane of 1 the factor is 2 and the result (0.4, 0.2, -1). The test keeps a
            // corner with z close to zero from being divided by it.
            if (std::fabs(p.z) > 1e-6F)
                p = p * (nearPlane / -p.z);
            device.ImmediateNormal(p.x, p.y, p.z);
            device.ImmediateVertex(c[0], c[1], 0.0F);
        }
        device.ImmediateEnd();
        device.SetProjectionMatrix(projection.GetPtr());
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(world.GetPtr());
        return;
    }
    Mesh* mesh = nullptr;
    Matrix4x4f matrix;
    if (type == kLightSpot)
    {
        draw.shape = kPrePassShapePyramid;
        mesh = LightMesh(2);
        // Range times the tangent of half the spot angle, which is the half width of the cone at
        // its far end. At 90 degrees the cotangent is 1, so a range of 10 gives 10; at 60 degrees
        // it is about 1.73 and gives about 5.8.
        const float spread = light.GetRange() / light.GetCotanHalfSpotAngle();
        Matrix4x4f scale;
        scale.SetScale(Vector3f(spread, spread, light.GetRange()));
        matrix = lightToWorld;
        matrix *= scale;
    }
    else
    {
        // The rectangle is in viewport units of 0 to 1, so a point light taller than a quarter of
        // the view gets the finer sphere. A height of 0.3 takes the icosphere; 0.2, or exactly
        // 0.25, takes the icosahedron.
        const bool fine = active.screenRect.height > 0.25F;
        draw.shape = fine ? kPrePassShapeIcosphere : kPrePassShapeIcosahedron;
        mesh = LightMesh(fine ? 0 : 1);
        Matrix4x4f translate, scale;
        translate.SetTranslate(light.GetWorldPosition());
        scale.SetScale(Vector3f(light.GetRange(), light.GetRange(), light.GetRange()));
        // Scale is applied first, then translation. The light's rotation is left out because it
        // makes no difference to a sphere.
        matrix = translate;
        matrix *= scale;
    }
    if (mesh != nullptr && channels != nullptr)
        DrawMeshNow(*channels, *mesh, matrix, -1, 0);
}

// Adds one light: makes the light buffer if this is the first light to need it, sets the light's
// constants and textures, runs the shadow step, then draws the light's shape once or twice under a
// stencil test that picks the surfaces it may light. The buffer is passed by reference so that
// later lights and the caller share the one made here.
void RenderPrePassLight(PrePassContext& context, const ActiveLight& active, bool isMain,
                        RenderTexture*& lightBuffer, bool usingHDR, bool linear, RenderTexture*& mainShadow)
{
    RenderLoop& loop = context.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    Light& light = *active.light;
    Velto::Material* lighting = HiddenMaterial(s_LightingMaterialID, "Hidden/Internal-PrePassLighting");
    const int type = light.GetType();
    // Chooses which surfaces the light reaches. Mode 0, for a light that is not baked, covers
    // baked and unbaked surfaces alike; the other modes separate the two by stencil bit 64.
    const int mode = type == 3 ? 2 : (light.GetAlreadyLightmapped() ? light.GetLightmappingMode() : 0);
    if (lightBuffer == nullptr)
    {
        lightBuffer = CameraSizedTexture(kDepthFormatNone, DefaultColorFormat(usingHDR));
        if (lightBuffer == nullptr)
            return;
        MakeActiveWithTargetDepth(lightBuffer, camera, 4u);
        const float black[4] = {0, 0, 0, 0}, white[4] = {1, 1, 1, 1};
        // The value for "no light yet" depends on the encoding: black with HDR, white without. The
        // small fallback buffer and the fallback texture of the final pass follow the same
        // convention, so the three have to change together.
        GraphicsHelper::Clear(kGfxClearColor, usingHDR ? black : white, 1.0F, 0);
    }
    light.SetLightKeyword();
    ColorRGBAf color = light.GetColor();
    // The conversion comes before the intensity is multiplied in. It is not linear, so converting
    // the scaled colour would give another result.
    if (linear)
        color = GammaToLinearSpace(color);
    const float scale = light.GetIntensity() * 2.0F;
    color = ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale);

    Matrix4x4f lightMatrix;
    light.ComputeLightMatrix(light.GetWorldToLightMatrix(), lightMatrix);
    device.GetBuiltinParamValues().SetMatrixParam(ShaderLab::kShaderMatLightMatrix, lightMatrix);

    static const ShaderLab::FastPropertyName kLightTexture0("_LightTexture0"),
        kLightTextureB0("_LightTextureB0"), kLightAsQuad("_LightAsQuad"), kLightPos("_LightPos"),
        kLightDir("_LightDir"), kLightColor("_LightColor");
    if (lighting != nullptr)
    {
        if (Texture* cookie = light.GetCookie())
            lighting->SetTexture(kLightTexture0, cookie);
        else if (type == kLightSpot)
            if (RenderSettings* settings = GetRenderSettings())
                if (Texture2D* spot = settings->GetSpotCookie())
                    lighting->SetTexture(kLightTexture0, spot);
        if (Texture2D* falloff = Texture2D::GetLightFalloffTexture())
            lighting->SetTexture(kLightTextureB0, falloff);
    }
    // Directional lights have no volume to draw, and a volume cut by both the near and the far
    // plane has no complete set of faces left to test against, so these are drawn as a rectangle.
    const bool asQuad = (active.crossesNearPlane && active.crossesFarPlane) || type == kLightDirectional;
    Matrix4x4f lightToWorld;
    lightToWorld.SetIdentity();
    if (Velto::GameObject* gameObject = light.GetGameObject())
        if (Transform* transform = gameObject->GetTransform())
            lightToWorld = transform->GetLocalToWorldMatrixNoScale();
    const Vector3f position = lightToWorld.GetPosition();
    // The third column of the matrix, which is the z axis of the light's transform in world space.
    const Vector3f direction(lightToWorld.Get(0, 2), lightToWorld.Get(1, 2), lightToWorld.Get(2, 2));
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
    {
        const float range = light.GetRange();
        global->SetFloat(kLightAsQuad, asQuad ? 1.0F : 0.0F);
        // The last component is one over the squared range, so a squared distance multiplied by it
        // reaches 1 exactly at the edge of the light. A range of 10 gives 0.01.
        global->SetVector(kLightPos, Vector4f(position.x, position.y, position.z, 1.0F / (range * range)));
        global->SetVector(kLightDir, Vector4f(direction.x, direction.y, direction.z, 0.0F));
        global->SetVector(kLightColor, Vector4f(color.r, color.g, color.b, color.a));
    }

    // Shadows go through the shadow system's step; a light without shadows renders no map.
    RenderTexture* shadow = nullptr;
    // With an empty receiver box nothing in view could show a shadow, so the map is not rendered
    // at all.
    const bool receiversPresent = context.receivers != nullptr && !context.receivers->IsEmpty();
    if (active.shadowsMayMatter && receiversPresent && GetRenderQuality().shadows != 0 &&
        light.GetShadows() != 0)
        shadow = (s_LightShadows != nullptr ? s_LightShadows : &RenderPrePassLightShadows)(
            loop, active, isMain, lightBuffer, *context.receivers);
    else
        SetNoShadowsKeywords();
    if (shadow != nullptr && !isMain)
    {
        GetTempBufferPool().ReleaseTempBuffer(shadow);
        shadow = nullptr;
    }
    // The main light's shadow texture is the one that leaves this function; the caller then owns
    // it and adds it to the loop's temporary buffers.
    if (isMain)
        mainShadow = shadow;
    if (lighting == nullptr)
        return;

    // Added to 128, which marks pre-pass surfaces: 64 selects those without baked light and 0
    // those lit by lightmaps or probes. A mode 0 light needs one draw, because its read mask
    // ignores bit 64. Mode 1 without dual lightmaps stops after the unbaked surfaces; the
    // remaining cases make both draws.
    int refs[2] = {64, 0};
    int draws = 2;
    if (mode == 0)
    {
        draws = 1;
        refs[0] = 0;
    }
    else if (mode == 1 && !DualLightmaps())
    {
        draws = 1;
    }
    const int readBase = mode == 0 ? 128 : 192;
    int layerBits = 0;
    const uint32_t culling = light.GetCullingMask();
    // Collects the stencil bits of the layers this light must not touch. They join the read mask
    // but not the reference, so they have to be zero in the stencil. If layer 8 owns bit value 8
    // and the light excludes it, the mask is 136 and the reference 128: a surface with stencil 200
    // gives 136 and is rejected, one with 192 gives 128 and is lit.
    for (int layer = 0; layer < 32; ++layer)
        if ((culling & (1u << layer)) == 0 && context.layers.bit[layer] >= 0)
            layerBits |= 1 << context.layers.bit[layer];

    const bool localLight = type == kLightSpot || type == kLightPoint;
    // Marking needs a closed volume, hence the tests against both planes. It is limited to mode 0,
    // which makes a single draw; that draw erases the mark, so a second one would find nothing.
    const bool marked = !active.crossesNearPlane && !active.crossesFarPlane && mode == 0 && localLight;
    PrePassLightDraw draw = {&light,    kPrePassShapeQuad, marked,
                             kCullBack, kCompareLEqual,    asQuad ? 1.0F : 0.0F};
    if (marked)
    {
        if (Velto::Material* plain = Velto::Material::GetDefaultMaterial())
        {
            const VertexChannelBindings* channels = plain->SetPass(0, 0);
            SetColorWrites(false);
            SetRasterAndDepth(kCullOff, false, kCompareLEqual);
            // Faces behind the stored surface invert bit 16, with culling off and depth writes
            // closed. A surface inside the volume hides the back face alone, so the bit flips once
            // and stays set. A surface in front of the volume hides both faces and the bit flips
            // back; one behind it hides neither. Pixels left with the bit set are those inside the
            // light.
            device.SetStencilState(StencilState(255, 16, layerBits != 0 ? kCompareNotEqual : kCompareAlways,
                                                kStencilKeep, kStencilKeep, kStencilInvert),
                                   layerBits | 192);
            PrePassLightDraw markDraw = draw;
            DrawLightShape(context, active, lightToWorld, asQuad, channels, markDraw);
            SetColorWrites(true);
        }
    }
    static const ShaderLab::FastPropertyName kLightmapFade("velto_LightmapFade");
    const float* f = context.fade;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < draws; ++i)
    {
        // Of the two vectors below, one carries the last two fade terms and the other gets zeros.
        // The first draw puts them in the shadow data; the second draw of a light that is not mode
        // 0 puts them in the lightmap fade.
        const bool full = i == 0 || mode == 0;
        values.SetVectorParam(ShaderLab::kShaderVecLightmapFade,
                              Vector4f(f[0], f[1], full ? 0.0F : f[2], full ? 0.0F : f[3]));
        // Replaces the vector written by the shadow step, which had zeros after the strength. A
        // strength of 0.8 is stored as 0.2, the light that remains in full shadow.
        values.SetVectorParam(
            ShaderLab::kShaderVecLightShadowData,
            Vector4f(1.0F - light.GetShadowStrength(), f[1], full ? f[2] : 0.0F, full ? f[3] : 0.0F));
        const int passCount = lighting->GetPassCount();
        const int pass = passCount >= 2 && usingHDR ? 1 : 0;
        const VertexChannelBindings* channels = lighting->SetPass(pass, 0);
        // Example for a light with two draws and no excluded layers: the first has mask 192 and
        // reference 192, so it takes stencil 192 and 224, the unbaked surfaces at any distance.
        // The second has mask 224 and reference 128, so it takes 128 but not 160: baked surfaces
        // are lit within the shadow distance and skipped beyond it.
        int readMask = (readBase + (i == 1 && mode != 0 ? 32 : 0)) | layerBits;
        int writeMask = 255;
        int ref = 128 + refs[i];
        int op = kStencilKeep;
        if (marked)
        {
            // Requires the mark and clears it in the same draw. The operation is zero whether the
            // tests pass or fail, and the write mask limits it to bit 16, so the next light starts
            // without leftover marks and the surface bits survive.
            ref += 16;
            readMask += 16;
            writeMask = 16;
            op = kStencilZero;
        }
        device.SetStencilState(StencilState(uint8_t(readMask), uint8_t(writeMask), kCompareEqual, op, op, op),
                               ref);
        // When the near plane cuts the volume, its front faces may be missing. The back faces are
        // drawn instead, where they lie behind the stored surface. Otherwise the front faces are
        // drawn where they lie at or before it.
        const bool reachesNear = active.crossesNearPlane && !active.crossesFarPlane && localLight;
        draw.cullMode = reachesNear ? kCullFront : kCullBack;
        draw.depthFunc = reachesNear ? kCompareGreater : kCompareLEqual;
        SetRasterAndDepth(draw.cullMode, false, draw.depthFunc);
        DrawLightShape(context, active, lightToWorld, asQuad, channels, draw);
    }
    if (s_Trace != nullptr && s_Trace->lightDrawn != nullptr)
        s_Trace->lightDrawn(draw);
}

// Draws the lights into one buffer and returns it; the caller has to dispose of it. The depth and
// normals textures are published first because the lighting and shadow-collecting shaders read
// them. World, view and projection matrices are saved before the lights and put back at the end.
RenderTexture* RenderPrePassLights(PrePassContext& context, const ActiveLights& lights,
                                   RenderTexture* depthTexture, RenderTexture* normals, bool usingHDR,
                                   bool linear, RenderTexture*& mainShadow)
{
    RenderLoop& loop = context.loop;
    GfxDevice& device = GetGfxDevice();
    static const ShaderLab::FastPropertyName kCameraDepth("_CameraDepthTexture"),
        kCameraNormals("_CameraNormalsTexture");
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
    {
        if (CanSamplePrePassDepth() && depthTexture != nullptr && normals != nullptr)
        {
            const int id = depthTexture->IsDepthTextureUsed() ? int(depthTexture->GetDepthTextureID())
                                                              : int(depthTexture->GetTextureID());
            global->SetTextureId(kCameraDepth, id, normals->GetWidth(), normals->GetHeight(),
                                 depthTexture->GetTexelSizeX(), depthTexture->GetTexelSizeY(), 1.0F, 1.0F);
        }
        if (normals != nullptr)
            global->SetTexture(kCameraNormals, normals);
    }
    device.SetUserBackfaceMode(false);
    const Matrix4x4f savedWorld(device.GetWorldMatrix()), savedView(device.GetViewMatrix()),
        savedProjection(device.GetProjectionMatrix());
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity.GetPtr());

    RenderTexture* lightBuffer = nullptr;
    const int count = int(lights.lights.Size());
    for (int i = 0; i < count; ++i)
    {
        const ActiveLight& active = lights.lights[uint32_t(i)];
        // The main light is expected at index 0. It is left out here and drawn after the loop,
        // without the on-screen test that the others must pass.
        if (active.light == nullptr || (lights.hasMainLight && i == 0) || !active.onScreen)
            continue;
        RenderPrePassLight(context, active, false, lightBuffer, usingHDR, linear, mainShadow);
    }
    if (lights.hasMainLight && count > 0 && lights.lights[0].light != nullptr)
    {
        RenderPrePassLight(context, lights.lights[0], true, lightBuffer, usingHDR, linear, mainShadow);
        if (mainShadow != nullptr)
            AddRenderLoopTempBuffer(loop, mainShadow);
    }
    SetNoShadowsKeywords();
    {
        const float* f = context.fade;
        const bool dual = DualLightmaps();
        // The light draws changed this vector, so it is set again for the final pass: the camera's
        // distance fade with dual lightmaps, constant ones without them.
        device.GetBuiltinParamValues().SetVectorParam(
            ShaderLab::kShaderVecLightmapFade, Vector4f(f[0], f[1], dual ? f[2] : 1.0F, dual ? f[3] : 1.0F));
    }
    // Puts an inactive stencil test in place of the last light's, whose reference would otherwise
    // restrict whatever is drawn next.
    device.SetStencilState(StencilState(255, 255, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep),
                           0);
    if (lightBuffer == nullptr)
    {
        // A scene without lights still reads a light buffer: nothing lit, or unlit white in LDR.
        lightBuffer =
            GetTempBufferPool().GetTempBuffer(16, 16, kDepthFormatNone, DefaultColorFormat(false), 0, 0, 1);
        if (lightBuffer != nullptr)
        {
            RenderTexture::SetActive(lightBuffer);
            device.SetViewport(0, 0, 16, 16);
            const float black[4] = {0, 0, 0, 0}, white[4] = {1, 1, 1, 1};
            GraphicsHelper::Clear(kGfxClearColor, usingHDR ? black : white, 1.0F, 0);
        }
    }
    device.SetProjectionMatrix(savedProjection.GetPtr());
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
    TraceStep("lights", lightBuffer);
    return lightBuffer;
}

// ---- Final pass.

void RenderPrePassFinal(PrePassContext& context, RenderTexture* lightBuffer, bool usingHDR, bool linear)
{
    RenderLoop& loop = context.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    device.SetUserBackfaceMode(false);
    camera.SetupRender(kRenderFlagSetRenderTarget);
    RenderTexture* target = camera.GetCurrentRenderTarget();
    // Conversion on write applies when rendering linearly without HDR and to a target that accepts
    // it; no render texture means the back buffer, which counts as accepting it. It is switched
    // off again after the last batch.
    device.SetSRGBWrite(linear && !usingHDR && (target == nullptr || target->GetSRGBReadWrite()));
    camera.Clear(true);
    static const ShaderLab::FastPropertyName kLightBuffer("_LightBuffer");
    if (ShaderLab::PropertySheet* global = ShaderLab::GetGlobalProperties())
    {
        if (lightBuffer != nullptr)
            global->SetTexture(kLightBuffer, lightBuffer);
        else
            global->SetTexture(kLightBuffer,
                               usingHDR ? Texture2D::GetBlackTexture() : Texture2D::GetWhiteTexture());
    }
    const int hdrKeyword = GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON");
    if (usingHDR)
        GlobalShaderKeywords.Enable(hdrKeyword);
    else
        GlobalShaderKeywords.Disable(hdrKeyword);
    LightProbes* probes = GetProbes();
    const bool probeLit = probes != nullptr && !probes->tetrahedra.empty();
    const ColorRGBAf ambient = Ambient(linear);
    LightmapSettings* lightmaps = GetLightmapSettings();
    SetViewMatrix(loop);
    BatchRenderer batch;
    for (const RenderObjectData& object : context.objects)
    {
        const int sub = PrePassSubShader(object);
        ShaderLab::IntShader* runtime = GetParsedRuntimeShader(object.shader);
        if (sub < 0 || runtime == nullptr || sub >= runtime->GetSubShaderCount())
            continue;
        const VisibleNode& node = *object.node;
        BaseRenderer* renderer = node.renderer;
        SetLODFadeBuiltins(device, node.lodFade, node.transformInfo.invScale);
        ApplyCustomProperties(*renderer, *object.material);
        ShaderLab::SubShader& subShader = runtime->GetSubShader(sub);
        for (int pass = 0; pass < subShader.GetPassCount(); ++pass)
        {
            if (subShader.GetPass(pass)->GetLightMode() != ShaderLab::kLightModePrePassFinal)
                continue;
            // Lightmaps, probe coefficients and material are set per object below, so the draws
            // waiting in the batch have to go out before these values change.
            batch.Flush();
            SetupLightmaps(lightmaps, object.lightmapIndex, renderer->GetLightmapTilingOffset(), false);
            float sh[27] = {};
            if (probeLit && UsesLightProbes(*renderer))
            {
                int cell = -1;
                Renderer* component = dynamic_cast<Renderer*>(renderer);
                float weights[4] = {};
                float t = 0.0F;
                probes->GetInterpolatedLightProbe(node.transformInfo.worldAABB.m_Center, component, sh, cell,
                                                  weights, t);
            }
            // The coefficients are interleaved by colour, so the first three are the constant
            // terms of red, green and blue. Ambient is added to whatever the probes gave; an
            // object without probes starts from zeros and receives ambient alone.
            sh[0] += ambient.r * 3.5449078F;
            sh[1] += ambient.g * 3.5449078F;
            sh[2] += ambient.b * 3.5449078F;
            SetSHShaderParams(sh, device.GetBuiltinParamValues());
            const VertexChannelBindings* channels =
                object.material->SetPassWithShader(pass, object.shader, sub);
            if (channels != nullptr)
                batch.Add(renderer, object.subsetIndex, channels, node.transformInfo.worldMatrix,
                          node.transformInfo.transformType);
        }
    }
    batch.Flush();
    device.SetSRGBWrite(false);
    TraceStep("final", lightBuffer);
}
} // namespace

// Keeps the pointer and copies nothing, so the structure must stay alive until it is replaced or
// cleared with null.
void SetPrePassTraceHooks(const PrePassTraceHooks* hooks)
{
    s_Trace = hooks;
}

// Null brings back the built-in shadow step. A replacement takes over its duties as well: the
// light buffer, matrices and keywords must be ready for the light draw when it returns.
void SetPrePassLightShadowsFunction(PrePassLightShadowsFunction function)
{
    s_LightShadows = function;
}

// Each mesh is replaced on its own; null for one returns that shape to the built-in mesh.
void SetPrePassLightMeshes(Mesh* icosphere, Mesh* icosahedron, Mesh* pyramid)
{
    s_MeshOverride[0] = icosphere;
    s_MeshOverride[1] = icosahedron;
    s_MeshOverride[2] = pyramid;
}

// Packs what the light pass needs to know about a surface into one byte. Bit 128 marks a pre-pass
// surface, 64 is set when it has no baked light, 32 when it lies beyond the shadow distance, and
// the low four bits tell its layer. Bit 16 stays zero for light marking. An unbaked object within
// the distance on a layer with bit value 8 gets 200; a lightmapped one beyond it without a layer
// bit gets 160.
int PrePassStencilRef(bool lightmappedOrProbeLit, bool withinShadowDistance, int layerBit)
{
    return (lightmappedOrProbeLit ? 128 : 192) + (withinShadowDistance ? 0 : 32) + layerBit;
}

// Finds the layers that at least one light excludes, since just these need a stencil bit. The
// masks are combined with AND and inverted: with masks 0xffffffff and 0xfffffeff, only layer 8 is
// left.
void BuildLightLayerTable(LightLayerTable& table)
{
    uint32_t all = 0xffffffffu;
    bool any = false;
    for (Light* light : GetLightManager().GetAllLights())
    {
        const uint32_t mask = light->GetCullingMask();
        // A light with an empty mask lights nothing. Counting it would turn every layer into an
        // excluded one and use up the few bits.
        if (mask == 0)
            continue;
        all &= mask;
        any = true;
    }
    table.mask = any ? ~all : 0u;
    table.count = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        table.bit[layer] = -1;
        if ((table.mask & (1u << layer)) == 0)
            continue;
        // Four bits are available, given out from 3 down to 0 in layer order. Further layers keep
        // -1 and get no bit, while count goes on rising and can exceed 4.
        if (table.count < 4)
            table.bit[layer] = int8_t(3 - table.count);
        ++table.count;
    }
}

// Runs the whole sequence for one camera: sort, base pass, depth texture, lights, final pass and,
// on request, the depth-normals texture. The fields of out are reset first, so a texture that was
// not made is null there. The objects are sorted in place, and the caller sees the new order.
void PrePassRenderLoop(RenderLoop& loop, DynamicArray<RenderObjectData>& objects, const ActiveLights& lights,
                       bool linear, PrePassOutputs& out)
{
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    out.remainder.Clear();
    out.depthTexture = out.depthNormalsTexture = out.mainShadowTexture = nullptr;
    out.depthOnly = false;
    // A stable sort keeps objects that are equal in every key in their incoming order, so their
    // draw order does not change from frame to frame for the same input.
    std::stable_sort(objects.begin(), objects.end(), &PrePassLess);

    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    float fade[4], fadeCenterAndType[4];
    CalculateLightShadowFade(camera, 1.0F, fade, fadeCenterAndType);
    values.SetVectorParam(ShaderLab::kShaderVecLightmapFade, Vector4f(fade[0], fade[1], fade[2], fade[3]));
    values.SetVectorParam(
        ShaderLab::kShaderVecShadowFadeCenterAndType,
        Vector4f(fadeCenterAndType[0], fadeCenterAndType[1], fadeCenterAndType[2], fadeCenterAndType[3]));
    const ColorRGBAf ambient = Ambient(linear);
    values.SetVectorParam(ShaderLab::kShaderVecAmbient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
    if (RenderTexture* target = camera.GetCurrentRenderTarget())
        if (!target->IsCreated())
            target->Create();
    LightLayerTable layers;
    BuildLightLayerTable(layers);
    PrePassContext context{loop, objects, layers, nullptr, {fade[0], fade[1], fade[2], fade[3]}};

    // Off while the base and light passes set the stencil themselves, and on again before the
    // final pass.
    gPassStencilEnabled = false;
    MinMaxAABB receivers;
    RenderTexture* normals = RenderPrePassBase(context, out.remainder, receivers);
    if (!receivers.IsEmpty())
    {
        // A flat receiver would give a box without thickness: a ground plane at height 0 now spans
        // -0.01 to 0.01. An empty box is left as it is, because the light pass tests for emptiness
        // to skip shadow maps.
        receivers.m_Min = receivers.m_Min - Vector3f(0.01F, 0.01F, 0.01F);
        receivers.m_Max = receivers.m_Max + Vector3f(0.01F, 0.01F, 0.01F);
    }
    context.receivers = &receivers;
    // Stands in until a real depth texture exists. While depthOnly is false, users of this texture
    // have to pair it with the depth surface of the camera's target.
    out.depthTexture = normals;

    RenderTexture* lightDepth = camera.GetCurrentRenderTarget();
    const bool es2 = device.GetRenderer() == 8;
    if (es2)
    {
        // No depth texture of the target to read here: the pre-pass objects draw their depth again.
        RenderTexture* depth = CameraSizedTexture(kDepthFormat24, kRTFormatDepth);
        if (depth != nullptr)
        {
            RenderTexture::SetActive(depth);
            device.SetViewport(0, 0, depth->GetWidth(), depth->GetHeight());
            AddRenderLoopTempBuffer(loop, depth);
            const float clear[4] = {0, 0, 0, 0};
            GraphicsHelper::Clear(kGfxClearAll, clear, 1.0F, 0);
            SetViewMatrix(loop);
            for (const RenderObjectData& object : objects)
            {
                const int sub = PrePassSubShader(object);
                ShaderLab::IntShader* runtime = GetParsedRuntimeShader(object.shader);
                if (sub < 0 || runtime == nullptr || sub >= runtime->GetSubShaderCount())
                    continue;
                const VisibleNode& node = *object.node;
                SetLODFadeBuiltins(device, node.lodFade, node.transformInfo.invScale);
                ApplyCustomProperties(*node.renderer, *object.material);
                ShaderLab::SubShader& subShader = runtime->GetSubShader(sub);
                for (int pass = 0; pass < subShader.GetPassCount(); ++pass)
                {
                    if (subShader.GetPass(pass)->GetLightMode() != ShaderLab::kLightModePrePassBase)
                        continue;
                    const VertexChannelBindings* channels =
                        object.material->SetPassWithShader(pass, object.shader, sub);
                    if (channels == nullptr)
                        continue;
                    ApplyWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
                    node.renderer->Render(object.subsetIndex, *channels);
                }
            }
            out.depthTexture = depth;
            out.depthOnly = true;
            lightDepth = depth;
        }
    }

    Shader* depthShader = GetDepthTextureShader();
    const bool mainShadowed = lights.hasMainLight && !lights.lights.Empty() &&
                              lights.lights[0].lightType == kLightDirectional &&
                              lights.lights[0].shadowsMayMatter;
    if (CanSamplePrePassDepth() && ((camera.GetDepthTextureMode() & 1) != 0 || mainShadowed) &&
        !out.remainder.Empty() && depthShader != nullptr && out.depthTexture != nullptr)
    {
        DynamicArray<RenderObjectData> drawn(kMemTempAlloc);
        for (const RenderObjectData& object : out.remainder)
        {
            // If the camera asks for a depth texture, the whole remainder goes in. Otherwise the
            // main light's shadows are the one reason for this step, and objects that receive
            // shadows and have a forward sub-shader are enough.
            if ((camera.GetDepthTextureMode() & 1) != 0)
            {
                drawn.PushBack(object);
                continue;
            }
            ShaderLab::IntShader* runtime = GetParsedRuntimeShader(object.shader);
            if (object.node->renderer->GetReceiveShadows() && runtime != nullptr &&
                runtime->GetRenderPathSubShader(kPathSlotForward) >= 0)
                drawn.PushBack(object);
        }
        if (!drawn.Empty())
        {
            RenderSurfaceHandle color = out.depthTexture->GetColorSurfaceHandle();
            // Off the ES 2 path the remainder is drawn against the target's own depth, so that the
            // resolve further down picks it up. On ES 2 the separate depth texture has its own
            // surface.
            RenderSurfaceHandle depth =
                out.depthOnly ? out.depthTexture->GetDepthSurfaceHandle() : TargetDepthSurface(camera);
            RenderTexture::SetActiveSurfaces(1, &color, depth, out.depthTexture, 0, -1, 0);
            RenderSceneShaderReplacement(drawn, depthShader, core::string("RenderType"));
        }
    }

    if (!es2)
    {
        RenderTexture* target = camera.GetCurrentRenderTarget();
        RenderTexture* depth = GetTempBufferPool().GetTempBuffer(
            -1, -1, target != nullptr ? target->GetDepthFormat() : kDepthFormat24, kRTFormatDepth,
            kTempBufferDepthOption, 0, 1);
        if (depth != nullptr)
        {
            depth->SetFilterMode(0);
            if (!depth->IsCreated())
                depth->Create();
            AddRenderLoopTempBuffer(loop, depth);
            // Copies the depth drawn so far, so it has to come after the base pass and the
            // remainder's draws and before the lights, which sample the copy while the target's
            // depth surface stays bound for testing.
            device.ResolveDepthIntoTexture(depth->GetColorSurfaceHandle(), depth->GetDepthSurfaceHandle());
            out.depthTexture = depth;
            out.depthOnly = true;
            lightDepth = depth;
        }
    }

    const bool usingHDR = camera.GetUsingHDR();
    RenderTexture* lightBuffer =
        RenderPrePassLights(context, lights, lightDepth, normals, usingHDR, linear, out.mainShadowTexture);

    gPassStencilEnabled = true;
    camera.SetupRender(kRenderFlagSetRenderTarget);
    // The clear has to wait until the light draws are done, because they select surfaces by
    // stencil. Without it the values from the base pass remain in the target.
    if (camera.GetClearStencilAfterLightingPass())
    {
        const float clear[4] = {0, 0, 0, 0};
        GraphicsHelper::Clear(kGfxClearStencil, clear, 1.0F, 0);
        TraceStep("stencil cleared", nullptr);
    }
    RenderPrePassFinal(context, lightBuffer, usingHDR, linear);
    if (lightBuffer != nullptr)
        AddRenderLoopTempBuffer(loop, lightBuffer);

    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        if (Velto::Material* combine =
                HiddenMaterial(s_CombineMaterialID, "Hidden/Internal-CombineDepthNormals"))
        {
            RenderTexture* texture = CameraSizedTexture(kDepthFormatNone, DefaultColorFormat(false));
            if (texture != nullptr)
            {
                RenderTexture::SetActive(texture);
                device.SetViewport(0, 0, texture->GetWidth(), texture->GetHeight());
                const float clear[4] = {0.5F, 0.5F, 1.0F, 1.0F};
                GraphicsHelper::Clear(kGfxClearColor, clear, 1.0F, 0);
                BlitWithMaterial(nullptr, texture, combine, 0, false);
                AddRenderLoopTempBuffer(loop, texture);
                texture->SetGlobalShaderProperty("_CameraDepthNormalsTexture");
                out.depthNormalsTexture = texture;
                // The blit left the depth-normals texture active; later drawing expects the
                // camera's target.
                camera.SetupRender(kRenderFlagSetRenderTarget);
            }
        }
    }
    SetViewMatrix(loop);
    device.SetUserBackfaceMode(false);
}

// Adds objects drawn outside the pre-pass to the depth textures it produced, then returns to the
// camera's target. An empty list or a missing depth texture ends the call before either texture is
// touched.
void CompleteDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                           const DynamicArray<RenderObjectData>& objects, bool depthOnly, bool remainderMode,
                           bool firstList)
{
    if (depthTexture == nullptr || objects.Empty())
        return;
    const int flags = firstList ? 2 : 18;
    // Remainder objects are skipped here because PrePassRenderLoop has already drawn them into the
    // depth texture when the camera asked for one. The depth-normals texture was built from
    // pre-pass data alone, so the block after this one runs for them too.
    if (!remainderMode && CanSamplePrePassDepth() && (camera.GetDepthTextureMode() & 1) != 0)
    {
        if (Shader* shader = GetDepthTextureShader())
        {
            // A depth-only texture brings its own depth surface. Otherwise it is a colour texture
            // that has to be tested against the depth of the camera's target.
            if (depthOnly)
                RenderTexture::SetActive(depthTexture);
            else
            {
                RenderSurfaceHandle color = depthTexture->GetColorSurfaceHandle();
                RenderTexture::SetActiveSurfaces(1, &color, TargetDepthSurface(camera), depthTexture, 0, -1,
                                                 0);
            }
            RenderSceneShaderReplacement(objects, shader, core::string("RenderType"));
            camera.SetupRender(flags);
        }
    }
    if (depthNormalsTexture != nullptr && (camera.GetDepthTextureMode() & 2) != 0)
    {
        if (Shader* shader = GetDepthNormalsTextureShader())
        {
            RenderSurfaceHandle color = depthNormalsTexture->GetColorSurfaceHandle();
            RenderTexture::SetActiveSurfaces(1, &color, TargetDepthSurface(camera), depthNormalsTexture, 0,
                                             -1, 0);
            RenderSceneShaderReplacement(objects, shader, core::string("RenderType"));
            camera.SetupRender(flags);
        }
    }
}

// Asks the same question as PrePassSubShader without needing an object, so a caller can tell
// beforehand whether a shader takes this path. A shader without a parsed form answers false.
bool ShaderHasPrePassPass(Shader* shader)
{
    ShaderLab::IntShader* runtime = GetParsedRuntimeShader(shader);
    return runtime != nullptr && runtime->GetRenderPathSubShader(kPathSlotPrePass) >= 0;
}
