// The serialize tests use meshes as plain named assets (built-in resources, unused-asset walks).
// The mesh class lives above this layer, so a stand-in with the mesh's id, registry name and base
// takes its row in this binary.
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
class MeshStandIn : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr bool kIsAbstractClass = false;
    static int GetClassIDStatic() { return kClassIDMesh; }
    static const char* GetClassStringStatic() { return "Mesh"; }
    int GetClassIdSlot() const override { return kClassIDMesh; }
    DECLARE_OBJECT_SERIALIZE()

    MeshStandIn(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~MeshStandIn() override {}
};

template <class TransferFunction> void MeshStandIn::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(MeshStandIn)

// Attached before any test registers the class table.
const bool s_Attached = (AttachBuiltClass(kClassIDMesh, &DescribeBuiltClass<MeshStandIn>), true);
} // namespace
