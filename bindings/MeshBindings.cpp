// Bodies of VeltoEngine.Mesh, MeshFilter and CombineInstance. Vertex data and triangles of a mesh
// that is not readable are refused with one logged error naming the mesh; getters then answer an
// empty array. A body raises before it creates anything with a destructor, or as its last statement.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshCombiner.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/MeshBindings.h"

namespace
{
// Carries script calls on meshes and mesh filters over to native objects and turns the results
// back into managed arrays, strings and wrappers. A typical body resolves the wrapper first, then
// tests readability where the call needs it, then passes raw array storage to the mesh or has the
// mesh fill a new managed array. Array elements are copied as raw memory, so the native element
// types must match the managed ones in size and layout. Static batching is split over two calls:
// one builds a mesh from combined vertices, the other adds the indices to that mesh and then makes
// it unreadable.
Mesh& MeshOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Mesh>(self);
}

// Logs "<text>" with the mesh's name and answers false for a mesh scripts may not touch.
bool CheckReadable(const Mesh& mesh, const char* format)
{
    if (mesh.IsReadable())
        return true;
    // The format must hold exactly one %s, which takes the mesh name. A long name is cut so that
    // the text fits in 511 characters plus the terminator.
    char message[512];
    snprintf(message, sizeof(message), format, mesh.GetName());
    VELTO_LOG_ERROR(message);
    return false;
}

MonoClass* EngineValueClass(const char* name)
{
    return GetScriptingEngineClass(name);
}

// A typed array of length 0 rather than null, so a script can read its length or loop over it
// after a refusal. The name must be that of a value type in the engine module.
MonoArray* EmptyArray(const char* className)
{
    return NewScriptingArray(EngineValueClass(className), 0);
}

// Null for a null array and for an empty one, since an empty array has no element 0 whose address
// could be taken. Passed together with ArrayCount, both cases reach the mesh as a null pointer
// with count 0.
template <class T> T* ArrayData(MonoArray* array)
{
    return array != nullptr && ScriptingArrayLength(array) > 0
               ? static_cast<T*>(ScriptingArrayElementAddress(array, 0, int(sizeof(T))))
               : nullptr;
}

uint32_t ArrayCount(MonoArray* array)
{
    return array != nullptr ? uint32_t(ScriptingArrayLength(array)) : 0U;
}

// A channel copied out through the mesh's reader: vertex-count elements, or none without it.
template <class T, class Read>
MonoArray* ChannelOut(Mesh& mesh, const char* className, uint32_t channelMask, const char* refusal, Read read)
{
    // The refusal comes before the channel test, so an unreadable mesh logs its error even when it
    // lacks the channel as well.
    if (!CheckReadable(mesh, refusal))
        return EmptyArray(className);
    // With 24 vertices and the channel present the array gets 24 elements; without the channel it
    // gets 0 and the reader is never called.
    const int count = (mesh.GetChannelMask() & channelMask) != 0 ? int(mesh.GetVertexCount()) : 0;
    // The reader writes straight into the managed storage with no buffer between, so the array
    // must have its full vertex count before the reader runs. T has to match the class named by
    // className, because sizeof(T) serves as the element size.
    MonoArray* result = NewScriptingArray(EngineValueClass(className), count);
    if (count > 0)
        read(static_cast<T*>(ScriptingArrayElementAddress(result, 0, int(sizeof(T)))));
    return result;
}

// Copies the 32-bit indices bit for bit into an int array, so an index of 2^31 or more would show
// up as negative in the script. The size test keeps the address of element 0 from being taken in
// an empty array.
MonoArray* IntArrayOf(const DynamicArray<uint32_t>& indices)
{
    MonoArray* result = NewScriptingArray(mono_get_int32_class(), int(indices.Size()));
    if (indices.Size() > 0)
        std::memcpy(ScriptingArrayElementAddress(result, 0, 4), indices.Data(), indices.Size() * 4);
    return result;
}

