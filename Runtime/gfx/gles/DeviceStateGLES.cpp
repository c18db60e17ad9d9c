#include "Runtime/gfx/gles/DeviceStateGLES.h"

#include <cstring>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

namespace
{
DeviceStateGLES* gCurrentDeviceState = nullptr;

void FillFloats(float* values, int count, float value)
{
    for (int i = 0; i < count; ++i)
        values[i] = value;
}
} // namespace

void TextureUnitStateGLES::Reset()
{
    for (int i = 0; i < 16; ++i)
        textureMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    FillFloats(constantColor, 4, -1.0f);
    mipBias = 1000000.0f;
    glName = 0xFFFFFFFFu;
    colorCombiner = -1;
    alphaCombiner = -1;
    dimension = kTexDimNone;
    texGen = -1;
    identity = 1;
    projected = 0;
    usesPosition = 0;
    usesNormal = 0;
}

DeviceStateGLES::DeviceStateGLES()
    : programParamBuffer(kMemDynamicArray), scissorEnabled(-1), enabledAttribMask(0), blendState(nullptr),
      depthState(nullptr), stencilState(nullptr), rasterState(nullptr), stencilRef(-1)
{
    for (int i = 0; i < 4; ++i)
    {
        viewport[i] = 0;
        scissor[i] = 0;
    }
    Invalidate();
}

DeviceStateGLES::~DeviceStateGLES()
{
    if (gCurrentDeviceState == this)
        gCurrentDeviceState = nullptr;
}

void DeviceStateGLES::Invalidate()
{
    alphaTestRef = -1.0f;
    alphaFunc = 255;
    blendEnabled = -1;
    srcBlend = dstBlend = srcBlendAlpha = dstBlendAlpha = -1;
    blendOp = blendOpAlpha = -1;
    cullMode = -1;
    colorMask = -1;
    activeTextureUnit = -1;
    polygonOffsetFactor = -1000.0f;
    polygonOffsetUnits = -1000.0f;

    FillFloats(currentColor, 4, -1.0f);
    FillFloats(matAmbient, 4, -1.0f);
    FillFloats(matDiffuse, 4, -1.0f);
    FillFloats(matSpecular, 4, -1.0f);
    FillFloats(matEmission, 4, -1.0f);
    FillFloats(ambient, 4, -1.0f);
    matShininess = -1.0f;
    colorMaterialMode = 255;
    lighting = false;
    separateSpecular = false;
    vertexColorsPresent = true;
    drawTopology = kPrimitiveTriangles;
    userBackface = false;
    oddNegativeScale = false;

    for (TextureUnitStateGLES& unit : textures)
        unit.Reset();
    textureUnitsInUse = 0;
    texGenPositionMask = 0;
    texGenNormalMask = 0;
    lightCount = 0;
    for (int32_t& kind : lightKinds)
        kind = 1;

    activeProgram = nullptr;
    activeProgramParams = nullptr;
    boundProgramName = -1;
    // The viewport and scissor rectangles stay: they are what the engine last asked for, and the
    // frame start and the re-bind of a target apply them again. An empty rectangle there would
    // draw nothing until a camera set one. Their setters always reach GL, so nothing is skipped.
    // After outside GL calls neither the scissor switch nor the stencil object is known.
    scissorEnabled = -1;
    stencilState = nullptr;
    stencilRef = -1;
}

void ImmediateModeGLES::ResetCurrent()
{
    std::memset(&current, 0, sizeof(current));
}

DeviceStateGLES* GetCurrentDeviceStateGLES()
{
    return gCurrentDeviceState;
}

void SetCurrentDeviceStateGLES(DeviceStateGLES* state)
{
    gCurrentDeviceState = state;
}

void DisableAllVertexAttribArraysGLES(DeviceStateGLES& state)
{
    GLDispatch& gl = GetGLDispatch();
    for (int i = 0; i < gGraphicsCaps.maxAttributes; ++i)
        gl.DisableVertexAttribArray(static_cast<GLuint>(i));
    state.enabledAttribMask = 0;
}
