/*
 * Turns the text path of an animation curve into a 32-bit number once, then reads and writes
 * renderer values through that number. GenerateBinding parses the path without seeing a target;
 * GetPPtrReferencedClassID refines the result, against the target's mesh for blend shapes and
 * against the shader property names for material properties. The value calls take the refined
 * number from BoundCurve and cast the target again; a target of another class is left alone and
 * reads as 0. The three binding objects sit in file-level pointers that Create fills and Destroy
 * clears.
 */
#include "Runtime/meshes/renderers/RendererAnimationBindings.h"

#include <cstring>
#include <new>

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

namespace
{
// Null before Create and after Destroy, which is how both tell a repeated call from a first one.
BlendshapePropertyBinding* s_BlendShapeBinding = nullptr;
RendererAnimationBinding* s_MaterialSlotBinding = nullptr;
RendererMaterialAnimationBinding* s_MaterialPropertyBinding = nullptr;

const char kBlendShapePrefix[] = "blendShape.";
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
const char kBlendShapeWeightPathPrefix[] = "m_BlendShapeWeights.Array.data[";

// Bits of a material-property attribute: 0-27 the name hash or id, 28-29 the component, 30-31
// the kind.
enum
{
    // Two bits leave room for a fourth value, 3; GenerateBinding does not produce it and no branch
    // of the value calls handles it.
    kKindVector = 0,
    kKindColor = 1,
    kKindFloat = 2,
};
const uint32_t kNameBits = 0x0FFFFFFFu;

SkinnedMeshRenderer* SkinnedTarget(Object* target)
{
    return DynamicObjectCast<SkinnedMeshRenderer>(target);
}

Renderer* RendererTarget(Object* target)
{
    return DynamicObjectCast<Renderer>(target);
}

// Expects an attribute whose low bits already hold a property id, that is, one that went through
// GetPPtrReferencedClassID; straight from GenerateBinding they hold a name hash.
ShaderLab::FastPropertyName PropertyOf(uint32_t attribute)
{
    ShaderLab::FastPropertyName name;
    name.index = int(attribute & kNameBits);
    return name;
}

// A second call returns early, so the first object is neither leaked nor replaced. The memory is
// taken under kMemAnimation, and Destroy has to free it under the same label.
template <class T> void Create(T*& binding, int classID, int type)
{
    if (binding != nullptr)
        return;
    void* storage = NewWithLabel(sizeof(T), kMemAnimation, 0, alignof(T), __FILE__, __LINE__);
    binding = storage != nullptr ? new (storage) T() : nullptr;
    GetAnimationBindingRegistry().RegisterBinding(classID, type, binding);
}

template <class T> void Destroy(T*& binding, int type)
{
    if (binding == nullptr)
        return;
    // The entry for the type is set to null while the object still lives, so the registry is not
    // left pointing at freed memory.
    GetAnimationBindingRegistry().RegisterBinding(0, type, nullptr);
    binding->~T();
    FreeWithLabel(binding, kMemAnimation);
    binding = nullptr;
}
} // namespace

