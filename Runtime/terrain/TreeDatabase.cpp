/*
 * Keeps a terrain's tree prototypes and placed trees consistent, and builds from each prototype
 * the record used to draw it: mesh, material copies, colours and sizes. Instances refer to
 * prototypes by index, and the records run parallel to the prototype list, so a change to that
 * list needs ValidateTrees to drop instances with no prototype and RefreshPrototypes to rebuild
 * the records. Instance positions are fractions of the terrain, held in 0 to 1 on every axis, with
 * y sampled from the heightmap when trees are added or recalculated. The editing methods finish by
 * notifying the owner, if there is one.
 */
#include "Runtime/terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/terrain/Heightmap.h"

namespace
{
const int kLogError = 1;
const int kLogWarning = 0x200;
const int kRuntimeHideFlags = 13;

float Clamp01(float value)
{
    if (!(value > 0.0F))
        return 0.0F; // negative and NaN
    return value > 1.0F ? 1.0F : value;
}

void DestroyMaterials(std::vector<Velto::Material*>& materials)
{
    for (Velto::Material*& material : materials)
    {
        DeleteObject(material);
        material = nullptr;
    }
}
} // namespace

// The materials are copies made for this record by SetupPrototypeMaterial, so destroying them
// leaves the prefab's own materials alone.
TreePrototypeData::~TreePrototypeData()
{
    DestroyMaterials(meshMaterials);
    DestroyMaterials(billboardMaterials);
}

// Sizes are measured from the mesh origin, not the box centre. With centre (0.5, 3, 0) and extent
// (1, 3, 1), the height and top are both 6, the farthest side lies 1.5 from the trunk axis, the
// width is 1.9 * 1.5 = 2.85 and the aspect 0.475.
void TreePrototypeData::SetBounds(const AABB& meshBounds)
{
    bounds = meshBounds;
    const Vector3f& c = meshBounds.m_Center;
    const Vector3f& e = meshBounds.m_Extent;
    const float height = 2.0F * e.y;
    // A flat or broken mesh would give an infinite or NaN aspect: keep the unit sizes.
    if (!(height >= 1.0e-5F) || !std::isfinite(height))
    {
        boundsHeight = topHeight = width = aspect = 1.0F;
        return;
    }
    boundsHeight = height;
    topHeight = c.y + e.y;
    // Taking the larger distance of both sides on x and z makes the width cover an off-centre mesh
    // whichever way it is turned in steps of 90 degrees.
    const float reach = std::max(std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x)),
                                 std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z)));
    width = 1.9F * reach;
    aspect = width / boundsHeight;
}

TreeDatabase::TreeDatabase(TerrainChangeListener* owner, const Heightmap* heightmap)
    : m_Owner(owner), m_Heightmap(heightmap)
{
}

TreeDatabase::~TreeDatabase()
{
    ClearPrototypeData();
}

void TreeDatabase::ClearPrototypeData()
{
    for (TreePrototypeData* record : m_PrototypeData)
        delete record;
    m_PrototypeData.clear();
}

void TreeDatabase::Notify(int flags)
{
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(flags);
}

// Deletes every record and makes new ones, so a pointer to a record taken before this call dangles
// afterwards.
void TreeDatabase::RefreshPrototypes()
{
    ClearPrototypeData();
    for (const TreePrototype& prototype : prototypes)
    {
        TreePrototypeData* record = new TreePrototypeData();
        // Added before setup, which may give up early: a failed prototype still takes its slot,
        // and record i keeps matching prototype i.
        m_PrototypeData.push_back(record);
        SetupPrototype(*record, prototype);
    }
    Notify(kTerrainRebuildAll);
}

