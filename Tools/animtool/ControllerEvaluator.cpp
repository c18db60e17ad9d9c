/*
 * Runs a controller's state machines and layers one frame at a time and prints the values they
 * produce. Init binds clips to the controller's slots, builds the value bindings from those slots,
 * then makes the runtime records and fills in defaults and parameters; each step uses the one
 * before, so the order matters. Frame advances the same memory, workspace and output in place,
 * while Print and Playback read what the last Frame left there. The value set is laid out as
 * floats, then references, then transforms, and both the default filling and the printing index it
 * that way.
 */
#include "Tools/animtool/ControllerEvaluator.h"

#include <memory>
#include <string>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animator/AnimatorController.h"
#include "Runtime/animator/ControllerClipBindings.h"
#include "Runtime/animator/assets/Avatar.h"
#include "Runtime/animator/memory/Allocators.h"
#include "Runtime/animator/runtime/ClipSampling.h"
#include "Runtime/animator/runtime/ControllerRuntime.h"
#include "Runtime/animator/runtime/LayerEvaluation.h"

using namespace tarvel;

namespace
{
std::string Hashed(const std::map<uint32_t, std::string>& names, uint32_t hash)
{
    const auto found = names.find(hash);
    // An empty name would leave a gap in the printed line, so it is shown as the root.
    if (found != names.end())
        return found->second.empty() ? "(root)" : found->second;
    // An id with no known name prints as its hash: 0x1f gives #0000001f, ten bytes with the
    // terminator, which fits the buffer.
    char text[16];
    std::snprintf(text, sizeof(text), "#%08x", hash);
    return text;
}

void PrintXform(FILE* out, const char* label, const math::xform& x)
{
    std::fprintf(out, "  %s t (%.4f, %.4f, %.4f) q (%.4f, %.4f, %.4f, %.4f)\n", label, double(x.t.x),
                 double(x.t.y), double(x.t.z), double(x.q.x), double(x.q.y), double(x.q.z), double(x.q.w));
}

// Positions 0, rotations identity and scales 1, with the values every clip holds constant.
void FillDefaults(const ControllerClipBindings& bindings, ValueArray& defaults)
{
    // Positions are not written here, so they keep what the array held on entry. Rotations need w
    // = 1, since an all-zero quaternion is no rotation.
    for (uint32_t i = 0; i < defaults.m_QuaternionCount; ++i)
        defaults.m_QuaternionValues[i] = math::float4{0.0F, 0.0F, 0.0F, 1.0F};
    for (uint32_t i = 0; i < defaults.m_ScaleCount; ++i)
        defaults.m_ScaleValues[i] = math::float4{1.0F, 1.0F, 1.0F, 1.0F};
    const ValueArrayConstant& values = *bindings.m_AnimationSet->m_DynamicValues;
    // Transform values follow the floats and references: with 5 floats and 2 references, transform
    // 0 is value 7.
    const uint32_t firstTransform = bindings.m_FloatBindingCount + bindings.m_ReferenceBindingCount;
    uint32_t at = 0;
    // The transforms from m_AnimatedTransformCount on are the constant ones. Their numbers sit in
    // m_DefaultValues back to back without padding, so the read offset has to be summed up as the
    // loop goes.
    for (uint32_t t = bindings.m_AnimatedTransformCount; t < bindings.m_TransformBindingCount; ++t)
    {
        const ValueConstant& value = values.m_ValueArray[firstTransform + t];
        // A rotation takes four floats, a position or scale three. A position, a rotation and a
        // scale in a row start at 0, 3 and 7 and end at 10.
        const uint32_t width = value.m_Type == kQuaternionType ? 4 : 3;
        // A value that would run past the end stops the loop; it and those after it keep the
        // defaults set above.
        if (at + width > bindings.m_DefaultValueCount)
            break;
        const float* c = bindings.m_DefaultValues + at;
        // Only a rotation has a stored fourth component. A scale gets 1 there, matching the fill
        // above, and a position gets 0.
        const math::float4 v{c[0], c[1], c[2],
                             width == 4 ? c[3] : (value.m_Type == kScaleType ? 1.0F : 0.0F)};
        if (value.m_Type == kPositionType && value.m_Index < defaults.m_PositionCount)
            defaults.m_PositionValues[value.m_Index] = v;
        else if (value.m_Type == kQuaternionType && value.m_Index < defaults.m_QuaternionCount)
            defaults.m_QuaternionValues[value.m_Index] = v;
        else if (value.m_Type == kScaleType && value.m_Index < defaults.m_ScaleCount)
            defaults.m_ScaleValues[value.m_Index] = v;
        // Advances even when no array took the value because its index was out of range; otherwise
        // every later transform would read from the wrong offset.
        at += width;
    }
}
} // namespace

