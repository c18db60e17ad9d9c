/*
 * Turns compiled clip data and a time into curve values, for a full sample or for one curve.
 * SampleClip and SampleClipCurve route to the streamed, dense and constant parts. Only the
 * streamed part keeps state between calls: its cache holds each curve's current segment and the
 * read position, so rising times are cheap and falling times replay the stream. A ClipMemory must
 * be created for a clip before that clip is sampled, and freed with the allocator that made it.
 * The animator-level functions build one memory per clip that has data, plus one output buffer
 * sized for the largest sample.
 */
#include "Runtime/animator/runtime/ClipSampling.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/animator/ControllerClipBindings.h"

namespace tarvel
{
namespace
{
// Stream layout: a frame starts with a float time and an int32 key count (8 bytes), and each key
// is an int32 curve index and four float coefficients (20 bytes). A frame with 2 keys therefore
// takes 8 + 40 = 48 bytes.
const size_t kFrameHeaderBytes = 8;
const size_t kKeyBytes = 20;

// Null means either a zero count or a failed allocation. Callers treat both alike by storing a
// count of 0 beside the null pointer, which keeps later loops and index checks away from it.
template <class T> T* NewZeroed(memory::Allocator& allocator, size_t count, size_t alignment)
{
    if (count == 0)
        return nullptr;
    void* block = allocator.Allocate(sizeof(T) * count, alignment);
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, sizeof(T) * count);
    return static_cast<T*>(block);
}

// Horner form of a cubic in the time since the segment's start, so the last coefficient is the
// value at the key itself. With start 1 and coefficients 0, 0, 2, 5, time 1.5 gives u = 0.5 and a
// value of 6.
inline float EvaluateSegment(const StreamedSegment& segment, float time)
{
    const float u = time - segment.m_Time;
    return ((segment.m_Coeff[0] * u + segment.m_Coeff[1]) * u + segment.m_Coeff[2]) * u + segment.m_Coeff[3];
}

// Copies the bytes out because the stream mixes floats and integers in one word array; reading
// through a cast pointer would break the aliasing rules.
template <class T> T ReadAt(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

// Frame rows for `time`, or false when the part cannot be sampled.
bool DenseRows(const muscle::DenseClip& clip, float time, const float*& a, const float*& b, float& r)
{
    const int32_t frames = clip.m_FrameCount;
    // The product is taken in 64 bits so that large frame and curve counts cannot wrap and pass
    // the size check.
    if (frames <= 0 || clip.m_CurveCount == 0 ||
        uint64_t(clip.m_SampleArray.size()) < uint64_t(frames) * clip.m_CurveCount)
        return false;
    // Position in frames: at 2 frames per second from begin time 0, time 0.75 gives 1.5, so the
    // rows are 1 and 2 and the blend factor is 0.5.
    const float f = (time - clip.m_BeginTime) * clip.m_SampleRate;
    float n = 0.0F;
    r = std::modf(f, &n);
    // A NaN time blends by 0 here and fails the comparison below, so it ends up on row 0.
    if (!(r == r))
        r = 0.0F;
    // Bound n before the integer conversion: the result is clamped to the frames anyway.
    if (!(n > -1.0F))
        n = -1.0F;
    else if (n > float(frames))
        n = float(frames);
    const int32_t i = int32_t(n);
    int32_t i0 = i < 0 ? 0 : i;
    int32_t i1 = i + 1 < 0 ? 0 : i + 1;
    // Past the end both rows become the last one, so the clip holds its final frame whatever the
    // blend factor. With 10 frames, position 30 is bounded to 10 and both indices then drop to 9.
    if (i0 > frames - 1)
        i0 = frames - 1;
    if (i1 > frames - 1)
        i1 = frames - 1;
    a = clip.m_SampleArray.data() + size_t(i0) * clip.m_CurveCount;
    b = clip.m_SampleArray.data() + size_t(i1) * clip.m_CurveCount;
    return true;
}
} // namespace

void NewStreamedClipCache(const muscle::StreamedClip& clip, StreamedClipCache& cache,
                          memory::Allocator& allocator)
{
    cache.m_Segments = NewZeroed<StreamedSegment>(allocator, clip.curveCount, 4);
    cache.m_CurveCount = cache.m_Segments != nullptr ? int32_t(clip.curveCount) : 0;
    // Minus infinity makes the first finite time count as a forward step. A start of 0 would let a
    // first sample at time 0 return early with no keys applied.
    cache.m_CachedTime = -std::numeric_limits<float>::infinity();
    cache.m_Offset = 0;
}

void FreeStreamedClipCache(StreamedClipCache& cache, memory::Allocator& allocator)
{
    if (cache.m_Segments != nullptr)
        allocator.Deallocate(cache.m_Segments);
    cache.m_Segments = nullptr;
    cache.m_CurveCount = 0;
}

void AdvanceStreamedClip(const muscle::StreamedClip& clip, StreamedClipCache& cache, float time)
{
    if (time == cache.m_CachedTime)
        return;
    // Segments can only be walked forward, so an earlier time restarts from the first frame. The
    // negated test also sends NaN, as the new or the cached time, down this path.
    if (!(time > cache.m_CachedTime))
    {
        cache.m_CachedTime = -std::numeric_limits<float>::infinity();
        cache.m_Offset = 0;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(clip.data.data());
    const size_t size = clip.data.size() * sizeof(uint32_t);
    size_t offset = cache.m_Offset < 0 ? size : size_t(cache.m_Offset);
    while (offset + kFrameHeaderBytes <= size)
    {
        const float frameTime = ReadAt<float>(bytes, offset);
        const int32_t keyCount = ReadAt<int32_t>(bytes, offset + 4);
        // The offset stays on the header of the frame not yet reached, so the next forward call
        // resumes there. A NaN frame time stops the walk too.
        if (!(frameTime <= time))
            break;
        // A frame whose keys run past the data ends the stream.
        if (keyCount < 0 || uint64_t(keyCount) * kKeyBytes > size - offset - kFrameHeaderBytes)
            break;
        size_t key = offset + kFrameHeaderBytes;
        for (int32_t k = 0; k < keyCount; ++k, key += kKeyBytes)
        {
            const int32_t curve = ReadAt<int32_t>(bytes, key);
            // Skipping still advances the key position by a whole key, which keeps the rest of the
            // frame aligned.
            if (curve < 0 || curve >= cache.m_CurveCount)
                continue;
            StreamedSegment& segment = cache.m_Segments[curve];
            segment.m_Time = frameTime;
            std::memcpy(segment.m_Coeff, bytes + key + 4, sizeof(segment.m_Coeff));
        }
        offset = key;
    }
    cache.m_CachedTime = time;
    cache.m_Offset = int32_t(offset);
}

void SampleStreamedClip(const muscle::StreamedClip& clip, StreamedClipCache& cache, float time, float* output)
{
    AdvanceStreamedClip(clip, cache, time);
    const uint32_t count = clip.curveCount;
    const uint32_t cached = uint32_t(cache.m_CurveCount);
    // Writes the clip's full curve count even if the cache could not be allocated, because the
    // dense values must start at a fixed position after these.
    for (uint32_t c = 0; c < count; ++c)
        output[c] = c < cached ? EvaluateSegment(cache.m_Segments[c], time) : 0.0F;
}

float SampleStreamedCurve(const muscle::StreamedClip& clip, StreamedClipCache& cache, uint32_t curve,
                          float time)
{
    // The walk updates the segments of all streamed curves, so reading further curves at the same
    // time costs only the cubic.
    AdvanceStreamedClip(clip, cache, time);
    if (curve >= uint32_t(cache.m_CurveCount))
        return 0.0F;
    return EvaluateSegment(cache.m_Segments[curve], time);
}

void CopyConstantClipValues(const muscle::ConstantClip& clip, uint32_t count, float* output)
{
    const size_t n = count < clip.data.size() ? count : clip.data.size();
    // An empty vector may return a null data pointer, which must not reach memcpy even with a
    // length of 0.
    if (n != 0)
        std::memcpy(output, clip.data.data(), n * sizeof(float));
}

float ConstantClipValue(const muscle::ConstantClip& clip, uint32_t index)
{
    return index < clip.data.size() ? clip.data[index] : 0.0F;
}

void SampleDenseClip(const muscle::DenseClip& clip, float time, float* output)
{
    const float* a = nullptr;
    const float* b = nullptr;
    float r = 0.0F;
    if (!DenseRows(clip, time, a, b, r))
    {
        for (uint32_t c = 0; c < clip.m_CurveCount; ++c)
            output[c] = 0.0F;
        return;
    }
    for (uint32_t c = 0; c < clip.m_CurveCount; ++c)
        output[c] = a[c] + (b[c] - a[c]) * r;
}

float SampleDenseCurve(const muscle::DenseClip& clip, uint32_t curve, float time)
{
    const float* a = nullptr;
    const float* b = nullptr;
    float r = 0.0F;
    if (curve >= clip.m_CurveCount || !DenseRows(clip, time, a, b, r))
        return 0.0F;
    return a[curve] + (b[curve] - a[curve]) * r;
}

uint32_t ClipCurveCount(const muscle::Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount +
           uint32_t(clip.m_ConstantClip.data.size());
}

// Only the constant part can be cut short. With 3 streamed, 2 dense and 4 constant curves, a
// request for 7 gives 7, a request for 1 still gives 5, and a request for 20 gives 9.
uint32_t ClipOutputCount(const muscle::Clip& clip, uint32_t curveCount)
{
    const uint32_t parts = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
    if (curveCount <= parts)
        return parts;
    const uint32_t constants = uint32_t(clip.m_ConstantClip.data.size());
    return parts + (curveCount - parts < constants ? curveCount - parts : constants);
}

ClipMemory* NewClipMemory(const muscle::Clip& clip, uint32_t curveCount, memory::Allocator& allocator)
{
    ClipMemory* memory = NewZeroed<ClipMemory>(allocator, 1, alignof(ClipMemory));
    if (memory == nullptr)
        return nullptr;
    // Runs the default member initializers over the zeroed block, so it has to come before any
    // field is filled.
    new (memory) ClipMemory();
    const uint32_t parts = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
    memory->m_ConstantCount = ClipOutputCount(clip, curveCount) - parts;
    NewStreamedClipCache(clip.m_StreamedClip, memory->m_Streamed, allocator);
    return memory;
}

void FreeClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    FreeStreamedClipCache(memory->m_Streamed, allocator);
    allocator.Deallocate(memory);
}

ClipOutput* NewClipOutput(uint32_t curveCount, memory::Allocator& allocator)
{
    ClipOutput* output = NewZeroed<ClipOutput>(allocator, 1, alignof(ClipOutput));
    if (output == nullptr)
        return nullptr;
    new (output) ClipOutput();
    output->m_Values = NewZeroed<float>(allocator, curveCount, 16);
    output->m_Count = output->m_Values != nullptr ? curveCount : 0;
    return output;
}

void FreeClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    if (output->m_Values != nullptr)
        allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

// The parts are written back to back in curve-number order, each moving the output pointer past
// its own curves. The memory must belong to this clip, since both its segments and its constant
// count come from it.
void SampleClip(const muscle::Clip& clip, float time, ClipMemory& memory, float* output)
{
    if (clip.m_StreamedClip.curveCount != 0)
    {
        SampleStreamedClip(clip.m_StreamedClip, memory.m_Streamed, time, output);
        output += clip.m_StreamedClip.curveCount;
    }
    if (clip.m_DenseClip.m_CurveCount != 0)
    {
        SampleDenseClip(clip.m_DenseClip, time, output);
        output += clip.m_DenseClip.m_CurveCount;
    }
    if (memory.m_ConstantCount != 0)
        CopyConstantClipValues(clip.m_ConstantClip, memory.m_ConstantCount, output);
}

float SampleClipCurve(const muscle::Clip& clip, float time, ClipMemory& memory, uint32_t curve)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (curve < streamed)
        return SampleStreamedCurve(clip.m_StreamedClip, memory.m_Streamed, curve, time);
    // The index is rebased part by part: with 3 streamed and 2 dense curves, curve 4 is dense
    // curve 1 and curve 6 is constant curve 1. Constants are looked up in the clip itself, so one
    // that a reduced full sample leaves out can still be read here.
    curve -= streamed;
    if (curve < clip.m_DenseClip.m_CurveCount)
        return SampleDenseCurve(clip.m_DenseClip, curve, time);
    return ConstantClipValue(clip.m_ConstantClip, curve - clip.m_DenseClip.m_CurveCount);
}

