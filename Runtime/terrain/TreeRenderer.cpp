/*
 * Draws near trees as meshes and far ones as billboards textured from a TreeImposter. The
 * constructor sorts the instances into a spatial tree and makes one mesh renderer per submesh of
 * an instance. Render has CullNode pick mesh trees, single billboards and whole leaf batches,
 * queues the billboards on the camera and sets up the mesh renderers, which CollectTreeRenderers
 * then hands out, so it must follow Render. Slots are found by instance number: after the instance
 * list changes, call ReloadTrees, or InjectTree for one appended tree, before the next Render.
 */
#include "Runtime/terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/core/geometry/Intersection.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/math/PerlinNoise.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/RendererClock.h"
#include "Runtime/meshes/renderers/WindZone.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/terrain/TerrainMeshRenderer.h"
#include "Runtime/terrain/TreeDatabase.h"
#include "Runtime/terrain/TreeSpatialTree.h"
#include "Runtime/textures/RenderTexture.h"

namespace
{
const int kRuntimeHideFlags = 13;
const float kDegreesToRadians = 3.14159265359F / 180.0F;

typedef ShaderLab::FastPropertyName Name;

Shader* FindShaderByName(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// Height is ignored, and a point above, below or inside the box has distance 0. For a box from x
// 10 to 20 and z 0 to 10, the point x = 5, z = 14 gives 5 * 5 + 4 * 4 = 41.
float SqrHorizontalDistance(const AABB& box, const Vector3f& p)
{
    const Vector3f low = box.GetMin();
    const Vector3f high = box.GetMax();
    const float dx = p.x < low.x ? low.x - p.x : (p.x > high.x ? p.x - high.x : 0.0F);
    const float dz = p.z < low.z ? low.z - p.z : (p.z > high.z ? p.z - high.z : 0.0F);
    return dx * dx + dz * dz;
}

// Alpha is a coverage value and not a colour, so it passes unconverted.
ColorRGBAf LinearIfNeeded(const ColorRGBAf& c)
{
    if (GetActiveColorSpace() != kLinearColorSpace)
        return c;
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

bool HasMaterials(const TreeDatabase& database)
{
    for (const TreePrototypeData* record : database.GetPrototypeData())
        if (record != nullptr && !record->meshMaterials.empty())
            return true;
    return false;
}
} // namespace

TreeRenderDistances ComputeTreeRenderDistances(float billboardDistance, float treeDistance,
                                               float crossFadeLength, bool imposterValid)
{
    TreeRenderDistances d;
    if (imposterValid)
    {
        // Billboard distance 50, tree distance 500 and fade 5 stay as they are. A tree distance of
        // 52 cuts the fade to 2, and one of 40 pulls the billboard distance down to 40 and leaves
        // no fade, so the fade never reaches past the far limit.
        d.billboard = std::min(billboardDistance, treeDistance);
        d.crossFade = crossFadeLength < 0.0F ? 0.0F : std::min(crossFadeLength, treeDistance - d.billboard);
        d.far = treeDistance;
    }
    else
    {
        // Without an imposter there is no picture for far trees, so meshes end at the billboard
        // distance and nothing is drawn beyond it.
        d.billboard = billboardDistance;
        d.crossFade = 0.0F;
        d.far = billboardDistance;
    }
    return d;
}

float ComputeTreeFade(const TreeRenderDistances& distances, float distanceSq)
{
    // Without a fade zone each tree in mesh range is a full mesh; this also keeps the division
    // below away from zero.
    if (std::fabs(distances.crossFade) < 1e-6F)
        return 1.0F;
    // Falls from 1 at the billboard distance to 0 at the end of the fade zone. With distances 50
    // and 5, a tree at 52.5 gives x = 0.5 and a fade of 0.5.
    float x = (distances.billboard + distances.crossFade - std::sqrt(distanceSq)) / distances.crossFade;
    x = std::min(1.0F, std::max(0.0F, x));
    return 3.0F * x * x - 2.0F * x * x * x;
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainSize,
                           const Vector3f& terrainPosition, int lightmapIndex)
    : m_TerrainSize(terrainSize), m_TerrainPosition(terrainPosition), m_LightmapIndex(lightmapIndex)
{
    // Leaves m_Database unassigned when no prototype has a mesh material; Render, ReloadTrees and
    // InjectTree do nothing while it is null.
    if (!HasMaterials(database))
        return;
    m_Database = &database;
    // Comes before the billboard material, which is given the imposter's texture below.
    m_Imposter.reset(new TreeImposter(database));
    Shader* shader = FindShaderByName("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        VELTO_LOG_ERROR(
            "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
            "shader in Graphics settings.");
        shader = FindShaderByName("Diffuse");
    }
    static const Name kMainTex("_MainTex");
    if (shader != nullptr)
        m_BillboardMaterial = Velto::Material::CreateMaterial(*shader, kRuntimeHideFlags);
    if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(kMainTex))
        m_BillboardMaterial->SetTexture(kMainTex, m_Imposter->GetTexture());
    m_BillboardProperties = new MaterialPropertyBlock();
    if (!database.instances.empty() && !database.prototypes.empty())
    {
        m_Root = TreeSpatialNode::CreateRoot(database, m_TerrainPosition, m_TerrainSize);
        for (int i = 0; i < int(database.instances.size()); ++i)
            CreateTreeRenderers(i);
    }
}