void TreeDatabase::SetupPrototype(TreePrototypeData& record, const TreePrototype& prototype)
{
    record.prefab = prototype.prefab;
    Velto::GameObject* prefab = prototype.prefab;
    const int context = m_Owner != nullptr ? m_Owner->GetTerrainInstanceID() : 0;
    if (prefab == nullptr)
    {
        const std::string message =
            FormatString("A tree couldn't be loaded because the prefab is missing.\nPlease select any "
                         "instance of the %s asset in "
                         "a scene and make it reference only tree prefabs that exist.",
                         m_Owner != nullptr ? m_Owner->GetTerrainName() : "");
        LogMessage(message.c_str(), 0, "", __LINE__, kLogError, context);
        return;
    }
    MeshFilter* filter = static_cast<MeshFilter*>(prefab->FindComponentOfClass(kClassIDMeshFilter));
    Renderer* renderer = static_cast<Renderer*>(prefab->FindComponentOfClass(kClassIDRenderer));
    Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    const std::string name = prefab->GetName();
    if (mesh == nullptr || renderer == nullptr)
    {
        const std::string message =
            "The tree " + name + " couldn't be instanced because the prefab contains no valid mesh renderer";
        LogMessage(message.c_str(), 0, "", __LINE__, kLogWarning, prefab->GetInstanceID());
        return;
    }
    record.mesh = filter->GetSharedMesh();
    const int count = renderer->GetMaterialCount();
    // All materials are checked before any list is sized, so the per-material lists end up either
    // empty or with one entry per material.
    for (int i = 0; i < count; ++i)
    {
        if (static_cast<Velto::Material*>(renderer->GetMaterial(i)) == nullptr)
        {
            const std::string message =
                "The tree " + name + " couldn't be instanced because one of the materials is missing";
            LogMessage(message.c_str(), 0, "", __LINE__, kLogWarning, prefab->GetInstanceID());
            return;
        }
    }
    record.billboardMaterials.assign(size_t(count), nullptr);
    record.meshMaterials.assign(size_t(count), nullptr);
    record.materialColors.assign(size_t(count), ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
    record.inverseCutoff.assign(size_t(count), 1.0F);
    for (int i = 0; i < count; ++i)
    {
        Velto::Material* material = renderer->GetMaterial(i);
        // A failure here only warns; the record keeps its material copies and still gets its
        // bounds and bend factor.
        if (!SetupPrototypeMaterial(record, size_t(i), *material))
        {
            const std::string message =
                "The tree " + name +
                " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting "
                "will not work correctly.";
            LogMessage(message.c_str(), 0, "", __LINE__, kLogWarning, prefab->GetInstanceID());
        }
    }
    record.SetBounds(mesh->GetLocalAABB());
    record.bendFactor = prototype.bendFactor;
}

// Fills slot index of the lists, which the caller must have sized already. Returns false when the
// shader offers no "BillboardShader" dependency, and the billboard copy then keeps the shader of
// the source material.
bool TreeDatabase::SetupPrototypeMaterial(TreePrototypeData& record, size_t index, Velto::Material& material)
{
    static const ShaderLab::FastPropertyName color("_Color");
    static const ShaderLab::FastPropertyName cutoff("_Cutoff");
    record.materialColors[index] =
        material.HasProperty(color) ? material.GetColor(color) : ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    record.inverseCutoff[index] = 1.0F;
    if (material.HasProperty(cutoff))
        record.inverseCutoff[index] = 0.5F / material.GetFloat(cutoff);
    DeleteObject(record.meshMaterials[index]);
    record.meshMaterials[index] = Velto::Material::CreateMaterialFromMaterial(material, kRuntimeHideFlags);
    DeleteObject(record.billboardMaterials[index]);
    record.billboardMaterials[index] =
        Velto::Material::CreateMaterialFromMaterial(material, kRuntimeHideFlags);
    Velto::Material* billboard = record.billboardMaterials[index];
    Shader* shader = billboard != nullptr ? billboard->GetShader() : nullptr;
    Shader* billboardShader = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboardShader == nullptr)
        return false;
    // Changes the copy only; the prefab's material and the mesh copy keep their shader.
    billboard->SetShader(billboardShader);
    return true;
}

