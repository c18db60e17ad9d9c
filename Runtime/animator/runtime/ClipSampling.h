#pragma once
// Sampling a compiled clip: its streamed part (a keyframe stream of cubic segments walked forward
// with a per-clip cache), its dense part (uniform frames) and its constant part (one value per
// curve). Curves are numbered streamed first, then dense, then constant. Also the per-animator
// set of clip memories with the shared output buffer, and the damping step of damped values.
#include <cstdint>

#include "Runtime/animation/ClipMuscleConstant.h"
#include "Runtime/animation/Motion.h"

namespace tarvel
{
struct AnimationSet;

// Segment record of one streamed curve: start time, then c0..c3 of the cubic.
struct StreamedSegment
{
    float m_Time = 0.0F;
    float m_Coeff[4] = {};
};

struct StreamedClipCache
{
    StreamedSegment* m_Segments = nullptr;
    int32_t m_CurveCount = 0;
    float m_CachedTime = 0.0F; // -infinity until the first walk
    int32_t m_Offset = 0;      // byte offset of the first frame not yet applied
};

struct ClipMemory
{
    StreamedClipCache m_Streamed;
    // Constant curves a full sample writes: never more than the clip holds.
    uint32_t m_ConstantCount = 0;
};

struct ClipOutput
{
    float* m_Values = nullptr;
    uint32_t m_Count = 0;
};

// Segments start zeroed, so curves keyed after the sampled time read 0, never garbage.
void NewStreamedClipCache(const muscle::StreamedClip& clip, StreamedClipCache& cache,
                          memory::Allocator& allocator);
void FreeStreamedClipCache(StreamedClipCache& cache, memory::Allocator& allocator);
// The walk stops at the end of the stream data; keys naming a curve outside the clip are ignored.
void AdvanceStreamedClip(const muscle::StreamedClip& clip, StreamedClipCache& cache, float time);
// Writes curveCount values.
void SampleStreamedClip(const muscle::StreamedClip& clip, StreamedClipCache& cache, float time,
                        float* output);
// 0 for a curve outside the clip.
float SampleStreamedCurve(const muscle::StreamedClip& clip, StreamedClipCache& cache, uint32_t curve,
                          float time);

// Copies at most the values the constant part holds.
void CopyConstantClipValues(const muscle::ConstantClip& clip, uint32_t count, float* output);
float ConstantClipValue(const muscle::ConstantClip& clip, uint32_t index);

// A dense part whose sample array does not hold frames x curves values (or has no frames) samples 0.
void SampleDenseClip(const muscle::DenseClip& clip, float time, float* output);
float SampleDenseCurve(const muscle::DenseClip& clip, uint32_t curve, float time);

// Every curve the clip holds: streamed + dense + constant.
uint32_t ClipCurveCount(const muscle::Clip& clip);
// Slots a sample for `curveCount` curves writes: the streamed and dense parts are always written whole.
uint32_t ClipOutputCount(const muscle::Clip& clip, uint32_t curveCount);

ClipMemory* NewClipMemory(const muscle::Clip& clip, uint32_t curveCount, memory::Allocator& allocator);
void FreeClipMemory(ClipMemory* memory, memory::Allocator& allocator);
// The floats start at 0.
ClipOutput* NewClipOutput(uint32_t curveCount, memory::Allocator& allocator);
void FreeClipOutput(ClipOutput* output, memory::Allocator& allocator);

// The output must hold ClipOutputCount(clip, count) floats for the count the memory was made for.
void SampleClip(const muscle::Clip& clip, float time, ClipMemory& memory, float* output);
// 0 for a curve past the clip's last one.
float SampleClipCurve(const muscle::Clip& clip, float time, ClipMemory& memory, uint32_t curve);

struct AnimatorClipMemories
{
    uint32_t m_ClipCount = 0;
    ClipMemory** m_Memories = nullptr; // null for a clip without data
    ClipOutput* m_Output = nullptr;    // sized for the largest clip sample
};

// onlyNeededCurves: each clip samples the curves its set entry counts instead of all of its own.
AnimatorClipMemories* NewAnimatorClipMemories(const AnimationSet& set, bool onlyNeededCurves,
                                              memory::Allocator& allocator);
void FreeAnimatorClipMemories(AnimatorClipMemories* memories, memory::Allocator& allocator);

struct DampedFloat
{
    float m_DampTime = 0.0F;
    float m_Value = 0.0F;
};

// Moves the value toward the target; the sign of the time step does not matter.
void DampFloat(DampedFloat& damped, float target, float deltaTime);
} // namespace tarvel
