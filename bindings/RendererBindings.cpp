// Bodies of VeltoEngine.Renderer, TextMesh and MaterialPropertyBlock: material slots and the
// renderer's own copies, the property block copied in and out, sorting, the immediate draw with
// the pass a script set, the text mesh's values, and the script-owned property blocks. A body
// raises before it creates anything with a destructor, or as its last statement.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/text/Font.h"
#include "Runtime/text/TextMesh.h"
#include "Runtime/textures/Texture.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/NativePointerField.h"
#include "bindings/RendererBindings.h"
#include "bindings/SetPassState.h"

using Velto::Material;

namespace
{
// Each body first turns the script object into its native one through a helper that raises when
// there is none, then makes one call on it and converts the result. Property blocks work
// differently: the script object owns a native block through this pointer field, which InitBlock
// fills and ReleaseScriptPropertyBlock empties. A block given up on another thread waits in a
// queue that the main thread drains when it creates or releases a block. The immediate draw
// depends on state left by an earlier SetPass call.
const char kBlockField[] = "m_Ptr";

// Blocks given up off the main thread. The mutex guards the list; count repeats its size so that
// it can be read without the lock.
struct PendingBlocks
{
    std::mutex mutex;
    std::vector<MaterialPropertyBlock*> blocks;
    std::atomic<int> count{0};
};

PendingBlocks& GetPendingBlocks()
{
    // Created on first use and never deleted, so a finalizer that runs while static objects are
    // being destroyed still finds a valid mutex and list.
    static PendingBlocks* s_Pending = new PendingBlocks();
    return *s_Pending;
}

// Gives a reference, so the bodies need no null test: a missing native object raises before it is
// dereferenced.
Renderer& RendererOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Renderer>(self);
}

// The id from the script is used directly as the index of the name; no string is looked up here.
ShaderLab::FastPropertyName PropertyName(int id)
{
    ShaderLab::FastPropertyName name;
    name.index = id;
    return name;
}

MaterialPropertyBlock& BlockOrThrow(MonoObject* self)
{
    MaterialPropertyBlock* block = ScriptPropertyBlock(self);
    // The raise does not return, so the dereference below is reached only with a block.
    if (block == nullptr)
        RaiseNullReferenceException("GetRef");
    return *block;
}

MonoArray* MaterialArray(const std::vector<Material*>& materials)
{
    MonoClass* klass = GetScriptingEngineClass("Material");
    // If the Material class is not found, the array is typed with the engine's base object class,
    // so the call still returns an array of the right length.
    MonoArray* result = NewScriptingArray(klass != nullptr ? klass : GetCommonScriptingHandles().engineObject,
                                          int(materials.size()));
    for (size_t i = 0; i < materials.size(); ++i)
        SetScriptingArrayObjectElement(result, int(i), GetOrCreateScriptingWrapper(materials[i]));
    return result;
}

// ---- Renderer

