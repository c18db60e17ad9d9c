/*
 * Works out what a camera sees and leaves it in a CullResults. CullCamera drives the pass: it
 * sends OnPreCull, fills the parameters from camera and scene, culls the nodes, runs the
 * renderers' callbacks, then culls lights and sets up the shadow data. Scripts can run during
 * OnPreCull and the callbacks, so the camera and the scene renderers are looked up again
 * afterwards by instance ID or scene handle. DropDestroyedCullEntries repeats such a check on
 * finished results, and the scene's node-change count lets it skip the walk over the nodes.
 */
#include "Runtime/camera/Culling.h"

#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/renderloops/PrePassRenderLoop.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/camera/SceneCulling.h"
#include "Runtime/camera/TerrainManagerInterface.h"
#include "Runtime/camera/shadows/ShadowCulling.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"

namespace
{
// Where an entry of visibleNodes came from: the kind of node list and the position in it.
// CullScene keeps origin i in step with node i until it compacts the nodes.
struct NodeOrigin
{
    int kind;
    int index;
    BaseRenderer* listed; // as the pass saw it; only trusted for intermediate and terrain nodes
};

// The node as it stands now: callbacks may have removed scene renderers since the pass ran.
const SceneNode* CurrentNode(const CullResults& results, const NodeOrigin& origin)
{
    if (origin.kind > kCullDynamicNodes)
        return nullptr;
    RendererScene* scene = GetRendererScene();
    if (scene == nullptr)
        return nullptr;
    // The dynamic list starts right after the static one in the scene's arrays. With 40 static
    // nodes, dynamic index 3 is handle 43; without occlusion data the static count is 0 and the
    // index is the handle.
    const int offset =
        origin.kind == kCullStaticNodes ? 0 : results.parameters.nodeLists[kCullStaticNodes].count;
    const int handle = offset + origin.index;
    return scene->IsValidHandle(handle) ? &scene->GetNodes()[handle] : nullptr;
}

// Gives the renderer to use for an entry after scripts may have run, or null when the entry is to
// be dropped. For static and dynamic nodes the listed pointer is ignored and the scene is asked
// instead.
BaseRenderer* CurrentRenderer(const CullResults& results, const NodeOrigin& origin, BaseRenderer* listed)
{
    if (origin.kind > kCullDynamicNodes)
        return listed; // intermediate and terrain renderers live until their list is cleared
    const SceneNode* node = CurrentNode(results, origin);
    return node != nullptr && node->disabled == 0 ? node->renderer : nullptr;
}
} // namespace

CullResults::CullResults() : visibleNodes(kMemTempAlloc), lodMasks(kMemTempAlloc), lodFades(kMemTempAlloc)
{
    for (DynamicArray<int>& list : visible)
        list = DynamicArray<int>(kMemTempAlloc);
    parameters.worldToClipMatrix.SetIdentity();
}