// Matches each slot to a clip by comparing the name behind the slot's clip id with the names of
// the compiled clips. Without a constant there are no ids to go by, and the slots stay as they
// were.
void BindClipsByName(AnimatorController& controller, const CompiledClips& clips, bool reportMissing)
{
    std::vector<PPtr<AnimationClip>>& slots = controller.GetAnimationClips();
    const ControllerConstant* constant = controller.GetControllerConstant();
    if (constant == nullptr)
        return;
    for (const auto& slot : ClipIdsByIndex(*constant))
    {
        // An index beyond the slot list is skipped, as the list is never grown here.
        if (slot.first >= slots.size())
            continue;
        const std::string name = NameOfId(controller, slot.second);
        AnimationClip* found = nullptr;
        // The search runs to the end, so of several clips with the same name the last one is
        // taken.
        for (AnimationClip* clip : clips.clips)
            if (name == clip->GetName())
                found = clip;
        if (found == nullptr && reportMissing)
            std::fprintf(stderr, "animtool: '%s' has no clip '%s'; its slot plays nothing\n",
                         controller.GetName(), name.c_str());
        // Written even when nothing was found, so a clip bound by an earlier call does not linger
        // in the slot.
        slots[slot.first] = PPtr<AnimationClip>(found);
    }
}

