/*
 * Keeps one screenshot request in a static record, with a flag that tells whether it counts.
 */
#include "Runtime/player/ScreenshotRequest.h"

#include "Host/app/Sandbox.h"
#include "Runtime/core/utility/PathNameUtility.h"

namespace
{
bool s_Pending = false;
ScreenshotRequest s_Request;
} // namespace

void QueueScreenshot(const std::string& fileName, int superSize)
{
    s_Request.path = JoinPath(GetSandboxDocumentsFolder().c_str(), fileName.c_str()).c_str();
    s_Request.superSize = superSize < 0 ? 0 : superSize > 16 ? 16 : superSize;
    s_Pending = true;
}

bool IsScreenshotPending()
{
    return s_Pending;
}

const ScreenshotRequest* GetPendingScreenshot()
{
    // Points at the shared record, which the next queue or clear overwrites, so copy what is
    // needed first.
    return s_Pending ? &s_Request : nullptr;
}

void ClearPendingScreenshot()
{
    s_Pending = false;
    s_Request = ScreenshotRequest();
}
