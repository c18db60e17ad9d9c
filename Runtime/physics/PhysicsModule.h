#pragma once
// The physics module behind IPhysics, and mesh cooking: a Mesh becomes the kit's triangle- or
// convex-mesh data through MemoryStream, an in-memory kit stream.
#include <cstdint>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/physics/IPhysics.h"

class Mesh;
class Matrix4x4f;

// Reads are bounded by what the stream holds: the written bytes, or the whole of the external
// memory it was made over. Over external memory the stream copies before its first store, so the
// caller's bytes are never written or freed; only buffers the stream owns are freed.
class MemoryStream : public NxStream
{
public:
    // With data: reads that memory (length bytes), owns nothing. Without: owns length bytes.
    MemoryStream(const void* data, uint32_t length);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint8_t readByte() const override;
    uint16_t readWord() const override;
    uint32_t readDword() const override;
    float readFloat() const override;
    double readDouble() const override;
    // Nothing is copied, and the position stays, when fewer than size bytes remain.
    void readBuffer(void* buffer, uint32_t size) const override;
    uint64_t getBytesLeft() const override
    {
        return m_ReadPosition < Readable() ? Readable() - m_ReadPosition : 0;
    }
    NxStream& storeByte(uint8_t value) override;
    NxStream& storeWord(uint16_t value) override;
    NxStream& storeDword(uint32_t value) override;
    NxStream& storeFloat(float value) override;
    NxStream& storeDouble(double value) override;
    NxStream& storeBuffer(const void* buffer, uint32_t size) override;

    uint32_t GetReadPosition() const { return m_ReadPosition; }
    uint32_t GetWriteSize() const { return m_WriteSize; }
    uint32_t GetCapacity() const { return m_Capacity; }
    const uint8_t* GetBuffer() const { return m_Buffer; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

private:
    // The bytes a read may reach.
    uint32_t Readable() const { return m_External ? m_Capacity : m_WriteSize; }
    bool Grow(uint32_t needed);

    bool m_OwnsBuffer;
    bool m_External;
    mutable uint32_t m_ReadPosition;
    uint32_t m_WriteSize;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};

// The cooking of IPhysics 12: the collision data, welded, optionally transformed, cooked into the
// stream (a lone triangle is cooked twice).
bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t flags, MemoryStream& stream);

class PhysicsModule : public IPhysics
{
public:
    Vector3f GetGravity() override;
    void* CreateNxMeshFromStream(bool convex, MemoryStream& stream) override;
    void ReleaseNxTriangleMesh(physicskit::NxTriangleMesh& mesh) override;
    void ReleaseNxConvexMesh(physicskit::NxConvexMesh& mesh) override;
    bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t flags,
                  MemoryStream& stream) override;
    void* CreateNxMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t flags) override;
    MemoryStream* CookMeshIntoNewStream(Mesh& mesh, bool convex) override;
    void DeleteMemoryStream(MemoryStream* stream) override;
    void ReleaseHeightField(physicskit::NxHeightField& field) override;
    physicskit::NxHeightField* CreateHeightField(const NxHeightFieldDesc& desc) override;
};
