#pragma once
// The share sheet's bridge that scripts reach by platform invoke ("_sharing..." natives, exported
// from the player). This host has no share sheet: a request is printed and kept (items are only
// classified, a file path is never opened), and at the next run-loop turn the emulation answers
// the "SharingManager" object with sharingFinishedWithActivityType or sharingCancelled, as
// "<sandbox>/Library/Sharing.json" says: {"outcome": "cancel"} or {"activityType": "<id>"}
// (default: finished with "copy"). On systems before 6.0 nothing answers. Main thread only.
#include <string>
#include <vector>

#include "Classes/ServiceBridge.h"

// What the bridge posts. Null restores ShellSendMessage (tests).
typedef ServiceBridgePoster SharingBridgePoster;
void SetSharingBridgePoster(SharingBridgePoster poster);
// While on, each native only notes its call with its arguments as text, e.g.
// `_sharingShareItems("[\"a\"]", null)` (tests of the script side). Switching clears the record.
void SetSharingCallRecording(bool on);
std::vector<std::string> TakeSharingCalls();

struct ShareRequest
{
    std::vector<std::string> items;
    std::vector<std::string> kinds; // per item: "text", "link" or "file"
    bool hasExcluded = false;
    std::vector<std::string> excludedActivityTypes;
    float popoverX = 0.0f;
    float popoverY = 0.0f;
};
// The requests the emulation was given, oldest first (tests).
std::vector<ShareRequest> TakeShareRequests();
