#pragma once
// The native values behind AnimationCurve, Gradient, RectOffset and GUIStyle objects that their
// finalizers queued for the main thread.

// Frees the queued values. Main thread; the bindings also run it once a frame while values live.
void ReleaseQueuedScriptValues();
// How many values wait to be freed. Any thread.
int GetQueuedScriptValueReleaseCount();
