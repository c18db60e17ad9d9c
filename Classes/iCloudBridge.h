#pragma once
// The iCloud service bridge that scripts reach by platform invoke ("_iCloud..." natives, exported
// from the player) over the cloud emulation of Host/services. Key-value changes are written at the
// next run-loop turn, at Synchronize and at exit; each turn also reports, through the shell's
// message queue to the "iCloudManager" object, what other devices changed (keyValueStoreDidChange
// with a JSON array of keys), a new account (ubiquityIdentityDidChange), a missing entitlement
// (entitlementsMissing, once) and the documents folder's list (documentStoreUpdated, a JSON array
// of {"filename", "isDownloaded", "contentChangedDate"}), first at the turn after the first use.
// Document names must be one plain path component. Main thread only.
#include <string>
#include <vector>

#include "Classes/ServiceBridge.h"

// What the bridge posts. Null restores ShellSendMessage (tests).
typedef ServiceBridgePoster iCloudBridgePoster;
void SetiCloudBridgePoster(iCloudBridgePoster poster);
// While on, each native only notes its call with its arguments as text, e.g.
// `_iCloudSetInt(7, "k")` (a null string reads null), and returns false, 0 or "" (tests of the
// script side). Switching clears the record.
void SetiCloudCallRecording(bool on);
std::vector<std::string> TakeiCloudCalls();
// What the run-loop turn does: writes pending changes and posts what changed (tests call it).
void RuniCloudBridgeTurn();
// Writes pending key-value changes; false (logged with the file) when the write fails.
bool FlushiCloudStore();
