/*
 * Describes a controller from the top down: a layer names a state machine and a motion set, a
 * machine holds states and transitions, and a state holds a blend tree index and a leaf record for
 * each motion set. An array is a count next to an offset pointer, and blob::TransferArray takes
 * the two together. The order of the calls in Transfer is the stream order, while the
 * static_asserts near the end pin the memory layout. CheckControllerConstant then compares indices
 * with the arrays they refer to, which the Transfer methods leave undone.
 */
#pragma once
// The compiled animator controller: one tree of plain records (layers, state machines, states,
// transitions, conditions, blend trees, the parameter description and defaults) in one run of
// memory, linked only by self-relative offset pointers. Each record declares its stream and type
// tree in Transfer; defaults are what a record created during a read or a write starts with.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/animator/BlobTransfer.h"
#include "Runtime/animator/ValueArray.h"
#include "Runtime/animator/human/HumanPose.h"
#include "Runtime/core/math/Vector2.h"

namespace tarvel
{
// Marks an unused unsigned reference, such as a layer without a state machine or a node without a
// clip. The blend tree indices in StateConstant are signed and use -1 instead.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0F;

    // The fewest bytes the record can take in the stream, here two 4-byte values. It has to be
    // kept in step with Transfer.
    static constexpr size_t kMinStreamBytes = 8;
    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;

    // An empty array still stores its 4-byte count, so a mask without elements takes 4 bytes in
    // the stream. In memory it takes 12, because the offset pointer is added.
    static constexpr size_t kMinStreamBytes = 4;
    static const char* GetTypeString() { return "SkeletonMask"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_Count, m_Data, "m_Data");
    }
};

// Several layers may name the same machine and differ by motion set. A default layer names machine
// 0, not kNoIndex, so a layer without a machine must say so explicitly.
struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineMotionSetIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = 0;
    float m_DefaultWeight = 0.0F;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    static constexpr size_t kMinStreamBytes = 36;
    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        transfer.Transfer(m_BodyMask, "m_BodyMask");
        transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
        transfer.Transfer(m_Binding, "m_Binding");
        // The stream name contains the cast and so differs from the field name. It is part of the
        // declared type tree, so tidying it would change that description.
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_IKPass, "m_IKPass");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        transfer.Align();
    }
};

// CheckControllerConstant tests that a condition is present and leaves its values alone. The
// default mode is 1, so a zeroed record differs from a default one.
struct ConditionConstant
{
    uint32_t m_ConditionMode = 1;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0.0F;
    float m_ExitTime = 0.0F;

    static constexpr size_t kMinStreamBytes = 16;
    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
    }
};

// Serves both the transitions of a single state and the any-state transitions of a machine. In
// both cases m_DestinationState indexes the states of the owning machine.
struct TransitionConstant
{
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0.0F;
    float m_TransitionOffset = 0.0F;
    bool m_Atomic = true;
    bool m_CanTransitionToSelf = false;

    static constexpr size_t kMinStreamBytes = 28;
    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_ConditionConstantCount, m_ConditionConstantArray,
                            "m_ConditionConstantArray");
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_UserID, "m_UserID");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_Atomic, "m_Atomic");
        transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
        transfer.Align();
    }
};

// Ties the leaves of one motion set to the controller's clip list: leaf k reaches clip
// m_IndexOffset + k, so offset 3 with 4 leaves covers clips 3 to 6. The id count is held to the
// same limit as the leaf count.
struct LeafInfoConstant
{
    uint32_t m_IDCount = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    static constexpr size_t kMinStreamBytes = 8;
    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_IDCount, m_IDArray, "m_IDArray");
        transfer.Transfer(m_IndexOffset, "m_IndexOffset");
    }
};

struct Blend1dDataConstant
{
    uint32_t m_ChildThresholdCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;

    static constexpr size_t kMinStreamBytes = 4;
    // The stored type name of this node has always been the 2D one.
    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_ChildThresholdCount, m_ChildThresholdArray, "m_ChildThresholdArray");
    }
};

// Entries are child positions within the same blend tree node, not indices into the tree's node
// array.
struct MotionNeighborList
{
    uint32_t m_NeighborCount = 0;
    OffsetPtr<uint32_t> m_NeighborArray;

    static constexpr size_t kMinStreamBytes = 4;
    static const char* GetTypeString() { return "MotionNeighborList"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_NeighborCount, m_NeighborArray, "m_NeighborArray");
    }
};

