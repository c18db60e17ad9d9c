#pragma once
// The screenshot a script asked for: the shell captures it from the next presented frame and its
// writer thread saves it as a PNG into the sandbox's Documents folder. Main thread only.
#include <string>

struct ScreenshotRequest
{
    std::string path;
    // 0..16; 2 and more render the frame that many times larger in each direction.
    int superSize = 0;
};

// Records the request (replacing an earlier one not yet taken): the path is the Documents folder
// joined with the file name, the super-size clamped to 0..16.
void QueueScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotPending();
// The pending request, or null.
const ScreenshotRequest* GetPendingScreenshot();
void ClearPendingScreenshot();
