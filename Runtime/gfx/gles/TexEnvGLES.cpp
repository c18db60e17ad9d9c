/*
 * Binds the fixed-function texture stages of a pass and switches the device to fixed-function
 * drawing. A combiner set is a small record that borrows the pass's stage array.
 * SetTextureCombiners looks the stages up in the property sheets, collects bindings and colours in
 * temporary buffers and hands them to ApplyTextureCombiners. That method binds unit by unit
 * through SetTexture and SetTextureTransform, then writes colours and combiner words into the unit
 * records of m_State, the mirror that the rest of the device reads.
 */
#include "Runtime/gfx/gles/TexEnvGLES.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

namespace ShaderLab
{
// Ids start at -1, the mark for no property, so a new stage refers to no texture, matrix or colour
// until it is filled in.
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

// The stage's texture environment (from the sheet, the global sheet or the device's built-ins)
// fills the binding with the stage's texture matrix property.
void PrepareStageBinding(const ShaderLab::PropertySheet* props, const ShaderLab::TextureStage& stage,
                         int unit, TextureBinding& binding)
{
    // Fields that the lookup leaves alone must read as zero, not as leftover stack bytes.
    std::memset(&binding, 0, sizeof(binding));
    const void* location = nullptr;
    GetGpuProgramValueLookups().getTexture(props, stage.textureProperty, kTexDimAny, unit,
                                           stage.matrixProperty, binding, location);
}

// A buffer of count records on the stack when it fits, else on the temporary label.
template <class T> class StageBuffer
{
public:
    // The local array holds 124 * 16 = 1984 bytes, so 124 four-float colours stay on the stack and
    // 125 go to the heap. No constructors run: callers write an element before they read it.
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
    // A copy would point into the other object's local array, or free its heap block a second
    // time.
    StageBuffer(const StageBuffer&) = delete;
    StageBuffer& operator=(const StageBuffer&) = delete;

    T* Get() { return m_Data; }

private:
    alignas(16) unsigned char m_Local[kStackBlocks * 16];
    T* m_Data; // null when the temporary allocation failed
    bool m_Heap;
};
} // namespace

TextureCombiners* GfxDeviceGLES::CreateTextureCombiners(int count, const ShaderLab::TextureStage* stages,
                                                        const ShaderLab::PropertySheet*, bool, bool)
{
    // The three attributes before the texture coordinates count too, and the sum must stay below
    // the limit: with 16 attributes, 12 stages pass (15) and 13 are refused (16).
    if (count < 0 || count + kFirstTexCoordAttribute >= gGraphicsCaps.maxAttributes || (count > 0 && !stages))
        return nullptr;
    TextureCombiners* combiners = static_cast<TextureCombiners*>(
        MallocWithLabel(sizeof(TextureCombiners), alignof(TextureCombiners), kMemGfxDevice,
                        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!combiners)
        return nullptr;
    combiners->count = count;
    // Just the pointer is stored, so the array must outlive this record; deleting the record does
    // not touch it.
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
    // Stages beyond the usable units get no binding: 10 stages with 8 units give 8.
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
    // Set before the loop because SetTexture reads it: a unit below this count whose record
    // already holds the name is not bound again.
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
    // Units past the last stage may still have bits set from an earlier pass, and
    // AnyTexGenUsesPosition and AnyTexGenUsesNormal would then answer true for them.
    for (int j = units; j < maxUnits; ++j)
    {
        m_State.texGenPositionMask &= ~(1u << j);
        m_State.texGenNormalMask &= ~(1u << j);
    }
    // Fixed-function drawing from here on.
    m_State.activeProgram = nullptr;
    m_State.activeProgramParams = nullptr;
    SetActiveTextureUnitGLES(0);
}