TreeRenderer::~TreeRenderer()
{
    DestroyTreeRenderers();
    m_Root.reset();
    if (m_FrameBillboardMesh != nullptr)
        DestroyObjectChecked(m_FrameBillboardMesh);
    // The material refers to the imposter's texture, so it is deleted before the imposter that
    // owns that texture.
    DeleteObject(m_BillboardMaterial);
    if (m_BillboardProperties != nullptr)
        m_BillboardProperties->Release();
    m_Imposter.reset();
}

Vector3f TreeRenderer::WorldPosition(int instance) const
{
    const Vector3f& n = m_Database->instances[size_t(instance)].position;
    // Each axis scales on its own: on a terrain of 1000 by 200 by 1000, the stored position (0.5,
    // 0.1, 0.25) lies at (500, 20, 250) from the terrain's corner.
    return m_TerrainPosition + Vector3f(m_TerrainSize.x * n.x, m_TerrainSize.y * n.y, m_TerrainSize.z * n.z);
}

void TreeRenderer::CreateTreeRenderers(int instance)
{
    // The slot is added before the early returns, so an instance with an unknown prototype or no
    // mesh still takes its place and m_Slots[i] keeps belonging to instance i. Calls must
    // therefore run in instance order.
    m_Slots.push_back(InstanceSlot());
    const TreeInstance& tree = m_Database->instances[size_t(instance)];
    const std::vector<TreePrototypeData*>& records = m_Database->GetPrototypeData();
    if (tree.index < 0 || size_t(tree.index) >= records.size() || records[size_t(tree.index)] == nullptr)
        return;
    const TreePrototypeData& record = *records[size_t(tree.index)];
    Mesh* mesh = record.mesh;
    if (mesh == nullptr)
        return;
    Matrix4x4f matrix;
    matrix.SetTranslate(WorldPosition(instance));
    AABB local = mesh->GetLocalAABB();
    // Stretches the box upwards while its bottom stays put: centre 5 and extent 5 with a height
    // scale of 2 become centre 10 and extent 10, so 0 to 10 turns into 0 to 20. The matrix only
    // translates; SetupMeshTree passes the scales to the shader, so the bounds have to include
    // them here.
    local.m_Center.y += local.m_Extent.y * (tree.heightScale - 1.0F);
    local.m_Extent = Vector3f(local.m_Extent.x * tree.widthScale, local.m_Extent.y * tree.heightScale,
                              local.m_Extent.z * tree.widthScale);
    const int count = std::min(int(mesh->GetSubMeshCount()), int(record.meshMaterials.size()));
    m_Slots.back() = {int(m_Renderers.size()), count};
    for (int k = 0; k < count; ++k)
    {
        Velto::Material* material = record.meshMaterials[size_t(k)];
        std::unique_ptr<TerrainMeshRenderer> renderer(new TerrainMeshRenderer(mesh->GetInstanceID(), k));
        renderer->Initialize(matrix, nullptr, local, material != nullptr ? material->GetInstanceID() : 0, 0,
                             true, true, k);
        AABB world;
        // Kept in step with m_Renderers, so that one slot index finds both the renderer and its
        // bounds.
        renderer->GetWorldAABB(world);
        m_Renderers.push_back(std::move(renderer));
        m_RendererBounds.push_back(world);
    }
}

