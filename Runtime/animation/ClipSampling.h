#pragma once
// Samples one clip at one time onto a game object's hierarchy, outside any Animation component.
class AnimationClip;
namespace Velto
{
class Component;
class GameObject;
} // namespace Velto

// The time is wrapped with the clip's own wrap mode. An Animator on the object samples the clip
// itself when it can; otherwise the curves are sampled one by one, and curves with fewer than two
// keys and curves whose path, component or property is missing are left out silently.
void SampleClipOnGameObject(Velto::GameObject& gameObject, AnimationClip& clip, float time);

// The Animator lives in a layer above this one and installs its sampling here: it gets the
// object's Animator and returns true when it posed the object with the clip.
struct AnimatorClipSampling
{
    bool (*sampleSingleClip)(Velto::Component& animator, AnimationClip& clip, float time);
};
// Null removes it; the hooks must outlive their use.
void SetAnimatorClipSampling(const AnimatorClipSampling* hooks);
const AnimatorClipSampling* GetAnimatorClipSampling();
