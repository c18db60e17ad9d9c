#include "tests/serialize/resources/RendererStandIns.h"

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace unused_assets_test
{
template <class TransferFunction> void MeshFilterStandIn::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshFilterStandIn)

template <class TransferFunction> void MeshRendererStandIn::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The vector goes whole, gaps included: setting only slot 1 leaves two elements, the first an
    // empty reference.
    transfer.Transfer(m_Materials, "m_Materials");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshRendererStandIn)

namespace
{
// Attached before any test registers the class table.
const bool s_Attached =
    (AttachBuiltClass(kClassIDMeshFilter, &DescribeBuiltClass<MeshFilterStandIn>),
     AttachBuiltClass(kClassIDMeshRenderer, &DescribeBuiltClass<MeshRendererStandIn>), true);
} // namespace
} // namespace unused_assets_test