// Prepares everything Frame needs. After a false return the bindings and the input are not filled
// in, so Frame and Print must not be called.
bool ControllerEvaluation::Init(AnimatorController& controller, const Avatar* avatarAsset,
                                const CompiledClips& clips, const StepOptions& options,
                                bool reportMissingClips)
{
    memory::Allocator& allocator = m_Allocator;
    m_Clips = &clips;
    m_DeltaTime = options.deltaTime;
    const ControllerConstant* constant = controller.GetControllerConstant();
    if (constant == nullptr)
    {
        std::fprintf(stderr, "animtool: '%s' holds no playable controller\n", controller.GetName());
        return false;
    }
    m_Controller = constant;

    // Must come before the clip bindings are built, because they are made from the clips in these
    // slots.
    BindClipsByName(controller, clips, reportMissingClips);
    const std::vector<PPtr<AnimationClip>>& slots = controller.GetAnimationClips();
    m_ClipBindings = BuildControllerClipBindings(constant, slots, allocator);
    const AnimationSet& set = *m_ClipBindings->m_AnimationSet;
    const ValueArrayConstant& animated = *set.m_DynamicValues;

    // A missing avatar, or one without a constant, falls back to the empty member avatar, so the
    // code below can use the reference without null checks.
    m_Avatar = avatarAsset != nullptr && avatarAsset->GetConstant() != nullptr ? avatarAsset->GetConstant()
                                                                               : &m_EmptyAvatar;
    const AvatarConstant& avatar = *m_Avatar;

    // Each avatar node's channels among the values, by its path.
    if (const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get())
    {
        // One entry per skeleton node. A node whose path matches no position, rotation or scale
        // value keeps the entry's initial channels.
        m_Nodes.resize(skeleton->m_Count);
        for (uint32_t n = 0; n < skeleton->m_Count; ++n)
            for (uint32_t v = 0; v < animated.m_Count; ++v)
            {
                const ValueConstant& value = animated.m_ValueArray[v];
                if (value.m_ID != skeleton->m_ID[n])
                    continue;
                if (value.m_Type == kPositionType)
                    m_Nodes[n].m_Position = int32_t(value.m_Index);
                else if (value.m_Type == kQuaternionType)
                    m_Nodes[n].m_Rotation = int32_t(value.m_Index);
                else if (value.m_Type == kScaleType)
                    m_Nodes[n].m_Scale = int32_t(value.m_Index);
            }
    }
    // Stays 0 when the avatar names no root motion bone. The size check also covers a missing
    // skeleton, since m_Nodes is then empty and the skeleton is not dereferenced.
    uint32_t rootBonePath = 0;
    if (avatar.m_RootMotionBoneIndex >= 0 && uint32_t(avatar.m_RootMotionBoneIndex) < m_Nodes.size())
        rootBonePath = avatar.m_AvatarSkeleton->m_ID[avatar.m_RootMotionBoneIndex];
    // The extra element keeps the array from having zero length without layers; the parentheses
    // set every flag to false.
    m_LayerRootMotion.reset(new bool[constant->m_LayerCount + 1]());
    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
    {
        const SkeletonMask* mask = constant->m_LayerArray[l]->m_SkeletonMask.Get();
        // A layer with no mask, or an empty one, carries root motion. Otherwise the mask needs an
        // entry for the root bone's path with a weight above 0. Testing holds first in the loop
        // keeps a null mask from being read.
        bool holds = mask == nullptr || mask->m_Count == 0;
        for (uint32_t e = 0; !holds && e < mask->m_Count; ++e)
            holds = mask->m_Data[e].m_PathHash == rootBonePath && mask->m_Data[e].m_Weight > 0.0F;
        m_LayerRootMotion[l] = holds;
    }

    ValueArray* defaults = NewValueArray(animated, allocator);
    FillDefaults(*m_ClipBindings, *defaults);
    m_ClipMemories = NewAnimatorClipMemories(set, false, allocator);
    m_Memory = NewAvatarRunMemory(allocator);
    m_Workspace = NewAvatarRunWorkspace(avatar, allocator);
    ControllerRunMemory* run = NewControllerRunMemory(*constant, avatar, set, animated, allocator);
    m_Memory->m_ControllerMemory.Set(run);
    m_Workspace->m_ControllerWorkspace =
        NewControllerRunWorkspace(*constant, avatar, set, animated, allocator);
    m_Output = NewAvatarRunOutput(avatar, true, allocator);
    m_Output->m_Values = NewValueArray(animated, allocator);
    // The output gets its own copy of the defaults, because m_Bindings goes on pointing at the
    // original array.
    AssignValueArray(*defaults, *m_Output->m_Values);
    // Parameter options are written into the run memory's values, so that memory has to exist by
    // now.
    if (run->m_Values.IsNull() || !SetParameters(controller, options, *run->m_Values))
        return false;

    // These are borrowed pointers, some into members of this object, so m_Nodes and
    // m_LayerRootMotion must not be resized or replaced while frames are run.
    m_Bindings.m_Controller = constant;
    m_Bindings.m_Avatar = &avatar;
    m_Bindings.m_Set = &set;
    m_Bindings.m_AnimatedValues = &animated;
    m_Bindings.m_DefaultValues = defaults;
    m_Bindings.m_LayerRootMotion = m_LayerRootMotion.get();
    m_Bindings.m_NodeBindings = m_Nodes.empty() ? nullptr : m_Nodes.data();
    m_Bindings.m_NodeBindingCount = uint32_t(m_Nodes.size());
    m_GotoStates.assign(constant->m_LayerCount, GotoStateRequest());
    // Taken after assign, which may move the vector's storage. With no layers the pointer is null.
    m_Input.m_GotoStateRequests = m_GotoStates.empty() ? nullptr : m_GotoStates.data();
    m_Input.m_DeltaTime = options.deltaTime;
    return true;
}

// Steps the state machines, then the layers, then the avatar root, all on the same records. State
// carries over from call to call, so frames must be run in sequence.
void ControllerEvaluation::Frame(bool avatarPasses)
{
    const AvatarConstant& avatar = *m_Avatar;
    const AnimationSet& set = *m_ClipBindings->m_AnimationSet;
    EvaluateStateMachines(&avatar, m_Input, m_Output, *m_Memory, *m_Workspace, m_Controller, set);
    EvaluateControllerLayers(m_Bindings, m_Input, *m_Output, *m_Memory, *m_Workspace, *m_ClipMemories);
    // A generic avatar without a root motion bone, marked by index -1, skips the root step.
    if (avatar.IsHuman() || avatar.m_RootMotionBoneIndex != -1)
        AdvanceAvatarX(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace);
    // EvaluateController passes false, so its printed frames come without these two passes.
    if (avatarPasses && avatar.IsHuman())
    {
        HumanPosePass(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace, m_Controller);
        HumanToAvatarSkeleton(avatar, m_Input, *m_Output, *m_Memory, *m_Workspace, m_Controller);
    }
}

