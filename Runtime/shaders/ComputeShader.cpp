/*
 * Turns the serialized kernels and constant buffer descriptions of a compute shader into device
 * programs, device buffers and one binding table per kernel, and wraps single device compute
 * buffers. Loading tears down the old runtime data and builds it anew. The shader's parameter
 * setters change only memory on the CPU side: constant bytes with a dirty bit per buffer, and
 * resource ids in a kernel's table. A dispatch hands all of that to the device before it starts
 * the program. Names are resolved by linear search, and the index found is also the index into the
 * parallel runtime arrays.
 */
#include "Runtime/shaders/ComputeShader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
void ReportComputeError(const std::string& message)
{
    LogMessage(message.c_str(), 0, __FILE__, __LINE__, 1);
}

template <class List> bool FitsBindings(const List& list, const char* listName, const char* kernelName)
{
    if (list.size() <= size_t(kMaxComputeBindings))
        return true;
    ReportComputeError(FormatString("Compute shader kernel '%s' lists %d %s; at most %d are supported",
                                    kernelName, int(list.size()), listName, int(kMaxComputeBindings)));
    return false;
}

template <class List> int FindByName(const List& list, ShaderLab::FastPropertyName name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return int(i);
    return -1;
}
} // namespace

// Starts in the torn-down state, with no kernels and no created buffers, because the first load
// calls DestroyRuntimeData before anything was created.
ComputeShader::ComputeShader(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_KernelBindings(nullptr), m_KernelCount(0),
      m_ConstantData(kMemDynamicArray), m_ConstantDataSize(0), m_DirtyMask(0), m_CreatedCBCount(0)
{
    std::fill(m_CBOffsets, m_CBOffsets + kMaxComputeBindings, 0);
    std::fill(m_CBSizes, m_CBSizes + kMaxComputeBindings, 0);
    std::fill(m_CBIDs, m_CBIDs + kMaxComputeBindings, 0);
}

ComputeShader::~ComputeShader()
{
    DestroyRuntimeData();
}

void ComputeShader::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    DestroyRuntimeData();
    CreateRuntimeData();
}

