// Operations of the OpenGL ES devices whose code is built elsewhere and has not landed yet. Each
// does nothing or gives the neutral answer (no state object, no program, no buffer), so that the
// devices can be created, cleared and presented meanwhile. Code that builds one of them deletes
// its definition here and defines it in its own file.
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"

// Texture upload.
void GfxDeviceGLES::UploadTexture2D(int, int, const uint8_t*, int, int, int, int, int, uint32_t, int, int,
                                    int)
{
}
void GfxDeviceGLES::UploadTextureSubData2D(int, const uint8_t*, int, int, int, int, int, int, int, int) {}
void GfxDeviceGLES::UploadTextureCube(int, const uint8_t*, int, int, int, int, uint32_t, int) {}
void GfxDeviceGLES::UploadTexture3D(int, const uint8_t*, int, int, int, int, int, int, uint32_t) {}