// Hands out a pointer into the workspace, not a copy; a caller that needs the records after the
// next Frame must copy them.
const ClipPlaybackRecord* ControllerEvaluation::Playback(uint32_t& count) const
{
    count = m_Workspace->m_ControllerWorkspace->m_PlaybackCount;
    return m_Workspace->m_ControllerWorkspace->m_Playback;
}

void ControllerEvaluation::Print(FILE* out, int frame) const
{
    const CompiledClips& clips = *m_Clips;
    const ControllerClipBindings& bindings = *m_ClipBindings;
    const ValueArrayConstant& animated = *bindings.m_AnimationSet->m_DynamicValues;
    const ValueArray& values = *m_Output->m_Values;
    // Time is computed from the frame number given, not summed up: a step of 0.02 and frame 3
    // print 0.060. The caller's numbering therefore has to match the frames run.
    std::fprintf(out, "frame %d time %.3f\n", frame, double(m_DeltaTime * float(frame)));
    // Floats and references are read straight by binding number, bounded by both counts; the
    // transforms below go through the value's own index instead.
    for (uint32_t i = 0; i < bindings.m_FloatBindingCount && i < values.m_FloatCount; ++i)
    {
        const GenericBindingKey& key = bindings.m_FloatBindings[i];
        std::fprintf(out, "  float %s %s = %.4f\n", Hashed(clips.paths, key.path).c_str(),
                     Hashed(clips.attributes, key.attribute).c_str(), double(values.m_FloatValues[i]));
    }
    for (uint32_t i = 0; i < bindings.m_ReferenceBindingCount && i < values.m_IntCount; ++i)
        std::fprintf(out, "  reference %s = %d\n",
                     Hashed(clips.paths, bindings.m_ReferenceBindings[i].path).c_str(),
                     values.m_IntValues[i]);
    const uint32_t firstTransform = bindings.m_FloatBindingCount + bindings.m_ReferenceBindingCount;
    // Covers the constant transforms as well as the animated ones. m_Index counts within the array
    // of the value's type, and one outside that array prints no line.
    for (uint32_t t = 0; t < bindings.m_TransformBindingCount; ++t)
    {
        const ValueConstant& value = animated.m_ValueArray[firstTransform + t];
        const std::string path = Hashed(clips.paths, value.m_ID);
        if (value.m_Type == kPositionType && value.m_Index < values.m_PositionCount)
        {
            const math::float4& p = values.m_PositionValues[value.m_Index];
            std::fprintf(out, "  position %s = (%.4f, %.4f, %.4f)\n", path.c_str(), double(p.x), double(p.y),
                         double(p.z));
        }
        else if (value.m_Type == kQuaternionType && value.m_Index < values.m_QuaternionCount)
        {
            const math::float4& q = values.m_QuaternionValues[value.m_Index];
            std::fprintf(out, "  rotation %s = (%.4f, %.4f, %.4f, %.4f)\n", path.c_str(), double(q.x),
                         double(q.y), double(q.z), double(q.w));
        }
        else if (value.m_Type == kScaleType && value.m_Index < values.m_ScaleCount)
        {
            const math::float4& s = values.m_ScaleValues[value.m_Index];
            std::fprintf(out, "  scale %s = (%.4f, %.4f, %.4f)\n", path.c_str(), double(s.x), double(s.y),
                         double(s.z));
        }
    }
    // An output without motion gets its own line, so it can be told from a frame whose motion is
    // zero.
    if (m_Output->m_Motion != nullptr)
    {
        PrintXform(out, "dx", m_Output->m_Motion->m_DX);
        std::fprintf(out, "  gravity %.4f\n", double(m_Output->m_Motion->m_GravityWeight));
    }
    else
        std::fprintf(out, "  dx none\n");
    if (m_Avatar->IsHuman())
    {
        std::fprintf(out, "  pivot %.4f\n", double(m_Memory->m_PivotWeight));
        PrintXform(out, "predicted", m_Workspace->m_PredictedAvatarX);
    }
}

int EvaluateController(AnimatorController& controller, const Avatar* avatar, const CompiledClips& clips,
                       const StepOptions& options, FILE* out)
{
    ControllerEvaluation evaluation;
    if (!evaluation.Init(controller, avatar, clips, options, true))
        return 1;
    // Frames count from 1 because each is printed after its step, so the first line shows one
    // step's time. With 0 frames nothing is printed and the result is still 0.
    for (int frame = 1; frame <= options.frames; ++frame)
    {
        evaluation.Frame(false);
        evaluation.Print(out, frame);
    }
    return 0;
}