// Fills the part of the parameters that comes from the camera alone. Plane normals point into the
// frustum, so a point is inside when its dot product with the normal plus the distance is not
// negative.
void SetupCameraCullingParameters(const Camera& camera, CullingParameters& parameters)
{
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    Plane planes[6];
    ExtractFrustumPlanes(worldToClip, planes);
    const Vector3f position = camera.GetPosition();
    float base;
    if (camera.IsImplicitWorldToCameraMatrix())
    {
        // The camera looks down its negative Z axis. Near and far planes are rebuilt from position
        // and clip distances instead of taken from the matrix: at z 10 facing +z with near 1 and
        // far 100, base is 10, the near distance is -11 and the far one 110, so the planes lie at
        // z 11 and z 110.
        const Vector3f axis = -camera.GetCameraToWorldMatrix().GetAxisZ();
        const float length = Magnitude(axis);
        const Vector3f forward = length > 0.00001F ? axis / length : Vector3f(0.0F, 0.0F, 0.0F);
        base = Dot(position, forward);
        planes[4] = Plane(forward, -base - camera.GetNear());
        planes[5] = Plane(-forward, base + camera.GetFar());
    }
    else
    {
        // With an explicit view matrix, base is recovered from the extracted far plane, so that
        // base plus the far distance gives that plane's distance again.
        base = planes[5].m_Distance - camera.GetFar();
    }
    parameters.position = position;
    parameters.fieldOfView = camera.GetFov();
    parameters.orthoSize = camera.GetOrthographicSize();
    parameters.cameraPixelHeight = int(camera.GetPixelRect().height);
    for (int i = 0; i < 6; ++i)
        parameters.cullPlanes[i] = planes[i];
    parameters.cullPlaneCount = 6;
    parameters.isOrthographic = camera.GetOrthographic();
    parameters.cullingMask = camera.GetCullingMask();
    parameters.worldToClipMatrix = worldToClip;
    parameters.viewPosition = position;
    parameters.layerCullPlaneNormal = planes[5].m_Normal;
    float distances[kCameraLayerCount];
    camera.GetLayerCullDistances(distances);
    if (camera.GetLayerCullSpherical())
    {
        for (int i = 0; i < kCameraLayerCount; ++i)
            parameters.layerCullDistances[i] = distances[i];
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // Each value is a plane distance for layerCullPlaneNormal, not a range from the camera.
        // With base 10 and far 100, a layer distance of 30 gives 40, and 0 gives 110, the far
        // plane itself. The spherical branch passes a 0 on untouched.
        for (int i = 0; i < kCameraLayerCount; ++i)
            parameters.layerCullDistances[i] = base + (distances[i] != 0.0F ? distances[i] : camera.GetFar());
        parameters.layerCullMode = kLayerCullPlanar;
    }
}

// Gathers what the node cull reads. The node lists and LOD masks are borrowed pointers into arrays
// of the scene, the camera, the terrains and results, so they hold only while those arrays are not
// resized. The LOD step comes last because it is given the filled parameters.
void PrepareCullingParameters(Camera& camera, int flags, CullResults& results)
{
    CullingParameters& parameters = results.parameters;
    RendererScene* scene = GetRendererScene();
    const occlusion::Data* occlusionData = nullptr;
    // Occlusion needs the flag, a scene, a query and data. If one is missing, occlusionData stays
    // null and CullScene falls back to plane culling.
    if ((flags & kCullUseOcclusion) != 0 && scene != nullptr && scene->GetOcclusionQuery() != nullptr)
        occlusionData = scene->GetOcclusionData();
    // Without occlusion data the static list is empty and the whole scene array goes into the
    // dynamic list. With 40 static nodes out of 100 the lists hold 40 and 60, otherwise 0 and 100.
    const int staticCount = occlusionData != nullptr ? scene->GetStaticCount() : 0;
    // Reset first, because the scene and terrain lists below are filled only under a condition and
    // would otherwise keep pointers from an earlier cull.
    for (CullingNodeList& list : parameters.nodeLists)
        list = CullingNodeList();
    if (scene != nullptr)
    {
        parameters.nodeLists[kCullStaticNodes] = {scene->GetBounds(), scene->GetNodes(), staticCount};
        parameters.nodeLists[kCullDynamicNodes] = {scene->GetBounds() + staticCount,
                                                   scene->GetNodes() + staticCount,
                                                   scene->GetNodeCount() - staticCount};
        IntermediateRenderers& sceneList = scene->GetIntermediateRenderers();
        parameters.nodeLists[kCullSceneIntermediate] = {sceneList.GetBounds(), sceneList.GetNodes(),
                                                        sceneList.GetCount()};
    }
    // Terrain patches join the camera's list before it is read.
    if (ITerrainManager* terrains = GetITerrainManager())
        if (camera.GetCullingMask() != 0)
        {
            terrains->CullAllTerrains(camera);
            CullingNodeList& trees = parameters.nodeLists[kCullTerrain];
            terrains->CollectTreeRenderers(camera, trees.nodes, trees.bounds, trees.count);
        }
    IntermediateRenderers& cameraList = camera.GetIntermediateRenderers();
    parameters.nodeLists[kCullCameraIntermediate] = {cameraList.GetBounds(), cameraList.GetNodes(),
                                                     cameraList.GetCount()};
    for (int kind = 0; kind < kCullNodeKindCount; ++kind)
    {
        results.visible[kind].Clear();
        results.visible[kind].Reserve(uint32_t(parameters.nodeLists[kind].count));
    }
    SetupCameraCullingParameters(camera, parameters);
    parameters.useOcclusion = parameters.usePortals = occlusionData != nullptr;
    parameters.occlusionData = occlusionData;
    parameters.occlusionQuery = occlusionData != nullptr ? scene->GetOcclusionQuery() : nullptr;
    parameters.cullLightsAndShadows = (flags & kCullLightsAndShadows) != 0;
    parameters.renderPath = camera.GetRenderingPath();
    // Forward and vertex-lit need them always; deferred only for renderers that are lit forward,
    // which the light cull decides.
    parameters.needsPerObjectLights = true;

    LODGroupManager* lods = GetLODGroupManager();
    const uint32_t groupCount = lods != nullptr ? uint32_t(lods->GetRecordCount()) : 0u;
    results.lodMasks.ResizeFill(groupCount, 0);
    results.lodFades.ResizeFill(groupCount, 0.0F);
    if (lods != nullptr)
        lods->CalculateLODMasks(parameters, results.lodMasks.Data(), results.lodFades.Data());
    parameters.lodMasks = results.lodMasks.Data();
    parameters.lodMaskCount = int(groupCount);
}