void TreeRenderer::DestroyTreeRenderers()
{
    m_Renderers.clear();
    m_RendererBounds.clear();
    m_Slots.clear();
    // These are instance numbers that CollectTreeRenderers looks up in m_Slots, so they may not
    // outlive the slots.
    m_MeshTrees.clear();
}

void TreeRenderer::ReloadTrees()
{
    if (m_Database == nullptr)
        return;
    m_Root = m_Database->instances.empty()
                 ? nullptr
                 : TreeSpatialNode::CreateRoot(*m_Database, m_TerrainPosition, m_TerrainSize);
    // The entries point at leaves of the tree just replaced, and the next Render would read them
    // as its previous batches.
    m_Batches.clear();
    DestroyTreeRenderers();
    for (int i = 0; i < int(m_Database->instances.size()); ++i)
        CreateTreeRenderers(i);
}

// Expects the new tree to be the last entry of the instance list already, and one call per added
// tree; otherwise the slots no longer line up with the instances.
void TreeRenderer::InjectTree()
{
    if (m_Database == nullptr || m_Database->instances.empty())
        return;
    if (m_Root == nullptr || !m_Root->Insert(m_TerrainPosition, m_TerrainSize))
    {
        // With no tree yet, or when Insert returns false, the tree is rebuilt from the full list,
        // and the batch pointers into the old one are dropped.
        m_Root = TreeSpatialNode::CreateRoot(*m_Database, m_TerrainPosition, m_TerrainSize);
        m_Batches.clear();
    }
    CreateTreeRenderers(int(m_Database->instances.size()) - 1);
}

void TreeRenderer::ReplaceImposter()
{
    static const Name kMainTex("_MainTex");
    // The old imposter deletes its texture when it is replaced, so the billboard material must be
    // given the new one, which is null if the new imposter is invalid.
    m_Imposter.reset(new TreeImposter(*m_Database));
    if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(kMainTex))
        m_BillboardMaterial->SetTexture(kMainTex, m_Imposter->GetTexture());
}

