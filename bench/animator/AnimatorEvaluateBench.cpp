// 100 humanoid animators (two layers, a walk-to-run blend tree on the first, IK off) evaluated once
// per frame with their human pose and skeleton pose passes: in the animator passes' job batches
// on the job scheduler against the same on one thread ("ratio" = jobs over one thread), and on one thread
// against sampling the curves of the clips each animator played that frame directly ("ratio" = evaluation
// over sampling).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animator/AnimatorController.h"
#include "Runtime/animator/AnimatorJobs.h"
#include "Runtime/animator/ControllerClipBindings.h"
#include "Runtime/animator/assets/AvatarBuilder.h"
#include "Runtime/animator/runtime/ClipSampling.h"
#include "Runtime/animator/runtime/ControllerRuntime.h"
#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/player/PlayerClasses.h"
#include "Tools/animtool/ClipCompiler.h"
#include "Tools/animtool/ControllerCompiler.h"
#include "Tools/animtool/ControllerEvaluator.h"
#include "bench/support/BenchClassTable.h"
#include "bench/support/SideBySide.h"
#include "tests/animator/Mannequin.h"

using namespace tarvel;

namespace
{
// Compiles a controller and three clips from text, builds an avatar from a mannequin and creates
// 100 evaluations that share them, all once in a static Rig. One benchmark steps every evaluation
// through the job scheduler and then again on the calling thread; the other steps them on the
// calling thread and then samples the clips those steps played. Evaluations keep their state
// between iterations and between benchmarks, so every step continues from the one before.
const int kAnimators = 100;

// Speed runs from 0, all Walk, to 1, all Run, while the upper layer plays Wave at half weight. The
// three clip names must match those ClipText writes.
const char* const kController = R"(controller Bench
parameter Speed float 0
machine Base
state Move loop blend1d Speed child Walk 0 child Run 1
default Move
machine Upper
state Wave loop clip Wave
default Wave
layer Base machine Base weight 1 noik
layer Upper machine Upper weight 0.5 noik
)";

// Keys every 0.1 s on a dozen muscles, with root and motion curves.
std::string ClipText()
{
    const char* const muscles[] = {
        "Spine Front-Back",           "Spine Left-Right",        "Chest Front-Back",
        "Neck Nod Down-Up",           "Head Turn Left-Right",    "Left Upper Leg Front-Back",
        "Right Upper Leg Front-Back", "Left Foot Up-Down",       "Right Foot Up-Down",
        "Left Lower Leg Stretch",     "Right Lower Leg Stretch", "Left Forearm Stretch"};
    std::string text;
    const char* const names[] = {"Walk", "Run", "Wave"};
    for (int c = 0; c < 3; ++c)
    {
        text += std::string("clip ") + names[c] + " stop 1 loop\n";
        // Forward travel differs by clip: 1.5 for Walk, 3 for Run and 4.5 for Wave.
        text += "muscle MotionT.z at 0 0 at 1 " + std::to_string(1.5 * (c + 1)) + "\n";
        text += "muscle MotionQ.w at 0 1\nmuscle RootQ.w at 0 1\n";
        text += "muscle RootT.y at 0 1 at 0.5 1.05 at 1 1\n";
        // The bound is the length of the muscles array and has to change with it.
        for (int m = 0; m < 12; ++m)
        {
            text += std::string("muscle \"") + muscles[m] + "\"";
            // Eleven keys, both ends included. The remainder less one is -1, 0 or 1, so values
            // step through -0.3, 0 and 0.3, shifted by muscle and clip: k 0, m 1, c 1 gives 0.3.
            for (int k = 0; k <= 10; ++k)
                text += " at " + std::to_string(0.1 * k) + " " + std::to_string(0.3 * ((k + m + c) % 3 - 1));
            text += "\n";
        }
    }
    return text;
}

// What sampling the played clips directly needs: one memory per clip, one output.
struct DirectSampler
{
    // Owns the storage behind the clip memories and the output, which is why the raw pointers
    // below are never deleted one by one.
    ChainedAllocator allocator{16384};
    // Indexed like the clips of the evaluation's animation set, with null where a slot has no
    // clip.
    std::vector<ClipMemory*> memories;
    float* output = nullptr;
};