// Gives an already existing managed object its native mesh, unlike the static batching path, which
// creates the mesh first and asks for a wrapper at the end.
void Mesh_Internal_Create(MonoObject* self)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    // When creation fails, the managed object is left without a native mesh.
    if (mesh == nullptr)
        return;
    mesh->Reset();
    // Binding comes after Reset and before OnLoaded, so the load step runs on a mesh that has its
    // default state and its managed side.
    BindScriptingWrapper(self, mesh);
    mesh->OnLoaded(kLoadModeCreatedFromCode);
}
void Mesh_Clear(MonoObject* self, MonoBoolean keepVertexLayout)
{
    MeshOrThrow(self).Clear(keepVertexLayout != 0);
}
MonoBoolean Mesh_get_isReadable(MonoObject* self)
{
    return MeshOrThrow(self).IsReadable() ? 1 : 0;
}
// Gives the same answer as isReadable; both ask the mesh's one readable state.
MonoBoolean Mesh_get_canAccess(MonoObject* self)
{
    return MeshOrThrow(self).IsReadable() ? 1 : 0;
}

MonoArray* Mesh_get_vertices(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    return ChannelOut<Vector3f>(mesh, "Vector3", kVertexChannelPositionMask,
                                "Not allowed to access vertices on mesh '%s'",
                                [&](Vector3f* out) { mesh.GetVertices(out); });
}
// The array length is handed on as it is, with no comparison here against the current vertex
// count. A null array acts like an empty one.
void Mesh_set_vertices(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to access vertices on mesh '%s'"))
        mesh.SetVertices(ArrayData<Vector3f>(values), ArrayCount(values));
}
MonoArray* Mesh_get_normals(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    return ChannelOut<Vector3f>(mesh, "Vector3", kVertexChannelNormalMask,
                                "Not allowed to access normals on mesh '%s'",
                                [&](Vector3f* out) { mesh.GetNormals(out); });
}
void Mesh_set_normals(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to access normals on mesh '%s'"))
        mesh.SetNormals(ArrayData<Vector3f>(values), ArrayCount(values));
}
MonoArray* Mesh_get_tangents(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    return ChannelOut<Vector4f>(mesh, "Vector4", kVertexChannelTangentMask,
                                "Not allowed to access tangents on mesh '%s'",
                                [&](Vector4f* out) { mesh.GetTangents(out); });
}
void Mesh_set_tangents(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to access tangents on mesh '%s'"))
        mesh.SetTangents(ArrayData<Vector4f>(values), ArrayCount(values));
}
MonoArray* Mesh_get_uv(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    return ChannelOut<Vector2f>(mesh, "Vector2", kVertexChannelTexCoord0Mask,
                                "Not allowed to access uv on mesh '%s'",
                                [&](Vector2f* out) { mesh.GetUV(0, out); });
}
void Mesh_set_uv(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to access uv on mesh '%s'"))
        mesh.SetUV(0, ArrayData<Vector2f>(values), ArrayCount(values));
}
// The second set is channel index 1 and has its own mask, so a mesh with only the first set gives
// an empty array here.
MonoArray* Mesh_get_uv2(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    return ChannelOut<Vector2f>(mesh, "Vector2", kVertexChannelTexCoord1Mask,
                                "Not allowed to access uv2 on mesh '%s'",
                                [&](Vector2f* out) { mesh.GetUV(1, out); });
}
void Mesh_set_uv2(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to access uv2 on mesh '%s'"))
        mesh.SetUV(1, ArrayData<Vector2f>(values), ArrayCount(values));
}
// Bounds are read and written without the readability test, so they stay available on a mesh whose
// vertex data is refused. The struct travels through a pointer in both directions.
void Mesh_INTERNAL_get_bounds(MonoObject* self, AABB* bounds)
{
    *bounds = MeshOrThrow(self).GetLocalAABB();
}
void Mesh_INTERNAL_set_bounds(MonoObject* self, const AABB* bounds)
{
    MeshOrThrow(self).SetBounds(*bounds);
}
MonoArray* Mesh_get_colors(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    return ChannelOut<ColorRGBAf>(mesh, "Color", kVertexChannelColorMask,
                                  "Not allowed to access colors on mesh '%s'",
                                  [&](ColorRGBAf* out) { mesh.GetColors(out); });
}
void Mesh_set_colors(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to access colors on mesh '%s'"))
        mesh.SetColors(ArrayData<ColorRGBAf>(values), ArrayCount(values));
}
// Tests the same channel mask as the float colors, so the two getters give arrays of equal length
// for the same mesh; only the element type and the mesh's reader differ.
MonoArray* Mesh_get_colors32(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    return ChannelOut<ColorRGBAByte>(mesh, "Color32", kVertexChannelColorMask,
                                     "Not allowed to access colors on mesh '%s'",
                                     [&](ColorRGBAByte* out) { mesh.GetColors32(out); });
}
void Mesh_set_colors32(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to access colors on mesh '%s'"))
        mesh.SetColors32(ArrayData<ColorRGBAByte>(values), ArrayCount(values));
}
void Mesh_RecalculateBounds(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}
void Mesh_RecalculateNormals(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}
// Does no more than resolve the wrapper, which raises for a null or destroyed mesh; the mesh data
// stays as it is.
void Mesh_Optimize(MonoObject* self)
{
    MeshOrThrow(self);
}

