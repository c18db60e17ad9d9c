// 1000 state machines of 4 states (one clip each) and 2 transitions per state (an exit time and a
// parameter test), stepped once per frame, against a plain loop doing the same time arithmetic
// (advance by delta over duration, cross the exit time, blend over the transition, switch) for as
// many records in the same run; the counter "vs_plain" is the state machines' time over the loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <new>
#include <vector>

#include "Runtime/animation/ClipMuscleConstant.h"
#include "Runtime/animator/runtime/StateMachine.h"

using namespace tarvel;

namespace
{
// Builds one shared state machine description and a thousand independent run states, then times
// two ways of stepping them. The rig is built once, and each benchmark iteration steps all the
// machines and then all the plain records by one frame. Both sides keep their state between
// iterations, so they move on through their four states instead of restarting. Each step method
// reads the clock itself, which lets two workloads share one iteration and still be summed apart.
// The plain loop repeats the durations, thresholds and destinations given to the real machines, so
// a change to one side has to be made on the other.
const int kMachines = 1000;
const int kStates = 4;
const uint32_t kSpeedId = 0x5EED;
const float kDelta = 1.0F / 60.0F;

class Rig
{
public:
    // The order matters: clips come first, then the table entries that point at them, then the
    // table that points at the entries. The machine description must be finished before the runs,
    // because their memory, scratch and output are created from it.
    Rig() : m_Allocator(1 << 16)
    {
        for (int c = 0; c < kStates; ++c)
        {
            m_Clips.emplace_back();
            m_Clips.back().m_StopTime = 1.0F + float(c);
        }
        // The entries keep the addresses of the clips. A deque does not move its elements when it
        // grows at the end, so those addresses hold as long as no clip is removed.
        for (const ClipMuscleConstant& clip : m_Clips)
            m_Entries.push_back(ClipTableEntry{&clip});
        // The table borrows the vector's storage, so nothing may be added to m_Entries after this.
        m_Table = ClipTable{m_Entries.data(), uint32_t(m_Entries.size())};
        const uint32_t types[1] = {kFloatType};
        m_Parameters = BuildValueConstantFromTypes(types, 1, m_Allocator);
        m_Parameters->m_ValueArray[0].m_ID = kSpeedId;
        // Nothing in the rig writes the speed after this, so both sides test the value the new
        // array starts with.
        m_Values = NewValueArray(*m_Parameters, m_Allocator);

        StateConstant* states[kStates];
        // Each state leads to the next one at nine tenths of its clip and to the one after that
        // when the speed is above 10. State 3, for example, leads to states 0 and 1.
        for (int s = 0; s < kStates; ++s)
        {
            TransitionConstant* transitions[2] = {
                Transition(uint32_t((s + 1) % kStates), Condition(kConditionExitTime, 0, 0.0F, 0.9F)),
                Transition(uint32_t((s + 2) % kStates), Condition(kConditionAbove, kSpeedId, 10.0F, 0.0F))};
            BlendTreeConstant* tree = NewSingleClipBlendTree(uint32_t(100 + s), m_Allocator);
            states[s] = NewStateConstant(transitions, 2, 1.0F, true, false, 0.0F, &tree, 1, uint32_t(s + 1),
                                         uint32_t(s + 1), 0, true, m_Allocator);
            // Ties the leaf of state s to entry s of the clip table, whose clip lasts 1 + s
            // seconds, the duration StepPlain works out.
            states[s]->m_LeafInfoArray[0].m_IndexOffset = uint32_t(s);
        }
        m_Constant = NewStateMachineConstant(states, kStates, 0, nullptr, 0, 1, m_Allocator);
        m_Runs.resize(kMachines);
        // The description and the parameters are shared by all machines; what changes while
        // stepping is held per run.
        for (Run& run : m_Runs)
        {
            run.memory = NewStateMachineRunMemory(*m_Constant, m_Allocator);
            run.scratch = NewStateMachineScratch(*m_Constant, 2, m_Allocator);
            run.output = NewStateMachineFrameOutput(*m_Constant, 2, m_Allocator);
            run.scratch->m_Parameters = m_Parameters;
        }
        m_Plain.resize(kMachines);
    }