namespace
{
// Must follow a check of the nodes or a fresh build of them: DropDestroyedCullEntries skips its
// walk while the scene and count noted here still match.
void NoteSceneNodesLive(CullResults& results, const RendererScene* scene)
{
    results.checkedScene = scene;
    results.checkedSceneChanges = scene != nullptr ? scene->GetNodeChangeCount() : 0;
}
} // namespace

// Turns the visible indices into visibleNodes in two walks with the callbacks between them. A
// callback can move or remove renderers, so transforms read in the first walk could be out of
// date.
void CullScene(CullResults& results)
{
    CullingParameters& parameters = results.parameters;
    if (parameters.useOcclusion)
        CullNodesWithOcclusion(parameters, results.visible);
    else
        CullNodesByPlanes(parameters, results.visible);

    // Sized once: grown node by node, the visible list was copied over again as it doubled.
    uint32_t visibleCount = 0;
    for (const DynamicArray<int>& list : results.visible)
        visibleCount += list.Size();
    DynamicArray<NodeOrigin> origins(kMemTempAlloc);
    DynamicArray<NodeOrigin> callbacks(kMemTempAlloc);
    origins.Reserve(visibleCount);
    results.visibleNodes.Clear();
    results.visibleNodes.Reserve(visibleCount);
    for (int kind = 0; kind < kCullNodeKindCount; ++kind)
    {
        const CullingNodeList& list = parameters.nodeLists[kind];
        for (int index : results.visible[kind])
        {
            VisibleNode& visible = results.visibleNodes.EmplaceBack();
            visible = VisibleNode();
            visible.renderer = list.nodes[index].renderer;
            const NodeOrigin origin = {kind, index, list.nodes[index].renderer};
            origins.PushBack(origin);
            if (list.nodes[index].needsCallback)
                callbacks.PushBack(origin);
        }
    }

    RendererScene* scene = GetRendererScene();
    if (scene != nullptr)
    {
        scene->NotifyVisible(results);
        // Renderers added meanwhile are refused and removals wait for the end of the render.
        scene->BeginCallbacks();
        // Each renderer is looked up just before its call, since the callback of an earlier one
        // may have removed it.
        for (const NodeOrigin& origin : callbacks)
        {
            if (BaseRenderer* renderer = CurrentRenderer(results, origin, origin.listed))
                renderer->SendWillRenderObject();
        }
        scene->EndCallbacks();
    }

    // Copy the transforms after the callbacks, dropping renderers removed by them.
    for (DynamicArray<int>& list : results.visible)
        list.Clear();
    uint32_t kept = 0;
    for (uint32_t i = 0; i < results.visibleNodes.Size(); ++i)
    {
        const NodeOrigin origin = origins[i];
        BaseRenderer* renderer = CurrentRenderer(results, origin, origin.listed);
        if (renderer == nullptr)
            continue;
        // Compacts in place, which works because kept never runs ahead of i. If entry 1 of 3 is
        // gone, entry 2 moves to slot 1 and two remain; the visible lists are refilled in the same
        // order.
        VisibleNode& visible = results.visibleNodes[kept++];
        AABB box;
        renderer->GetWorldAABB(box);
        visible.renderer = renderer;
        visible.sceneHandle =
            origin.kind <= kCullDynamicNodes
                ? origin.index +
                      (origin.kind == kCullStaticNodes ? 0 : parameters.nodeLists[kCullStaticNodes].count)
                : -1;
        visible.transformInfo = renderer->GetTransformInfo();
        visible.lodFade = 0.0F;
        results.visible[origin.kind].PushBack(origin.index);
    }
    results.visibleNodes.ResizeFill(kept, VisibleNode());
    NoteSceneNodesLive(results, scene);
}