class Rig
{
public:
    // Leaves one hardware thread for the caller: 8 threads give 7 workers. hardware_concurrency
    // may return 0 when the count is unknown, and max then still yields one worker.
    Rig() : m_Scheduler(std::max(1, int(std::thread::hardware_concurrency()) - 1), 4)
    {
        // Classes have to be registered before the CreateByClassID calls below can make an avatar
        // or a controller.
        RegisterPlayerClasses();
        StartBenchClassTable(BenchManagerTable::kInitialize);
        animator_test::Mannequin mannequin;
        m_Avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
        m_Avatar->Reset();
        BuildAvatar(*m_Avatar, mannequin.hierarchy, mannequin.description, kHumanAvatar,
                    kBuildSkeletonPoseFromScene);
        m_Controller = static_cast<AnimatorController*>(Object::CreateByClassID(kClassIDAnimatorController));
        m_Controller->Reset();
        std::string error;
        CompileController(kController, *m_Controller, error);
        m_Controller->CheckConsistency();
        CompileClips(ClipText(), m_Clips, error);
        for (int i = 0; i < kAnimators; ++i)
        {
            StepOptions options;
            options.deltaTime = 1.0F / 60.0F;
            // Speeds run from 0 to 0.99 in steps of 0.01, so every animator blends Walk and Run in
            // a different proportion; number 25 gets 0.25.
            options.sets.emplace_back("Speed", std::to_string(float(i) / float(kAnimators)));
            // Held by pointer, so an evaluation keeps its address when the vector grows.
            m_Evaluations.emplace_back(new ControllerEvaluation());
            m_Evaluations.back()->Init(*m_Controller, m_Avatar, m_Clips, options, false);

            const AnimationSet& set = *m_Evaluations.back()->ClipBindings().m_AnimationSet;
            m_Samplers.emplace_back(new DirectSampler());
            DirectSampler& sampler = *m_Samplers.back();
            uint32_t most = 0;
            for (uint32_t j = 0; j < set.m_ClipCount; ++j)
            {
                const ClipMuscleConstant* clip = set.m_Clips[j].m_Clip;
                const uint32_t curves = clip != nullptr ? ClipCurveCount(clip->m_Clip.data) : 0;
                // Null is pushed for an empty slot, as skipping it would shift every later clip
                // away from its index.
                sampler.memories.push_back(
                    clip != nullptr ? NewClipMemory(clip->m_Clip.data, curves, sampler.allocator) : nullptr);
                most = std::max(most, curves);
            }
            // One buffer serves all clips of this animator, so it is sized for the one with the
            // most curves. The extra element keeps output[0] readable even if no clip has curves.
            sampler.output = static_cast<float*>(sampler.allocator.Allocate(sizeof(float) * (most + 1), 16));
        }
        // Collected as untyped pointers because that is the form the job batches take.
        for (std::unique_ptr<ControllerEvaluation>& evaluation : m_Evaluations)
            m_Items.push_back(evaluation.get());
    }

    void OneThread()
    {
        for (std::unique_ptr<ControllerEvaluation>& evaluation : m_Evaluations)
            evaluation->Frame(true);
    }

    // As the animator manager runs its passes: in batches over the workers.
    void Jobs() { RunJobBatches(&m_Scheduler, m_Items.data(), m_Items.size(), &EvaluateJob); }

    // The clips each animator played in its last frame, at their times.
    void SampleDirectly()
    {
        for (size_t i = 0; i < m_Evaluations.size(); ++i)
        {
            const AnimationSet& set = *m_Evaluations[i]->ClipBindings().m_AnimationSet;
            DirectSampler& sampler = *m_Samplers[i];
            uint32_t count = 0;
            // The records come from the evaluation's latest Frame, so a frame must have run before
            // this has clips to sample.
            const ClipPlaybackRecord* played = m_Evaluations[i]->Playback(count);
            for (uint32_t p = 0; p < count; ++p)
            {
                const uint32_t j = uint32_t(played[p].m_ClipID);
                // The unsigned cast lets one comparison reject negative ids too: -1 becomes
                // 4294967295, which is beyond the clip count.
                if (j < set.m_ClipCount && sampler.memories[j] != nullptr)
                    SampleClip(set.m_Clips[j].m_Clip->m_Clip.data, played[p].m_Time, *sampler.memories[j],
                               sampler.output);
            }
            benchmark::DoNotOptimize(sampler.output[0]);
        }
    }

private:
    // Adapts Frame to the scheduler's callback signature. Each item is a different evaluation, so
    // no two jobs of a pass step the same one.
    static int32_t EvaluateJob(void* evaluation)
    {
        static_cast<ControllerEvaluation*>(evaluation)->Frame(true);
        return 0;
    }

    JobScheduler m_Scheduler;
    Avatar* m_Avatar = nullptr;
    AnimatorController* m_Controller = nullptr;
    // Passed to every evaluation's Init. Being declared before m_Evaluations, it is destroyed
    // after them.
    CompiledClips m_Clips;
    std::vector<std::unique_ptr<ControllerEvaluation>> m_Evaluations;
    std::vector<std::unique_ptr<DirectSampler>> m_Samplers;
    // Borrowed pointers; m_Evaluations owns the objects.
    std::vector<void*> m_Items;
};

Rig& GetRig()
{
    static Rig s_Rig;
    return s_Rig;
}

void BM_HundredHumanoidsJobsVsOneThread(benchmark::State& state)
{
    Rig& rig = GetRig();
    SideBySideTimer timer;
    for (auto _ : state)
    {
        // Each iteration moves every animator on by two frames, one per side, so the sides time
        // neighbouring frames rather than the same one.
        timer.Measured([&] { rig.Jobs(); });
        timer.Baseline([&] { rig.OneThread(); });
    }
    // The divisor of 1 leaves the figures per pass over all hundred animators, not per animator.
    timer.Report(state, {"jobs_us", "one_thread_us", SideUnit::kMicroseconds, 1.0});
}
BENCHMARK(BM_HundredHumanoidsJobsVsOneThread)->Unit(benchmark::kMicrosecond);

void BM_HundredHumanoidsVsSampling(benchmark::State& state)
{
    Rig& rig = GetRig();
    SideBySideTimer timer;
    for (auto _ : state)
    {
        // Has to come first: it leaves the playback records from which the baseline takes its
        // clips and times.
        timer.Measured([&] { rig.OneThread(); });
        timer.Baseline([&] { rig.SampleDirectly(); });
    }
    timer.Report(state, {"evaluate_us", "sampling_us", SideUnit::kMicroseconds, 1.0});
}
BENCHMARK(BM_HundredHumanoidsVsSampling)->Unit(benchmark::kMicrosecond);
} // namespace