MonoBoolean Renderer_get_enabled(MonoObject* self)
{
    return RendererOrThrow(self).GetEnabled() ? 1 : 0;
}
void Renderer_set_enabled(MonoObject* self, MonoBoolean value)
{
    RendererOrThrow(self).SetEnabled(value != 0);
}
MonoBoolean Renderer_get_castShadows(MonoObject* self)
{
    return RendererOrThrow(self).GetCastShadows() ? 1 : 0;
}
void Renderer_set_castShadows(MonoObject* self, MonoBoolean value)
{
    RendererOrThrow(self).SetCastShadows(value != 0);
}
MonoBoolean Renderer_get_receiveShadows(MonoObject* self)
{
    return RendererOrThrow(self).GetReceiveShadows() ? 1 : 0;
}
void Renderer_set_receiveShadows(MonoObject* self, MonoBoolean value)
{
    RendererOrThrow(self).SetReceiveShadows(value != 0);
}
MonoObject* Renderer_get_material(MonoObject* self)
{
    // Hands out the renderer's own copy of the material in slot 0, whereas sharedMaterial hands
    // out the one the slot refers to.
    return GetOrCreateScriptingWrapper(RendererOrThrow(self).GetMaterialInstance(0));
}
// The reference goes into slot 0 as it is: setting material and sharedMaterial is the same.
void Renderer_set_material(MonoObject* self, MonoObject* material)
{
    Renderer& renderer = RendererOrThrow(self);
    // Built from the instance ID alone, so the material itself is not looked up here.
    renderer.ScriptSetSharedMaterial(PPtr<Material>::FromInstanceID(ScriptingObjectInstanceID(material)));
}
MonoObject* Renderer_get_sharedMaterial(MonoObject* self)
{
    Renderer& renderer = RendererOrThrow(self);
    // A renderer without slots answers null, since slot 0 must not be read then.
    if (renderer.GetMaterialCount() <= 0)
        return nullptr;
    return GetOrCreateScriptingWrapper(static_cast<Material*>(renderer.GetMaterial(0)));
}
MonoArray* Renderer_get_materials(MonoObject* self)
{
    Renderer& renderer = RendererOrThrow(self);
    std::vector<Material*> materials;
    // Asks for the renderer's own copy in each slot, in slot order, so the script's array index
    // matches the slot.
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        materials.push_back(renderer.GetMaterialInstance(i));
    return MaterialArray(materials);
}
void Renderer_set_materials(MonoObject* self, MonoArray* materials)
{
    Renderer& renderer = RendererOrThrow(self);
    // Tested before the vector exists: a raise leaves the function without running C++
    // destructors, and the vector's memory would leak.
    if (materials == nullptr)
        RaiseNullReferenceException("material array is null");
    const int count = ScriptingArrayLength(materials);
    std::vector<PPtr<Material>> references;
    references.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        references[size_t(i)] =
            ScriptingObjectToObjectOf<Material>(GetScriptingArrayObjectElement(materials, i));
    // The whole list is replaced, so the array's length becomes the slot count passed on. For an
    // empty array, data() may be null and goes with a count of 0.
    renderer.ScriptSetSharedMaterials(references.data(), count);
}
MonoArray* Renderer_get_sharedMaterials(MonoObject* self)
{
    Renderer& renderer = RendererOrThrow(self);
    std::vector<Material*> materials;
    // The conversion from PPtr to pointer looks the object up. No copies are made, unlike in
    // materials.
    for (const PPtr<Material>& reference : renderer.GetMaterials())
        materials.push_back(reference);
    return MaterialArray(materials);
}
void Renderer_get_bounds(MonoObject* self, AABB* bounds)
{
    // The box is filled in place, so bounds must point to storage the caller owns.
    RendererOrThrow(self).GetWorldAABB(*bounds);
}
int Renderer_get_lightmapIndex(MonoObject* self)
{
    return RendererOrThrow(self).GetLightmapIndex();
}
void Renderer_set_lightmapIndex(MonoObject* self, int index)
{
    RendererOrThrow(self).SetLightmapIndex(index);
}
void Renderer_INTERNAL_get_lightmapTilingOffset(MonoObject* self, Vector4f* value)
{
    *value = RendererOrThrow(self).GetLightmapTilingOffsetVector();
}
void Renderer_INTERNAL_set_lightmapTilingOffset(MonoObject* self, const Vector4f* value)
{
    RendererOrThrow(self).SetLightmapTilingOffset(*value);
}
MonoBoolean Renderer_get_isVisible(MonoObject* self)
{
    return RendererOrThrow(self).IsVisible() ? 1 : 0;
}
MonoBoolean Renderer_get_useLightProbes(MonoObject* self)
{
    return RendererOrThrow(self).GetUseLightProbes() ? 1 : 0;
}
void Renderer_set_useLightProbes(MonoObject* self, MonoBoolean value)
{
    RendererOrThrow(self).SetUseLightProbes(value != 0);
}
MonoObject* Renderer_get_lightProbeAnchor(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(static_cast<Transform*>(RendererOrThrow(self).GetLightProbeAnchor()));
}
void Renderer_set_lightProbeAnchor(MonoObject* self, MonoObject* anchor)
{
    Renderer& renderer = RendererOrThrow(self);
    renderer.SetLightProbeAnchor(PPtr<Transform>::FromInstanceID(ScriptingObjectInstanceID(anchor)));
}
MonoObject* Renderer_get_staticBatchRootTransform(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(static_cast<Transform*>(RendererOrThrow(self).GetStaticBatchRoot()));
}
void Renderer_set_staticBatchRootTransform(MonoObject* self, MonoObject* root)
{
    Renderer& renderer = RendererOrThrow(self);
    renderer.SetStaticBatchRoot(PPtr<Transform>::FromInstanceID(ScriptingObjectInstanceID(root)));
}
int Renderer_get_staticBatchIndex(MonoObject* self)
{
    return RendererOrThrow(self).GetStaticBatchIndex();
}
// Index 0 stands for no batch, so a renderer with index 3 is part of one and a renderer with index
// 0 is not.
MonoBoolean Renderer_get_isPartOfStaticBatch(MonoObject* self)
{
    return RendererOrThrow(self).GetStaticBatchIndex() != 0 ? 1 : 0;
}
// A negative slot would grow the list to nothing and then write before it: refused.
void Renderer_SetSubsetIndex(MonoObject* self, int index, int subsetIndex)
{
    // Resolved before the index is tested, so a missing renderer raises even when the index is
    // negative too.
    Renderer& renderer = RendererOrThrow(self);
    if (index < 0)
    {
        VELTO_LOG_ERROR("SetSubsetIndex: the material index must not be negative");
        return;
    }
    renderer.ScriptSetSubsetIndex(index, subsetIndex);
}
void Renderer_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = RendererOrThrow(self).GetWorldToLocalMatrix();
}
void Renderer_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = RendererOrThrow(self).GetLocalToWorldMatrix();
}
void Renderer_SetPropertyBlock(MonoObject* self, MonoObject* block)
{
    Renderer& renderer = RendererOrThrow(self);
    MaterialPropertyBlock* native = ScriptPropertyBlock(block);
    // A block without a native side, such as one already destroyed, removes the renderer's block
    // and raises nothing.
    if (native == nullptr)
        renderer.ClearPropertyBlock();
    else
        renderer.SetPropertyBlock(*native);
}
void Renderer_GetPropertyBlock(MonoObject* self, MonoObject* destination)
{
    Renderer& renderer = RendererOrThrow(self);
    MaterialPropertyBlock* native = ScriptPropertyBlock(destination);
    // Unlike SetPropertyBlock this raises, because there is nowhere to copy the values to.
    if (native == nullptr)
        RaiseNullReferenceException("dest property block is null");
    renderer.GetPropertyBlock(*native);
}
MonoString* Renderer_get_sortingLayerName(MonoObject* self)
{
    Renderer& renderer = RendererOrThrow(self);
    return ScriptingStringNewFromEngineString(renderer.GetSortingLayerName());
}
void Renderer_set_sortingLayerName(MonoObject* self, MonoString* name)
{
    // The renderer is resolved first, so a raise happens before the converted string, which has a
    // destructor, exists.
    Renderer& renderer = RendererOrThrow(self);
    renderer.SetSortingLayerName(ScriptingStringToEngineString(name));
}
int Renderer_get_sortingLayerID(MonoObject* self)
{
    return RendererOrThrow(self).GetSortingLayerUserID();
}
void Renderer_set_sortingLayerID(MonoObject* self, int id)
{
    RendererOrThrow(self).SetSortingLayerUserID(id);
}
int Renderer_get_sortingOrder(MonoObject* self)
{
    return RendererOrThrow(self).GetSortingOrder();
}
void Renderer_set_sortingOrder(MonoObject* self, int order)
{
    // Only 16 bits are kept: orders from -32768 to 32767 survive, while 40000 arrives as -25536.
    RendererOrThrow(self).SetSortingOrder(int16_t(order));
}