// Expects the torn-down state, as it overwrites the pointers without freeing them. The limits are
// checked before the first allocation, so a refusal leaves no kernels and DispatchComputeShader
// returns early.
bool ComputeShader::CreateRuntimeData()
{
    // The bindings are fixed arrays of 16: a shader that lists more is refused whole.
    const char* shaderName = GetName();
    if (m_ConstantBuffers.size() > size_t(kMaxComputeBindings))
    {
        ReportComputeError(
            FormatString("Compute shader '%s' has %d constant buffers; at most %d are supported", shaderName,
                         int(m_ConstantBuffers.size()), int(kMaxComputeBindings)));
        return false;
    }
    for (const ComputeShaderCB& cb : m_ConstantBuffers)
    {
        if (cb.byteSize < 0 || cb.byteSize > kMaxComputeConstantBufferSize)
        {
            ReportComputeError(
                FormatString("Compute shader '%s': constant buffer '%s' has an invalid size %d", shaderName,
                             cb.name.GetName(), cb.byteSize));
            return false;
        }
    }
    for (const ComputeShaderKernel& kernel : m_Kernels)
    {
        const char* kernelName = kernel.name.GetName();
        if (!FitsBindings(kernel.cbs, "constant buffers", kernelName) ||
            !FitsBindings(kernel.textures, "textures", kernelName) ||
            !FitsBindings(kernel.builtinSamplers, "samplers", kernelName) ||
            !FitsBindings(kernel.inBuffers, "input buffers", kernelName) ||
            !FitsBindings(kernel.outBuffers, "output buffers", kernelName))
            return false;
    }

    GfxDevice* device = GetGfxDeviceUnchecked();
    m_KernelCount = int32_t(m_Kernels.size());
    if (m_KernelCount > 0)
    {
        m_KernelBindings = static_cast<ComputeKernelBindings*>(
            MallocWithLabel(sizeof(ComputeKernelBindings) * size_t(m_KernelCount), 16, GetAllocationLabel(),
                            0, __FILE__, __LINE__));
        std::memset(m_KernelBindings, 0, sizeof(ComputeKernelBindings) * size_t(m_KernelCount));
    }
    for (int k = 0; k < m_KernelCount; ++k)
    {
        const ComputeShaderKernel& kernel = m_Kernels[size_t(k)];
        ComputeKernelBindings& bindings = m_KernelBindings[k];
        bindings.program = device != nullptr
                               ? device->CreateComputeProgram(kernel.code.Data(), int(kernel.code.Size()))
                               : nullptr;
        // The memory was zeroed, but 0 counts as a bind point, so -1 has to mark the buffers this
        // kernel does not use.
        std::fill(bindings.cbBindPoints, bindings.cbBindPoints + kMaxComputeBindings, -1);
        for (const ComputeShaderResource& cb : kernel.cbs)
        {
            // The table is indexed by the shader's buffer list, not the kernel's: a kernel that
            // lists only the shader's third buffer, at bind point 0, gets -1, -1, 0 and then -1. A
            // name the shader does not have is skipped.
            const int index = FindByName(m_ConstantBuffers, cb.name);
            if (index >= 0)
                bindings.cbBindPoints[index] = cb.bindPoint;
        }
        for (size_t j = 0; j < kernel.textures.size(); ++j)
            bindings.textureBindPoints[j] = kernel.textures[j].bindPoint;
        // Bind point in the low half, sampler in the high half: bind point 3 and sampler 5 give
        // 0x00050003. The bind point must fit in 16 bits or it would run into the sampler.
        for (size_t j = 0; j < kernel.builtinSamplers.size(); ++j)
            bindings.samplers[j] = uint32_t(kernel.builtinSamplers[j].bindPoint) |
                                   (uint32_t(kernel.builtinSamplers[j].sampler) << 16);
        for (size_t j = 0; j < kernel.inBuffers.size(); ++j)
            bindings.inputBindPoints[j] = kernel.inBuffers[j].bindPoint;
        for (size_t j = 0; j < kernel.outBuffers.size(); ++j)
            bindings.outputBindPoints[j] = uint32_t(kernel.outBuffers[j].bindPoint);
    }

    m_DirtyMask = 0;
    m_ConstantDataSize = 0;
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        // All buffers lie back to back in one block: sizes 64, 16 and 32 give offsets 0, 64 and 80
        // and a total of 112.
        m_CBSizes[i] = m_ConstantBuffers[i].byteSize;
        m_CBOffsets[i] = m_ConstantDataSize;
        m_ConstantDataSize += m_ConstantBuffers[i].byteSize;
    }
    m_ConstantData.ResizeFill(uint32_t(m_ConstantDataSize), 0);
    if (device != nullptr)
    {
        // Remembered so that teardown destroys exactly the buffers made here, even after new data
        // has been transferred into the list.
        m_CreatedCBCount = int32_t(m_ConstantBuffers.size());
        device->CreateComputeConstantBuffers(m_CreatedCBCount, m_CBSizes, m_CBIDs);
    }
    return true;
}

void ComputeShader::DestroyRuntimeData()
{
    // Can run repeatedly, since each part is reset to its empty value. Programs go first because
    // their pointers live in the table freed next; without a device only the CPU memory is
    // released.
    GfxDevice* device = GetGfxDeviceUnchecked();
    for (int k = 0; k < m_KernelCount; ++k)
    {
        if (device != nullptr)
            device->DestroyComputeProgram(m_KernelBindings[k].program);
    }
    if (m_KernelBindings != nullptr)
        FreeWithLabel(m_KernelBindings, GetAllocationLabel());
    m_KernelBindings = nullptr;
    m_KernelCount = 0;
    if (device != nullptr && m_CreatedCBCount > 0)
        device->DestroyComputeConstantBuffers(m_CreatedCBCount, m_CBIDs);
    m_CreatedCBCount = 0;
    m_ConstantData.FreeAndReset();
    m_ConstantDataSize = 0;
    m_DirtyMask = 0;
}

