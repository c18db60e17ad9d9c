// One frame of the behaviour update managers (fixed, update, late and the fourth list) over
// 10 000 behaviours, beside a plain loop making the same virtual calls from an array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"

namespace
{
enum
{
    kClassIDBenchBehaviour = 226, // no engine class uses it
};

// Three separate nodes let one object sit in three managers at once. Each callback writes its own
// counter, so a call costs one virtual dispatch and one memory write, in the managers and in the
// plain loop alike.
class BenchBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(BenchBehaviour, Behaviour)
public:
    BenchBehaviour(int memLabel, int creationMode)
        : Super(memLabel, creationMode), updateNode(this), fixedNode(this), lateNode(this)
    {
        m_Enabled = 1;
    }
    ~BenchBehaviour() override {}

    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
    void LateUpdate() override { ++lateUpdates; }
    // executionOrder is read at the moment of queueing, so it has to be set before
    // UpdateManagerState brings the object here. The same order goes to all three managers, which
    // lets one sorted array stand for each of them.
    void AddToManager() override
    {
        GetBehaviourManager().QueueBehaviour(updateNode, executionOrder);
        GetFixedBehaviourManager().QueueBehaviour(fixedNode, executionOrder);
        GetLateBehaviourManager().QueueBehaviour(lateNode, executionOrder);
    }
    // Each node has to be taken out of the manager it was queued on, so the pairs here must match
    // those in AddToManager.
    void RemoveFromManager() override
    {
        GetBehaviourManager().RemoveBehaviour(updateNode);
        GetFixedBehaviourManager().RemoveBehaviour(fixedNode);
        GetLateBehaviourManager().RemoveBehaviour(lateNode);
    }

    int executionOrder = 0;
    int updates = 0;
    int fixedUpdates = 0;
    int lateUpdates = 0;
    BehaviourManagerNode updateNode;
    BehaviourManagerNode fixedNode;
    BehaviourManagerNode lateNode;
};

const int kBehaviourCount = 10000;
// A few distinct execution orders, as a scene with built-in components and ordered scripts has.
const int kExecutionOrders[] = {-100, -1, 0, 0, 0, 0, 50};

struct Scene
{
    // In the order the managers call them: ascending execution order, then queueing order.
    std::vector<Behaviour*> behaviours;
    Scene()
    {
        // The lookup shows whether the engine classes are registered already, so that a process
        // which has done this does not do it a second time.
        if (Object::FindClassInfo(kClassIDComponent) == nullptr)
        {
            RegisterAllClassCallbacks();
            Object::RegisterAllClasses();
        }
        // The bench class names kClassIDBehaviour as its base, so it is registered after the
        // engine classes. The RegisterAllClasses call that follows is needed even when the block
        // above has run, because the new class was not known then.
        Object::RegisterClassInfo(kClassIDBenchBehaviour, kClassIDBehaviour, "BenchBehaviour",
                                  int(sizeof(BenchBehaviour)), &ProduceObject<BenchBehaviour>, false);
        Object::RegisterAllClasses();
        Behaviour::InitializeClass();

        std::vector<BenchBehaviour*> made;
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            BenchBehaviour* behaviour = static_cast<BenchBehaviour*>(
                ProduceObject<BenchBehaviour>(kMemBaseObject, kCreateObjectDefault));
            Object::AssignNewInstanceID(behaviour);
            // The index wraps over seven entries: behaviour 6 gets 50 and behaviour 7 gets -100
            // again. Four of the seven entries are 0, so 5714 of the 10 000 behaviours share that
            // order.
            behaviour->executionOrder = kExecutionOrders[i % int(sizeof(kExecutionOrders) / sizeof(int))];
            // As if woken on an active game object.
            behaviour->UpdateManagerState(true);
            made.push_back(behaviour);
        }
        // The sort must be stable: behaviours 2, 3, 4, 5 and 9 all have order 0 and have to stay
        // in the order they were queued. Otherwise the plain loop would visit memory in another
        // sequence than the managers and the ratio would compare different work.
        std::stable_sort(made.begin(), made.end(),
                         [](const BenchBehaviour* a, const BenchBehaviour* b)
                         { return a->executionOrder < b->executionOrder; });
        behaviours.assign(made.begin(), made.end());
    }
};

Scene& GetScene()
{
    // Built on the first call and kept, since the benchmark function may be entered several times
    // with different iteration counts. A new Scene each time would add another 10 000 behaviours
    // to the global managers.
    static Scene s_Scene;
    return s_Scene;
}

double ElapsedNanoseconds(std::chrono::steady_clock::time_point start)
{
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

// BenchBehaviour queues no node on the manager called last, so that call adds the cost of its pass
// but none of the counted callbacks.
void ManagerFrame()
{
    GetFixedBehaviourManager().Update();
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    GetUpdateManager().Update();
}

// Three full passes instead of one combined loop, so each object is revisited once per callback
// kind, as it is when the managers run one after another.
void PlainFrame(const std::vector<Behaviour*>& behaviours)
{
    for (Behaviour* behaviour : behaviours)
        behaviour->FixedUpdate();
    for (Behaviour* behaviour : behaviours)
        behaviour->Update();
    for (Behaviour* behaviour : behaviours)
        behaviour->LateUpdate();
}
} // namespace

static void BM_UpdateManagersFrame10000Behaviours(benchmark::State& state)
{
    Scene& scene = GetScene();
    // The first pass moves everything from pending to active.
    ManagerFrame();
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        ManagerFrame();
        benchmark::ClobberMemory();
    }
    const double engine = ElapsedNanoseconds(start);
    // The factor 3 stands for the fixed, update and late callbacks: 30 000 items per frame.
    state.SetItemsProcessed(state.iterations() * kBehaviourCount * 3);

    const int64_t iterations = state.iterations() > 0 ? state.iterations() : 1;
    std::vector<Behaviour*>& behaviours = scene.behaviours;
    // Makes the array's address visible outside the function, so the compiler cannot assume what
    // the pointers refer to and drop the virtual calls.
    benchmark::DoNotOptimize(behaviours.data());
    const std::chrono::steady_clock::time_point plainStart = std::chrono::steady_clock::now();
    // Runs after the state loop has ended, so the plain passes stay out of the time the library
    // reports.
    for (int64_t i = 0; i < iterations; ++i)
    {
        PlainFrame(behaviours);
        benchmark::ClobberMemory();
    }
    const double plainNanoseconds = ElapsedNanoseconds(plainStart) / double(iterations);
    const double engineNanoseconds = engine / double(iterations);
    state.counters["engine_ns"] = engineNanoseconds;
    state.counters["plain_loop_ns"] = plainNanoseconds;
    state.counters["ratio_to_plain_loop"] =
        plainNanoseconds > 0.0 ? engineNanoseconds / plainNanoseconds : 0.0;
}
BENCHMARK(BM_UpdateManagersFrame10000Behaviours);
