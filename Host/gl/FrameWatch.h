#pragma once
// The frames' watch. The GL driver starts its rasteriser threads with the first context; when one
// of them could not start, the driver waits for it for ever at its first flush, and that frame
// never ends. The watch ends such a process with a message instead. It looks for a stall, not for
// slowness: it fires only when a frame has lasted a whole period in which the process did no work
// at all (its threads used next to no CPU time and none of them waited for a CPU or the disk),
// which a frame that is merely slow or starved of CPU never does, however busy the machine. A period in which
// the process was stopped (a job-control stop) or held by a debugger is no stall. Knows nothing of Runtime/.
#include <cstdint>
#include <string>

// Starts watching with the given period in seconds (0: no watch). The process ends with status
// kFrameStallStatus and a message on standard error once a frame has lasted a period without
// work. False, with the reason in error, when the watch's thread could not start (the frames then
// go unwatched). Main thread.
bool StartFrameWatch(double periodSeconds, std::string* error);
// Around each frame, on the thread that runs the frames; cheap when nothing watches.
void BeginWatchedFrame();
void EndWatchedFrame();
// Ends the watch (before the process's clean-up); safe without one. Its thread is never joined.
void StopFrameWatch();

const int kFrameStallStatus = 1;

// The watch's ticks so far, how many of them read the threads' state files (only ticks that find a
// frame still under way do), and how many whole ticks' time the frames lasted, the frame under way
// included: a frame lasting n ticks' time has at most n reads, whatever the machine's speed. Any thread.
struct FrameWatchCounts
{
    uint64_t ticks = 0;
    uint64_t threadReads = 0;
    uint64_t frameLooks = 0;
};
FrameWatchCounts GetFrameWatchCounts();
