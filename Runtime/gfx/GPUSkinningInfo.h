#pragma once
// What a skinned-mesh renderer keeps on the device for skinning on the GPU: made by
// GfxDevice::CreateGPUSkinningInfo (null on devices without GPU skinning).
#include <cstdint>

class VBO;

// Channel-map bits of GPU skinning.
enum GPUSkinningChannels
{
    kGPUSkinPosition = 1 << 0,
    kGPUSkinNormal = 1 << 1,
    kGPUSkinTangent = 1 << 5,
};

class GPUSkinningInfo
{
public:
    GPUSkinningInfo()
        : m_VertexCount(0), m_ChannelMap(0), m_Stride(0), m_DestVBO(nullptr), m_BonesPerVertex(4)
    {
    }
    virtual ~GPUSkinningInfo() {}

    virtual int GetVertexCount() const { return m_VertexCount; }
    virtual uint32_t GetChannelMap() const { return m_ChannelMap; }
    virtual int GetStride() const { return m_Stride; }
    virtual VBO* GetDestVBO() const { return m_DestVBO; }
    virtual int GetBonesPerVertex() const { return m_BonesPerVertex; }
    virtual void SetVertexCount(int count) { m_VertexCount = count; }
    virtual void SetChannelMap(uint32_t map) { m_ChannelMap = map; }
    virtual void SetStride(int stride) { m_Stride = stride; }
    virtual void SetDestVBO(VBO* vbo) { m_DestVBO = vbo; }
    virtual void SetBonesPerVertex(int bones) { m_BonesPerVertex = bones; }
    // influences: per vertex an int32 index (1 bone), or weights then indices (2 or 4 bones).
    virtual void UpdateSourceData(const void* vertices, const void* influences, bool dirty) = 0;
    // matrices: boneCount column-major 4x4 matrices.
    virtual void UpdateSourceBones(int boneCount, const float (*matrices)[16]) = 0;
    // Queues the skin; with flush every queued skin runs. Returns the skins pending.
    virtual int SkinMesh(bool flush) = 0;

protected:
    int32_t m_VertexCount;
    uint32_t m_ChannelMap;
    int32_t m_Stride;
    VBO* m_DestVBO;
    int32_t m_BonesPerVertex;
};