// Clamps positions and drops instances whose index has no prototype, compacting in place so that
// the survivors keep their order. With two prototypes, the indices 0, 5, 1, 5 become 0, 1, and the
// set makes 5 be reported once. It sends no notification; callers do that.
void TreeDatabase::ValidateTrees()
{
    const int count = int(prototypes.size());
    std::set<int> bad;
    size_t kept = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        TreeInstance& tree = instances[i];
        tree.position =
            Vector3f(Clamp01(tree.position.x), Clamp01(tree.position.y), Clamp01(tree.position.z));
        if (tree.index < 0 || tree.index >= count)
        {
            bad.insert(tree.index);
            continue;
        }
        if (kept != i)
            instances[kept] = tree;
        ++kept;
    }
    instances.resize(kept);
    for (int index : bad)
        VELTO_LOG_ERROR(FormatString("Tree removed: invalid prototype index %d", index).c_str());
}

// Takes x and z as terrain fractions and returns the height as a fraction too: 150 on a terrain
// 600 high gives 0.25.
float TreeDatabase::HeightAt(float x, float z) const
{
    if (m_Heightmap == nullptr)
        return 0.0F;
    const float height = m_Heightmap->GetSize().y;
    // No terrain height: every tree stands at the bottom.
    return height != 0.0F ? m_Heightmap->GetInterpolatedHeight(x, z) / height : 0.0F;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : instances)
        tree.position.y = HeightAt(tree.position.x, tree.position.z);
    ValidateTrees();
    Notify(kTerrainTreeInstancesChanged);
}

bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    if (tree.index < 0 || tree.index >= int(prototypes.size()))
    {
        VELTO_LOG_ERROR(
            FormatString("Cannot add tree instance: invalid prototype index %d", tree.index).c_str());
        return false;
    }
    // The caller's y is ignored and replaced by the terrain height. The added reference must not
    // be used after ValidateTrees, which may shrink the list.
    instances.push_back(tree);
    TreeInstance& added = instances.back();
    added.position.y = HeightAt(added.position.x, added.position.z);
    ValidateTrees();
    Notify(kTerrainTreeInstancesChanged);
    return true;
}

// Removes trees within radius of a point on the ground plane, with position.y compared against the
// tree's z. Distances are in terrain fractions, height plays no part, and a tree exactly on the
// radius goes too. An index of -1 matches every prototype. Returns the number removed.
int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int index)
{
    std::vector<TreeInstance> kept;
    kept.reserve(instances.size());
    const float radiusSquared = radius * radius;
    for (const TreeInstance& tree : instances)
    {
        const float dx = tree.position.x - position.x;
        const float dz = tree.position.z - position.y;
        if ((index != -1 && tree.index != index) || dx * dx + dz * dz > radiusSquared)
            kept.push_back(tree);
    }
    // Counted before ValidateTrees, so instances dropped there are not included; when nothing
    // matches, the list stays as it was and nobody is notified.
    const int removed = int(instances.size() - kept.size());
    if (removed == 0)
        return 0;
    instances.swap(kept);
    ValidateTrees();
    Notify(kTerrainTreeInstancesChanged);
    return removed;
}

void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& list)
{
    prototypes = list;
    // Must follow the assignment, since instances are checked against the new prototype count.
    // Doing it before RefreshPrototypes means its rebuild notification goes out with no instance
    // pointing past the list.
    ValidateTrees();
    RefreshPrototypes();
}

// Takes no list: it is to be called after instances has been changed directly, to validate the new
// contents and announce them. Heights are clamped but not sampled again, unlike in
// RecalculateTreePositions.
void TreeDatabase::SetTreeInstances()
{
    ValidateTrees();
    Notify(kTerrainTreeInstancesChanged);
}

void TreeDatabase::RemoveTreePrototype(int index)
{
    (void)index;
    VELTO_LOG_ERROR("only implemented in editor");
}
