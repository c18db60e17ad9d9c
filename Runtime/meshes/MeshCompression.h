#pragma once
// Packed bit vectors and the compressed mesh form. Codes are written one after another from bit 0
// of byte 0 upward, least significant bit first, with no padding.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/memory/MemoryLabels.h"

class Mesh;

// Float form: codes over [m_Start, m_Start + m_Range].
struct PackedFloatBits
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0F;
    float m_Start = 0.0F;
    uint8_t m_BitSize = 0;
    DynamicArray<uint8_t> m_Data{kMemVertexData};

    // values: chunkCount chunks, chunkStride bytes apart, of itemsPerChunk floats each.
    void Encode(const float* values, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                bool adjustBitSize);
    // chunkCount -1: m_NumItems / itemsPerChunk. The caller checks the range with IsValid.
    void Decode(float* destination, int itemsPerChunk, int chunkStride, int start = 0,
                int chunkCount = -1) const;
    // Width at most 32 and data bytes for every code.
    bool IsValid() const;
    bool IsEmpty() const { return m_NumItems == 0; }
    void Clear();

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Integer form.
struct PackedIntBits
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    DynamicArray<uint8_t> m_Data{kMemVertexData};

    void Encode(const uint32_t* values, int count);
    void Encode(const uint16_t* values, int count);
    // m_NumItems values.
    void Decode(uint32_t* destination) const;
    void Decode(uint16_t* destination) const;
    bool IsValid() const;
    bool IsEmpty() const { return m_NumItems == 0; }
    void Clear();

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Quaternion form: 32 bits per rotation (3-bit header, 9 + 10 + 10 bits).
struct PackedQuatBits
{
    uint32_t m_NumItems = 0;
    DynamicArray<uint8_t> m_Data{kMemVertexData};

    void Encode(const Quaternionf* values, int count);
    void Decode(Quaternionf* destination) const;
    bool IsValid() const { return uint64_t(m_Data.Size()) >= uint64_t(m_NumItems) * 4; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }
};

struct CompressedMesh
{
    PackedFloatBits m_Vertices;
    PackedFloatBits m_UV;
    PackedFloatBits m_BindPoses;
    PackedFloatBits m_Normals;
    PackedIntBits m_NormalSigns;
    PackedFloatBits m_Tangents;
    PackedIntBits m_TangentSigns;
    PackedIntBits m_Weights;
    PackedIntBits m_BoneIndices;
    PackedIntBits m_Triangles;
    PackedIntBits m_Colors;

    // From the mesh at a compression level (1 to 3). The mesh is not changed.
    void Compress(const Mesh& mesh, int compression);
    // Replaces the mesh's index buffer, vertex data, bind poses and skin. False, with the mesh's
    // geometry left empty, when the vectors do not describe one consistent mesh.
    bool Decompress(Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};

// The entry points the mesh's transfers call.
void EncodeCompressedMesh(CompressedMesh& compressed, const Mesh& mesh, int compression);
bool DecodeCompressedMesh(const CompressedMesh& compressed, Mesh& mesh);