namespace
{
LightTraceFunction s_LightTrace = nullptr;
CullTraceFunctions s_CullTrace;

// One material whose shader has no pre-pass pass is enough. An empty slot is judged by the default
// material; a renderer without material slots gives false.
bool NeedsForwardLighting(const BaseRenderer& renderer)
{
    const int count = renderer.GetMaterialCount();
    for (int slot = 0; slot < count; ++slot)
    {
        Velto::Material* material = renderer.GetMaterial(slot);
        if (material == nullptr)
            material = Velto::Material::GetDefaultMaterial();
        if (material != nullptr && !ShaderHasPrePassPass(material->GetShader()))
            return true;
    }
    return false;
}

// Takes the light at `index` out of its group's count.
void UncountActiveLight(ActiveLights& lights, int index)
{
    if (index == 0 && lights.hasMainLight)
        lights.hasMainLight = false;
    int* counts[] = {&lights.directionalCount, &lights.visibleSpotCount, &lights.visiblePointCount,
                     &lights.offScreenSpotCount, &lights.offScreenPointCount};
    // The lights lie group by group in the order of counts, so a running sum finds the group. With
    // counts 1, 2 and 1, index 2 is past the first group and falls in the second, which spans 1 to
    // 2: the visible spots.
    int start = 0;
    for (int* count : counts)
    {
        if (index < start + *count)
        {
            --*count;
            return;
        }
        start += *count;
    }
}

// Takes out lights that no longer exist and renumbers what refers to them. With four lights and
// light 1 destroyed, remap is 0, -1, 1, 2, and a node that listed 1 and 3 now lists only 2.
void DropDestroyedLights(CullResults& results)
{
    ActiveLights& lights = results.activeLights;
    const int total = int(lights.lights.Size());
    DynamicArray<int> remap(kMemTempAlloc);
    remap.ResizeFill(uint32_t(total), -1);
    int kept = 0;
    for (int i = 0; i < total; ++i)
    {
        const ActiveLight& active = lights.lights[uint32_t(i)];
        // The stored pointer is only compared, not followed, because its light may be destroyed;
        // the lookup goes by instance ID.
        if (DynamicObjectCast<Light>(Object::IDToPointer(active.lightInstanceID)) == active.light)
            remap[uint32_t(i)] = kept++;
    }
    if (kept == total)
        return;
    // Goes from the last index down: uncounting a light shifts the group bounds behind it, and the
    // lights there have been dealt with by then.
    for (int i = total - 1; i >= 0; --i)
        if (remap[uint32_t(i)] < 0)
            UncountActiveLight(lights, i);
    // Runs upwards because a light's new index is not above its old one, so no light is
    // overwritten before it has been moved.
    for (int i = 0; i < total; ++i)
        if (remap[uint32_t(i)] >= 0)
            lights.lights[uint32_t(remap[uint32_t(i)])] = lights.lights[uint32_t(i)];
    lights.lights.ResizeFill(uint32_t(kept), ActiveLight());

    DynamicArray<int> indices(kMemTempAlloc);
    for (VisibleNode& node : results.visibleNodes)
    {
        const uint32_t offset = indices.Size();
        for (uint32_t j = 0; j < node.lightsCount; ++j)
        {
            const uint32_t at = node.lightsOffset + j;
            const int index = at < results.lightIndices.Size() ? results.lightIndices[at] : -1;
            if (index >= 0 && index < total && remap[uint32_t(index)] >= 0)
                indices.PushBack(remap[uint32_t(index)]);
        }
        node.lightsOffset = offset;
        node.lightsCount = indices.Size() - offset;
    }
    results.lightIndices = indices;
}
} // namespace