MonoArray* Mesh_get_triangles(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    if (!CheckReadable(mesh, "Not allowed to access triangles on mesh '%s'"))
        return NewScriptingArray(mono_get_int32_class(), 0);
    DynamicArray<uint32_t> indices;
    mesh.GetTriangles(indices);
    return IntArrayOf(indices);
}
void Mesh_set_triangles(MonoObject* self, MonoArray* values)
{
    Mesh& mesh = MeshOrThrow(self);
    if (!CheckReadable(mesh, "Not allowed to access triangles on mesh '%s'"))
        return;
    // The submesh count goes to 1 before the indices are set, so the whole list lands in submesh
    // 0. A mesh that had 3 submeshes ends up with 1, whereas SetTriangles leaves the count to the
    // caller.
    mesh.SetSubMeshCount(1, true);
    mesh.SetIndices(ArrayData<uint32_t>(values), ArrayCount(values), 0, kPrimitiveTriangles,
                    kIndicesUpdateCollision);
}
MonoArray* Mesh_GetTriangles(MonoObject* self, int submesh)
{
    Mesh& mesh = MeshOrThrow(self);
    if (!CheckReadable(mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        return NewScriptingArray(mono_get_int32_class(), 0);
    DynamicArray<uint32_t> indices;
    // The submesh number is not range checked here; -1 reaches the mesh as 4294967295.
    mesh.GetTriangles(indices, uint32_t(submesh));
    return IntArrayOf(indices);
}
void Mesh_SetTriangles(MonoObject* self, MonoArray* values, int submesh)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh.SetIndices(ArrayData<uint32_t>(values), ArrayCount(values), uint32_t(submesh),
                        kPrimitiveTriangles, kIndicesUpdateCollision);
}
MonoArray* Mesh_GetIndices(MonoObject* self, int submesh)
{
    Mesh& mesh = MeshOrThrow(self);
    if (!CheckReadable(mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        return NewScriptingArray(mono_get_int32_class(), 0);
    DynamicArray<uint32_t> indices;
    mesh.GetIndices(indices, uint32_t(submesh));
    return IntArrayOf(indices);
}
// Unlike SetTriangles, the script chooses the topology, and the number is passed to the mesh
// unchecked.
void Mesh_SetIndices(MonoObject* self, MonoArray* values, int topology, int submesh)
{
    Mesh& mesh = MeshOrThrow(self);
    if (CheckReadable(mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh.SetIndices(ArrayData<uint32_t>(values), ArrayCount(values), uint32_t(submesh), topology,
                        kIndicesUpdateCollision);
}
int Mesh_GetTopology(MonoObject* self, int submesh)
{
    Mesh& mesh = MeshOrThrow(self);
    // The cast lets one comparison cover both ends: -1 becomes 4294967295 and fails like any
    // number that is too large. The test must come before GetSubMeshFast, which gets only a
    // submesh that exists. The failure answer 0 is an ordinary int, so the logged error is what
    // tells the cases apart.
    if (uint32_t(submesh) < mesh.GetSubMeshCount())
        return mesh.GetSubMeshFast(uint32_t(submesh)).topology;
    VELTO_LOG_ERROR("Failed getting topology. Submesh index is out of bounds.");
    return 0;
}
int Mesh_get_vertexCount(MonoObject* self)
{
    return int(MeshOrThrow(self).GetVertexCount());
}
int Mesh_get_subMeshCount(MonoObject* self)
{
    return int(MeshOrThrow(self).GetSubMeshCount());
}
void Mesh_set_subMeshCount(MonoObject* self, int count)
{
    Mesh& mesh = MeshOrThrow(self);
    // Without this test the cast below would turn -1 into a request for 4294967295 submeshes. Zero
    // is let through.
    if (count < 0)
    {
        VELTO_LOG_ERROR("subMeshCount can't be set to negative value");
        return;
    }
    mesh.SetSubMeshCount(uint32_t(count), true);
}
void Mesh_SetTriangleStrip(MonoObject* self, MonoArray* values, int submesh)
{
    MeshOrThrow(self).SetTriangleStrip(ArrayData<uint32_t>(values), ArrayCount(values), uint32_t(submesh));
}
MonoArray* Mesh_GetTriangleStrip(MonoObject* self, int submesh)
{
    Mesh& mesh = MeshOrThrow(self);
    DynamicArray<uint32_t> strip;
    mesh.GetTriangleStrip(strip, uint32_t(submesh));
    return IntArrayOf(strip);
}

// Copies the managed structs into native instances and lets the combiner write into this mesh. A
// null or empty array still reaches the combiner, with count 0.
void Mesh_CombineMeshes(MonoObject* self, MonoArray* combine, MonoBoolean mergeSubMeshes,
                        MonoBoolean useMatrices)
{
    // Resolved before the vector exists, because this step may raise and a raise would skip the
    // vector's destructor.
    Mesh& target = MeshOrThrow(self);
    const int count = combine != nullptr ? ScriptingArrayLength(combine) : 0;
    std::vector<CombineInstance> instances(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
    {
        // Read in place from the managed array, so ScriptCombineInstance must mirror the managed
        // struct field by field.
        const ScriptCombineInstance& element = GetScriptingArrayElement<ScriptCombineInstance>(combine, i);
        instances[i].transform = element.transform;
        instances[i].subMeshIndex = element.subMeshIndex;
        // The source mesh travels as an instance ID, not as a wrapper; this loop does not check
        // that the ID still names a live mesh.
        instances[i].mesh = PPtr<Mesh>::FromInstanceID(element.meshInstanceID);
    }
    CombineMeshes(instances.data(), count, target, (mergeSubMeshes & 0xFFFF) != 0,
                  (useMatrices & 0xFFFF) != 0);
}

// The result has one element per vertex when the mesh has a skin, and none otherwise, whatever the
// length of the stored skin.
MonoArray* Mesh_get_boneWeights(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    const DynamicArray<BoneInfluence>& skin = mesh.GetSkin();
    const int count = skin.Size() > 0 ? int(mesh.GetVertexCount()) : 0;
    // The smaller count bounds the copy on both sides. With 100 vertices and 80 influences, 80 are
    // copied and the last 20 elements keep the zeros of a new managed array; with 120 influences
    // only the first 100 are copied.
    const int copied = count < int(skin.Size()) ? count : int(skin.Size());
    MonoArray* result = NewScriptingArray(EngineValueClass("BoneWeight"), count);
    if (copied > 0)
        std::memcpy(ScriptingArrayElementAddress(result, 0, int(sizeof(BoneInfluence))), skin.Data(),
                    size_t(copied) * sizeof(BoneInfluence));
    return result;
}
void Mesh_set_boneWeights(MonoObject* self, MonoArray* values)
{
    MeshOrThrow(self).SetBoneWeights(ArrayData<BoneInfluence>(values), ArrayCount(values));
}
// The length follows the stored poses, not the vertex count, and a mesh without poses gives an
// empty array.
MonoArray* Mesh_get_bindposes(MonoObject* self)
{
    const DynamicArray<Matrix4x4f>& poses = MeshOrThrow(self).GetBindposes();
    MonoArray* result = NewScriptingArray(EngineValueClass("Matrix4x4"), int(poses.Size()));
    if (poses.Size() > 0)
        std::memcpy(ScriptingArrayElementAddress(result, 0, int(sizeof(Matrix4x4f))), poses.Data(),
                    poses.Size() * sizeof(Matrix4x4f));
    return result;
}
void Mesh_set_bindposes(MonoObject* self, MonoArray* values)
{
    MeshOrThrow(self).SetBindposes(ArrayData<Matrix4x4f>(values), ArrayCount(values));
}
// An unreadable mesh is passed over silently here, with no logged error; UploadMeshData does the
// same.
void Mesh_MarkDynamic(MonoObject* self)
{
    Mesh& mesh = MeshOrThrow(self);
    if (mesh.IsReadable())
        mesh.MarkDynamic();
}
void Mesh_UploadMeshData(MonoObject* self, MonoBoolean markNoLongerReadable)
{
    Mesh& mesh = MeshOrThrow(self);
    if (mesh.IsReadable())
        mesh.UploadMeshData(markNoLongerReadable != 0);
}
int Mesh_get_blendShapeCount(MonoObject* self)
{
    return int(MeshOrThrow(self).GetBlendShapeData().channels.size());
}
MonoString* Mesh_GetBlendShapeName(MonoObject* self, int index)
{
    const BlendShapeData& shapes = MeshOrThrow(self).GetBlendShapeData();
    // With 3 channels the indices 0 to 2 pass. The raise does not return, so the access below
    // relies on it; at this point only a reference is held and no destructor can be skipped.
    if (index < 0 || index >= int(shapes.channels.size()))
        RaiseArgumentException("Blend shape data index out of range.");
    return ScriptingStringNew(shapes.channels[size_t(index)].name.c_str());
}
// Linear search by name: the first channel wins when names repeat, and -1 means no match. The mesh
// is resolved before the string is built, since only the former is meant to raise.
int Mesh_GetBlendShapeIndex(MonoObject* self, MonoString* name)
{
    const BlendShapeData& shapes = MeshOrThrow(self).GetBlendShapeData();
    const std::string text = ScriptingStringToStdString(name);
    for (size_t i = 0; i < shapes.channels.size(); ++i)
        if (shapes.channels[i].name == text)
            return int(i);
    return -1;
}

// ---- MeshFilter

MeshFilter& FilterOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<MeshFilter>(self);
}
// Goes through GetInstantiatedMesh, while sharedMesh goes through GetSharedMesh; the two getters
// are not interchangeable.
MonoObject* MeshFilter_get_mesh(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(FilterOrThrow(self).GetInstantiatedMesh());
}
// Ends in SetSharedMesh just as the sharedMesh setter does. The difference is in the reference:
// here the wrapper is first resolved to a native mesh, there only its instance ID is taken.
void MeshFilter_set_mesh(MonoObject* self, MonoObject* mesh)
{
    MeshFilter& filter = FilterOrThrow(self);
    filter.SetSharedMesh(PPtr<Mesh>(ScriptingObjectToObjectOf<Mesh>(mesh)));
}
MonoObject* MeshFilter_get_sharedMesh(MonoObject* self)
{
    Mesh* mesh = FilterOrThrow(self).GetSharedMesh();

    return GetOrCreateScriptingWrapper(mesh);
}
void MeshFilter_set_sharedMesh(MonoObject* self, MonoObject* mesh)
{
    MeshFilter& filter = FilterOrThrow(self);
    filter.SetSharedMesh(PPtr<Mesh>::FromInstanceID(ScriptingObjectInstanceID(mesh)));
}

// An ID of 0 stands for no mesh and gives null without a lookup; other IDs are resolved to the
// native mesh, whose wrapper is returned.
MonoObject* CombineInstance_InternalGetMesh(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateScriptingWrapper(static_cast<Mesh*>(PPtr<Mesh>::FromInstanceID(instanceID)));
}
// ---- StaticBatchingUtility

MonoObject* StaticBatchingUtility_InternalCombineVertices(MonoArray* meshes, MonoString* name)
{
    const int count = meshes != nullptr ? ScriptingArrayLength(meshes) : 0;
    std::vector<CombineInstance> instances(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
    {
        const ScriptMeshInstance& element = GetScriptingArrayElement<ScriptMeshInstance>(meshes, i);
        instances[size_t(i)].mesh = PPtr<Mesh>::FromInstanceID(element.meshInstanceID);
        instances[size_t(i)].transform = element.transform;
        // The lightmap field is an array, which cannot be assigned, hence the byte copy. Its size
        // is taken from the script struct, so the native field must be at least as large.
        std::memcpy(instances[size_t(i)].lightmapTilingOffset, element.lightmapTilingOffset,
                    sizeof(element.lightmapTilingOffset));
    }
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    if (mesh == nullptr)
        return nullptr;
    // The new mesh is reset and put through its load step before the combiner writes to it.
    mesh->Reset();
    mesh->OnLoaded(kLoadModeDefault);
    const std::string text = ScriptingStringToStdString(name);
    CombineMeshVertices(instances.data(), count, text.c_str(), *mesh, true);
    return GetOrCreateScriptingWrapper(mesh);
}

// The mesh is checked first: a null or destroyed one raises instead of being written through.
void StaticBatchingUtility_InternalCombineIndices(MonoArray* submeshes, MonoObject* combinedMesh)
{
    // Also precedes the vector, so that a raise has no destructor to skip.
    Mesh& mesh = MeshOrThrow(combinedMesh);
    const int count = submeshes != nullptr ? ScriptingArrayLength(submeshes) : 0;
    std::vector<CombineInstance> instances(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
    {
        const ScriptSubMeshInstance& element = GetScriptingArrayElement<ScriptSubMeshInstance>(submeshes, i);
        instances[size_t(i)].mesh = PPtr<Mesh>::FromInstanceID(element.meshInstanceID);
        instances[size_t(i)].subMeshIndex = element.subMeshIndex;
        instances[size_t(i)].transform = element.transform;
        // Only this step carries a vertex offset per instance, taken from the script as given and
        // not checked here against the combined mesh.
        instances[size_t(i)].vertexOffset = element.vertexOffset;
    }
    CombineMeshIndices(instances.data(), count, mesh, false, true);
    // Comes after the combining. From here on the accessors guarded by CheckReadable refuse this
    // mesh, so a script that wants to read or change its vertices or triangles must do so before
    // this call.
    mesh.SetIsReadable(false);
    mesh.SetKeepIndices(true);
    // The load step runs a second time for a mesh made by InternalCombineVertices, now with the
    // indices in place and both flags set.
    mesh.OnLoaded(kLoadModeDefault);
}
} // namespace

// The bodies above have internal linkage and can be named only in this translation unit, so their
// group is defined here, after them. It also takes in the MeshFilter, CombineInstance and
// StaticBatchingUtility bodies.
VELTO_DEFINE_ICALL_GROUP(Mesh)