int ComputeShader::FindKernel(PropertyName name) const
{
    // The result fits the kernel argument of the other methods, as the binding tables follow the
    // order of this list; the -1 of an unknown name fails their range checks.
    return FindByName(m_Kernels, name);
}

// A name that appears in several buffers is written in each. The values wait in the CPU copy,
// marked by one dirty bit per buffer, until a dispatch hands them to the device.
void ComputeShader::SetValueParam(PropertyName name, int byteCount, const void* data)
{
    if (byteCount < 0 || data == nullptr || m_ConstantData.Size() != uint32_t(m_ConstantDataSize))
        return;
    const size_t bufferCount = std::min(m_ConstantBuffers.size(), size_t(kMaxComputeBindings));
    for (size_t i = 0; i < bufferCount; ++i)
    {
        const ComputeShaderCB& cb = m_ConstantBuffers[i];
        for (const ComputeShaderParam& param : cb.params)
        {
            if (param.name != name)
                continue;
            // Offsets are unsigned and the sum 64-bit: a negative or huge offset from a file can
            // never land outside the buffer.
            const uint64_t offset = uint32_t(param.offset);
            // In a 64 byte buffer, 4 bytes at offset 60 end at 64 and pass; 8 bytes would end at
            // 68, which ends the call before this buffer is touched.
            if (offset >= uint64_t(uint32_t(cb.byteSize)) ||
                offset + uint64_t(byteCount) > uint64_t(uint32_t(cb.byteSize)))
                return;
            m_DirtyMask |= 1u << i;
            std::memcpy(m_ConstantData.Data() + m_CBOffsets[i] + offset, data, size_t(byteCount));
        }
    }
}

void ComputeShader::SetTextureParam(int kernel, PropertyName name, int textureID)
{
    if (kernel < 0 || kernel >= m_KernelCount)
        return;
    const ComputeShaderKernel& source = m_Kernels[size_t(kernel)];
    ComputeKernelBindings& bindings = m_KernelBindings[kernel];
    const int texture = FindByName(source.textures, name);
    if (texture >= 0)
        bindings.textureIDs[texture] = textureID;
    const int output = FindByName(source.outBuffers, name);
    if (output >= 0)
    {
        bindings.outputTextureIDs[output] = textureID;
        // The top bit records that the output was last set to a texture: bind point 2 becomes
        // 0x80000002. SetBufferParam clears it. Both ids stay stored, so the bit tells which one
        // is current.
        bindings.outputBindPoints[output] |= 0x80000000u;
    }
}

void ComputeShader::SetBufferParam(int kernel, PropertyName name, int bufferID)
{
    if (kernel < 0 || kernel >= m_KernelCount)
        return;
    const ComputeShaderKernel& source = m_Kernels[size_t(kernel)];
    ComputeKernelBindings& bindings = m_KernelBindings[kernel];
    const int input = FindByName(source.inBuffers, name);
    if (input >= 0)
        bindings.inputBufferIDs[input] = bufferID;
    const int output = FindByName(source.outBuffers, name);
    if (output >= 0)
    {
        bindings.outputBufferIDs[output] = bufferID;
        bindings.outputBindPoints[output] &= ~0x80000000u;
    }
}

