#pragma once
// Render state objects of the OpenGL ES devices. Each distinct blend, depth, stencil or raster
// description becomes one immutable object that lives as long as the device, so the setters can
// skip on pointer equality; the GL values of the description's enums are looked up once, here.
#include <cstdint>
#include <cstring>
#include <map>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/GfxDeviceTypes.h"

struct DeviceBlendState
{
    GfxBlendState sourceState;
};

struct DeviceDepthState
{
    uint8_t depthWrite;
    int32_t depthFunc; // compare function; 0 = depth test off
    GLenum glDepthFunc;
};

struct DeviceStencilState
{
    GfxStencilState sourceState;
    GLenum glFuncFront;
    GLenum glFailFront;
    GLenum glZFailFront;
    GLenum glPassFront;
    GLenum glFuncBack;
    GLenum glFailBack;
    GLenum glZFailBack;
    GLenum glPassBack;
};

struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// Engine value -> GL value. Values outside a table never index past it: compare functions give
// GL_ALWAYS, blend factors GL_ONE, stencil operations GL_KEEP, and blend operations (the passes
// accept up to 20, GL knows 0..4) GL_FUNC_ADD; each kind is reported once per process.
enum
{
    kCompareFuncCount = 9,
    kBlendFactorCount = 11,
    kBlendOpCountGLES = 5,
    kStencilOpCount = 8,
};
// apiLevel picks the meaning of compare 0 (disabled): GL_ALWAYS on 2, GL_NEVER on 3.
GLenum GetGLCompareFunc(int apiLevel, int func);
GLenum GetGLBlendFactor(int factor);
GLenum GetGLBlendOp(int op);
GLenum GetGLStencilOp(int op);

// Cache keys: the description bytes under memcmp order.
template <class Desc> struct StateKeyLess
{
    bool operator()(const Desc& a, const Desc& b) const { return std::memcmp(&a, &b, sizeof(Desc)) < 0; }
};

// The four caches of one device. Entries are never removed before the device goes, so the
// returned objects (map nodes) keep their addresses.
class RenderStateCachesGLES
{
public:
    RenderStateCachesGLES() {}
    RenderStateCachesGLES(const RenderStateCachesGLES&) = delete;
    RenderStateCachesGLES& operator=(const RenderStateCachesGLES&) = delete;

    // apiLevel is the device's: it decides the GL value of compare function 0.
    const DeviceBlendState* GetBlendState(const GfxBlendState& desc);
    const DeviceDepthState* GetDepthState(const GfxDepthState& desc, int apiLevel);
    const DeviceStencilState* GetStencilState(const GfxStencilState& desc, int apiLevel);
    const DeviceRasterState* GetRasterState(const GfxRasterState& desc);

    size_t BlendStateCount() const { return m_Blend.size(); }
    size_t DepthStateCount() const { return m_Depth.size(); }
    size_t StencilStateCount() const { return m_Stencil.size(); }
    size_t RasterStateCount() const { return m_Raster.size(); }

private:
    std::map<GfxBlendState, DeviceBlendState, StateKeyLess<GfxBlendState>> m_Blend;
    std::map<GfxDepthState, DeviceDepthState, StateKeyLess<GfxDepthState>> m_Depth;
    std::map<GfxStencilState, DeviceStencilState, StateKeyLess<GfxStencilState>> m_Stencil;
    std::map<GfxRasterState, DeviceRasterState, StateKeyLess<GfxRasterState>> m_Raster;
};