// Kind 1 needs only positions, kind 3 needs everything but the magnitudes, and kind 2 needs all
// five arrays. The pair arrays hold an entry for each ordered pair, a child with itself included:
// 3 children need 3 positions, 3 magnitudes, 9 pair vectors, 9 pair factors and 3 neighbour lists.
struct Blend2dDataConstant
{
    uint32_t m_ChildPositionCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    static constexpr size_t kMinStreamBytes = 20;
    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_ChildPositionCount, m_ChildPositionArray, "m_ChildPositionArray");
        blob::TransferArray(transfer, m_ChildMagnitudeCount, m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
        blob::TransferArray(transfer, m_ChildPairVectorCount, m_ChildPairVectorArray,
                            "m_ChildPairVectorArray");
        blob::TransferArray(transfer, m_ChildPairAvgMagInvCount, m_ChildPairAvgMagInvArray,
                            "m_ChildPairAvgMagInvArray");
        blob::TransferArray(transfer, m_ChildNeighborListCount, m_ChildNeighborListArray,
                            "m_ChildNeighborListArray");
    }
};

// With children, kind 0 needs m_Blend1dData and kinds 1 to 3 need m_Blend2dData; the pointer a
// kind does not need may be null. A node without children needs neither.
struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = 0;
    uint32_t m_BlendEventID = kNoIndex;
    uint32_t m_BlendEventYID = kNoIndex;
    uint32_t m_ChildCount = 0;
    // Indices into the owning tree's m_NodeArray. Each must be greater than this node's own index,
    // so parents are stored before their children and the last node cannot have any.
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    uint32_t m_ClipID = kNoIndex;
    uint32_t m_ClipIndex = kNoIndex;
    float m_Duration = 0.0F;
    float m_CycleOffset = 0.0F;
    bool m_Mirror = false;

    // Depends on the clip id alone: neither m_ClipIndex nor an empty child list makes a leaf. The
    // check counts leaves with this to find how many clips a state reaches, so a change here also
    // changes which constants pass.
    bool IsLeaf() const { return m_ClipID != kNoIndex; }

    static constexpr size_t kMinStreamBytes = 60;
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The only record here that declares a version, and it does so before its first field.
        transfer.SetVersion(2);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        blob::TransferArray(transfer, m_ChildCount, m_ChildIndices, "m_ChildIndices");
        transfer.Transfer(m_Blend1dData, "m_Blend1dData");
        transfer.Transfer(m_Blend2dData, "m_Blend2dData");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_ClipIndex, "m_ClipIndex");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
    }
};

struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static constexpr size_t kMinStreamBytes = 4;
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_NodeCount, m_NodeArray, "m_NodeArray");
    }
};

// A motion set index picks the same entry from both arrays counted by m_BlendTreeCount: which tree
// to use and which clips its leaves reach. That count must be at least the machine's
// m_MotionSetCount.
struct StateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    // The one count of the next two arrays.
    uint32_t m_BlendTreeCount = 0;
    // Each entry indexes m_BlendTreeConstantArray, or is -1 for a motion set without a tree. Two
    // motion sets may name the same tree and differ only in their leaf records.
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    uint32_t m_BlendTreeConstantCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1.0F;
    float m_CycleOffset = 0.0F;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    // Four stream counts make 16 bytes although the record has three count fields, because
    // m_BlendTreeCount is stored twice. Five 4-byte fields and three bools padded to 4 bring it to
    // 40.
    static constexpr size_t kMinStreamBytes = 40;
    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_TransitionConstantCount, m_TransitionConstantArray,
                            "m_TransitionConstantArray");
        // Two stream counts share one field: a read keeps the second, so the first must agree.
        blob::TransferArray(transfer, m_BlendTreeCount, m_BlendTreeConstantIndexArray,
                            "m_BlendTreeConstantIndexArray");
        // Saved because the next call overwrites the shared count on a read. With 2 indices and
        // then 3 leaf records the count becomes 3 over an array of 2, which is reported. With 3
        // and then 2 it becomes 2, which both arrays cover.
        const uint32_t indexCount = m_BlendTreeCount;
        blob::TransferArray(transfer, m_BlendTreeCount, m_LeafInfoArray, "m_LeafInfoArray");
        if (blob::IsRead<TransferFunction>::value && m_BlendTreeCount > indexCount)
            blob::ReportFault("m_BlendTreeConstantIndexArray is shorter than m_LeafInfoArray");
        blob::TransferArray(transfer, m_BlendTreeConstantCount, m_BlendTreeConstantArray,
                            "m_BlendTreeConstantArray");
        transfer.Transfer(m_NameID, "m_NameID");
        transfer.Transfer(m_PathID, "m_PathID");
        transfer.Transfer(m_TagID, "m_TagID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
        transfer.Transfer(m_Loop, "m_Loop");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
    }
};