void ComputeShader::DispatchComputeShader(int kernel, int threadsX, int threadsY, int threadsZ)
{
    if (!gGraphicsCaps.hasComputeShader)
    {
        ReportComputeError("Platform does not support compute shaders");
        return;
    }
    // The unsigned comparison also catches negative values: -1 becomes 4294967295, which is above
    // any kernel count.
    if (unsigned(kernel) >= unsigned(m_KernelCount))
        return;
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    const ComputeShaderKernel& source = m_Kernels[size_t(kernel)];
    const ComputeKernelBindings& bindings = m_KernelBindings[kernel];
    const int bufferCount = int(m_ConstantBuffers.size());
    device->UpdateComputeConstantBuffers(bufferCount, m_CBIDs, m_DirtyMask, m_CBSizes, m_ConstantData.Data(),
                                         bindings.cbBindPoints);
    const ComputeResourceBindings resources = {int32_t(source.textures.size()),
                                               bindings.textureIDs,
                                               bindings.textureBindPoints,
                                               int32_t(source.builtinSamplers.size()),
                                               bindings.samplers,
                                               int32_t(source.inBuffers.size()),
                                               bindings.inputBufferIDs,
                                               bindings.inputBindPoints,
                                               int32_t(source.outBuffers.size()),
                                               bindings.outputBufferIDs,
                                               bindings.outputTextureIDs,
                                               bindings.outputBindPoints};
    device->UpdateComputeResources(resources);
    device->DispatchComputeProgram(bindings.program, threadsX, threadsY, threadsZ);
    // Only buffers this kernel binds count as uploaded. With dirty bits 0 and 2 set and a kernel
    // that uses buffer 0 alone, bit 2 stays set for the kernel that needs it.
    for (int i = 0; i < bufferCount; ++i)
        if (bindings.cbBindPoints[i] >= 0)
            m_DirtyMask &= ~(1u << i);
}

template <class TransferFunction> void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only these two lists are stored besides the base class's data; OnLoaded derives the rest.
    // The order of the calls is the order of the fields in the data.
    transfer.Transfer(m_Kernels, "kernels");
    transfer.Transfer(m_ConstantBuffers, "constantBuffers");
}

IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)

ComputeBuffer::ComputeBuffer(int count, int stride, uint32_t flags)
    : m_Count(count), m_Stride(stride), m_Flags(flags), m_BufferID(0)
{
    GfxDevice& device = GetGfxDevice();
    m_BufferID = device.AllocateComputeBufferId();
    device.CreateComputeBuffer(m_BufferID, count, stride, flags);
}

ComputeBuffer::~ComputeBuffer()
{
    if (GfxDevice* device = GetGfxDeviceUnchecked())
    {
        // The id is given back last, so it cannot be handed out again while its buffer still
        // exists.
        device->DestroyComputeBuffer(m_BufferID);
        device->ReleaseComputeBufferId(m_BufferID);
    }
    m_BufferID = 0;
}

// Cuts a byte count to the buffer's size and then to whole elements. With 10 elements of 12 bytes,
// 500 becomes 120 and 100 becomes 96. The 64-bit product matters: 70000 elements of 40000 bytes
// would overflow an int.
int ComputeBuffer::ClampedByteCount(int size) const
{
    if (m_Stride <= 0)
        return 0;
    const int64_t whole = std::min<int64_t>(size, int64_t(std::max(0, m_Count)) * m_Stride);
    return int(whole - whole % m_Stride);
}

void ComputeBuffer::SetData(const void* data, int size)
{
    if (data == nullptr || size <= 0 || m_BufferID == 0)
        return;
    GetGfxDevice().SetComputeBufferData(m_BufferID, data, ClampedByteCount(size));
}

void ComputeBuffer::GetData(void* destination, int size)
{
    if (destination == nullptr || size <= 0 || m_BufferID == 0)
        return;
    GetGfxDevice().GetComputeBufferData(m_BufferID, destination, ClampedByteCount(size));
}

// Does nothing unless both buffers exist and the source has flag 2 or 4 set: source flags of 1 are
// ignored, 5 pass.
void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, int destinationOffset)
{
    if (source == nullptr || source->m_BufferID == 0 || destination == nullptr ||
        destination->m_BufferID == 0 || (source->m_Flags & (2u | 4u)) == 0)
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_BufferID, destination->m_BufferID, destinationOffset);
}
