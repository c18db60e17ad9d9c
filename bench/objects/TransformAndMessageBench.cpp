// World position of a transform 10 deep (matrix cache warm and cold) and one message sent to
// 10 000 game objects, each beside a plain loop doing the same work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rotation.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"

namespace
{
enum
{
    kClassIDBenchReceiver = 219, // no engine class uses it
};

class BenchReceiver : public Velto::Component
{
    DECLARE_OBJECT_CLASS(BenchReceiver, Velto::Component)
public:
    BenchReceiver(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~BenchReceiver() override {}
    int received = 0;
};

// The cast is unchecked and relies on the callback being registered for kClassIDBenchReceiver
// alone. The benchmark sends the value 1, so received goes up by one per message.
void CountMessage(Object* receiver, int, MessageData* data)
{
    static_cast<BenchReceiver*>(receiver)->received += data->GetInt();
}

// T must have a constructor taking a memory label and a creation mode, as ProduceObject passes
// them. The instance id is assigned before Reset, and callers get an object that has been through
// both steps.
template <class T> T* Make()
{
    // Straight from the constructor: the bench needs no factory from the class table.
    T* object = static_cast<T*>(ProduceObject<T>(kMemBaseObject, kCreateObjectDefault));
    Object::AssignNewInstanceID(object);
    object->Reset();
    return object;
}

// The order matters: the receiver class is registered before a callback is attached to its id, and
// InitializeMessageHandlers comes last so that it runs with the callback already in place. Both
// fixtures call this, and the local static makes the second call do nothing.
void EnsureSetUp()
{
    static const bool s_Done = []
    {
        if (Object::FindClassInfo(kClassIDComponent) == nullptr)
        {
            RegisterAllClassCallbacks();
            Object::RegisterAllClasses();
        }
        Object::RegisterClassInfo(kClassIDBenchReceiver, kClassIDComponent, "BenchReceiver",
                                  int(sizeof(BenchReceiver)), &ProduceObject<BenchReceiver>, false);
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        Velto::GameObject::RegisterMessageCallback(kClassIDBenchReceiver, kOnLevelWasLoaded, &CountMessage,
                                                   kMessageParameterInt);
        Velto::GameObject::InitializeMessageHandlers();
        return true;
    }();
    (void)s_Done;
}

// A null parent gives a game object that stands alone, as the root of the chain and every member
// of the crowd do.
Velto::GameObject* MakeGameObject(Transform* parent)
{
    Velto::GameObject* gameObject = Make<Velto::GameObject>();
    Transform* transform = Make<Transform>();
    gameObject->AddComponentInternal(transform);
    if (parent != nullptr)
    {
        // The link is written by hand in both directions, the father on the child and the child in
        // the parent's list. Leaving out either would make the two sides disagree about the
        // hierarchy.
        transform->SetFatherInternal(parent);
        parent->GetChildrenInternal().PushBack(Transform::TransformRef(transform));
    }
    return gameObject;
}

const int kDepth = 10;

struct Chain
{
    std::vector<Transform*> transforms; // root first
    Chain()
    {
        EnsureSetUp();
        Transform* parent = nullptr;
        for (int i = 0; i < kDepth; ++i)
        {
            Transform* transform = MakeGameObject(parent)->GetTransform();
            // The values differ from level to level, so no matrix in the chain is the identity. At
            // i = 4 the position is (1, 2, 0), the second angle is 0.8 and the x scale is 1.4.
            transform->SetLocalTRS(Vector3f(1.0F, 0.5F * float(i), 0.0F),
                                   EulerToQuaternion(Vector3f(0.1F, 0.2F * float(i), 0.3F)),
                                   Vector3f(1.0F + 0.1F * float(i), 1.0F, 1.0F));
            transforms.push_back(transform);
            parent = transform;
        }
    }
};

Chain& GetChain()
{
    static Chain s_Chain;
    return s_Chain;
}

// The same product from local values held in a plain array.
struct PlainChain
{
    struct Local
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
    };
    std::vector<Local> locals;

