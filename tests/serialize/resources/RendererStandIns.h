#pragma once
// The mesh filter and mesh renderer live above this layer: stand-ins with their ids, registry
// names and reference fields take their rows in this binary, so the unused-asset walk follows
// them through their transfers as it follows every class without a case of its own.
#include <vector>

#include "Runtime/objects/Component.h"
#include "Runtime/objects/MeshReference.h"
#include "Runtime/objects/PPtr.h"

namespace unused_assets_test
{
class MeshFilterStandIn : public Velto::Component
{
public:
    typedef Velto::Component Super;
    static constexpr bool kIsAbstractClass = false;
    static int GetClassIDStatic() { return kClassIDMeshFilter; }
    static const char* GetClassStringStatic() { return "MeshFilter"; }
    int GetClassIdSlot() const override { return kClassIDMeshFilter; }
    DECLARE_OBJECT_SERIALIZE()

    MeshFilterStandIn(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~MeshFilterStandIn() override {}
    void SetSharedMesh(const PPtr<Mesh>& mesh) { m_Mesh = mesh; }

private:
    PPtr<Mesh> m_Mesh;
};

class MeshRendererStandIn : public Velto::Component
{
public:
    typedef Velto::Component Super;
    static constexpr bool kIsAbstractClass = false;
    static int GetClassIDStatic() { return kClassIDMeshRenderer; }
    static const char* GetClassStringStatic() { return "MeshRenderer"; }
    int GetClassIdSlot() const override { return kClassIDMeshRenderer; }
    DECLARE_OBJECT_SERIALIZE()

    MeshRendererStandIn(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~MeshRendererStandIn() override {}
    void SetMaterialSlot(const PPtr<Object>& material, int index)
    {
        if (m_Materials.size() <= size_t(index))
            m_Materials.resize(size_t(index) + 1);
        m_Materials[size_t(index)] = material;
    }

private:
    std::vector<PPtr<Object>> m_Materials;
};
} // namespace unused_assets_test
