/*
 * Ties the parts of a terrain asset together: it stores and loads the splat, detail, tree and
 * height data, brings them up to date after loading and tells the game objects that use the asset
 * about changes. Loading may begin on the loader thread, where OnLoadedOnLoaderThread prepares the
 * base map and the detail atlas, and OnLoaded then finishes the work and notifies the users. Users
 * are kept as instance IDs, and NotifyUsers turns each change into an "OnTerrainChanged" message.
 * The Transfer functions define the stored layout, so their field names and order must match
 * existing assets.
 */
#include "Runtime/terrain/TerrainData.h"

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/terrain/TerrainCollider.h"
#include "Runtime/terrain/TerrainManager.h"
#include "Runtime/terrain/Tree.h"

namespace
{
const int kHidden = 0x1;
}

template <class TransferFunction> void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize", Vector2f::kTransferMetaFlags);
    transfer.Transfer(tileOffset, "tileOffset", Vector2f::kTransferMetaFlags);
}

// The two Align calls belong to the layout: each pads after an array so that what follows starts
// on an aligned position.
template <class TransferFunction> void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
    transfer.Align();
    transfer.Transfer(numberOfObjects, "numberOfObjects");
    transfer.Align();
}

template <class TransferFunction> void DetailPrototype::Transfer(TransferFunction& transfer)
{
    // The version is stored with the data; a change to the fields below that old assets cannot
    // follow needs a new number.
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor", ColorRGBAf::kTransferMetaFlags);
    transfer.Transfer(dryColor, "dryColor", ColorRGBAf::kTransferMetaFlags);
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
}

template <class TransferFunction> void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position", Vector3f::kTransferMetaFlags);
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

template <class TransferFunction> void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

// Works on the public fields directly, so loading bypasses the setters and their notifications;
// CheckConsistency and OnLoaded do the follow-up work.
template <class TransferFunction> void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(splats, "m_Splats");
    transfer.Transfer(alphaTextures, "m_AlphaTextures");
    transfer.Transfer(alphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(baseMapResolution, "m_BaseMapResolution");
}

template <class TransferFunction> void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(patches, "m_Patches");
    transfer.Transfer(prototypes, "m_DetailPrototypes");
    transfer.Transfer(patchCount, "m_PatchCount");
    transfer.Transfer(patchSamples, "m_PatchSamples");
    transfer.Transfer(randomRotations, "m_RandomRotations");
    // This name has no "m_" prefix, unlike its neighbours, and must stay so for stored assets to
    // match.
    transfer.Transfer(wavingGrassTint, "WavingGrassTint", ColorRGBAf::kTransferMetaFlags);
    transfer.Transfer(wavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(wavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(wavingGrassSpeed, "m_WavingGrassSpeed");
    // The trees are stored inside the detail node although they live in the tree database. The
    // treeDatabase pointer must therefore be set before any transfer; TerrainData's constructor
    // passes the database in.
    transfer.Transfer(treeDatabase->instances, "m_TreeInstances");
    transfer.Transfer(treeDatabase->prototypes, "m_TreePrototypes");
    transfer.Transfer(preloadTextureAtlasData, "m_PreloadTextureAtlasData");
}

// The heightmap's stored fields, as one "Heightmap" node.
struct HeightmapFields
{
    // A reference, so values read in a load land in the asset's own heightmap.
    Heightmap& map;

    static const char* GetTypeString() { return "Heightmap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(map.Heights(), "m_Heights");
        transfer.Align();
        transfer.Transfer(map.PrecomputedError(), "m_PrecomputedError");
        transfer.Transfer(map.MinMaxPatchHeights(), "m_MinMaxPatchHeights");
        transfer.Transfer(map.DefaultPhysicMaterial(), "m_DefaultPhysicMaterial");
        transfer.Transfer(map.Width(), "m_Width");
        transfer.Transfer(map.Height(), "m_Height");
        transfer.Transfer(map.Levels(), "m_Levels");
        transfer.Transfer(map.Scale(), "m_Scale", Vector3f::kTransferMetaFlags);
    }
};

// Members are constructed in the order of their declaration, so the address of m_Heightmap may be
// handed over before the heightmap exists. The databases may store it in their constructors but
// must not read through it there.
TerrainData::TerrainData(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_SplatDatabase(this, &m_Heightmap), m_TreeDatabase(this, &m_Heightmap),
      m_DetailDatabase(this, m_TreeDatabase), m_Heightmap(this)
{
}

TerrainData::~TerrainData()
{
    // Sent from the destructor's body, while the members still exist: a TerrainCollider answers by
    // removing itself from the heightmap, which must still be alive then.
    NotifyUsers(kTerrainDataDestroyed);
}

// The tree database has no line of its own here, because DetailDatabase's transfer carries it.
template <class TransferFunction> void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHidden);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHidden);
    HeightmapFields heightmap{m_Heightmap};
    transfer.Transfer(heightmap, "m_Heightmap", kHidden);
}
IMPLEMENT_OBJECT_SERIALIZE(TerrainData)

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_Heightmap.CheckConsistency();
    // The asset's name goes along so that errors can say which terrain they concern.
    m_SplatDatabase.CheckConsistency(GetName());
    m_DetailDatabase.CheckConsistency(GetName());
    m_TreeDatabase.ValidateTrees();
}