// Works bit by bit, without a table. The term 0u - (crc & 1u) is all ones when the low bit is set
// and 0 otherwise, which applies the polynomial without a branch. The bytes "123456789" give
// 0xCBF43926; a length of 0 gives 0. FindChannelByHash is searched with this value, so a change
// here would cut curves off from their channels.
uint32_t ComputeNameCRC32(const char* bytes, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= uint8_t(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// ---- Blend shapes.

bool BlendshapePropertyBinding::GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                                GenericBinding& outBinding) const
{
    if (isPPtrCurve || !StartsWith(attribute.c_str(), kBlendShapePrefix))
        return false;
    // sizeof counts the terminator, hence the - 1: the prefix is 11 characters long and
    // "blendShape.Smile" hashes just "Smile".
    const size_t prefix = sizeof(kBlendShapePrefix) - 1;
    outBinding.attribute = ComputeNameCRC32(attribute.c_str() + prefix, attribute.size() - prefix);
    return true;
}

// Looks the name hash up in the mesh the target has now and hands back the channel index, or
// returns -1 when there is no skinned renderer, mesh or matching channel. The index is not tied to
// that mesh: after a mesh swap the same number addresses whatever channel stands there.
int BlendshapePropertyBinding::GetPPtrReferencedClassID(Object* target, const GenericBinding& binding,
                                                        uint32_t& outBoundAttribute) const
{
    SkinnedMeshRenderer* renderer = SkinnedTarget(target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return -1;
    const int index = mesh->GetBlendShapeData().FindChannelByHash(binding.attribute);
    if (index == -1)
        return -1;
    outBoundAttribute = uint32_t(index);
    return kFloatCurveClassID;
}

float BlendshapePropertyBinding::GetFloatValue(const BoundCurve& bind) const
{
    SkinnedMeshRenderer* renderer = SkinnedTarget(bind.targetObject);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(int(bind.boundAttribute)) : 0.0F;
}

// An index beyond the current channels is logged and dropped by SetBlendShapeWeight, while the
// read above gives 0 for it.
void BlendshapePropertyBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    if (SkinnedMeshRenderer* renderer = SkinnedTarget(bind.targetObject))
        renderer->SetBlendShapeWeight(int(bind.boundAttribute), value);
}

// Goes from slot number to channel name: "m_BlendShapeWeights.Array.data[3]" yields "blendShape."
// followed by the name of channel 3. An empty string means the path has another form, the target
// has no mesh or the index lies past its channels.
core::string BlendshapePropertyBinding::SerializedPathToAttribute(Object* target, const char* path) const
{
    if (path == nullptr || !StartsWith(path, kBlendShapeWeightPathPrefix))
        return core::string();
    const int index = StringToInt(path + sizeof(kBlendShapeWeightPathPrefix) - 1);
    SkinnedMeshRenderer* renderer = SkinnedTarget(target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || index >= int(mesh->GetBlendShapeData().channels.size()))
        return core::string();
    const std::string name = mesh->GetBlendShapeData().GetChannelName(index);
    return core::string(kBlendShapePrefix) + name.c_str();
}

// The way back starts from the bound channel index, not from the name hash, so the curve must be
// bound first.
core::string BlendshapePropertyBinding::AttributeToSerializedPath(const BoundCurve& bind) const
{
    return core::string(kBlendShapeWeightPathPrefix) + IntToString(int32_t(bind.boundAttribute)).c_str() +
           "]";
}

// ---- Material slots.

bool RendererAnimationBinding::GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                               GenericBinding& outBinding) const
{
    // The first '[' is the last character of the prefix, so once the prefix matches, the digits
    // start at open + 1: "m_Materials.Array.data[2]" gives 2.
    const size_t open = attribute.find('[');
    if (open == core::string::npos || attribute.find(']') == core::string::npos ||
        !StartsWith(attribute.c_str(), kMaterialSlotPrefix))
        return false;
    const int index = StringToInt(attribute.c_str() + open + 1);
    if (index == -1 || !isPPtrCurve)
        return false;
    outBinding.attribute = uint32_t(index);
    return true;
}

// The slot passes through without a look at the target, so a slot the renderer lacks still binds;
// the value calls below check the range.
int RendererAnimationBinding::GetPPtrReferencedClassID(Object*, const GenericBinding& binding,
                                                       uint32_t& outBoundAttribute) const
{
    outBoundAttribute = binding.attribute;
    return kClassIDMaterial;
}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bind, int instanceID) const
{
    // SetMaterialSlot does not check its index, so the test below is what keeps the write inside
    // the list. The signed cast turns numbers from 0x80000000 up into negative ones, which the
    // test refuses too.
    Renderer* renderer = RendererTarget(bind.targetObject);
    // The list never grows from a curve.
    if (renderer != nullptr && int(bind.boundAttribute) >= 0 &&
        int(bind.boundAttribute) < renderer->GetMaterialCount())
        renderer->SetMaterialSlot(PPtr<Velto::Material>::FromInstanceID(instanceID),
                                  int(bind.boundAttribute));
}

// Returns instance id 0 when the target is no renderer or the slot does not exist.
int RendererAnimationBinding::GetPPtrValue(const BoundCurve& bind) const
{
    Renderer* renderer = RendererTarget(bind.targetObject);
    if (renderer == nullptr || int(bind.boundAttribute) < 0 ||
        int(bind.boundAttribute) >= renderer->GetMaterialCount())
        return 0;
    return renderer->GetMaterial(int(bind.boundAttribute)).GetInstanceID();
}

// ---- Material properties.

bool RendererMaterialAnimationBinding::GenerateBinding(const core::string& attribute, bool isPPtrCurve,
                                                       GenericBinding& outBinding) const
{
    if (isPPtrCurve || !StartsWith(attribute.c_str(), kMaterialPropertyPrefix))
        return false;
    const core::string rest = attribute.substr(sizeof(kMaterialPropertyPrefix) - 1);
    const size_t dot = rest.find('.');
    // Without a dot the whole rest is the name of a float property; its component bits stay 0.
    if (dot == core::string::npos)
    {
        outBinding.attribute = ShaderLab::GetPropertyNameHash(rest.c_str()) | (uint32_t(kKindFloat) << 30);
        return true;
    }
    // Exactly one letter may follow the first dot: "_Color.r" passes, "_Color.rg" and "_Color." do
    // not.
    if (rest.size() != dot + 2)
        return false;
    static const char kLetters[] = "rgbaxyzw";
    // strchr also finds the terminator when asked for a zero character, hence the second half of
    // the test below.
    const char* found = std::strchr(kLetters, rest[dot + 1]);
    if (found == nullptr || *found == '\0')
        return false;
    // The position in the letter list gives both parts: g is 1, so component 1 of a colour; z is
    // 6, so component 6 % 4 = 2 of a vector. The top four bits become 5 for g and 2 for z.
    const int letter = int(found - kLetters);
    const uint32_t component = uint32_t(letter % 4);
    const uint32_t kind = letter < 4 ? kKindColor : kKindVector;
    const core::string name = rest.substr(0, dot);
    // The hash is combined without a mask, so it has to fit the low 28 bits or it would spill into
    // component and kind.
    outBinding.attribute = ShaderLab::GetPropertyNameHash(name.c_str()) | (component << 28) | (kind << 30);
    return true;
}

