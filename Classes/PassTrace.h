#pragma once
// "--trace passes": every camera's sorted pass records printed as the forward loop walks them;
// "--trace lights" each camera's active lights; "--trace shadows" each shadow map as it is drawn.

// Installs the printer when the host options ask for the trace.
void InstallPassTraceFromHostOptions();
