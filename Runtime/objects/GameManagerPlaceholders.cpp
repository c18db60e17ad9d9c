/*
 * Gives four manager classes their serialization code through one macro, which defines a transfer
 * that forwards to the base class and then applies the serialize macro to it.
 */
#include "Runtime/objects/GameManagerPlaceholders.h"

#include "Runtime/objects/SerializeMacros.h"

// No fields of their own yet: each transfers only what its base does.
#define VELTO_PLACEHOLDER_MANAGER_SERIALIZE(Name)                                                            \
    template <class TransferFunction> void Name::Transfer(TransferFunction& transfer)                        \
    {                                                                                                        \
        Super::Transfer(transfer);                                                                           \
    }                                                                                                        \
    IMPLEMENT_OBJECT_SERIALIZE(Name)

namespace standin
{
// The macro names the class unqualified, so it must expand inside the namespace that declares it;
// elsewhere the name would not reach this class.
VELTO_PLACEHOLDER_MANAGER_SERIALIZE(PhysicsManager)
}
namespace standin
{
VELTO_PLACEHOLDER_MANAGER_SERIALIZE(NavMeshLayers)
}
namespace standin
{
// The base here is LevelGameManager, whose own Transfer adds no field and passes the call further
// up.
VELTO_PLACEHOLDER_MANAGER_SERIALIZE(HaloManager)
}
namespace standin
{
VELTO_PLACEHOLDER_MANAGER_SERIALIZE(NavMeshSettings)
}