AnimatorClipMemories* NewAnimatorClipMemories(const AnimationSet& set, bool onlyNeededCurves,
                                              memory::Allocator& allocator)
{
    AnimatorClipMemories* memories =
        NewZeroed<AnimatorClipMemories>(allocator, 1, alignof(AnimatorClipMemories));
    if (memories == nullptr)
        return nullptr;
    new (memories) AnimatorClipMemories();
    memories->m_Memories = NewZeroed<ClipMemory*>(allocator, set.m_ClipCount, alignof(ClipMemory*));
    // If the pointer array could not be allocated the count is 0, so neither the loop below nor
    // the release touches it.
    memories->m_ClipCount = memories->m_Memories != nullptr ? set.m_ClipCount : 0;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < memories->m_ClipCount; ++i)
    {
        const ClipMuscleConstant* constant = set.m_Clips[i].m_Clip;
        if (constant == nullptr)
            continue;
        const muscle::Clip& clip = constant->m_Clip.data;
        const int32_t needed = set.m_Clips[i].m_CurveCount;
        // A negative needed count is taken as 0, which still samples the streamed and dense parts.
        const uint32_t count = onlyNeededCurves ? uint32_t(needed < 0 ? 0 : needed) : ClipCurveCount(clip);
        memories->m_Memories[i] = NewClipMemory(clip, count, allocator);
        const uint32_t written = ClipOutputCount(clip, count);
        if (written > largest)
            largest = written;
    }
    // One buffer serves all the clips, so each sample written to it replaces the previous clip's
    // values.
    memories->m_Output = NewClipOutput(largest, allocator);
    return memories;
}

void FreeAnimatorClipMemories(AnimatorClipMemories* memories, memory::Allocator& allocator)
{
    if (memories == nullptr)
        return;
    // Entries for clips without data are still null from the zeroed array, and FreeClipMemory
    // accepts null.
    for (uint32_t i = 0; i < memories->m_ClipCount; ++i)
        FreeClipMemory(memories->m_Memories[i], allocator);
    if (memories->m_Memories != nullptr)
        allocator.Deallocate(memories->m_Memories);
    FreeClipOutput(memories->m_Output, allocator);
    allocator.Deallocate(memories);
}

void DampFloat(DampedFloat& damped, float target, float deltaTime)
{
    const float d = std::fabs(deltaTime);
    // The step covers the fraction d / (damp time + d) of the remaining distance, which stays
    // below 1 and so does not overshoot. From 0 toward 10 with damp time 0.1 and step 0.1 the
    // value becomes 5; a zero step leaves it unchanged. Without a positive damp time the value
    // jumps to the target.
    if (damped.m_DampTime > 0.0F)
        damped.m_Value = damped.m_Value + (target - damped.m_Value) * d / (damped.m_DampTime + d);
    else
        damped.m_Value = target;
}
} // namespace tarvel