// Sorts the trees below a node by horizontal distance from q. A subtree past the far limit is
// dropped whole, a leaf reaching into mesh range is sorted tree by tree, and a leaf wholly outside
// that range is drawn as one batch.
void TreeRenderer::CullNode(TreeSpatialNode& node, const Vector3f& q, const Plane planes[6])
{
    const float dSq = SqrHorizontalDistance(node.bounds, q);
    if (dSq > m_FarDistanceSq)
        return;
    if (!node.IsLeaf())
    {
        // The child on the far side of the split is visited first and the one on the camera's side
        // last, so m_Batches fills from back to front, the order in which Render queues it.
        const float s = node.splitPlane.GetDistanceToPoint(q);
        TreeSpatialNode* first = s <= 0.0F ? node.GetPositive() : node.GetNegative();
        TreeSpatialNode* second = s <= 0.0F ? node.GetNegative() : node.GetPositive();
        if (first != nullptr)
            CullNode(*first, q, planes);
        if (second != nullptr)
            CullNode(*second, q, planes);
        return;
    }
    if (dSq <= m_MeshRangeSq)
    {
        std::vector<int> one(1);
        for (int instance : node.instances)
        {
            TreeInstance& tree = m_Database->instances[size_t(instance)];
            const Vector3f p = WorldPosition(instance);
            // Stored on the instance because later steps of the same Render read it: the sort of
            // m_Billboards, the filter of m_MeshTrees and ComputeTreeFade.
            tree.distance = (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z);
            if (!(tree.distance < m_FarDistanceSq))
                continue;
            if (tree.distance < m_MeshRangeSq)
            {
                // Mesh trees are listed without a frustum test, while billboards are tested one by
                // one below.
                m_MeshTrees.push_back(instance);
                continue;
            }
            one[0] = instance;
            if (IntersectAABBFrustumFull(node.ComputeTreeBounds(one, m_TerrainPosition, m_TerrainSize),
                                         planes))
                m_Billboards.push_back(instance);
        }
        return;
    }
    // A leaf out of view is not prepared, so Render releases the batch mesh it had from the frame
    // before.
    if (IntersectAABBFrustumFull(node.bounds, planes))
    {
        TreeBillboardSource source;
        source.database = m_Database;
        source.terrainPosition = m_TerrainPosition;
        source.terrainSize = m_TerrainSize;
        if (m_Imposter != nullptr)
            for (const Rectf& cell : m_Imposter->GetCells())
                source.cells.push_back(Vector2f(cell.x, cell.width));
        node.PrepareBatch(source, q, m_Batches);
    }
}

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance,
                          float treeDistance, float crossFadeLength, int /*maximumFullLODCount*/, int layer)
{
    static const Name kLightDirections[4] = {
        Name("_TerrainTreeLightDirections0"), Name("_TerrainTreeLightDirections1"),
        Name("_TerrainTreeLightDirections2"), Name("_TerrainTreeLightDirections3")};
    static const Name kLightColors[4] = {Name("_TerrainTreeLightColors0"), Name("_TerrainTreeLightColors1"),
                                         Name("_TerrainTreeLightColors2"), Name("_TerrainTreeLightColors3")};
    static const Name kMainTex("_MainTex");
    static const Name kCameraRight("_TreeBillboardCameraRight");
    static const Name kCameraUp("_TreeBillboardCameraUp");
    static const Name kCameraFront("_TreeBillboardCameraFront");
    static const Name kCameraPos("_TreeBillboardCameraPos");
    static const Name kDistances("_TreeBillboardDistances");

    if (m_Database == nullptr || m_Root == nullptr)
        return;
    // Render-texture support can change between frames, so the imposter is made again whenever its
    // validity no longer matches it.
    if (RenderTexture::IsEnabled() != (m_Imposter != nullptr && m_Imposter->IsValid()))
        ReplaceImposter();
    const bool valid = m_Imposter != nullptr && m_Imposter->IsValid();
    m_Distances = ComputeTreeRenderDistances(billboardDistance, treeDistance, crossFadeLength, valid);
    m_FarDistanceSq = m_Distances.far * m_Distances.far;
    // Meshes reach to the end of the fade zone, so a fading tree is still a mesh and not a
    // billboard as well. Billboard distance 50 and fade 5 give 55 * 55 = 3025, compared with
    // squared distances.
    m_MeshRangeSq =
        (m_Distances.billboard + m_Distances.crossFade) * (m_Distances.billboard + m_Distances.crossFade);

    Transform* cameraTransform =
        camera.GetGameObject() != nullptr ? camera.GetGameObject()->GetTransform() : nullptr;
    const Vector3f q =
        cameraTransform != nullptr ? cameraTransform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    const Vector3f forward = cameraTransform != nullptr
                                 ? cameraTransform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F))
                                 : Vector3f(0.0F, 0.0F, 1.0F);
    Plane planes[6];
    ExtractFrustumPlanes(camera.GetWorldToClipMatrix(), planes);

    std::vector<TreeSpatialNode*> previous;
    previous.swap(m_Batches);
    // Marks last frame's batches as unclaimed. CullNode prepares those still wanted, and a leaf
    // still at -1 after it loses its mesh below, so batch meshes exist only for leaves in use.
    for (TreeSpatialNode* leaf : previous)
        if (leaf->batchState == 1)
            leaf->batchState = -1;
    m_MeshTrees.clear();
    m_Billboards.clear();
    CullNode(*m_Root, q, planes);
    for (TreeSpatialNode* leaf : previous)
        if (leaf->batchState == -1)
        {
            if (leaf->batchMesh != nullptr)
                DestroyObjectChecked(leaf->batchMesh);
            leaf->batchMesh = nullptr;
            leaf->batchState = 0;
        }
    const std::vector<TreeInstance>& instances = m_Database->instances;
    // Farthest first, so that nearer billboards blend over those behind them; trees at equal
    // distance keep their culling order. It has to follow CullNode, which writes the distances.
    std::stable_sort(m_Billboards.begin(), m_Billboards.end(),
                     [&instances](int a, int b)
                     { return instances[size_t(a)].distance > instances[size_t(b)].distance; });

    ShaderLab::PropertySheet* globals = ShaderLab::GetGlobalProperties();
    // At most four lights are used. Slots left over are set to black further down, since global
    // properties would otherwise keep the colours of an earlier call.
    const size_t lightCount = std::min<size_t>(lights.size(), 4);
    for (size_t i = 0; i < 4; ++i)
    {
        if (i < lightCount && lights[i] != nullptr)
        {
            const Light& light = *lights[i];
            Transform* transform =
                light.GetGameObject() != nullptr ? light.GetGameObject()->GetTransform() : nullptr;
            // Negated, so the vector points from the tree towards the light; the fallback has the
            // same form for a light without a transform.
            const Vector3f direction = transform != nullptr
                                           ? -transform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F))
                                           : Vector3f(0.0F, 0.0F, -1.0F);
            const ColorRGBAf colour = LinearIfNeeded(light.GetColor() * light.GetIntensity());
            if (globals != nullptr)
            {
                globals->SetVector(kLightDirections[i],
                                   Vector4f(direction.x, direction.y, direction.z, 0.0F));
                globals->SetVector(kLightColors[i], Vector4f(colour.r, colour.g, colour.b, colour.a));
            }
        }
        else if (globals != nullptr)
            globals->SetVector(kLightColors[i], Vector4f(0.0F, 0.0F, 0.0F, 0.0F));
    }
    if (RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient();

    float pitchTerm = 0.0F;
    float squash = 1.0F;
    m_BillboardProperties->Clear();
    if (valid)
    {
        // True means the imposter made a new texture and deleted the one the material still refers
        // to. A plain re-render into the same texture needs no rebinding.
        if (m_Imposter->Update(camera) && m_BillboardMaterial != nullptr &&
            m_BillboardMaterial->HasProperty(kMainTex))
            m_BillboardMaterial->SetTexture(kMainTex, m_Imposter->GetTexture());
        // Read after Update, so that the values belong to the pitch of the picture now in the
        // texture.
        m_Imposter->GetBillboardParameters(pitchTerm, squash);
        // The axes are those of the last imposter render and not of the current camera, from which
        // they can differ by less than 0.1 degree; so the billboards face the way their picture
        // was taken. The squash factor and the pitch term travel in the fourth components of the
        // up and position vectors.
        const Matrix4x4f& axes = m_Imposter->GetCameraToWorld();
        const Vector3f right = axes.GetAxisX();
        const Vector3f up = axes.GetAxisY();
        const Vector3f front = axes.GetAxisZ();
        m_BillboardProperties->AddVector(kCameraRight, Vector4f(right.x, right.y, right.z, 0.0F));
        m_BillboardProperties->AddVector(kCameraUp, Vector4f(up.x, up.y, up.z, squash));
        m_BillboardProperties->AddVector(kCameraFront, Vector4f(front.x, front.y, front.z, 0.0F));
        m_BillboardProperties->AddVector(kCameraPos, Vector4f(q.x, q.y, q.z, pitchTerm));
        m_BillboardProperties->AddVector(kDistances, Vector4f(m_FarDistanceSq, 0.0F, 0.0F, 0.0F));
    }

    Matrix4x4f identity;
    identity.SetIdentity();
    const int billboardMaterial = m_BillboardMaterial != nullptr ? m_BillboardMaterial->GetInstanceID() : 0;
    // Queues one billboard mesh on the camera. The matrix is the identity, so the mesh's vertices
    // and bounds count as world space, and all billboard meshes of this call share one property
    // block.
    auto queue = [&](Mesh& mesh)
    {
        TerrainMeshRenderer* renderer = new TerrainMeshRenderer(mesh.GetInstanceID(), 0);
        renderer->Initialize(identity, nullptr, mesh.GetLocalAABB(), billboardMaterial, layer, true, true, 0);
        renderer->SetLayer(layer);
        renderer->SetBlock(m_BillboardProperties);
        camera.GetIntermediateRenderers().Add(renderer, layer);
    };
    for (TreeSpatialNode* leaf : m_Batches)
        if (leaf->batchMesh != nullptr)
            queue(*leaf->batchMesh);
    // Without a valid imposter the mesh range equals the far distance, so CullNode finds no
    // billboards anyway.
    if (valid && !m_Billboards.empty())
    {
        // Made once and kept; each Render refills the same mesh with the billboards of its own
        // camera.
        if (m_FrameBillboardMesh == nullptr)
        {
            m_FrameBillboardMesh =
                DynamicObjectCast<Mesh>(Object::CreateByClassID(kClassIDMesh, 0, kMemTerrain));
            if (m_FrameBillboardMesh != nullptr)
            {
                if (m_FrameBillboardMesh->GetInstanceID() == 0)
                    Object::AssignNewInstanceID(m_FrameBillboardMesh);
                m_FrameBillboardMesh->Reset();
                m_FrameBillboardMesh->OnLoaded(kLoadModeCreatedFromCode);
                m_FrameBillboardMesh->SetHideFlags(4);
                m_FrameBillboardMesh->MarkDynamic();
            }
        }
        if (m_FrameBillboardMesh != nullptr)
        {
            TreeBillboardSource source;
            source.database = m_Database;
            source.terrainPosition = m_TerrainPosition;
            source.terrainSize = m_TerrainSize;
            for (const Rectf& cell : m_Imposter->GetCells())
                source.cells.push_back(Vector2f(cell.x, cell.width));
            BuildBillboardMesh(source, *m_FrameBillboardMesh, m_Billboards, true);
            queue(*m_FrameBillboardMesh);
        }
    }

    const float time = GetRendererTimeSinceLevelLoad();
    const float squashFactor = valid ? squash : 1.0F;
    m_MeshTrees.erase(std::remove_if(m_MeshTrees.begin(), m_MeshTrees.end(),
                                     [&](int i) { return !(instances[size_t(i)].distance < m_MeshRangeSq); }),
                      m_MeshTrees.end());
    for (int instance : m_MeshTrees)
        SetupMeshTree(instance, forward, squashFactor, time, layer);
}

