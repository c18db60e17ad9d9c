#pragma once
// What an animator's values drive in the scene: the transforms of its hierarchy matched by the
// hash of their path below the root (position, rotation or scale), component properties through
// the generic binding registry, and the avatar skeleton's human nodes; with the writers that put
// evaluated values back and a destruction watch that unbinds objects as they go.
#include <cstdint>
#include <vector>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/ControllerClipBindings.h"
#include "Runtime/animator/assets/AvatarConstant.h"
#include "Runtime/animator/runtime/AvatarRuntime.h"
#include "Runtime/animator/runtime/LayerEvaluation.h"

class Transform;

namespace tarvel
{
constexpr uint32_t kPathHashStart = 0xFFFFFFFFu;

// The running CRC register of a child's path from its parent's register: "/" first unless the
// parent is the root, then the name. The stored hash is the complement (the root's is 0).
uint32_t AppendPathHash(uint32_t parentRegister, const char* name);

struct TransformPathRecord
{
    uint32_t m_PathHash = 0;
    Transform* m_Transform = nullptr;
    int32_t m_Index = -1; // skeleton node with that id, -1 for none
};

// The transform under (or at) the animator's that best carries the avatar's skeleton: by matched
// node paths with a full hierarchy, by children named like skeleton nodes without one. Null when
// nothing matches.
Transform* FindAvatarRoot(const Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& animatorTransform, bool hasTransformHierarchy);
// The root and its descendants, depth first, parent before children; the subtree of another
// Animator below the root is left to that animator.
void CollectTransformPaths(Transform& root, const AvatarConstant* avatar,
                           std::vector<TransformPathRecord>& out);

// A transform kept when the hierarchy is optimized: a direct child of the root placed by a node.
struct ExposedTransform
{
    Transform* m_Transform = nullptr;
    int32_t m_NameIndex = -1;
    int32_t m_PoseIndex = -1;
};

struct SkeletonTransformBindings
{
    uint32_t m_NodeCount = 0;
    Transform** m_NodeTransforms = nullptr; // null where unbound
    uint32_t m_ChangeBits = 0;
    uint32_t m_ExposedCount = 0; // optimized hierarchy only
    ExposedTransform* m_Exposed = nullptr;
};

// Human bones and their ancestors only; the rest goes through the binding set.
SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const AvatarConstant& avatar,
                                                  memory::Allocator& allocator);
// Optimized hierarchy: the root's children named like skeleton nodes.
SkeletonTransformBindings* BindExposedTransforms(Transform& root, const AvatarConstant& avatar,
                                                 memory::Allocator& allocator);
// World position and rotation of each exposed transform from its node of the global pose.
void WriteExposedTransforms(const SkeletonTransformBindings& bindings, const SkeletonPose& globalPose);
void FreeSkeletonTransformBindings(SkeletonTransformBindings* bindings, memory::Allocator& allocator);
// Nodes from 1 on: the skeleton root is never moved.
void WriteSkeletonLocalPose(const SkeletonTransformBindings& bindings, const SkeletonPose& pose);

struct BoundTransform
{
    uint32_t m_Type = 0; // 1 position, 2 rotation, 3 scale
    Transform* m_Transform = nullptr;
};

// The value block evaluation reads and writes, with the scene defaults it started from.
struct AnimatorBindingValues
{
    ValueArrayConstant* m_Constant = nullptr; // the set's dynamic values, cut to the ones kept
    ValueArray* m_Defaults = nullptr;
    ValueArray* m_Values = nullptr;
    BoneBinding* m_NodeIndices = nullptr; // per avatar skeleton node
    uint32_t m_NodeCount = 0;
    bool* m_LayerRootMotion = nullptr; // per controller layer
    ControllerBindingValues m_Evaluation;
};

struct AnimatorBindingSet
{
    uint32_t m_TransformCount = 0;
    BoundTransform* m_Transforms = nullptr;
    uint32_t m_FloatCount = 0;
    BoundValue* m_Floats = nullptr;
    uint32_t m_ReferenceCount = 0;
    BoundValue* m_References = nullptr;
    uint32_t m_TransformChangeBits = 0;
    bool m_HasRectTransform = false;
    AnimatorBindingValues* m_Values = nullptr;
    bool m_ConstantBindingsSatisfied = false;
    int32_t m_OwnPosition = -1;
    int32_t m_OwnRotation = -1;
    int32_t m_OwnScale = -1;
};

// With constant sampling allowed, trailing constant transform bindings whose values the scene
// already holds (within 1e-5) are dropped.
AnimatorBindingSet* BindAnimatorValues(const ControllerClipBindings& clipBindings, Transform& root,
                                       const AvatarConstant& avatar, const ControllerConstant& controller,
                                       bool allowConstantSampling, memory::Allocator& allocator);
// Optimized hierarchy: no transform bindings; the values of skeleton nodes go to the pose, and
// properties are found on the exposed transform of their node.
AnimatorBindingSet* BindAnimatorValuesOptimized(const ControllerClipBindings& clipBindings, Transform& root,
                                                const AvatarConstant& avatar,
                                                const ControllerConstant& controller,
                                                bool allowConstantSampling, memory::Allocator& allocator);
void FreeAnimatorBindingSet(AnimatorBindingSet* set, memory::Allocator& allocator);

// Stores local values and change flags without notifying; `skip` (or null) is left alone.
void WriteTransformValues(const AnimatorBindingSet& set, const ValueArray& values, const Transform* skip);
void WriteBoundFloats(const AnimatorBindingSet& set, const ValueArray& values);
void WriteBoundReferences(const AnimatorBindingSet& set, const ValueArray& values);
// Sends the pending change notifications of the animator's hierarchy when anything is bound.
void FlushTransformChanges(Transform& animatorTransform, const AnimatorBindingSet* set,
                           const SkeletonTransformBindings* skeleton);
} // namespace tarvel