void DropDestroyedCullEntries(CullResults& results)
{
    // Removals are deferred while a camera renders, so a removed renderer's node is still at its
    // handle, without its renderer.
    RendererScene* scene = GetRendererScene();
    // Nothing left the scene or moved in it since the nodes were last seen live: no walk.
    const bool unchanged = scene != nullptr && results.checkedScene == scene &&
                           results.checkedSceneChanges == scene->GetNodeChangeCount();
    // Dead entries get a null renderer but stay in the list, so positions in visibleNodes keep
    // their meaning. Entries with a negative handle are not scene nodes and are left as they are.
    if (!unchanged)
        for (VisibleNode& node : results.visibleNodes)
        {
            if (node.renderer == nullptr || node.sceneHandle < 0)
                continue;
            const bool live = scene != nullptr && scene->IsValidHandle(node.sceneHandle) &&
                              scene->GetNodes()[node.sceneHandle].disabled == 0 &&
                              scene->GetNodes()[node.sceneHandle].renderer == node.renderer;
            if (!live)
                node.renderer = nullptr;
        }
    NoteSceneNodesLive(results, scene);
    // Runs even when the node walk was skipped, as the change count is a test for the nodes only.
    DropDestroyedLights(results);
}

void SetLightTraceFunction(LightTraceFunction function)
{
    s_LightTrace = function;
}

void SetCullTraceFunctions(const CullTraceFunctions& functions)
{
    s_CullTrace = functions;
}

const CullTraceFunctions& GetCullTraceFunctions()
{
    return s_CullTrace;
}

// Fills activeLights and gives the visible nodes their ranges in lightIndices. Needs CullScene
// first, for the nodes, their transforms and the parameters. When lights are not asked for, or no
// renderer is lit forward, it returns with lightIndices empty and hasPerObjectLights false.
void CullLights(Camera& camera, CullResults& results)
{
    results.activeLights.Clear();
    results.lightIndices.Clear();
    results.hasPerObjectLights = false;
    const CullingParameters& parameters = results.parameters;
    if (!parameters.cullLightsAndShadows)
        return;
    ActiveLightsCullInput input;
    input.planes = parameters.cullPlanes;
    input.planeCount = parameters.cullPlaneCount;
    input.cullingMask = parameters.cullingMask;
    input.eyePosition = camera.GetPosition();
    const Vector3f axis = -camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(axis);
    input.viewDirection = length > 0.00001F ? axis / length : Vector3f(0.0F, 0.0F, 1.0F);
    input.nearClip = camera.GetNear();
    input.farClip = camera.GetFar();
    input.shadowDistance = GetRenderQuality().shadowDistance;
    input.worldToClip = parameters.worldToClipMatrix;
    FindActiveLights(input, results.activeLights);
    // Deferred: a renderer is lit forward when one of its materials' shaders has no pre-pass pass.
    const bool deferred = camera.GetRenderingPathForDevice() == kRenderPathPrePass;
    DynamicArray<uint8_t> forward(kMemTempAlloc);
    // One flag per visible node. Outside the deferred path all flags start at 1 and no material is
    // looked at.
    forward.ResizeFill(results.visibleNodes.Size(), deferred ? 0 : 1);
    bool any = !deferred;
    if (deferred)
        for (uint32_t i = 0; i < results.visibleNodes.Size(); ++i)
        {
            forward[i] = NeedsForwardLighting(*results.visibleNodes[i].renderer) ? 1 : 0;
            any = any || forward[i] != 0;
        }
    results.parameters.needsPerObjectLights = any;
    if (!any)
        return;
    results.hasPerObjectLights = true;
    LightmapSettings* lightmaps = GetLightmapSettings();
    const bool dual = lightmaps != nullptr && lightmaps->GetLightmapsMode() == kDualLightmapsMode;
    // Without an active light every list is empty: the renderers are not read.
    const bool noLights = results.activeLights.lights.Size() == 0;
    for (uint32_t i = 0; i < results.visibleNodes.Size(); ++i)
    {
        VisibleNode& node = results.visibleNodes[i];
        BaseRenderer* renderer = node.renderer;
        if (forward[i] == 0 || noLights)
        {
            // An empty range still gets the current end as its offset. If three nodes take 3, 0
            // and 2 lights, their offsets are 0, 3 and 3.
            node.lightsOffset = results.lightIndices.Size();
            node.lightsCount = 0;
            continue;
        }
        // Index 253 still counts as lightmapped here; 254 and above do not.
        const bool lightmapped = renderer->HasLightmapIndex() && renderer->GetLightmapIndex() < 254;
        node.lightsOffset = results.lightIndices.Size();
        CullLightsForObject(results.activeLights, node.transformInfo, renderer->GetRendererType(),
                            LayerToMask(renderer->GetLayer()), lightmapped, dual, results.lightIndices);
        node.lightsCount = results.lightIndices.Size() - node.lightsOffset;
    }
    if (s_LightTrace != nullptr)
        s_LightTrace(camera, results);
}

