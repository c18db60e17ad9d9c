#pragma once
// Framebuffers and render targets: what both back-ends share, and the shell's entry points. The
// back-end code is in FramebufferGLES20.h and FramebufferGLES30.h.
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"

// Shell entry points, both selected by the API level as for the back-buffer surfaces (1 or 2 the
// ES 2.0 code, anything else the ES 3.0 code). They act on the current device.
//
// Enters the display's own framebuffer for a pair of its surfaces, so that binding that pair binds
// that name. The framebuffer stays the shell's: the device never deletes it.
void RegisterFramebuffer(int apiLevel, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                         GLuint framebuffer);
// Makes the pair the back buffer.
void SetBackBufferTargets(int apiLevel, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The display's framebuffer was made again under a new name (a resize or rotation): the back
// buffer binds that name from now on. The ES 2.0 device had taken the name bound at its first
// target change; the ES 3.0 device keeps its own records.
void RetargetBackBufferFramebuffer(int apiLevel, GLuint framebuffer);

// The status name of glCheckFramebufferStatus: "COMPLETE", "INCOMPLETE_ATTACHMENT",
// "INCOMPLETE_MISSING_ATTACHMENT", "INCOMPLETE_DIMENSIONS", "UNSUPPORTED" or "unknown error".
const char* GetFramebufferStatusName(GLenum status);
