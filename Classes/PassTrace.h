#pragma once
// "--trace passes": every camera's sorted pass records printed as the forward and vertex-lit loops
// walk them, each in its loop's bit layout; "--trace lights" each camera's active lights;
// "--trace shadows" each shadow map as it is drawn; "--trace cameras" each camera in render order
// with its rectangles and target; "--trace cull" each camera's visible counts and LOD masks and
// every became-visible or became-invisible event; "--trace draws" each draw in order with its
// object, material, shader and texture, and the sprite or sheet cell and screen rectangle of what a
// sprite or a sprite sheet's quads show; "--trace finds" each scene-wide object search with its
// class and frame. Several may be given at once.

// Installs the printers the host options ask for (none yet when only some frames are traced).
void InstallPassTraceFromHostOptions();
// The printers the options ask for, or none.
void InstallPassTrace(bool on);
// Before frame `frame` (counted as --frames counts): with --capture-frames, the printers are on
// only in the frames it lists.
void BeginPassTraceFrame(int frame);
