#pragma once
// OpenGL ES 2.0 render surfaces: plain records, made with the global allocation operators.
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"

struct RenderSurfaceGLES20 : RenderSurfaceBase
{
    GLuint renderbuffer; // 0 when the surface is a texture or has no storage
    int32_t format;      // colour: RenderTextureFormat; depth: DepthBufferFormat
    int32_t dimension;   // colour: TextureDimension (2D or cube)
    bool stencil;        // depth: the storage is packed depth-stencil
};

// Texture storage of a colour format: the unsized internal format equals the pixel format. False
// for codes with no ES 2.0 storage (depth codes, 7 to 10, above 16).
bool GetColorSurfaceFormatGLES20(int format, uint32_t createFlags, GLenum& pixelFormat, GLenum& type);
// Renderbuffer storage of a depth format; stencil tells whether it is packed depth-stencil.
GLenum GetDepthRenderbufferFormatGLES20(int depthFormat, bool& stencil);
// Texture storage of a depth format.
void GetDepthTextureFormatGLES20(int depthFormat, GLenum& pixelFormat, GLenum& type, bool& stencil);

// The render-texture format code of the bound framebuffer's colour bit depths: (4,4,4,4) 5,
// (5,6,5,0) 4, (5,5,5,1) 6, anything else 0.
int GetDefaultFramebufferColorFormatGLES20();

// Shell entry points (see RenderSurfaceGLES.h); the existing record is re-initialised when given.
RenderSurfaceGLES20* CreateBackBufferColorSurfaceGLES20(RenderSurfaceGLES20* existing, GLuint texture,
                                                        GLuint renderbuffer, int width, int height,
                                                        bool is32Bit, int samples, bool isBackBuffer);
RenderSurfaceGLES20* CreateBackBufferDepthSurfaceGLES20(RenderSurfaceGLES20* existing, GLuint texture,
                                                        GLuint renderbuffer, int width, int height,
                                                        bool is24Bit, int samples, bool isBackBuffer);
void DeleteBackBufferSurfaceGLES20(RenderSurfaceGLES20* surface);