    // Takes a copy of the local values, so changes made to the transforms later do not reach the
    // plain version.
    explicit PlainChain(const Chain& chain)
    {
        for (Transform* transform : chain.transforms)
            locals.push_back(
                {transform->GetLocalPosition(), transform->GetLocalRotation(), transform->GetLocalScale()});
    }
    // Multiplies from the root down, world = world * local, which takes nine products for ten
    // levels. The first entry is read without a test, so locals must not be empty.
    Vector3f WorldPosition() const
    {
        Matrix4x4f world;
        world.SetTRS(locals[0].position, locals[0].rotation, locals[0].scale);
        for (size_t i = 1; i < locals.size(); ++i)
        {
            Matrix4x4f local;
            Matrix4x4f product;
            local.SetTRS(locals[i].position, locals[i].rotation, locals[i].scale);
            // The result goes to a separate matrix because world is still an input of this call;
            // it is copied back once the product is complete.
            MultiplyMatrices3x4(world, local, product);
            world = product;
        }
        return world.GetPosition();
    }
};

double ElapsedNanoseconds(std::chrono::steady_clock::time_point start)
{
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

// Runs the plain version as many times as the measured one ran and reports both and their ratio.
template <class PlainFunction>
void ReportAgainstPlainLoop(benchmark::State& state, double engineNanoseconds, PlainFunction plain)
{
    // Keeps the divisions below valid when no iteration ran; the plain function is then run once.
    const int64_t iterations = state.iterations() > 0 ? state.iterations() : 1;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; ++i)
        plain();
    const double plainNanoseconds = ElapsedNanoseconds(start) / double(iterations);
    const double engine = engineNanoseconds / double(iterations);
    state.counters["engine_ns"] = engine;
    state.counters["plain_loop_ns"] = plainNanoseconds;
    state.counters["ratio_to_plain_loop"] = plainNanoseconds > 0.0 ? engine / plainNanoseconds : 0.0;
}
} // namespace

// Argument 1: cache warm (the leaf's matrix is current); 0: cold (the chain is made stale first).
static void BM_WorldPosition10Deep(benchmark::State& state)
{
    const bool warm = state.range(0) != 0;
    Chain& chain = GetChain();
    Transform* root = chain.transforms.front();
    Transform* leaf = chain.transforms.back();
    const PlainChain plain(chain);
    // Brings the leaf's matrix up to date before the clock starts, so that the first warm
    // iteration does not pay for computing it.
    leaf->GetLocalToWorldMatrix();
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // The invalidation is inside the timed loop, so the cold figure includes making the chain
        // stale as well as recomputing it.
        if (!warm)
            root->InvalidateCache();
        benchmark::DoNotOptimize(leaf->GetLocalToWorldMatrix().GetPosition());
    }
    const double engine = ElapsedNanoseconds(start);
    // The plain version computes the whole product on every pass in both cases. With a warm cache
    // the ratio therefore sets a current matrix against ten levels of arithmetic, and only the
    // cold case compares like with like.
    ReportAgainstPlainLoop(state, engine, [&plain] { benchmark::DoNotOptimize(plain.WorldPosition()); });
}
BENCHMARK(BM_WorldPosition10Deep)->ArgName("warm")->Arg(1)->Arg(0);

namespace
{
const int kGameObjectCount = 10000;

// Each game object has a transform and one receiver and no parent. The two arrays are filled
// together, so index i in both belongs to the same game object and the two loops visit them in the
// same order.
struct Crowd
{
    std::vector<Velto::GameObject*> gameObjects;
    std::vector<BenchReceiver*> receivers;
    Crowd()
    {
        EnsureSetUp();
        for (int i = 0; i < kGameObjectCount; ++i)
        {
            Velto::GameObject* gameObject = MakeGameObject(nullptr);
            BenchReceiver* receiver = Make<BenchReceiver>();
            gameObject->AddComponentInternal(receiver);
            gameObjects.push_back(gameObject);
            receivers.push_back(receiver);
        }
    }
};

Crowd& GetCrowd()
{
    // Kept for the whole process, so that later entries into the benchmark reuse the same 10 000
    // objects instead of building more.
    static Crowd s_Crowd;
    return s_Crowd;
}
} // namespace

// Against a plain loop that calls the handler straight on every receiver: no bit tests, no list walk.
static void BM_DispatchMessageTo10000GameObjects(benchmark::State& state)
{
    Crowd& crowd = GetCrowd();
    MessageData data = MessageData::FromInt(1);
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (Velto::GameObject* gameObject : crowd.gameObjects)
            gameObject->DispatchMessage(kOnLevelWasLoaded, data);
        benchmark::ClobberMemory();
    }
    const double engine = ElapsedNanoseconds(start);
    state.SetItemsProcessed(state.iterations() * kGameObjectCount);

    MessageHandlerFunction handler = &CountMessage;
    // Hides the pointer's value from the compiler, which could otherwise inline CountMessage and
    // reduce the plain loop to a bare addition.
    benchmark::DoNotOptimize(handler);
    ReportAgainstPlainLoop(state, engine,
                           [&]
                           {
                               // Passes the same message id and data as the dispatch above, so
                               // both versions end in the same handler doing the same addition.
                               for (BenchReceiver* receiver : crowd.receivers)
                                   handler(receiver, kOnLevelWasLoaded.messageID, &data);
                               benchmark::ClobberMemory();
                           });
}
BENCHMARK(BM_DispatchMessageTo10000GameObjects);
