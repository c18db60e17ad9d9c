#pragma once
// Screenshots asked for by scripts (QueueScreenshot, Runtime/player/ScreenshotRequest.h): the next
// presented frame, at super size s rendered s x s times with sub-pixel camera offsets, saved as an
// RGB PNG by the screenshot writer thread. The capture runs on the main thread.

// Called by the present path just before the frame is presented, when a request is pending.
void CapturePendingScreenshot();
// Waits for the writer to finish its current save (shut-down, tests).
void WaitForScreenshotWriter();
