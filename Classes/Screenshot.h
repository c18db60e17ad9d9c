#pragma once
// Screenshots asked for by scripts: the next presented frame, at super size s rendered s x s times
// with sub-pixel camera offsets, saved as an RGB PNG in the documents folder by the screenshot
// writer thread. Requests and the capture run on the main thread.

// The file name goes below the documents folder; super size is clamped to 0..16. A second request
// before the next present replaces the first.
void RequestScreenshot(const char* fileName, int superSize);
bool IsScreenshotPending();
// Called by the present path just before the frame is presented.
void CapturePendingScreenshot();
// Waits for the writer to finish its current save (shut-down, tests).
void WaitForScreenshotWriter();