    double StepMachines()
    {
        const auto start = std::chrono::steady_clock::now();
        const float weights[1] = {1.0F};
        for (Run& run : m_Runs)
        {
            StateMachineFrameInput input;
            input.m_DeltaTime = kDelta;
            input.m_Values = m_Values;
            input.m_MotionSetWeights = weights;
            input.m_GotoState = &run.request;
            AdvanceStateMachine(*m_Constant, input, *run.output, *run.memory, *run.scratch, m_Table);
        }
        benchmark::DoNotOptimize(m_Runs.data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The same arithmetic with nothing looked up: durations by state, one exit time, one blend.
    double StepPlain()
    {
        const auto start = std::chrono::steady_clock::now();
        // Read once, as no record changes it.
        const float speed = m_Values->m_FloatValues[0];
        for (Plain& p : m_Plain)
        {
            const float duration = 1.0F + float(p.state);
            // Time counts in clip lengths, not seconds, and is not wrapped while a state lasts;
            // only the fractions are compared with the exit time.
            const float previous = p.time;
            p.time += kDelta / duration;
            if (!p.inTransition)
            {
                const float pf = std::fmod(previous, 1.0F);
                const float cf = std::fmod(p.time, 1.0F);
                // A previous fraction above the current one means the clip wrapped, so it is moved
                // one loop back. Going from 0.89 to 0.905 crosses 0.9; going from 0.99 to 0.005
                // compares -0.01 with 0.005 and does not.
                const bool crossed = (pf > cf ? pf - 1.0F : pf) < 0.9F && cf >= 0.9F;
                if (crossed || speed > 10.0F)
                {
                    p.inTransition = true;
                    // The exit time wins when both tests hold, as the first transition of the
                    // state.
                    p.next = (p.state + (crossed ? 1 : 2)) % kStates;
                    p.blend = 0.0F;
                    p.nextTime = 0.0F;
                }
            }
            // Not an else: the frame that starts a transition also takes its first blend step.
            if (p.inTransition)
            {
                // The transition lasts a quarter of the source clip, so state 0 needs about 15
                // frames and state 3 about 60.
                p.blend += kDelta / duration / 0.25F;
                p.nextTime += kDelta / (1.0F + float(p.next));
                if (p.blend >= 1.0F)
                {
                    p.inTransition = false;
                    p.state = p.next;
                    // The new state carries on from where its clip got to during the blend. From
                    // state 0 to state 1 that is about 15 steps of 1/120, or 0.125.
                    p.time = p.nextTime;
                }
            }
        }
        benchmark::DoNotOptimize(m_Plain.data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    struct Run
    {
        StateMachineRunMemory* memory = nullptr;
        StateMachineScratch* scratch = nullptr;
        StateMachineFrameOutput* output = nullptr;
        GotoStateRequest request;
    };
    struct Plain
    {
        int state = 0;
        int next = 0;
        float time = 0.0F;
        float nextTime = 0.0F;
        float blend = 0.0F;
        bool inTransition = false;
    };

    // Constructs in the allocator's memory and leaves the release to the allocator; no destructor
    // is run on the object.
    template <class T> T* New() { return new (m_Allocator.Allocate(sizeof(T), 4)) T(); }
    ConditionConstant* Condition(uint32_t mode, uint32_t id, float threshold, float exitTime)
    {
        ConditionConstant* condition = New<ConditionConstant>();
        condition->m_ConditionMode = mode;
        condition->m_EventID = id;
        condition->m_EventThreshold = threshold;
        condition->m_ExitTime = exitTime;
        return condition;
    }
    TransitionConstant* Transition(uint32_t destination, ConditionConstant* condition)
    {
        TransitionConstant* transition = New<TransitionConstant>();
        // The transition holds an array of pointers to conditions, so even a single condition
        // needs an array of one.
        auto* conditions = New<OffsetPtr<ConditionConstant>>();
        conditions->Set(condition);
        transition->m_ConditionConstantCount = 1;
        transition->m_ConditionConstantArray.Set(conditions);
        transition->m_DestinationState = destination;
        // The same quarter that StepPlain divides its blend step by.
        transition->m_TransitionDuration = 0.25F;
        transition->m_Atomic = false;
        return transition;
    }

    // Declared first and so destroyed last, after the members whose pointers lead into it.
    memory::ChainedAllocator m_Allocator;
    std::deque<ClipMuscleConstant> m_Clips;
    std::vector<ClipTableEntry> m_Entries;
    ClipTable m_Table;
    ValueArrayConstant* m_Parameters = nullptr;
    ValueArray* m_Values = nullptr;
    StateMachineConstant* m_Constant = nullptr;
    std::vector<Run> m_Runs;
    std::vector<Plain> m_Plain;
};

void BM_StepThousandStateMachines(benchmark::State& state)
{
    // Static because the library may call this function several times while it looks for an
    // iteration count; the setup is then paid once and stays outside the timed loop.
    static Rig s_Rig;
    double machines = 0.0;
    double plain = 0.0;
    for (auto _ : state)
    {
        machines += s_Rig.StepMachines();
        plain += s_Rig.StepPlain();
    }
    state.counters["vs_plain"] = plain > 0.0 ? machines / plain : 0.0;
}
BENCHMARK(BM_StepThousandStateMachines)->Unit(benchmark::kMicrosecond);
} // namespace
