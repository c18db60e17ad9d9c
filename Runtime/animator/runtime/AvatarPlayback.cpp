/*
 * Stores each recorded frame as a run-memory blob owned by this object and returns a frame by
 * time. Init sets the capacity, RecordFrame writes after the cursor, and PlayFrame moves the
 * cursor. An index of -1 marks a store with no recorded frame.
 */
#include "Runtime/animator/runtime/AvatarPlayback.h"

#include "Runtime/animator/runtime/RunMemoryBlob.h"
#include "Runtime/core/log/Log.h"

namespace tarvel
{
AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
        if (frame.m_Snapshot != nullptr)
            m_Allocator.Deallocate(frame.m_Snapshot);
    m_Frames.clear();
    m_Frames.shrink_to_fit();
}

void AvatarPlayback::Reset()
{
    Clear();
    m_Capacity = m_Start = m_Stop = m_Cursor = -1;
}

void AvatarPlayback::Init(int frameCount)
{
    Clear();
    if (frameCount > 0)
    {
        if (frameCount > kMaxFrames)
        {
            LogMessage("Could not allocate requested frameCount for Animator Recording. 10000 frames where "
                       "allocated.",
                       0, "", __LINE__, 0x200);
            frameCount = kMaxFrames;
        }
        m_Frames.resize(size_t(frameCount));
        m_Capacity = frameCount;
    }
    else
        m_Capacity = 0;
    m_Start = m_Stop = m_Cursor = -1;
}

void AvatarPlayback::RecordFrame(float deltaTime, const AvatarRunMemory& memory)
{
    if (m_Capacity == -1)
    {
        LogMessage("Could not record Animator. Frame allocation has failed.", 0, "", __LINE__, 0x200);
        return;
    }
    Frame frame;
    frame.m_Time = m_Start == -1 ? 0.0F : deltaTime + m_Frames[size_t(m_Cursor)].m_Time;
    // A failed allocation still uses a frame, with a null snapshot, so the recorded times stay
    // continuous.
    const uint32_t size = RunMemoryBlobSize(memory);
    if (void* block = m_Allocator.Allocate(size, 16))
    {
        WriteRunMemoryBlob(memory, block);
        frame.m_Snapshot = static_cast<AvatarRunMemory*>(block);
        frame.m_Size = size;
    }

    const int c = m_Cursor == -1 ? 0 : Next(m_Cursor);
    m_Cursor = c;
    // A full ring drops its oldest frame. With capacity 3 and frames 0 to 2 filled, the fourth
    // lands in slot 0, so the start moves to 1 and the stop becomes 0.
    if (c == m_Start || m_Start == -1)
        m_Start = m_Start == -1 ? 0 : Next(m_Start);
    m_Stop = c;
    if (m_Capacity == 0)
        m_Frames.push_back(frame);
    else
    {
        Frame& slot = m_Frames[size_t(c)];
        if (slot.m_Snapshot != nullptr)
            m_Allocator.Deallocate(slot.m_Snapshot);
        slot = frame;
    }
}

const AvatarPlayback::Frame* AvatarPlayback::PlayFrame(float time)
{
    if (m_Start == -1)
        return nullptr;
    int chosen = m_Stop;
    int previous = m_Start;
    // Times rise from start to stop, so the walk ends at the first later frame. For times 0, 0.5
    // and 1.0, a request for 0.7 picks the frame at 0.5.
    for (int index = m_Start;; index = Next(index))
    {
        if (m_Frames[size_t(index)].m_Time > time)
        {
            chosen = previous;
            break;
        }
        previous = index;
        if (index == m_Stop)
            break;
    }
    m_Cursor = chosen;
    return &m_Frames[size_t(chosen)];
}
} // namespace tarvel
