#pragma once
// ComputeShader (72): compiled compute kernels with the names and bind points of what each reads
// and writes, the layout of the constant buffers the kernels share, and a CPU copy of those
// buffers. ComputeBuffer: the buffer object kernels read and write. Neither OpenGL ES device runs
// compute, so a dispatch reports that and does nothing; every other call still keeps its values.
#include <cstdint>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/objects/NamedObject.h"

enum
{
    // Constant buffers of a shader, and entries of each list of a kernel.
    kMaxComputeBindings = 16,
    // The largest constant buffer a device binds.
    kMaxComputeConstantBufferSize = 65536,
};

struct ComputeShaderResource
{
    ShaderLab::FastPropertyName name;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(bindPoint, "bindPoint");
    }
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(sampler, "sampler");
        transfer.Transfer(bindPoint, "bindPoint");
    }
};

struct ComputeShaderParam
{
    ShaderLab::FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0; // bytes into its constant buffer
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(type, "type");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(arraySize, "arraySize");
        transfer.Transfer(rowCount, "rowCount");
        transfer.Transfer(colCount, "colCount");
    }
};

struct ComputeShaderCB
{
    ShaderLab::FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(byteSize, "byteSize");
        transfer.Transfer(params, "params");
    }
};

struct ComputeShaderKernel
{
    ShaderLab::FastPropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    DynamicArray<uint8_t> code{kMemDynamicArray};

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(cbs, "cbs");
        transfer.Transfer(textures, "textures");
        transfer.Transfer(builtinSamplers, "builtinSamplers");
        transfer.Transfer(inBuffers, "inBuffers");
        transfer.Transfer(outBuffers, "outBuffers");
        transfer.Transfer(code, "code", 1);
    }
};

// What a dispatch hands to the device: one kernel's bindings, each list up to 16 entries.
struct ComputeResourceBindings
{
    int32_t textureCount;
    const int32_t* textureIDs;
    const int32_t* textureBindPoints;
    int32_t samplerCount;
    const uint32_t* samplers;
    int32_t inputCount;
    const int32_t* inputBufferIDs;
    const int32_t* inputBindPoints;
    int32_t outputCount;
    const int32_t* outputBufferIDs;
    const int32_t* outputTextureIDs;
    const uint32_t* outputBindPoints;
};

struct ComputeKernelBindings
{
    ComputeProgram* program;
    int32_t cbBindPoints[kMaxComputeBindings]; // per constant buffer of the shader; -1 unbound
    int32_t textureBindPoints[kMaxComputeBindings];
    int32_t textureIDs[kMaxComputeBindings];
    uint32_t samplers[kMaxComputeBindings]; // bind point | sampler << 16
    int32_t inputBindPoints[kMaxComputeBindings];
    int32_t inputBufferIDs[kMaxComputeBindings];
    uint32_t outputBindPoints[kMaxComputeBindings]; // bit 31: a texture is bound there
    int32_t outputBufferIDs[kMaxComputeBindings];
    int32_t outputTextureIDs[kMaxComputeBindings];
};

class ComputeShader : public NamedObject
{
    DECLARE_OBJECT_CLASS(ComputeShader, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef ShaderLab::FastPropertyName PropertyName;

    ComputeShader(int memLabel, int creationMode);
    ~ComputeShader() override;

    void OnLoaded(int loadMode) override;

    // False (reported, nothing created) for a shader with more than 16 constant buffers, a
    // kernel list longer than 16, or a constant buffer outside 0..64 KiB.
    bool CreateRuntimeData();
    void DestroyRuntimeData();

    int FindKernel(PropertyName name) const;
    void SetValueParam(PropertyName name, int byteCount, const void* data);
    void SetTextureParam(int kernel, PropertyName name, int textureID);
    void SetBufferParam(int kernel, PropertyName name, int bufferID);
    void DispatchComputeShader(int kernel, int threadsX, int threadsY, int threadsZ);

    std::vector<ComputeShaderKernel>& GetKernels() { return m_Kernels; }
    std::vector<ComputeShaderCB>& GetConstantBuffers() { return m_ConstantBuffers; }
    int GetKernelCount() const { return m_KernelCount; }
    const ComputeKernelBindings* GetKernelBindings() const { return m_KernelBindings; }
    const uint8_t* GetConstantData() const { return m_ConstantData.Data(); }
    int GetConstantDataSize() const { return m_ConstantDataSize; }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }

private:
    std::vector<ComputeShaderKernel> m_Kernels;
    std::vector<ComputeShaderCB> m_ConstantBuffers;
    ComputeKernelBindings* m_KernelBindings;
    int32_t m_KernelCount;
    DynamicArray<uint8_t> m_ConstantData;
    int32_t m_ConstantDataSize;
    uint32_t m_DirtyMask;
    int32_t m_CBOffsets[kMaxComputeBindings];
    int32_t m_CBSizes[kMaxComputeBindings];
    int32_t m_CBIDs[kMaxComputeBindings];
    int32_t m_CreatedCBCount; // device constant buffers to destroy
};

class ComputeBuffer
{
public:
    ComputeBuffer(int count, int stride, uint32_t flags);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    void SetData(const void* data, int size);
    void GetData(void* destination, int size);
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, int destinationOffset);

    int GetCount() const { return m_Count; }
    int GetStride() const { return m_Stride; }
    uint32_t GetFlags() const { return m_Flags; }
    int GetBufferID() const { return m_BufferID; }

private:
    // Bytes a copy of size moves: whole elements only.
    int ClampedByteCount(int size) const;

    int32_t m_Count;
    int32_t m_Stride;
    uint32_t m_Flags;
    int32_t m_BufferID;
};