// Draws now with the pass a script set last; the device's view and world matrices come back as
// they were.
void Renderer_Render(MonoObject* self, int materialIndex)
{
    Renderer& renderer = RendererOrThrow(self);
    const ScriptSetPassState& pass = GetScriptSetPassState();
    // The pass state keeps an ID and no pointer, so a shader destroyed since SetPass is found to
    // be null here and not used.
    Shader* shader = PPtr<Shader>::FromInstanceID(pass.shaderInstanceID);
    if (shader == nullptr || pass.channels == nullptr)
    {
        VELTO_LOG_ERROR("Render requires material.SetPass before!");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    Matrix4x4f world;
    // The device returns pointers, so the values are copied out now; the calls below change what
    // the device holds.
    std::memcpy(view.m_Data, device.GetViewMatrix(), sizeof(view.m_Data));
    std::memcpy(world.m_Data, device.GetWorldMatrix(), sizeof(world.m_Data));
    Transform* transform = renderer.GetRenderTransform();
    Matrix4x4f matrix;
    Matrix4x4f scale;
    float uniformScale = 1.0F;
    // Without a transform the comma expression sets the identity and yields type 0. The scale
    // outputs are required by the call but not used here.
    const int transformType = transform != nullptr
                                  ? transform->ComputeWorldMatrixAndScale(matrix, scale, uniformScale)
                                  : (matrix.SetIdentity(), 0);
    device.SetWorldMatrixAndType(matrix.m_Data, transformType);
    // The script's material index is mapped to the renderer's subset, and the channels come from
    // the pass that was set.
    renderer.Render(renderer.GetSubsetIndex(materialIndex), *pass.channels);
    device.SetViewMatrix(view.m_Data);
    device.SetWorldMatrix(world.m_Data);
}

// ---- TextMesh

TextMesh& TextOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<TextMesh>(self);
}
MonoString* TextMesh_get_text(MonoObject* self)
{
    return ScriptingStringNewFromEngineString(TextOrThrow(self).GetText());
}
void TextMesh_set_text(MonoObject* self, MonoString* text)
{
    // As with the sorting layer name, the object is resolved before the string is made, so a raise
    // skips no destructor.
    TextMesh& mesh = TextOrThrow(self);
    mesh.SetText(ScriptingStringToEngineString(text));
}
MonoObject* TextMesh_get_font(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(static_cast<Object*>(TextOrThrow(self).GetFont()));
}
void TextMesh_set_font(MonoObject* self, MonoObject* font)
{
    TextMesh& mesh = TextOrThrow(self);
    mesh.SetFont(ScriptingObjectToObjectOf<Font>(font));
}
int TextMesh_get_fontSize(MonoObject* self)
{
    return TextOrThrow(self).GetFontSize();
}
void TextMesh_set_fontSize(MonoObject* self, int value)
{
    TextOrThrow(self).SetFontSize(value);
}
int TextMesh_get_fontStyle(MonoObject* self)
{
    return TextOrThrow(self).GetFontStyle();
}
void TextMesh_set_fontStyle(MonoObject* self, int value)
{
    TextOrThrow(self).SetFontStyle(value);
}
float TextMesh_get_offsetZ(MonoObject* self)
{
    return TextOrThrow(self).GetOffsetZ();
}
void TextMesh_set_offsetZ(MonoObject* self, float value)
{
    TextOrThrow(self).SetOffsetZ(value);
}
int TextMesh_get_alignment(MonoObject* self)
{
    return TextOrThrow(self).GetAlignment();
}
void TextMesh_set_alignment(MonoObject* self, int value)
{
    // Cut to 16 bits, as the anchor is; the number is not checked against the known alignments.
    TextOrThrow(self).SetAlignment(int16_t(value));
}
int TextMesh_get_anchor(MonoObject* self)
{
    return TextOrThrow(self).GetAnchor();
}
void TextMesh_set_anchor(MonoObject* self, int value)
{
    TextOrThrow(self).SetAnchor(int16_t(value));
}
float TextMesh_get_characterSize(MonoObject* self)
{
    return TextOrThrow(self).GetCharacterSize();
}
void TextMesh_set_characterSize(MonoObject* self, float value)
{
    TextOrThrow(self).SetCharacterSize(value);
}
float TextMesh_get_lineSpacing(MonoObject* self)
{
    return TextOrThrow(self).GetLineSpacing();
}
void TextMesh_set_lineSpacing(MonoObject* self, float value)
{
    TextOrThrow(self).SetLineSpacing(value);
}
float TextMesh_get_tabSize(MonoObject* self)
{
    return TextOrThrow(self).GetTabSize();
}
void TextMesh_set_tabSize(MonoObject* self, float value)
{
    TextOrThrow(self).SetTabSize(value);
}
MonoBoolean TextMesh_get_richText(MonoObject* self)
{
    return TextOrThrow(self).GetRichText() ? 1 : 0;
}
void TextMesh_set_richText(MonoObject* self, MonoBoolean value)
{
    TextOrThrow(self).SetRichText(value != 0);
}
void TextMesh_INTERNAL_get_color(MonoObject* self, ColorRGBAf* color)
{
    // Colours are stored as bytes, so a script reads back the nearest of 256 steps: 0.5 is stored
    // as 128 and comes back as about 0.502.
    const ColorRGBAByte stored = TextOrThrow(self).GetColor();
    *color = ColorRGBAf(stored.r / 255.0F, stored.g / 255.0F, stored.b / 255.0F, stored.a / 255.0F);
}
// Each channel: below 0 (and NaN) gives 0, above 1 gives 255, else rounded.
uint8_t ColorByte(float value)
{
    // The comparison is false for NaN, which therefore becomes 0; converting NaN to an integer is
    // undefined.
    const float positive = value > 0.0F ? value : 0.0F;
    // The upper limit is tested before the cast, because 2.0 would give 510.5, which does not fit
    // a byte. At exactly 1.0 the sum is 255.5 and the cast cuts it to 255.
    return positive > 1.0F ? uint8_t(255) : uint8_t(positive * 255.0F + 0.5F);
}
void TextMesh_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* color)
{
    TextOrThrow(self).SetColor(
        ColorRGBAByte(ColorByte(color->r), ColorByte(color->g), ColorByte(color->b), ColorByte(color->a)));
}

