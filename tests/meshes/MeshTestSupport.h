/*
 * Gives mesh tests two routes to a live Mesh: built through its setters, or read from bytes. On
 * the second route a MeshFileFixture is filled in, WriteBytes turns it into a byte array and
 * ReadBytes plays that into a fresh mesh, so the fixture's Transfer has to list its fields in the
 * order the mesh reads them. MeshTest ties this together: SetUp registers the classes before any
 * mesh is created, and the meshes it creates are collected in m_Meshes for TearDown to delete.
 */
#pragma once
// Shared by the mesh tests: the class table with the mesh class attached, meshes made and freed
// per test, binary round trips through the mesh's own transfers, and a file-layout fixture whose
// fields a test sets freely to make damaged files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "tests/core/log/LogCapture.h"

inline void EnsureMeshClassesRegistered()
{
    // The initializer of a static local runs once per process, so every SetUp can call this while
    // the registration happens a single time.
    static const bool s_Registered = []
    {
        // The mesh class is attached before the callbacks and classes are registered, so that
        // those two steps can include it.
        RegisterMeshClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

template <class Writable> DynamicArray<uint8_t> WriteBytes(Writable& value, uint32_t options = 0)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.SetFlagsAndTargetPlatform(options, BinaryWriteTransfer::kNativeTargetPlatform);
    transfer.GetCachedWriter().Init(&cacher);
    // The untaken branch must not be compiled: a plain struct such as MeshFileFixture has no
    // TransferEntry. Objects write their own fields, other values go through Transfer.
    if constexpr (std::is_base_of<Object, Writable>::value)
        value.TransferEntry(transfer);
    else
        transfer.Transfer(value, "value");
    // Writing has to be completed before the array is returned, as the writer works through a
    // cache.
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Reads into an object that already exists, so a test can also load over a mesh that has content.
inline size_t ReadBytes(Object& object, const DynamicArray<uint8_t>& bytes, uint32_t options = 0)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.SetFlags(options);
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    object.TransferEntry(transfer);
    return transfer.GetCachedReader().EndReading();
}

// The mesh's serialized layout with every field free, so a test can write what no mesh would.
struct MeshFileFixture
{
    std::string name = "fixture";
    std::vector<SubMesh> subMeshes;
    std::vector<BlendShapeVertex> shapeVertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<uint32_t> boneNameHashes;
    uint32_t rootBoneNameHash = 0;
    uint8_t meshCompression = 0;
    uint8_t streamCompression = 0;
    bool isReadable = true, keepVertices = false, keepIndices = false;
    std::vector<uint8_t> indexBuffer;
    std::vector<BoneInfluence> skin;
    uint32_t currentChannels = 0;
    uint32_t vertexCount = 0;
    std::vector<ChannelInfo> vertexChannels;
    std::vector<StreamInfo> streams;
    std::vector<uint8_t> vertexBytes;
    CompressedMesh compressed;
    AABB localAABB = AABB::zero;
    int32_t usageFlags = 0;

    // Positions only (float 3), one stream, and matching bytes.
    void SetPositions(const std::vector<Vector3f>& positions)
    {
        vertexCount = uint32_t(positions.size());
        // The position channel is bit 0 here and in the stream's mask, and entry 0 of
        // vertexChannels. A test that wants a consistent file must change all three together.
        currentChannels = 1;
        // Six channel and four stream entries are written whatever is in use; the unused ones keep
        // their defaults.
        vertexChannels.assign(6, ChannelInfo());
        vertexChannels[0] = {0, 0, 0, 3};
        streams.assign(4, StreamInfo());
        streams[0].channelMask = 1;
        streams[0].stride = 12;
        // Three floats of 4 bytes each, matching the stride: four positions give 48 bytes.
        vertexBytes.resize(positions.size() * 12);
        // An empty vector may return a null data pointer, which memcpy must not get even for zero
        // bytes.
        if (!positions.empty())
            std::memcpy(vertexBytes.data(), positions.data(), vertexBytes.size());
    }
    void SetIndices(const std::vector<uint16_t>& indices)
    {
        indexBuffer.resize(indices.size() * 2);
        if (!indices.empty())
            std::memcpy(indexBuffer.data(), indices.data(), indexBuffer.size());
        // Replaces any submeshes set earlier by a single one over all the indices, so change
        // submesh fields after this call, not before.
        subMeshes.assign(1, SubMesh());
        subMeshes[0].indexCount = uint32_t(indices.size());
    }

    // The order of the calls is the order of the bytes. Moving, adding or dropping one shifts
    // every later field for the mesh that reads them.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(shapeVertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
        transfer.Transfer(bindPoses, "m_BindPose");
        transfer.Transfer(boneNameHashes, "m_BoneNameHashes");
        transfer.Transfer(rootBoneNameHash, "m_RootBoneNameHash");
        transfer.Transfer(meshCompression, "m_MeshCompression");
        transfer.Transfer(streamCompression, "m_StreamCompression");
        transfer.Transfer(isReadable, "m_IsReadable");
        transfer.Transfer(keepVertices, "m_KeepVertices");
        transfer.Transfer(keepIndices, "m_KeepIndices");
        // Padding after the run of single-byte fields, so that the index buffer starts aligned.
        transfer.Align();
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(currentChannels, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        transfer.Transfer(vertexChannels, "m_Channels");
        transfer.Transfer(streams, "m_Streams");
        // One variable serves both directions: when writing it carries the byte count out, when
        // reading it is filled in, and the vector must be resized to it before the bytes arrive.
        unsigned size = unsigned(vertexBytes.size());
        transfer.TransferTypeless(&size, "m_DataSize");
        if (transfer.IsReading())
            vertexBytes.resize(size);
        transfer.TransferTypelessData(size, vertexBytes.data());
        transfer.Align();
        transfer.Transfer(compressed, "m_CompressedMesh");
        transfer.Transfer(localAABB, "m_LocalAABB");
        transfer.Transfer(usageFlags, "m_MeshUsageFlags");
    }
};

class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMeshClassesRegistered(); }
    void TearDown() override
    {
        // The list owns its meshes. One that a test deletes itself has to be taken out with
        // Forget, or it would be deleted twice.
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        m_Meshes.clear();
    }

    Mesh* NewMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        m_Meshes.push_back(mesh);
        return mesh;
    }
    // Gives up ownership without deleting. A mesh that is not in the list changes nothing.
    void Forget(Mesh* mesh)
    {
        for (size_t i = 0; i < m_Meshes.size(); ++i)
            if (m_Meshes[i] == mesh)
                m_Meshes.erase(m_Meshes.begin() + long(i));
    }
    // A triangle list mesh over the positions.
    Mesh* NewMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& triangles)
    {
        Mesh* mesh = NewMesh();
        // Vertices go first, because SetTriangles checks the indices against the vertex count.
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        // With no triangles SetTriangles is not called at all, which leaves a mesh that has
        // vertices but no indices.
        if (!triangles.empty())
        {
            EXPECT_TRUE(mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0));
        }
        return mesh;
    }
    // Whether the load worked is left to the test, which looks at the mesh. It belongs to m_Meshes
    // like any other.
    Mesh* LoadFixture(MeshFileFixture& fixture)
    {
        DynamicArray<uint8_t> bytes = WriteBytes(fixture);
        Mesh* mesh = NewMesh();
        ReadBytes(*mesh, bytes);
        return mesh;
    }

    std::vector<Mesh*> m_Meshes;
};

// The corners run counter-clockwise seen from +z, so 0, 1, 2 and 0, 2, 3 fill the unit square and
// face +z.
inline std::vector<Vector3f> QuadPositions()
{
    return {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
}
