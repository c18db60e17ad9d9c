#pragma once
// Native records that script objects own may be dropped by their finalizers, on the runtime's
// finalizer thread. There the record is only queued; the main thread frees it at the end of the
// next frame (the Game Center step's pump runs the queue). On the main thread it is freed at once.
typedef void (*NativeRecordDeleter)(void* record);
void ReleaseOnMainThread(NativeRecordDeleter deleter, void* record);
// Main thread: frees everything queued so far.
void DrainMainThreadReleases();
int GetQueuedMainThreadReleaseCount();