// ---- MaterialPropertyBlock

void MaterialPropertyBlock_InitBlock(MonoObject* self)
{
    // Drains the queue first, so a script that keeps creating blocks also frees those its
    // finalizers left behind.
    ReleaseQueuedPropertyBlocks();
    // Tested before the allocation, since a block created for a null object would have no owner to
    // release it.
    if (self == nullptr)
        RaiseNullReferenceException("GetRef");
    SetNativePointerField(self, kBlockField, new MaterialPropertyBlock());
}
// The field is cleared with the release, so that later calls raise instead of using a freed block
// and a second call releases nothing.
void MaterialPropertyBlock_DestroyBlock(MonoObject* self)
{
    ReleaseScriptPropertyBlock(self);
}
void MaterialPropertyBlock_AddFloat(MonoObject* self, int id, float value)
{
    // The three numbers give the shape: 1 by 1 and a single element here, 1 by 4 for a vector, 4
    // by 4 for a matrix. Their product is the count of floats read from the pointer.
    BlockOrThrow(self).AddProperty(PropertyName(id), &value, 1, 1, 1);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddVector(MonoObject* self, int id, const Vector4f* value)
{
    // Four floats are read starting at x, which relies on x, y, z and w lying next to each other
    // in Vector4f.
    BlockOrThrow(self).AddProperty(PropertyName(id), &value->x, 1, 4, 1);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddColor(MonoObject* self, int id, const ColorRGBAf* value)
{
    BlockOrThrow(self).AddColor(PropertyName(id), *value);
}
void MaterialPropertyBlock_INTERNAL_CALL_AddMatrix(MonoObject* self, int id, const Matrix4x4f* value)
{
    BlockOrThrow(self).AddProperty(PropertyName(id), value->m_Data, 4, 4, 1);
}
void MaterialPropertyBlock_AddTexture(MonoObject* self, int id, MonoObject* texture)
{
    Texture* native = ScriptingObjectToObjectOf<Texture>(texture);
    // The texture is tested before the block, so a bad texture only logs an error, even when the
    // block is gone as well.
    if (native == nullptr)
    {
        VELTO_LOG_ERROR("Invalid argument for AddTexture()");
        return;
    }
    // The block receives the texture's dimension and ID, not its pointer; GetTexture turns the ID
    // back into an object.
    BlockOrThrow(self).AddTexture(PropertyName(id), native->GetDimension(), int(native->GetTextureID()));
}
float MaterialPropertyBlock_GetFloat(MonoObject* self, int id)
{
    const float* value = BlockOrThrow(self).GetFloat(PropertyName(id));
    // A property the block does not hold reads as 0, so a script cannot tell it from a stored 0.
    return value != nullptr ? *value : 0.0F;
}
Vector4f MaterialPropertyBlock_GetVector(MonoObject* self, int id)
{
    const float* value = BlockOrThrow(self).GetVector(PropertyName(id));
    return value != nullptr ? Vector4f(value[0], value[1], value[2], value[3])
                            : Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
}
Matrix4x4f MaterialPropertyBlock_GetMatrix(MonoObject* self, int id)
{
    const float* value = BlockOrThrow(self).GetMatrix(PropertyName(id));
    Matrix4x4f matrix;
    // A missing matrix reads as the identity, where a missing float or vector reads as zero. The
    // values are copied, so the result does not depend on the block afterwards.
    if (value != nullptr)
        std::memcpy(matrix.m_Data, value, sizeof(matrix.m_Data));
    else
        matrix.SetIdentity();
    return matrix;
}
MonoObject* MaterialPropertyBlock_GetTexture(MonoObject* self, int id)
{
    const int textureID = BlockOrThrow(self).GetTexture(PropertyName(id));
    // ID 0 counts as no texture and skips the lookup.
    Texture* texture = textureID != 0 ? Texture::FindTextureByID(TextureID(textureID)) : nullptr;
    return GetOrCreateScriptingWrapper(static_cast<Object*>(texture));
}
void MaterialPropertyBlock_Clear(MonoObject* self)
{
    BlockOrThrow(self).Clear();
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Renderer)

MaterialPropertyBlock* ScriptPropertyBlock(MonoObject* block)
{
    // The field holds an untyped pointer, so the cast is right only as long as InitBlock stores
    // this same type.
    return static_cast<MaterialPropertyBlock*>(GetNativePointerField(block, kBlockField));
}

// The finalizer runs on the runtime's thread: there the reference waits for the main thread.
void ReleaseScriptPropertyBlock(MonoObject* block)
{
    MaterialPropertyBlock* native =
        static_cast<MaterialPropertyBlock*>(TakeNativePointerField(block, kBlockField));
    // An empty field means the block was never created or was already released, so calling this
    // again is harmless.
    if (native == nullptr)
        return;
    if (CurrentThreadIsMainThread())
    {
        // On the main thread the reference is dropped at once, and the blocks that finalizers have
        // queued go with it.
        native->Release();
        ReleaseQueuedPropertyBlocks();
        return;
    }
    PendingBlocks& pending = GetPendingBlocks();
    // The list and its count change under one lock, so the count matches the list whenever the
    // lock is free.
    std::lock_guard<std::mutex> lock(pending.mutex);
    pending.blocks.push_back(native);
    pending.count.store(int(pending.blocks.size()));
}

void ReleaseQueuedPropertyBlocks()
{
    // Has no thread check of its own: callers must be on the main thread, as
    // ReleaseScriptPropertyBlock makes sure before it calls.
    PendingBlocks& pending = GetPendingBlocks();
    // Read without the lock, which keeps the common empty case cheap. A block queued just after
    // this test waits for the next call.
    if (pending.count.load() == 0)
        return;
    std::vector<MaterialPropertyBlock*> blocks;
    {
        // The lock is held only for the swap. The releases run after it, so a finalizer thread is
        // not kept waiting while blocks are freed.
        std::lock_guard<std::mutex> lock(pending.mutex);
        blocks.swap(pending.blocks);
        pending.count.store(0);
    }
    for (MaterialPropertyBlock* queued : blocks)
        queued->Release();
}

int GetQueuedPropertyBlockCount()
{
    // A snapshot taken without the lock: another thread may queue a block right after it is read.
    return GetPendingBlocks().count.load();
}
