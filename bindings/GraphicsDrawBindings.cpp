// Bodies of VeltoEngine.Graphics that draw: meshes queued for the frame's cameras, procedural
// draws, screen-space textures, copies through a material, random-write targets and vertex lights.
// A body raises before it creates anything with a destructor, or as its last statement.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/renderloops/IntermediateRenderer.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/camera/lighting/LightSelection.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gui/GUITexture.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/textures/MatrixStack.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/Texture.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/ComputeBindings.h"
#include "bindings/GraphicsDrawBindings.h"
#include "bindings/RendererBindings.h"

using Velto::Material;

namespace
{
// Turns script draw requests into native ones, either at once or later in the frame. A queued mesh
// becomes a one-frame renderer holding ids and its own copy of the property block; it joins the
// list of one camera or of the scene and draws when that list is rendered. Procedural and texture
// draws, random-write targets and vertex lights go on to the engine within the call, once their
// arguments are resolved. The state kept here between calls is one recorder hook, which sees a
// texture draw before a null texture is refused.
DrawTextureRecorder s_DrawTextureRecorder = nullptr;

// Copies the block's records, values word for word (texture ids kept bit for bit).
void CopyBlock(const MaterialPropertyBlock& source, MaterialPropertyBlock& destination)
{
    const DynamicArray<MaterialPropertyBlock::Property>& properties = source.GetProperties();
    const DynamicArray<float>& values = source.GetValues();
    for (uint32_t i = 0; i < properties.Size(); ++i)
    {
        const MaterialPropertyBlock::Property& property = properties[i];
        ShaderLab::FastPropertyName name;
        name.index = property.name;
        // The block keeps all values in one float array, and each property names its start there
        // by offset.
        const float* words = values.Data() + property.offset;
        // A nonzero dimension marks a texture record, whose first word is an id and not a number
        // to compute with.
        if (property.textureDimension != 0)
        {
            int textureID = 0;
            // Copies the bits, because a conversion from float would lose the id: the bits of 1234
            // read as a float are a tiny fraction, which converts to 0.
            std::memcpy(&textureID, words, sizeof(textureID));
            destination.AddTexture(name, property.textureDimension, textureID);
        }
        else
            destination.AddProperty(name, words, property.rows, property.columns, property.arraySize);
    }
}

// A one-frame renderer of a script's DrawMesh. The mesh is held by instance id and resolved at
// each draw, so that a mesh destroyed later in the frame draws nothing instead of a freed one.
class ScriptMeshRenderer : public MeshIntermediateRenderer
{
public:
    // m_Properties stays null for a draw without a block, and the destructor relies on that to
    // know whether there is anything to release.
    ScriptMeshRenderer(int meshID, int subMesh) : m_MeshID(meshID), m_SubMesh(subMesh), m_Properties(nullptr)
    {
    }
    ~ScriptMeshRenderer() override
    {
        // Gives up the reference that came with the block's creation in TakeProperties.
        if (m_Properties != nullptr)
            m_Properties->Release();
    }
    // One renderer draws one submesh, so the material index makes no difference.
    int GetSubsetIndex(int /*materialIndex*/) const override { return m_SubMesh; }
    int GetMeshID() const override { return m_MeshID; }
    void Render(int /*subsetIndex*/, const VertexChannelBindings& channels) override
    {
        Mesh* mesh = PPtr<Mesh>::FromInstanceID(m_MeshID);
        // Tested again at draw time because the mesh may have changed since it was queued. The
        // unsigned cast lets one comparison cover both ends: -1 would become 4294967295 and fail.
        if (mesh != nullptr && uint32_t(m_SubMesh) < mesh->GetSubMeshCount())
            DrawMeshSubset(channels, *mesh, m_SubMesh);
    }
    // Takes a private copy, since the script is free to change or reuse its block before the frame
    // is drawn. Call it at most once for a renderer: m_Properties is overwritten without a
    // release.
    void TakeProperties(const MaterialPropertyBlock& block)
    {
        m_Properties = new MaterialPropertyBlock();
        CopyBlock(block, *m_Properties);
        SetCustomProperties(m_Properties);
        // Comes last, after the copy is filled and attached, so that the hash is taken from the
        // final contents.
        UpdatePropertyBlockHash();
    }

private:
    int m_MeshID;
    int m_SubMesh;
    MaterialPropertyBlock* m_Properties;
};

void QueueMesh(const Matrix4x4f& matrix, int layer, int subMesh, int castShadows, int receiveShadows,
               MonoObject* properties, MonoObject* material, MonoObject* meshObject, MonoObject* cameraObject)
{
    Mesh* mesh = ScriptingObjectToObjectOf<Mesh>(meshObject);
    Camera* camera = ScriptingObjectToObjectOf<Camera>(cameraObject);
    // The scene is looked up only when no camera was given; a named camera limits the draw to its
    // own list.
    RendererScene* scene = camera == nullptr ? GetRendererScene() : nullptr;
    // Leaves before the renderer is allocated, so there is nothing to free on this path.
    if (camera == nullptr && scene == nullptr)
        return;
    // A sub-mesh the mesh does not have draws its first one, as the engine's own draws do.
    const int count = mesh != nullptr ? int(mesh->GetSubMeshCount()) : 0;
    // With 3 submeshes, 2 stays 2, while 3 and -1 both become 0. Here -1 does not mean all
    // submeshes, as it does for the immediate DrawMeshNow.
    const int drawn = subMesh >= 0 && subMesh < count ? subMesh : 0;
    // A null mesh still gets an empty box at the origin and id 0, so the renderer can be set up
    // without a mesh to ask.
    const AABB local = mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    ScriptMeshRenderer* renderer = new ScriptMeshRenderer(mesh != nullptr ? mesh->GetInstanceID() : 0, drawn);
    // The material goes in by instance id, as the mesh does, so the queued renderer is given no
    // pointer to an object a script might destroy.
    renderer->Initialize(matrix, nullptr, local, ScriptingObjectInstanceID(material), layer, castShadows != 0,
                         receiveShadows != 0, drawn);
    renderer->SetCastShadows(castShadows != 0);
    renderer->SetReceiveShadows(receiveShadows != 0);
    if (const MaterialPropertyBlock* block = ScriptPropertyBlock(properties))
        renderer->TakeProperties(*block);
    // The raw pointer passes to the chosen list here, and this function neither uses nor deletes
    // the renderer afterwards.
    if (camera != nullptr)
        camera->GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
    else
        scene->GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
}

void Graphics_Internal_DrawMeshTR(const ScriptDrawMeshTRArguments* arguments, MonoObject* properties,
                                  MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    Matrix4x4f matrix;
    // Built from position and rotation alone; scale can only arrive through the matrix variant.
    matrix.SetTR(arguments->position, arguments->rotation);
    QueueMesh(matrix, arguments->layer, arguments->submeshIndex, arguments->castShadows,
              arguments->receiveShadows, properties, material, mesh, camera);
}

void Graphics_Internal_DrawMeshMatrix(const ScriptDrawMeshMatrixArguments* arguments, MonoObject* properties,
                                      MonoObject* material, MonoObject* mesh, MonoObject* camera)
{
    QueueMesh(arguments->matrix, arguments->layer, arguments->submeshIndex, arguments->castShadows,
              arguments->receiveShadows, properties, material, mesh, camera);
}

void Graphics_DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    DrawProcedural(topology, vertexCount, instanceCount);
}

