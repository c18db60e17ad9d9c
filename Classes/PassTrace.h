#pragma once
// "--trace passes": every camera's sorted pass records printed as the forward loop walks them.

// Installs the printer when the host options ask for the trace.
void InstallPassTraceFromHostOptions();
