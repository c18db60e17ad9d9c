#include "Runtime/gfx/gles/TexEnvGLES.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/shaders/shaderlab/FastPropertyName.h"

namespace ShaderLab
{
TextureStage::TextureStage()
    : textureProperty(-1), matrixProperty(-1), colorCombiner(0x01010000u), alphaCombiner(0x01050004u),
      hasConstantColor(0)
{
    for (ShaderStateValue& c : constantColor.components)
        c = {0.0f, -1};
    constantColor.colorPropertyID = -1;
}
} // namespace ShaderLab

namespace
{
// Texture coordinates take the vertex attributes from 3 upward.
const int kFirstTexCoordAttribute = 3;
// Buffers of up to this many 16-byte blocks stay on the stack.
const int kStackBlocks = 124;

bool IsBuiltinVector(const ShaderLab::FastPropertyName& name)
{
    return name.IsBuiltinVector() && name.BuiltinIndex() < ShaderLab::kShaderVecCount && GfxDeviceExists();
}

// Ordinary properties are answered by the property sheets; until a sheet is consulted by id such
// a property reads as not found, 0 and (0, 0, 0, 0), as in the graphics helpers. Built-in
// vectors come from the device.
float LookupFloat(const ShaderLab::PropertySheet*, int propertyID)
{
    ShaderLab::FastPropertyName name;
    name.index = propertyID;
    if (IsBuiltinVector(name))
        return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(name.BuiltinIndex()).x;
    return 0.0f;
}

Vector4f LookupVector(const ShaderLab::PropertySheet*, int propertyID)
{
    ShaderLab::FastPropertyName name;
    name.index = propertyID;
    if (IsBuiltinVector(name))
        return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(name.BuiltinIndex());
    return Vector4f();
}

// The sheet's texture environment of the stage fills the binding; without one the stage binds no
// texture through an identity 2D binding.
void PrepareStageBinding(const ShaderLab::PropertySheet*, const ShaderLab::TextureStage&, int unit,
                         TextureBinding& binding)
{
    std::memset(&binding, 0, sizeof(binding));
    binding.unitValue = unit;
    binding.flags = static_cast<uint16_t>(kTexDim2D | TextureBinding::kIdentityMatrixBit);
    for (int i = 0; i < 16; ++i)
        binding.matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// A buffer of count records on the stack when it fits, else on the temporary label.
template <class T> class StageBuffer
{
public:
    explicit StageBuffer(int count) : m_Data(reinterpret_cast<T*>(m_Local)), m_Heap(false)
    {
        const size_t bytes = sizeof(T) * static_cast<size_t>(count);
        if (bytes > sizeof(m_Local))
        {
            m_Data = static_cast<T*>(MallocWithLabel(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
            m_Heap = true;
        }
    }
    ~StageBuffer()
    {
        if (m_Heap)
            FreeWithLabel(m_Data, kMemTempAlloc);
    }
    StageBuffer(const StageBuffer&) = delete;
    StageBuffer& operator=(const StageBuffer&) = delete;

    T* Get() { return m_Data; }

private:
    alignas(16) unsigned char m_Local[kStackBlocks * 16];
    T* m_Data; // null when the temporary allocation failed
    bool m_Heap;
};
} // namespace

Vector4f ResolveCombinerColor(const ShaderStateColor& color, const ShaderLab::PropertySheet* props)
{
    if (color.colorPropertyID != -1)
        return LookupVector(props, color.colorPropertyID);
    float v[4];
    for (int i = 0; i < 4; ++i)
    {
        const ShaderStateValue& c = color.components[i];
        v[i] = c.propertyID == -1 ? c.value : LookupFloat(props, c.propertyID);
    }
    return Vector4f(v[0], v[1], v[2], v[3]);
}

TextureCombiners* GfxDeviceGLES::CreateTextureCombiners(int count, const ShaderLab::TextureStage* stages,
                                                        const ShaderLab::PropertySheet*, bool, bool)
{
    if (count < 0 || count + kFirstTexCoordAttribute >= gGraphicsCaps.maxAttributes || (count > 0 && !stages))
        return nullptr;
    TextureCombiners* combiners = static_cast<TextureCombiners*>(
        MallocWithLabel(sizeof(TextureCombiners), alignof(TextureCombiners), kMemGfxDevice,
                        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!combiners)
        return nullptr;
    combiners->count = count;
    combiners->stages = stages;
    return combiners;
}

void GfxDeviceGLES::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    FreeWithLabel(combiners, kMemGfxDevice);
    combiners = nullptr;
}

void GfxDeviceGLES::SetTextureCombiners(TextureCombiners* combiners, const ShaderLab::PropertySheet* props)
{
    if (!combiners)
        return;
    const int count = combiners->count;
    const int units =
        std::max(0, std::min(count, std::min<int>(gGraphicsCaps.maxTexImageUnits, kMaxTextureUnitsGLES)));
    StageBuffer<TextureBinding> bindings(units);
    StageBuffer<Vector4f> colors(count);
    if (!bindings.Get() || !colors.Get())
        return; // the memory manager has reported it
    for (int i = 0; i < units; ++i)
        PrepareStageBinding(props, combiners->stages[i], i, bindings.Get()[i]);
    for (int i = 0; i < count; ++i)
        colors.Get()[i] = ResolveCombinerColor(combiners->stages[i].constantColor, props);
    ApplyTextureCombiners(combiners, bindings.Get(), colors.Get());
}

void GfxDeviceGLES::ApplyTextureCombiners(TextureCombiners* combiners, const TextureBinding* bindings,
                                          const Vector4f* colors)
{
    if (!combiners)
        return;
    const int maxUnits = std::min<int>(gGraphicsCaps.maxTexImageUnits, kMaxTextureUnitsGLES);
    const int units = std::max(0, std::min(combiners->count, maxUnits));
    m_State.textureUnitsInUse = units;
    for (int j = 0; j < units; ++j)
    {
        // What ApplyTextureBinding does, on this device.
        const TextureBinding& binding = bindings[j];
        SetTexture(kShaderFragment, j, j, binding.textureID, binding.GetDimension(), binding.mipBias);
        if (j < 8)
            SetTextureTransform(j, binding.GetDimension(), binding.GetTexGenMode(),
                                binding.IsIdentityMatrix(), binding.matrix);
        TextureUnitStateGLES& record = m_State.textures[j];
        record.constantColor[0] = colors[j].x;
        record.constantColor[1] = colors[j].y;
        record.constantColor[2] = colors[j].z;
        record.constantColor[3] = colors[j].w;
        record.colorCombiner = static_cast<int32_t>(combiners->stages[j].colorCombiner);
        record.alphaCombiner = static_cast<int32_t>(combiners->stages[j].alphaCombiner);
    }
    for (int j = units; j < maxUnits; ++j)
    {
        m_State.texGenPositionMask &= ~(1u << j);
        m_State.texGenNormalMask &= ~(1u << j);
    }
    // Fixed-function drawing from here on.
    m_State.activeProgram = nullptr;
    SetActiveTextureUnitGLES(0);
}
