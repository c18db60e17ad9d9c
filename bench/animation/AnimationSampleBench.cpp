// A clip of 20 curves (position, rotation and scale of six children and the root's two enabled
// flags) sampled each frame into 1000 animated hierarchies through their Animation components, and
// the same curves evaluated straight into the same transforms in the same run; the counter
// "vs_direct" is the component's time over the direct evaluation's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/animation/Animation.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/PlayerClasses.h"
#include "bench/support/BenchPlayerEngine.h"

namespace
{
// Keeps one simulated clock that the animation host reads and both measured sides advance by a
// sixtieth of a second per frame. The engine and host must be ready before the scene is built,
// which TheScene ensures; the scene then lives for the rest of the process. Each iteration lets
// the components sample one frame, then writes the next frame's curve values into the same
// transforms by hand, and the totals of the two sides form the ratio.
double s_Now = 0.0;
const int kObjects = 1000;
const int kChildren = 6;

const AnimationHost& BenchHost()
{
    // Static because SetAnimationHost is given its address, which must remain valid after this
    // function returns.
    static const AnimationHost s_Host = {[] { return s_Now; }, [] { return false; }, [](void (*)()) {},
                                         nullptr};
    return s_Host;
}

void EnsureEngine()
{
    // The initialiser of a local static runs once, so repeated calls don't start the engine again.
    static const bool s_Ready = []
    {
        StartBenchPlayerEngine();
        SetAnimationHost(&BenchHost());
        return true;
    }();
    (void)s_Ready;
}

// Goes from a to b at half time and back to a at the end, so a looping clip has no jump where it
// wraps. Equal arguments give a constant curve.
template <class T> AnimationCurveTpl<T> Ramp(const T& a, const T& b)
{
    AnimationCurveTpl<T> curve;
    curve.AddKey(KeyframeTpl<T>(0.0F, a));
    curve.AddKey(KeyframeTpl<T>(0.5F, b));
    curve.AddKey(KeyframeTpl<T>(1.0F, a));
    return curve;
}

struct Scene
{
    AnimationClip* clip = nullptr;
    std::vector<Animation*> animations;
    std::vector<Transform*> children;

    Scene()
    {
        clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
        clip->Reset();
        clip->SetName("Wave");
        // Three curves for each of six children make 18, and the two flag curves below bring the
        // clip to 20.
        for (int c = 0; c < kChildren; ++c)
        {
            // The path has to equal the name given to the child object further down, as it is what
            // ties a curve to its transform.
            const std::string path = "Bone" + std::to_string(c);
            Vector3Curve position;
            position.path = path.c_str();
            position.curve = Ramp(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
            clip->GetPositionCurves().push_back(position);
            QuaternionCurve rotation;
            rotation.path = path.c_str();
            // 0.7071 in both y and w is a quarter turn about the y axis.
            rotation.curve = Ramp(Quaternionf(0, 0, 0, 1), Quaternionf(0, 0.7071F, 0, 0.7071F));
            clip->GetRotationCurves().push_back(rotation);
            Vector3Curve scale;
            scale.path = path.c_str();
            scale.curve = Ramp(Vector3f(1, 1, 1), Vector3f(2, 2, 2));
            clip->GetScaleCurves().push_back(scale);
        }
        for (int f = 0; f < 2; ++f)
        {
            FloatCurve flag;
            flag.classID = kClassIDAnimation;
            flag.attribute = "m_Enabled";
            // Held at 1 throughout, so sampling the clip never switches off the component that
            // plays it.
            flag.curve = Ramp(1.0F, 1.0F);
            clip->GetFloatCurves().push_back(flag);
        }
        // The curves were appended through the vectors' references, which the clip can't notice by
        // itself, so it is told once all are in place.
        clip->ClipWasModified(true);
        for (int i = 0; i < kObjects; ++i)
        {
            Velto::GameObject* root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
            for (int c = 0; c < kChildren; ++c)
            {
                const std::string name = "Bone" + std::to_string(c);
                Velto::GameObject* child = CreateGameObjectWithComponents(name.c_str(), "Transform", nullptr);
                child->GetTransform()->SetParent(root->GetTransform());
                // Children are stored root by root in bone order; EvaluateDirect relies on this to
                // work out the curve from the index.
                children.push_back(child->GetTransform());
            }
            core::string error;
            Animation* animation =
                static_cast<Animation*>(AddComponent(*root, kClassIDAnimation, nullptr, &error));
            animation->SetEnabled(true);
            animation->SetClips({clip});
            animation->SetWrapMode(AnimationState::kWrapLoop);
            // Play finds the clip by name, so it comes after SetClips and uses the name set on the
            // clip above.
            animation->Play("Wave", Animation::kStopSameLayer);
            animations.push_back(animation);
        }
    }
};

Scene& TheScene()
{
    // Must precede the static below, whose constructor already creates engine objects.
    EnsureEngine();
    static Scene s_Scene;
    return s_Scene;
}

double SampleComponents(Scene& scene, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
    {
        s_Now += 1.0 / 60.0;
        for (Animation* animation : scene.animations)
            animation->UpdateAnimation(s_Now);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double EvaluateDirect(Scene& scene, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
    {
        // The clock moves here too, so a component sees two steps, a thirtieth of a second,
        // between its own updates.
        s_Now += 1.0 / 60.0;
        // Keeps the fraction only, the same looping over one second that the components get from
        // their wrap mode: 2.25 s samples at 0.25.
        const float t = float(s_Now - std::floor(s_Now));
        for (size_t i = 0; i < scene.children.size(); ++i)
        {
            // Index 13 is bone 1 of the third root, since 13 % 6 is 1.
            const size_t c = i % kChildren;
            Transform* transform = scene.children[i];
            transform->SetLocalPosition(scene.clip->GetPositionCurves()[c].curve.EvaluateClamp(t));
            // Interpolating between quaternion keys need not give unit length, so the result is
            // normalised before it is used as a rotation.
            transform->SetLocalRotation(Normalize(scene.clip->GetRotationCurves()[c].curve.EvaluateClamp(t)));
            transform->SetLocalScale(scene.clip->GetScaleCurves()[c].curve.EvaluateClamp(t));
        }
        for (Animation* animation : scene.animations)
            for (FloatCurve& flag : scene.clip->GetFloatCurves())
                animation->SetEnabled(flag.curve.EvaluateClamp(t) > 0.001F);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SampleClipOnThousandHierarchies(benchmark::State& state)
{
    Scene& scene = TheScene();
    double component = 0.0;
    double direct = 0.0;
    for (auto _ : state)
    {
        component += SampleComponents(scene, 1);
        direct += EvaluateDirect(scene, 1);
    }
    // A ratio of totals needs no division by the iteration count. It reads 0 if no direct time was
    // measured.
    state.counters["vs_direct"] = direct > 0.0 ? component / direct : 0.0;
}
BENCHMARK(BM_SampleClipOnThousandHierarchies)->Unit(benchmark::kMillisecond);
} // namespace