// Swaps the name hash for the property id and keeps the top four bits, so the value calls need no
// lookup by name. The target plays no part.
int RendererMaterialAnimationBinding::GetPPtrReferencedClassID(Object*, const GenericBinding& binding,
                                                               uint32_t& outBoundAttribute) const
{
    const int id = ShaderLab::FindPropertyIdByNameHash(binding.attribute & kNameBits);
    outBoundAttribute = (uint32_t(id) & kNameBits) | (binding.attribute & 0xF0000000u);
    return kFloatCurveClassID;
}

// The property block wins over the materials, as it holds what SetFloatValue wrote. A property
// missing from the block falls through to the first material that has it, which gives a curve its
// starting value before anything was animated.
float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bind) const
{
    Renderer* renderer = RendererTarget(bind.targetObject);
    if (renderer == nullptr)
        return 0.0F;
    const ShaderLab::FastPropertyName id = PropertyOf(bind.boundAttribute);
    const int component = int((bind.boundAttribute >> 28) & 3u);
    const int kind = int(bind.boundAttribute >> 30);
    if (const MaterialPropertyBlock* block = renderer->GetCustomProperties())
    {
        if (kind == kKindVector)
        {
            if (const float* vector = block->GetVector(id))
                return vector[component];
        }
        else if (kind == kKindColor)
        {
            ColorRGBAf color;
            if (block->GetColor(id, color))
                return color.GetPtr()[component];
        }
        else if (kind == kKindFloat)
        {
            if (const float* value = block->GetFloat(id))
                return *value;
        }
    }
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        Velto::Material* material = renderer->GetMaterial(i);
        if (material == nullptr || !material->HasProperty(id))
            continue;
        // Materials hand out vectors and colours through the same four-float call, unlike the
        // block, which keeps separate getters.
        if (kind == kKindVector || kind == kKindColor)
            return material->GetColor(id).GetPtr()[component];
        if (kind == kKindFloat)
            return material->GetFloat(id);
    }
    return 0.0F;
}

// Writes into the renderer's own block and leaves the materials alone, so other renderers sharing
// them do not change. One call touches one of the four components; a full colour takes four
// curves.
void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    Renderer* renderer = RendererTarget(bind.targetObject);
    if (renderer == nullptr)
        return;
    MaterialPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
    const ShaderLab::FastPropertyName id = PropertyOf(bind.boundAttribute);
    const int component = int((bind.boundAttribute >> 28) & 3u);
    const int kind = int(bind.boundAttribute >> 30);
    if (kind == kKindVector)
        block.ReplaceOrAddComponent(id, value, 4, component);
    else if (kind == kKindColor)
        block.ReplaceOrAddColorComponent(id, value, 4, component);
    else if (kind == kKindFloat)
        block.ReplaceOrAddFloat(id, value);
    // GetOrCreatePropertyBlock leaves the rehash to whoever writes into the block.
    renderer->UpdatePropertyBlockHash();
}

// ---- Life.

void InitializeRendererAnimationBindings()
{
    // Both are registered for the same class and are told apart by their type number.
    Create(s_MaterialSlotBinding, kClassIDRenderer, kRendererMaterialSlotBindingType);
    Create(s_MaterialPropertyBinding, kClassIDRenderer, kRendererMaterialPropertyBindingType);
}

// Destroy skips a null pointer, so this may follow an initialisation that did not happen.
void CleanupRendererAnimationBindings()
{
    Destroy(s_MaterialSlotBinding, kRendererMaterialSlotBindingType);
    Destroy(s_MaterialPropertyBinding, kRendererMaterialPropertyBindingType);
}

// Kept apart from the pair above because SkinnedMeshRenderer::InitializeClass calls it, with that
// class's own id.
void InitializeBlendShapeAnimationBinding()
{
    Create(s_BlendShapeBinding, kClassIDSkinnedMeshRenderer, kBlendShapeBindingType);
}

void CleanupBlendShapeAnimationBinding()
{
    Destroy(s_BlendShapeBinding, kBlendShapeBindingType);
}
