#pragma once
// Texture units of the OpenGL ES devices: engine texture ids bound to GL units through the
// process-wide texture-id map, their sampling parameters, and the rectangles (viewport, scissor).
// The unit records themselves are part of the device's GL mirror (TextureUnitStateGLES).
#include "Host/gl/GLDispatch.h"

// The GL texture target of a texture dimension (2 2D, 3 3D on ES 3.0 only, 4 cube); 0 for a
// dimension that has none at that API level.
GLenum GetGLTextureTarget(int apiLevel, int dimension);

// The GL name of the texture id; a name is made with glGenTextures and entered in the map when
// the id has none (or has name 0).
GLuint GetOrCreateGLTexture(int textureID);

// The upload code prints a texture's format notice once per texture: a deleted id (or every id,
// for -1, when the device goes) prints it again at its next upload.
void ForgetTextureFormatNotice(int textureID);

// Filter modes of SetTextureParams.
enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};