// Fills one tree's renderers for this frame: wind bend, tint, cutoff, scale and the flattening
// that leads over to the billboard. It relies on the distance written by CullNode and on
// m_Distances from the same Render.
void TreeRenderer::SetupMeshTree(int instance, const Vector3f& cameraForward, float squashFactor, float t,
                                 int layer)
{
    static const Name kBendTree("_TerrainEngineBendTree");
    static const Name kColor("_Color");
    static const Name kCutoff("_Cutoff");
    static const Name kScale("_Scale");
    static const Name kSquashPlaneNormal("_SquashPlaneNormal");
    static const Name kSquashAmount("_SquashAmount");
    static const Name kWind("_Wind");

    const InstanceSlot& slot = m_Slots[size_t(instance)];
    const TreeInstance& tree = m_Database->instances[size_t(instance)];
    const std::vector<TreePrototypeData*>& records = m_Database->GetPrototypeData();
    if (slot.count == 0 || tree.index < 0 || size_t(tree.index) >= records.size())
        return;
    const TreePrototypeData& record = *records[size_t(tree.index)];
    Mesh* mesh = record.mesh;
    if (mesh == nullptr)
        return;
    const float fade = ComputeTreeFade(m_Distances, tree.distance);
    const Vector3f p = WorldPosition(instance);
    const AABB windBox(p, Vector3f(tree.widthScale * record.bounds.m_Extent.x,
                                   tree.heightScale * record.bounds.m_Extent.y,
                                   tree.widthScale * record.bounds.m_Extent.z));
    const Vector4f wind = GetWindManager().WindForBounds(windBox);

    float m = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    // Almost still air counts as none, which avoids dividing by a tiny length; the angle is then 0
    // and the axis does not matter.
    if (m <= 1e-5F)
        m = 0.0F;
    // The horizontal axis at right angles to the wind, so the tree tips along with it: wind (1, 0,
    // 0) gives the axis (0, 0, -1), about which the top moves towards +x.
    const Vector3f axis = m > 0.0F ? Vector3f(wind.z, 0.0F, -wind.x) / m : Vector3f(1.0F, 0.0F, 0.0F);
    // Half the bend angle, as a quaternion needs it. Full fade, a bend factor of 1 and a wind of
    // length 1 bend the tree by 7 degrees, so a is 3.5 degrees in radians. The bend shrinks with
    // the fade, reaching the upright pose of the imposter picture at 0.
    const float a = 0.5F * 7.0F * kDegreesToRadians * fade * record.bendFactor * m;
    const Quaternionf bend(axis.x * std::sin(a), axis.y * std::sin(a), axis.z * std::sin(a), std::cos(a));
    // Shifts and scales the noise so that -0.69 becomes 0 and 0.793 becomes 1. Position and time
    // both enter, so neighbouring trees sway out of step.
    const float noiseX = (PerlinNoise2D(0.22F * p.x - 4.7F * t, 9.005F * p.x) + 0.69F) / 1.483F;
    const float noiseZ = (PerlinNoise2D(0.22F * p.z - 4.3F * t, 9.005F * p.z) + 0.69F) / 1.483F;
    // In radians, like the Euler angles it scales: with fade, bend factor and wind.w at 1, a noise
    // value of 1 turns the tree by 0.7 degrees about x and 0.5 about z.
    const float k = fade * record.bendFactor * kDegreesToRadians * wind.w;
    const Quaternionf flutter = EulerToQuaternion(Vector3f(0.7F * noiseX * k, 0.0F, 0.5F * noiseZ * k));
    Matrix4x4f bendMatrix;
    bendMatrix.SetTRS(Vector3f(0.0F, 0.0F, 0.0F), bend * flutter, Vector3f(1.0F, 1.0F, 1.0F));

    // Integer product of tint and lightmap colour. The + 1 makes 255 neutral: 200 * 256 >> 8 stays
    // 200, while a lightmap value of 127 gives 200 * 128 >> 8 = 100.
    const ColorRGBAf colour(float((tree.color.r * (tree.lightmapColor.r + 1)) >> 8) / 255.0F,
                            float((tree.color.g * (tree.lightmapColor.g + 1)) >> 8) / 255.0F,
                            float((tree.color.b * (tree.lightmapColor.b + 1)) >> 8) / 255.0F,
                            float((tree.color.a * (tree.lightmapColor.a + 1)) >> 8) / 255.0F);
    // Limited by the slot as well, because the renderers were counted when it was made; going past
    // it would reach another tree's renderers.
    const int count =
        std::min(std::min(int(mesh->GetSubMeshCount()), int(record.meshMaterials.size())), slot.count);
    for (int sub = 0; sub < count; ++sub)
    {
        MaterialPropertyBlock* block = new MaterialPropertyBlock();
        block->AddMatrix(kBendTree, bendMatrix);
        const ColorRGBAf base = size_t(sub) < record.materialColors.size()
                                    ? record.materialColors[size_t(sub)]
                                    : ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
        const ColorRGBAf product(base.r * colour.r, base.g * colour.g, base.b * colour.b, base.a * colour.a);
        // Tint and material colour are multiplied first and converted afterwards; alpha comes from
        // the unconverted product.
        block->AddVector(kColor, Vector4f(LinearIfNeeded(product).r, LinearIfNeeded(product).g,
                                          LinearIfNeeded(product).b, product.a));
        const float inverse =
            size_t(sub) < record.inverseCutoff.size() ? record.inverseCutoff[size_t(sub)] : 1.0F;
        // Turns the stored half-over-cutoff value back into a cutoff: 2 gives 0.25, and a missing
        // entry counts as 1 and gives 0.5.
        block->AddFloat(kCutoff, 0.5F / inverse);
        block->AddVector(kScale, Vector4f(tree.widthScale, tree.heightScale, tree.widthScale, 1.0F));
        // The plane faces along the camera's view. Its offset is half the scaled tree width times
        // the squash factor: width 4, scale 1.5 and factor 0.1 give 0.3.
        block->AddVector(kSquashPlaneNormal, Vector4f(cameraForward.x, cameraForward.y, cameraForward.z,
                                                      0.5F * record.width * tree.widthScale * squashFactor));
        // Runs from 1 for a full mesh to 0.04 at the end of the fade zone, so the amount never
        // reaches zero.
        block->AddFloat(kSquashAmount, fade + 0.04F * (1.0F - fade));
        block->AddVector(kWind, wind);
        TerrainMeshRenderer& renderer = *m_Renderers[size_t(slot.first + sub)];
        renderer.SetLayer(layer);
        // Only a tree at full fade casts and receives shadows; one in the fade zone already does
        // without, like the billboard it turns into.
        renderer.SetCastShadows(fade >= 1.0F);
        renderer.SetReceiveShadows(fade >= 1.0F);
        // Any index but -1 is passed on as 254, not as the index itself.
        renderer.SetLightmapIndex(m_LightmapIndex == -1 ? -1 : 254);
        renderer.SetBlock(block);
        // Gives up the reference held since the block was created; the renderer was handed the
        // block just before.
        block->Release();
    }
}

// Appends a node and its world bounds for each renderer of the trees chosen by the last Render,
// without clearing either list. The node's renderer pointer stays owned by this object and ends
// with ReloadTrees or the destructor. The layer is read back from the renderer, where
// SetupMeshTree put it.
void TreeRenderer::CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const
{
    for (int instance : m_MeshTrees)
    {
        const InstanceSlot& slot = m_Slots[size_t(instance)];
        for (int k = 0; k < slot.count; ++k)
        {
            SceneNode node;
            node.renderer = m_Renderers[size_t(slot.first + k)].get();
            node.layer = m_Renderers[size_t(slot.first + k)]->GetLayer();
            nodes.push_back(node);
            bounds.push_back(m_RendererBounds[size_t(slot.first + k)]);
        }
    }
}