// Runs one cull of the camera from start to end. The valid flag is set only after the last step,
// so each early return leaves it false. A replacement shader passed in takes precedence over the
// camera's own, and 0 means none was passed.
void CullCamera(Camera& camera, int flags, CullResults& results, int replacementShader, int replacementTag,
                bool replacementHasTag)
{
    results.valid = false;
    if (camera.IsCulling())
    {
        LogMessage("Recursive culling with the same camera is not possible.", 0, "", __LINE__, 1,
                   camera.GetInstanceID());
        return;
    }
    if (!camera.IsValidForRendering())
        return;
    const int cameraID = camera.GetInstanceID();
    // Set before OnPreCull already, so that a cull of this camera started from it is refused
    // instead of recursing.
    camera.SetCulling(true);
    if (Velto::GameObject* gameObject = camera.GetGameObject())
        gameObject->DispatchMessage(kOnPreCull);
    // OnPreCull may have destroyed the camera.
    Camera* alive = PPtr<Camera>::FromInstanceID(cameraID);
    // The reference may no longer refer to a live object, so this test comes before any further
    // use of the camera.
    if (alive != &camera)
        return;
    // Fetched and tested after the message, because OnPreCull may also have disabled the camera or
    // its game object.
    Velto::GameObject* gameObject = camera.GetGameObject();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy() && camera.GetEnabled();
    if (!active && (flags & kCullEvenWhenDisabled) == 0)
    {
        camera.SetCulling(false);
        return;
    }

    // Comes after OnPreCull, so that renderers moved by it are culled at their new place, and
    // before the bounds are handed to the node lists.
    RendererScene* scene = GetRendererScene();
    if (scene != nullptr)
        scene->UpdateDirtyBounds();
    PrepareCullingParameters(camera, flags, results);
    if (replacementShader != 0)
    {
        results.replacementShader = replacementShader;
        results.replacementTag = replacementTag;
        results.replacementHasTag = replacementHasTag;
    }
    else
    {
        results.replacementShader = camera.GetReplacementShaderInstanceID();
        results.replacementTag = 0;
        results.replacementHasTag = !camera.GetReplacementTag().empty();
    }
    CullScene(results);
    if (s_CullTrace.culled != nullptr)
        s_CullTrace.culled(camera, results);
    CullLights(camera, results);
    if (results.parameters.cullLightsAndShadows)
        SetupShadowCullData(camera, camera.GetPosition(), &results.parameters,
                            PPtr<Shader>::FromInstanceID(results.replacementShader), results.replacementTag,
                            results.replacementHasTag, results.shadowCullData);
    results.valid = true;
    camera.SetCulling(false);
}
