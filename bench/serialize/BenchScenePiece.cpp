/*
 * Describes the benchmark piece's serialized fields and registers its class with the object
 * system. Registration runs inside a function-local static, so it happens on the first call and
 * later calls return at once; it has to run before pieces are created or loaded.
 */
#include "bench/serialize/BenchSceneFile.h"

#include "Runtime/objects/SerializeMacros.h"
#include "bench/support/BenchMemory.h"

namespace bench_scene
{
template <class TransferFunction> void BenchScenePiece::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(weight, "weight");
}
IMPLEMENT_OBJECT_SERIALIZE(BenchScenePiece)

void RegisterSceneClasses()
{
    static const bool s_Registered = []
    {
        StartBenchPlayerMemory();
        // Skipped when the component class is already known, so the engine callbacks are not
        // registered twice.
        if (Object::FindClassInfo(kClassIDComponent) == nullptr)
        {
            RegisterAllClassCallbacks();
            Object::RegisterAllClasses();
        }
        Object::RegisterClassInfo(kClassIDBenchScenePiece, kClassIDComponent, "BenchScenePiece",
                                  int(sizeof(BenchScenePiece)), &ProduceObject<BenchScenePiece>, false);
        Object::RegisterAllClasses();
        InitializeConstantStringPool();
        Velto::GameObject::InitializeMessageIdentifiers();
        Velto::GameObject::InitializeMessageHandlers();
        return true;
    }();
    (void)s_Registered;
}
} // namespace bench_scene
