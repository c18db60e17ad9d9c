#pragma once
// The screenshot a script asked for: captured from the next presented frame and written as a PNG
// into the sandbox's Documents folder. Main thread only.
#include <string>

struct ScreenshotRequest
{
    std::string path;
    // 0..16; this build captures at the screen's own size whatever the factor.
    int superSize = 0;
};

// Records the request (replacing an earlier one not yet taken): the path is the Documents folder
// joined with the file name, the super-size clamped to 0..16.
void QueueScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotPending();
// The pending request, or null.
const ScreenshotRequest* GetPendingScreenshot();
void ClearPendingScreenshot();
// Writes the RGBA8 pixels (rows bottom first) to the pending request's path and clears the
// request; false with the error logged when the file cannot be written.
bool SavePendingScreenshot(const void* pixels, int width, int height);