// Runs after the fields are read, with or without an earlier pass on the loader thread; bit 2 of
// loadMode tells which. Load mode 3 has the bit set, load mode 1 does not.
void TerrainData::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    m_SplatDatabase.OnLoaded(loadMode);
    m_DetailDatabase.SetDirty();
    const bool loaderThreadRan = (loadMode & 2) != 0;
    // Refreshed at once only if the loader thread has prepared the atlas; otherwise the database
    // stays marked dirty.
    if (loaderThreadRan)
        m_DetailDatabase.RefreshPrototypesIfDirty();
    // The tree prototypes' refresh tells the users first, then the asset as a whole.
    m_TreeDatabase.RefreshPrototypes();
    NotifyUsers(kTerrainRebuildAll);
    m_Heightmap.OnLoaded();
    // The loader thread built the base map without registering it, so registering is all that is
    // left. If there is no base map, even after a loader thread pass, it is calculated here when
    // dirty.
    if (loaderThreadRan && m_SplatDatabase.GetBasemap() != nullptr)
        m_SplatDatabase.RegisterBasemap();
    else
        m_SplatDatabase.RecalculateBasemapIfDirty();
}

void TerrainData::OnLoadedOnLoaderThread()
{
    Super::OnLoadedOnLoaderThread();
    // False leaves the texture unregistered; OnLoaded does that step later.
    m_SplatDatabase.RecalculateBasemap(false);
    // Marked dirty before the atlas is prepared, so that the new prototypes are not taken for ones
    // already handled.
    m_DetailDatabase.SetDirty();
    m_DetailDatabase.PreparePreloadAtlas();
}

// Holds an ID and not a pointer, so a user destroyed without RemoveUser leaves no dangling pointer
// behind. Adding the same object twice counts once, and one RemoveUser ends it; null is entered as
// ID 0.
void TerrainData::AddUser(Velto::GameObject* user)
{
    m_Users.insert(user != nullptr ? user->GetInstanceID() : 0);
}

void TerrainData::RemoveUser(Velto::GameObject* user)
{
    m_Users.erase(user != nullptr ? user->GetInstanceID() : 0);
}

bool TerrainData::HasUser(Velto::GameObject* user) const
{
    return m_Users.count(user != nullptr ? user->GetInstanceID() : 0) != 0;
}

// Because of the copy, a user added during the walk does not get this message, while one removed
// during it still does if its object resolves.
void TerrainData::NotifyUsers(int flags)
{
    // A receiver may change the set: walk a copy.
    const std::vector<int> users(m_Users.begin(), m_Users.end());
    for (int id : users)
    {
        Velto::GameObject* user = static_cast<Velto::GameObject*>(
            ResolveInstanceIDOfClass(id, Velto::GameObject::GetClassIDStatic()));
        // The ID no longer belongs to a living game object; it is skipped but stays in the set.
        if (user == nullptr)
            continue;
        MessageData data = MessageData::FromInt(flags);
        // Reaches the components that registered for the message, such as TerrainCollider through
        // its InitializeClass.
        user->DispatchMessage(kOnTerrainChanged, data);
    }
}

namespace
{
// After a device reset the patch buffers hold nothing: every one is made and filled again when drawn.
void UnloadTerrainMeshes()
{
    GetTerrainManager().UnloadTerrainsFromGfxDevice();
}
} // namespace

// Hooks the terrain code into the engine through two global pointers, the manager interface and
// the geometry reload callback. CleanupClass must null both, or the engine could still call into
// terrain code after shutdown.
void TerrainData::InitializeClass()
{
    SetITerrainManager(&GetTerrainManager());
    SetGfxResourceReloader(kReloadGeometry, &UnloadTerrainMeshes);
}

// The manager object stays: terrains still alive leave it in their destructors.
void TerrainData::CleanupClass()
{
    SetITerrainManager(nullptr);
    SetGfxResourceReloader(kReloadGeometry, nullptr);
}

// Attaches a class description to the class ID of each of the three types; a new terrain class
// needs its own line here.
void RegisterTerrainClasses()
{
    AttachBuiltClass(TerrainData::GetClassIDStatic(), &DescribeBuiltClass<TerrainData>);
    AttachBuiltClass(TerrainCollider::GetClassIDStatic(), &DescribeBuiltClass<TerrainCollider>);
    AttachBuiltClass(Tree::GetClassIDStatic(), &DescribeBuiltClass<Tree>);
}
