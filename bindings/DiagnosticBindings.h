#pragma once
// The native side of script faults: how many unhandled script exceptions reached
// UnhandledExceptionHandler's native handler (on any thread).
int GetNativeUnhandledExceptionCount();