void Graphics_DrawProceduralIndirect(int topology, MonoObject* buffer, int argsOffset)
{
    // Tested before the buffer is looked at, so on a device without compute support the message
    // names the missing feature and not the buffer.
    if (!gGraphicsCaps.hasComputeShader)
    {
        VELTO_LOG_ERROR("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    const uint32_t handle = ComputeBufferDeviceHandle(buffer);
    // Handle 0 stands for a buffer with nothing on the device. This body logs and skips the draw,
    // while the random-write setter below raises for the same value.
    if (handle == 0)
    {
        VELTO_LOG_ERROR("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GetGfxDevice().DrawProceduralIndirect(topology, int(handle), argsOffset);
}

// The argument record holds two references: the fields are taken one by one with the offsets
// the runtime gives, never by block copy.
struct DrawTextureFields
{
    MonoClassField* screenRect = nullptr;
    MonoClassField* texture = nullptr;
    MonoClassField* sourceRect = nullptr;
    // Left, right, top, bottom: the order in ScriptDrawTextureCall, which Graphics_DrawTexture
    // copies by index.
    MonoClassField* borders[4] = {};
    MonoClassField* color = nullptr;
    MonoClassField* material = nullptr;
};

// Finds the fields by their managed names and succeeds only with all nine. A renamed field thus
// makes the call fail with a log line instead of reading through a null field.
bool FindDrawTextureFields(MonoClass* klass, DrawTextureFields& fields)
{
    fields.screenRect = mono_class_get_field_from_name(klass, "screenRect");
    fields.texture = mono_class_get_field_from_name(klass, "texture");
    fields.sourceRect = mono_class_get_field_from_name(klass, "sourceRect");
    fields.borders[0] = mono_class_get_field_from_name(klass, "leftBorder");
    fields.borders[1] = mono_class_get_field_from_name(klass, "rightBorder");
    fields.borders[2] = mono_class_get_field_from_name(klass, "topBorder");
    fields.borders[3] = mono_class_get_field_from_name(klass, "bottomBorder");
    fields.color = mono_class_get_field_from_name(klass, "color");
    fields.material = mono_class_get_field_from_name(klass, "mat");
    return fields.screenRect && fields.texture && fields.sourceRect && fields.borders[0] &&
           fields.borders[1] && fields.borders[2] && fields.borders[3] && fields.color && fields.material;
}

// T must have the size and layout of the managed field, as nothing checks it. In a 64-bit process
// the header is two pointers, 16 bytes, so a field reported at offset 32 lies 16 bytes into the
// raw record.
template <class T> const T& FieldOf(const void* record, MonoClassField* field)
{
    // A value type's field offsets count the boxed object's header.
    return *reinterpret_cast<const T*>(static_cast<const char*>(record) + mono_field_get_offset(field) -
                                       sizeof(MonoObject));
}

void Graphics_DrawTexture(const void* record)
{
    MonoClass* klass = GetScriptingEngineClass("InternalDrawTextureArguments");
    DrawTextureFields fields;
    if (klass == nullptr || !FindDrawTextureFields(klass, fields))
    {
        VELTO_LOG_ERROR("Graphics.DrawTexture: the argument record does not match the engine");
        return;
    }
    ScriptDrawTextureCall call;
    call.screenRect = FieldOf<Rectf>(record, fields.screenRect);
    call.sourceRect = FieldOf<Rectf>(record, fields.sourceRect);
    for (int i = 0; i < 4; ++i)
        call.borders[i] = FieldOf<int32_t>(record, fields.borders[i]);
    call.color = FieldOf<ColorRGBAByte>(record, fields.color);
    // The record holds managed references, so the pointer is read first and then resolved to the
    // native object.
    call.texture = ScriptingObjectToObjectOf<Texture>(FieldOf<MonoObject*>(record, fields.texture));
    call.material = ScriptingObjectToObjectOf<Material>(FieldOf<MonoObject*>(record, fields.material));
    // Runs ahead of the texture check, so the hook also sees calls that are about to be refused.
    // The record is a local: a recorder that wants to keep it has to copy it.
    if (s_DrawTextureRecorder != nullptr)
        s_DrawTextureRecorder(call);
    // A missing or destroyed texture is refused before anything reads it.
    if (call.texture == nullptr)
    {
        VELTO_LOG_ERROR("Graphics.DrawTexture: texture is null");
        return;
    }
    DrawGUITexture(call.screenRect, call.texture, call.sourceRect, call.borders[0], call.borders[1],
                   call.borders[2], call.borders[3], call.color, call.material);
}

void Graphics_ClearRandomWriteTargets()
{
    GetGfxDevice().ClearRandomWriteTargets();
}

void Graphics_Internal_SetRandomWriteTargetRT(int index, MonoObject* texture)
{
    RenderTexture* target = ScriptingObjectToObjectOf<RenderTexture>(texture);
    // A target that does not resolve is passed on as texture id 0 and is not reported.
    GetGfxDevice().SetRandomWriteTargetTexture(index, target != nullptr ? int(target->GetTextureID()) : 0);
}

void Graphics_Internal_SetRandomWriteTargetBuffer(int index, MonoObject* buffer)
{
    const uint32_t handle = ComputeBufferDeviceHandle(buffer);
    // The raise must leave the function here, or handle 0 would be bound.
    if (handle == 0)
        RaiseNullReferenceExceptionNoMessage();
    GetGfxDevice().SetRandomWriteTargetBuffer(index, int(handle));
}

void Graphics_SetupVertexLights(MonoArray* lights)
{
    const int kMaxLights = 8;
    Light* found[kMaxLights];
    int count = 0;
    const int length = lights != nullptr ? ScriptingArrayLength(lights) : 0;
    // Entries that do not resolve to a light take up no slot: an array of null, A, B gives A, B
    // and a count of 2. The scan stops once eight are found, so later lights are ignored.
    for (int i = 0; i < length && count < kMaxLights; ++i)
        if (Light* light = ScriptingObjectToObjectOf<Light>(GetScriptingArrayElement<MonoObject*>(lights, i)))
            found[count++] = light;
    // Called even with a count of 0, so a null or empty array also reaches the light setup; only
    // the first count entries of found are initialised.
    SetupVertexLightsFromScript(found, count);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(GraphicsDraw)

void SetDrawTextureRecorder(DrawTextureRecorder recorder)
{
    // There is a single slot, so a new recorder replaces the one before it.
    s_DrawTextureRecorder = recorder;
}
