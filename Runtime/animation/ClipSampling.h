#pragma once
// Samples one clip at one time onto a game object's hierarchy, outside any Animation component.
class AnimationClip;
namespace Velto
{
class GameObject;
}

// The time is wrapped with the clip's own wrap mode. Curves with fewer than two keys and curves
// whose path, component or property is missing are left out silently.
void SampleClipOnGameObject(Velto::GameObject& gameObject, AnimationClip& clip, float time);
