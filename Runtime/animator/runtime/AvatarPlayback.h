#pragma once
// The recorder's frame store: a ring (or an unbounded list) of run-memory blocks, each with its
// time from the first recorded frame, and the seek that picks the frame for a playback time.
#include <cstdint>
#include <vector>

#include "Runtime/animator/memory/Allocators.h"
#include "Runtime/animator/runtime/AvatarRuntime.h"

namespace tarvel
{
class AvatarPlayback
{
public:
    enum
    {
        kMaxFrames = 10000
    };
    struct Frame
    {
        AvatarRunMemory* m_Snapshot = nullptr; // null when empty or its allocation failed
        uint32_t m_Size = 0;
        float m_Time = 0.0F;
    };

    explicit AvatarPlayback(int memLabel) : m_Allocator(memLabel) {}
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Releases every snapshot; the ring's indices stay.
    void Clear();
    // Back to the never-initialised store: no frames, nothing to record into.
    void Reset();
    // A new buffer of `frameCount` frames (at most kMaxFrames, warned), unbounded for 0 or less.
    void Init(int frameCount);
    // Appends a snapshot of `memory`, `deltaTime` after the current frame.
    void RecordFrame(float deltaTime, const AvatarRunMemory& memory);
    // The frame to show at `time` (the last one not after it, clamped to the recorded range); it
    // becomes the cursor. Null when nothing was recorded.
    const Frame* PlayFrame(float time);

    float GetCursorTime() const { return TimeAt(m_Cursor); }
    float GetStartTime() const { return TimeAt(m_Start); }
    float GetStopTime() const { return TimeAt(m_Stop); }
    int GetCapacity() const { return m_Capacity; }
    int GetStart() const { return m_Start; }
    int GetStop() const { return m_Stop; }
    int GetCursor() const { return m_Cursor; }
    const std::vector<Frame>& GetFrames() const { return m_Frames; }

private:
    float TimeAt(int index) const
    {
        return m_Cursor == -1 || index < 0 || size_t(index) >= m_Frames.size() ? -1.0F
                                                                               : m_Frames[index].m_Time;
    }
    int Next(int index) const { return m_Capacity > 0 ? (index + 1) % m_Capacity : index + 1; }

    std::vector<Frame> m_Frames;
    int m_Capacity = -1;
    int m_Start = -1;
    int m_Stop = -1;
    int m_Cursor = -1;
    memory::TarvelAllocator m_Allocator;
};
} // namespace tarvel