// m_MotionSetCount is the upper bound for the layers' motion set indices and the lower bound for
// each state's m_BlendTreeCount, so raising it means extending the arrays of every state. Without
// states, m_DefaultState is not tested.
struct StateMachineConstant
{
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;

    static constexpr size_t kMinStreamBytes = 16;
    static const char* GetTypeString() { return "StateMachineConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_StateConstantCount, m_StateConstantArray, "m_StateConstantArray");
        blob::TransferArray(transfer, m_AnyStateTransitionConstantCount, m_AnyStateTransitionConstantArray,
                            "m_AnyStateTransitionConstantArray");
        transfer.Transfer(m_DefaultState, "m_DefaultState");
        transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
    }
};

// The root of the constant. Layers refer to machines by position, so reordering
// m_StateMachineArray means renumbering the layers. The check requires both parameter records,
// even when there are no parameters.
struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    static constexpr size_t kMinStreamBytes = 36;
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_LayerCount, m_LayerArray, "m_LayerArray");
        blob::TransferArray(transfer, m_StateMachineCount, m_StateMachineArray, "m_StateMachineArray");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_DefaultValues, "m_DefaultValues");
    }
};

// The in-memory layouts the runtime and copied blobs rely on.
static_assert(sizeof(ControllerConstant) == 40 && offsetof(ControllerConstant, m_DefaultValues) == 32,
              "layout");
// m_BodyMask fills bytes 8 to 15, between the two indices and the skeleton mask pointer. A change
// in its size would move every later field.
static_assert(sizeof(LayerConstant) == 40 && offsetof(LayerConstant, m_SkeletonMask) == 16 &&
                  offsetof(LayerConstant, m_DefaultWeight) == 32 && offsetof(LayerConstant, m_IKPass) == 36,
              "layout");
// A 4-byte count and an offset pointer make 12 bytes, so an offset pointer takes 8 bytes and is
// not aligned to 8. With 8-byte alignment the mask would grow to 16 and the records below would
// shift as well.
static_assert(sizeof(SkeletonMask) == 12 && sizeof(SkeletonMaskElement) == 8, "layout");
static_assert(sizeof(StateMachineConstant) == 32 && offsetof(StateMachineConstant, m_DefaultState) == 24,
              "layout");
// Three counts and four offset pointers precede m_NameID: 3 * 4 + 4 * 8 = 44. The three bools at
// 64 are padded to end at 68.
static_assert(sizeof(StateConstant) == 68 && offsetof(StateConstant, m_LeafInfoArray) == 24 &&
                  offsetof(StateConstant, m_NameID) == 44 && offsetof(StateConstant, m_IKOnFeet) == 64,
              "layout");
static_assert(sizeof(LeafInfoConstant) == 16 && offsetof(LeafInfoConstant, m_IndexOffset) == 12, "layout");
static_assert(sizeof(TransitionConstant) == 36 && offsetof(TransitionConstant, m_DestinationState) == 12 &&
                  offsetof(TransitionConstant, m_Atomic) == 32,
              "layout");
static_assert(sizeof(ConditionConstant) == 16 && sizeof(BlendTreeConstant) == 12, "layout");
static_assert(sizeof(BlendTreeNodeConstant) == 60 && offsetof(BlendTreeNodeConstant, m_Blend2dData) == 32 &&
                  offsetof(BlendTreeNodeConstant, m_ClipID) == 40 &&
                  offsetof(BlendTreeNodeConstant, m_Mirror) == 56,
              "layout");
// Five pairs of count and offset pointer at 12 bytes each make 60. The fifth pair starts at 48, so
// its pointer lies at 52.
static_assert(sizeof(Blend1dDataConstant) == 12 && sizeof(Blend2dDataConstant) == 60 &&
                  offsetof(Blend2dDataConstant, m_ChildNeighborListArray) == 52 &&
                  sizeof(MotionNeighborList) == 12,
              "layout");

// Every index inside the constant checked against what it indexes: state machines of layers,
// default and destination states, blend trees of states, children and neighbours of nodes,
// the per-child data arrays, parameter indices, and the clips a state's leaves reach (offset +
// leaf position against clipCount). False with a description of the first problem.
bool CheckControllerConstant(const ControllerConstant& constant, uint32_t clipCount, std::string& problem);
} // namespace tarvel
