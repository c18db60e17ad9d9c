/*
 * Stands in for the share sheet. A share call is noted and ends there while recording; otherwise
 * its JSON arguments are parsed, its items classified, and the finished request is queued for
 * TakeShareRequests. The answer is scheduled on the main run loop and takes nothing from the
 * request: it depends only on the settings file. The popover position is shared state that each
 * accepted request copies.
 */
#include "Classes/SharingBridge.h"

#include <stdio.h>

#include "Classes/ShellStartup.h"
#include "Host/app/AtomicFile.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Sandbox.h"
#include "Host/services/iCloudEmulation.h"
#include "Runtime/core/log/Log.h"

#define VELTO_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
const char kReceiver[] = "SharingManager";

using service_bridge::Arg;
using service_bridge::ArgF;

ServiceBridgeChannel s_Channel;
std::vector<ShareRequest> s_Requests;
float s_PopoverX = 0.0f;
float s_PopoverY = 0.0f;

void Post(const char* method, const std::string& text)
{
    s_Channel.Post(kReceiver, method, text);
}

// A JSON array of text; false for anything else.
bool TextArray(const char* json, std::vector<std::string>* values)
{
    CloudValue value;
    if (json == nullptr || !ParseCloudJson(json, &value, nullptr) || value.kind != CloudValue::kArray)
        return false;
    for (const CloudValue& element : value.elements)
    {
        if (element.kind != CloudValue::kString)
            return false;
        values->push_back(element.text);
    }
    return true;
}

// How the sheet would show an item; a path is never opened here.
const char* KindOf(const std::string& item)
{
    if (!item.empty() && item[0] == '/')
        return "file";
    if (item.compare(0, 4, "http") == 0)
        return "link";
    return "text";
}

// The sheet's outcome as the sandbox's settings choose it.
void Answer()
{
    std::string method = "sharingFinishedWithActivityType";
    std::string activity = "copy";
    std::string text;
    std::string reason;
    // Read when the answer is due, not when the share was asked for, so a change to the file in
    // between still counts. At most 1 MiB is accepted, and a missing file is a normal case without
    // a warning.
    const SavedFileRead read =
        ReadSavedFile(GetSandboxHome() + "/Library/Sharing.json", &text, size_t(1) << 20, &reason);
    if (read != kSavedFileRead && read != kSavedFileMissing)
    {
        // The sheet still answers, with the default outcome.
        const std::string warning = "Sharing: " + reason + "; the sheet answers with its default outcome";
        VELTO_LOG_ERROR(warning.c_str());
        text.clear();
    }
    CloudValue settings;
    // Text that is not a JSON object leaves the defaults in place without a message.
    if (!text.empty() && ParseCloudJson(text, &settings, nullptr) && settings.kind == CloudValue::kObject)
    {
        // Only the exact text "cancel" cancels, and it wins over an activityType in the same file;
        // any other outcome goes on to the finished answer.
        const auto outcome = settings.members.find("outcome");
        if (outcome != settings.members.end() && outcome->second.kind == CloudValue::kString &&
            outcome->second.text == "cancel")
            return Post("sharingCancelled", "");
        const auto type = settings.members.find("activityType");
        if (type != settings.members.end() && type->second.kind == CloudValue::kString)
            activity = type->second.text;
    }
    Post(method.c_str(), activity);
}
} // namespace

void SetSharingBridgePoster(SharingBridgePoster poster)
{
    s_Channel.SetPoster(poster);
}

void SetSharingCallRecording(bool on)
{
    s_Channel.SetRecording(on);
}

std::vector<std::string> TakeSharingCalls()
{
    return s_Channel.TakeCalls();
}

std::vector<ShareRequest> TakeShareRequests()
{
    std::vector<ShareRequest> requests;
    requests.swap(s_Requests);
    return requests;
}

VELTO_EXPORT void _sharingShareItems(const char* items, const char* excludedActivityTypes)
{
    // Comes before the system check and the parsing, so a recorded call shows its raw arguments on
    // any system, even malformed ones, and neither queues a request nor gets an answer.
    if (s_Channel.Note("_sharingShareItems(" + Arg(items) + ", " + Arg(excludedActivityTypes) + ")"))
        return;
    if (!ios60OrNewer)
    {
        printf("Not running on iOS 6 or later so sharing disabled\n");
        fflush(stdout);
        return;
    }
    ShareRequest request;
    // A null exclusion list is valid and differs from an empty array, which sets the flag with no
    // entries. Null items are rejected.
    request.hasExcluded = excludedActivityTypes != nullptr;
    if (!TextArray(items, &request.items) ||
        (request.hasExcluded && !TextArray(excludedActivityTypes, &request.excludedActivityTypes)))
    {
        const std::string text = "Sharing: the items " + Arg(items) + " and excluded activity types " +
                                 Arg(excludedActivityTypes) +
                                 " are not JSON arrays of text; nothing is shared.";
        VELTO_LOG_ERROR(text.c_str());
        return;
    }
    std::string kinds;
    for (const std::string& item : request.items)
    {
        request.kinds.push_back(KindOf(item));
        kinds += (kinds.empty() ? "" : ", ") + request.kinds.back();
    }
    request.popoverX = s_PopoverX;
    request.popoverY = s_PopoverY;
    s_Requests.push_back(request);
    printf("Share sheet (emulated): %zu items (%s)\n", request.items.size(), kinds.c_str());
    fflush(stdout);
    // The sheet closes at the next turn at the earliest, never inside this call.
    RunLoop::Main().PerformAfterDelay(0.0, &Answer);
}

VELTO_EXPORT void _sharingSetPopoverPosition(float x, float y)
{
    if (s_Channel.Note("_sharingSetPopoverPosition(" + ArgF(x) + ", " + ArgF(y) + ")"))
        return;
    // Kept for later shares until set again; requests already queued hold their own copy.
    s_PopoverX = x;
    s_PopoverY = y;
}
