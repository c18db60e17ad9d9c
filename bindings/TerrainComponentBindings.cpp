// Bodies of VeltoEngine.Terrain (the script behaviour's native terrain, passed as an address) and
// VeltoEngine.TerrainCollider. An address is used only while it names a live native terrain: zero,
// freed or made-up addresses raise NullReferenceException.
#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/terrain/TerrainCollider.h"
#include "Runtime/terrain/TerrainData.h"
#include "Runtime/terrain/TerrainManager.h"
#include "Runtime/terrain/Tree.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// Turns a raw address from script into a reference. The bodies below that work on a terrain go
// through here before touching a member, so a bad address is raised on and never dereferenced.
NativeTerrain& TerrainOrThrow(void* handle)
{
    // The address is only looked up at this point. The cast below is valid just because the
    // manager has confirmed that a NativeTerrain lives there, so the two steps can't be swapped.
    if (!GetTerrainManager().IsLive(handle))
        RaiseNullReferenceExceptionNoMessage();
    return *static_cast<NativeTerrain*>(handle);
}

// Null stays null, so a terrain or collider with no data or material reads as null in script. For
// other objects the wrapper is made on demand if there is none yet.
MonoObject* WrapperOf(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// The Terrain behaviour on the game object, or null.
MonoObject* TerrainComponentOf(const NativeTerrain* terrain)
{
    // The class lookup can come back null, as can the game object, and both end in a null result
    // instead of an exception. The terrain itself may be null too, which is how
    // Terrain_get_activeTerrain behaves when nothing is active.
    MonoClass* klass = GetScriptingEngineClass("Terrain");
    Velto::GameObject* gameObject = terrain != nullptr ? terrain->GetGameObject() : nullptr;
    if (klass == nullptr || gameObject == nullptr)
        return nullptr;
    return GetComponentOfClass(*gameObject, klass);
}

// Called for its check alone: the converted pointer is dropped, and the useful effect is the
// exception raised when self has no live native behaviour.
void Terrain_MakeSureObjectIsAlive(MonoObject* self)
{
    ToNativeOrThrow<MonoBehaviour>(self);
}
void* Terrain_Construct(MonoObject* self)
{
    // The behaviour is resolved before the allocation, so a dead self raises without leaving a
    // terrain that no script holds an address for.
    MonoBehaviour* behaviour = ToNativeOrThrow<MonoBehaviour>(self);
    // The raw pointer goes back to script as the handle the other bodies take. Script owns it from
    // here, and Terrain_Cleanup is the matching delete.
    return new NativeTerrain(GetTerrainManager(), behaviour->GetGameObject());
}
// Zero and addresses that are no live terrain are ignored.
void Terrain_Cleanup(MonoObject*, void* handle)
{
    // Unlike the other bodies, this one doesn't raise on a bad address. Cleaning up twice, or
    // cleaning up a terrain that was never constructed, does nothing, whereas an unconditional
    // delete would free the same memory again.
    if (GetTerrainManager().IsLive(handle))
        delete static_cast<NativeTerrain*>(handle);
}
int Terrain_GetEditorRenderFlags(MonoObject*, void* handle)
{
    return TerrainOrThrow(handle).editorRenderFlags;
}
void Terrain_SetEditorRenderFlags(MonoObject*, void* handle, int flags)
{
    TerrainOrThrow(handle).editorRenderFlags = flags;
}
MonoObject* Terrain_Internal_GetTerrainData(MonoObject*, void* handle)
{
    return WrapperOf(TerrainOrThrow(handle).GetTerrainData());
}
void Terrain_Internal_SetTerrainData(MonoObject*, void* handle, MonoObject* data)
{
    // The data is passed on as an instance ID and is not resolved to a native object here, in
    // contrast to the material setter below, which resolves first.
    TerrainOrThrow(handle).SetTerrainDataInstanceID(ScriptingObjectInstanceID(data));
}
MonoObject* Terrain_Internal_GetMaterialTemplate(MonoObject*, void* handle)
{
    return WrapperOf(TerrainOrThrow(handle).GetMaterialTemplate());
}
void Terrain_Internal_SetMaterialTemplate(MonoObject*, void* handle, MonoObject* material)
{
    // The terrain is checked first, so a bad handle raises before the material is looked at.
    NativeTerrain& terrain = TerrainOrThrow(handle);
    Velto::Material* resolved = ScriptingObjectToObjectOf<Velto::Material>(material);
    // The material is resolved to a real Material before its ID is taken. A reference that doesn't
    // resolve to one stores ID 0, which clears the template, so passing null is the way to remove
    // it.
    terrain.SetMaterialTemplateInstanceID(resolved != nullptr ? resolved->GetInstanceID() : 0);
}

// Generates a getter and setter pair that reads and writes a public member of NativeTerrain
// directly. Values are stored exactly as given, with no clamping, so a property that needs a rule
// must have its own pair that calls a method, as the detail density and lightmap bodies do.
#define VELTO_TERRAIN_FIELD(Name, Type, field)                                                               \
    Type Terrain_Internal_Get##Name(MonoObject*, void* handle)                                               \
    {                                                                                                        \
        return TerrainOrThrow(handle).field;                                                                 \
    }                                                                                                        \
    void Terrain_Internal_Set##Name(MonoObject*, void* handle, Type value)                                   \
    {                                                                                                        \
        TerrainOrThrow(handle).field = value;                                                                \
    }
// The first argument becomes part of the function names: this line yields
// Terrain_Internal_GetTreeDistance and Terrain_Internal_SetTreeDistance. Type is both the return
// type and the parameter type, so changing it changes the signature that script calls.
VELTO_TERRAIN_FIELD(TreeDistance, float, treeDistance)
VELTO_TERRAIN_FIELD(TreeBillboardDistance, float, treeBillboardDistance)
VELTO_TERRAIN_FIELD(TreeCrossFadeLength, float, treeCrossFadeLength)
VELTO_TERRAIN_FIELD(TreeMaximumFullLODCount, int, treeMaximumFullLODCount)
VELTO_TERRAIN_FIELD(DetailObjectDistance, float, detailObjectDistance)
VELTO_TERRAIN_FIELD(HeightmapPixelError, float, heightmapPixelError)
VELTO_TERRAIN_FIELD(HeightmapMaximumLOD, int, heightmapMaximumLOD)
VELTO_TERRAIN_FIELD(BasemapDistance, float, basemapDistance)
#undef VELTO_TERRAIN_FIELD

#define VELTO_TERRAIN_FLAG(Name, field)                                                                      \
    MonoBoolean Terrain_Internal_Get##Name(MonoObject*, void* handle)                                        \
    {                                                                                                        \
        return TerrainOrThrow(handle).field ? 1 : 0;                                                         \
    }                                                                                                        \
    void Terrain_Internal_Set##Name(MonoObject*, void* handle, MonoBoolean value)                            \
    {                                                                                                        \
        TerrainOrThrow(handle).field = value != 0;                                                           \
    }
VELTO_TERRAIN_FLAG(CastShadows, castShadows)
VELTO_TERRAIN_FLAG(DrawTreesAndFoliage, drawTreesAndFoliage)
VELTO_TERRAIN_FLAG(CollectDetailPatches, collectDetailPatches)
#undef VELTO_TERRAIN_FLAG

float Terrain_Internal_GetDetailObjectDensity(MonoObject*, void* handle)
{
    return TerrainOrThrow(handle).GetDetailObjectDensity();
}
void Terrain_Internal_SetDetailObjectDensity(MonoObject*, void* handle, float density)
{
    // Goes through a method and not the field macro, so whatever NativeTerrain does when the
    // density changes is not bypassed. The lightmap setters below work the same way.
    TerrainOrThrow(handle).SetDetailObjectDensity(density);
}
int Terrain_Internal_GetLightmapIndex(MonoObject*, void* handle)
{
    return TerrainOrThrow(handle).GetLightmapIndex();
}
void Terrain_Internal_SetLightmapIndex(MonoObject*, void* handle, int index)
{
    TerrainOrThrow(handle).SetLightmapIndex(index);
}
int Terrain_Internal_GetLightmapSize(MonoObject*, void* handle)
{
    return TerrainOrThrow(handle).GetLightmapSize();
}
void Terrain_Internal_SetLightmapSize(MonoObject*, void* handle, int size)
{
    TerrainOrThrow(handle).SetLightmapSize(size);
}

float Terrain_INTERNAL_CALL_Internal_SampleHeight(MonoObject*, void* handle, const Vector3f* position)
{
    // The position arrives by address, as do the tree instance and the 2D position in the
    // INTERNAL_CALL bodies below. It is dereferenced without a null check, so the caller must pass
    // a real struct.
    return TerrainOrThrow(handle).SampleHeight(*position);
}
void Terrain_Internal_ApplyDelayedHeightmapModification(MonoObject*, void* handle)
{
    TerrainOrThrow(handle).ApplyDelayedHeightmapModification();
}
void Terrain_INTERNAL_CALL_Internal_AddTreeInstance(MonoObject*, void* handle, const TreeInstance* instance)
{
    TerrainOrThrow(handle).AddTreeInstance(*instance);
}
void Terrain_INTERNAL_CALL_Internal_RemoveTrees(MonoObject*, void* handle, const Vector2f* position,
                                                float radius, int prototypeIndex)
{
    TerrainOrThrow(handle).RemoveTrees(*position, radius, prototypeIndex);
}

// A neighbour address that is no live terrain counts as none.
NativeTerrain* NeighborOrNull(void* handle)
{
    // Here a dead address gives null where TerrainOrThrow would raise, so a terrain whose
    // neighbour has been destroyed can still have its other sides set.
    return GetTerrainManager().IsLive(handle) ? static_cast<NativeTerrain*>(handle) : nullptr;
}
void Terrain_Internal_SetNeighbors(MonoObject*, void* handle, void* left, void* top, void* right,
                                   void* bottom)
{
    // Only the terrain being changed must be live. The order is left, top, right, bottom, and each
    // call passes all four sides: with a live left and zero for the rest, the native side receives
    // one neighbour and three nulls.
    TerrainOrThrow(handle).SetNeighbors(NeighborOrNull(left), NeighborOrNull(top), NeighborOrNull(right),
                                        NeighborOrNull(bottom));
}
Vector3f Terrain_Internal_GetPosition(MonoObject*, void* handle)
{
    return TerrainOrThrow(handle).GetPosition();
}
void Terrain_Internal_Flush(MonoObject*, void* handle)
{
    TerrainOrThrow(handle).FlushRenderers();
}
void Terrain_Internal_OnTerrainChanged(MonoObject*, void* handle, int flags)
{
    TerrainOrThrow(handle).OnTerrainChanged(flags);
}
void Terrain_Internal_OnEnable(MonoObject*, void* handle)
{
    TerrainOrThrow(handle).OnEnable();
}
void Terrain_Internal_OnDisable(MonoObject*, void* handle)
{
    TerrainOrThrow(handle).OnDisable();
}

MonoObject* Terrain_get_activeTerrain()
{
    // Returns the script behaviour and not the native terrain. The result is null when no terrain
    // is active, or when its game object carries no Terrain component.
    return TerrainComponentOf(GetTerrainManager().GetActiveTerrain());
}
MonoArray* Terrain_get_activeTerrains()
{
    // A copy: wrapping may run script code that changes the list.
    const std::vector<NativeTerrain*> terrains = GetTerrainManager().GetActiveTerrains();
    // Without the class no typed array can be made, so the result is null and not an empty array.
    MonoClass* klass = GetScriptingEngineClass("Terrain");
    if (klass == nullptr)
        return nullptr;
    // The array has one slot per terrain in the copied list. A terrain without a behaviour keeps
    // its slot as null: three terrains where the second has no game object give length 3 with null
    // at index 1.
    MonoArray* array = NewScriptingArray(klass, int(terrains.size()));
    for (size_t i = 0; i < terrains.size(); ++i)
        SetScriptingArrayObjectElement(array, int(i), TerrainComponentOf(terrains[i]));
    return array;
}

MonoObject* TerrainCollider_get_terrainData(MonoObject* self)
{
    // A dead collider raises, while a live collider without data returns null.
    return WrapperOf(ToNativeOrThrow<TerrainCollider>(self)->GetTerrainData());
}
void TerrainCollider_set_terrainData(MonoObject* self, MonoObject* data)
{
    ToNativeOrThrow<TerrainCollider>(self)->SetTerrainData(ScriptingObjectToObjectOf<TerrainData>(data));
}

// Tree assets are editor data: nothing to hand out here.
MonoObject* Tree_get_data(MonoObject* self)
{
    // Kept for the exception on a dead tree. The result is null for a live one.
    ToNativeOrThrow<Tree>(self);
    return nullptr;
}
void Tree_set_data(MonoObject* self, MonoObject* value)
{
    // The setter checks self the same way and stores nothing, so reading the property back still
    // gives null.
    ToNativeOrThrow<Tree>(self);
    (void)ScriptingObjectInstanceID(value);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Terrain)
