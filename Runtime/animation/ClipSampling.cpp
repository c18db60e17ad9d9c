/*
 * Poses a game object's hierarchy from one clip at one moment. The time is wrapped into the clip's
 * range, then an installed hook may do the whole job for an object that has an Animator. When no
 * hook takes it, rotation, position, scale and float curves are bound and written in that order.
 * Curves are bound afresh on each call, so the hook pointer is the one piece of state kept here.
 */
#include "Runtime/animation/ClipSampling.h"

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationState.h"
#include "Runtime/animation/LegacyCurveBinder.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"

namespace
{
const AnimatorClipSampling* s_AnimatorSampling = nullptr;

// Borrows the general curve binder just to resolve the path: the bound value is dropped and its
// target kept, so callers write through the transform's setters. Null when the binding fails.
Transform* BoundTransform(Transform& root, const core::string& path, const char* attribute)
{
    BoundAnimationCurve bound;
    if (!BindAnimationCurve(root, path, kClassIDTransform, 0, core::string(attribute), bound))
        return nullptr;
    return DynamicObjectCast<Transform>(bound.target);
}
} // namespace

void SetAnimatorClipSampling(const AnimatorClipSampling* hooks)
{
    s_AnimatorSampling = hooks;
}

const AnimatorClipSampling* GetAnimatorClipSampling()
{
    return s_AnimatorSampling;
}

void SampleClipOnGameObject(Velto::GameObject& gameObject, AnimationClip& clip, float time)
{
    Transform* root = gameObject.GetTransform();
    if (root == nullptr)
        return;
    const std::pair<float, float> range = clip.GetRange();
    // Wrapped before the hook is asked, so both routes sample the same moment.
    const float t = AnimationState::WrapTime(time, range.first, range.second, clip.GetWrapMode());
    if (s_AnimatorSampling != nullptr && s_AnimatorSampling->sampleSingleClip != nullptr)
        if (Velto::Component* animator = gameObject.FindComponentOfExactClass(kClassIDAnimator))
            if (s_AnimatorSampling->sampleSingleClip(*animator, clip, t))
                return;

    for (QuaternionCurve& curve : clip.GetRotationCurves())
    {
        if (curve.curve.GetKeyCount() < 2)
            continue;
        Transform* target = BoundTransform(*root, curve.path, "m_LocalRotation");
        if (target == nullptr)
            continue;
        const Quaternionf q = curve.curve.EvaluateClamp(t);
        // The evaluated quaternion need not have unit length, so it is divided by it: (0, 0, 0, 2)
        // becomes (0, 0, 0, 1). Near zero length there is no direction left to keep and the
        // identity is written.
        const float length = Magnitude(q);
        target->SetLocalRotation(length < 0.00001F
                                     ? Quaternionf(0.0F, 0.0F, 0.0F, 1.0F)
                                     : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length));
    }
    for (Vector3Curve& curve : clip.GetPositionCurves())
    {
        if (curve.curve.GetKeyCount() < 2)
            continue;
        if (Transform* target = BoundTransform(*root, curve.path, "m_LocalPosition"))
            target->SetLocalPosition(curve.curve.EvaluateClamp(t));
    }
    for (Vector3Curve& curve : clip.GetScaleCurves())
    {
        if (curve.curve.GetKeyCount() < 2)
            continue;
        if (Transform* target = BoundTransform(*root, curve.path, "m_LocalScale"))
            target->SetLocalScale(curve.curve.EvaluateClamp(t));
    }
    for (FloatCurve& curve : clip.GetFloatCurves())
    {
        if (curve.curve.GetKeyCount() < 2)
            continue;
        BoundAnimationCurve bound;
        if (!BindAnimationCurve(*root, curve.path, curve.classID, curve.script.GetInstanceID(),
                                curve.attribute, bound))
            continue;
        SetBoundCurveFloatValue(bound, curve.curve.EvaluateClamp(t));
        // Must follow the write: the target is told to take up what its field now holds.
        NotifyBoundCurveTarget(bound);
    }
}
