#pragma once
// Marks the functions that every frame runs, even an empty one. The linker gathers them in one
// stretch of code, so that a frame runs from a few code pages instead of one or two per subsystem.
#if defined(__GNUC__)
#define VELTO_FRAME_CODE __attribute__((hot))
#else
#define VELTO_FRAME_CODE
#endif
