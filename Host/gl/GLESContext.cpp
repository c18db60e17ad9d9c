#include "Host/gl/GLESContext.h"

#include <algorithm>
#include <cmath>

namespace
{
GLESWindowSettings gWindowSettings;
GLESContext* gCurrent = nullptr;
uint32_t gNextShareGroup = 1;
bool gWindowTaken = false;

// The last presented frame: where it lives, or a copy once its renderbuffer goes away.
struct PresentedFrame
{
    GLESContext* context = nullptr;
    GLuint renderbuffer = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> copy;
    bool hasCopy = false;
};
PresentedFrame gLastPresented;

// Reads a renderbuffer of the current context as RGBA8 through a scratch framebuffer.
bool ReadRenderbuffer(GLDispatch& gl, GLuint renderbuffer, int width, int height,
                      std::vector<uint8_t>& pixels)
{
    if (!renderbuffer || width < 1 || height < 1)
        return false;
    GLint previous = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint scratch = 0;
    gl.GenFramebuffers(1, &scratch);
    gl.BindFramebuffer(GL_FRAMEBUFFER, scratch);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        GLint packAlignment = 4;
        gl.GetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.PixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    gl.DeleteFramebuffers(1, &scratch);
    return complete;
}

// Before the last presented renderbuffer loses its storage, keep a copy of the frame.
void KeepPresentedFrame(GLESContext* context, GLuint renderbuffer)
{
    if (gLastPresented.hasCopy || gLastPresented.context != context ||
        gLastPresented.renderbuffer != renderbuffer)
        return;
    gLastPresented.hasCopy =
        ReadRenderbuffer(context->GetGLContext().GetHostDispatch(), renderbuffer, gLastPresented.width,
                         gLastPresented.height, gLastPresented.copy);
    gLastPresented.context = nullptr;
    gLastPresented.renderbuffer = 0;
}
} // namespace

void SetGLESWindowSettings(const GLESWindowSettings& settings)
{
    gWindowSettings = settings;
}

GLESLayer::~GLESLayer()
{
    if (m_Context)
    {
        std::vector<GLESLayer*>& layers = m_Context->m_Layers;
        layers.erase(std::remove(layers.begin(), layers.end(), this), layers.end());
    }
}

void GLESLayer::SetBoundsSize(float width, float height)
{
    m_BoundsWidth = width;
    m_BoundsHeight = height;
}

int GLESLayer::GetDrawableWidth() const
{
    return static_cast<int>(std::lround(m_BoundsWidth * m_ContentsScale));
}

int GLESLayer::GetDrawableHeight() const
{
    return static_cast<int>(std::lround(m_BoundsHeight * m_ContentsScale));
}

GLESContext* GLESContext::Create(int apiLevel, GLESContext* shareWith)
{
    GLESContext* previous = gCurrent;
    GLContext* previousHost = GLContext::GetCurrent();

    GLContextSettings settings;
    settings.apiLevel = shareWith ? shareWith->GetAPILevel() : apiLevel;
    // The back buffer of the host context is not drawn into here; a window's context needs one of
    // the window's size.
    settings.width = 1;
    settings.height = 1;
    const bool window = !shareWith && gWindowSettings.window && !gWindowTaken;
    if (window)
    {
        settings.window = true;
        settings.width = std::max(1, gWindowSettings.width);
        settings.height = std::max(1, gWindowSettings.height);
    }
    settings.shareWith = shareWith ? &shareWith->GetGLContext() : nullptr;

    GLContext* created = nullptr;
    if (settings.apiLevel == 2 || settings.apiLevel == 3)
    {
        created = GLContext::Create(settings);
        // Exactly the level asked for: the caller steps down itself.
        if (created && created->GetAPILevel() != settings.apiLevel)
        {
            delete created;
            created = nullptr;
        }
    }
    GLESContext* context = nullptr;
    if (created)
    {
        context = new GLESContext();
        context->m_Context = created;
        context->m_ShareGroup = shareWith ? shareWith->m_ShareGroup : gNextShareGroup++;
        if (created->HasWindow())
            gWindowTaken = true;
    }
    // GLContext::Create made the new one current; put the earlier one back.
    if (previous)
        previous->GetGLContext().MakeCurrent();
    else if (previousHost)
        previousHost->MakeCurrent();
    return context;
}

GLESContext::~GLESContext()
{
    for (GLESLayer* layer : m_Layers)
    {
        layer->m_Context = nullptr;
        layer->m_Renderbuffer = 0;
    }
    if (gLastPresented.context == this)
    {
        // Keep the frame readable after the context is gone.
        GLESContext* previous = gCurrent;
        if (m_Context->MakeCurrent())
            KeepPresentedFrame(this, gLastPresented.renderbuffer);
        if (previous && previous != this)
            previous->GetGLContext().MakeCurrent();
        gLastPresented.context = nullptr;
    }
    if (m_Context->HasWindow())
        gWindowTaken = false;
    if (gCurrent == this)
        gCurrent = nullptr;
    delete m_Context;
}

bool GLESContext::SetCurrent(GLESContext* context)
{
    if (!context)
    {
        gCurrent = nullptr;
        SetLoadedGLDispatch(nullptr);
        return true;
    }
    if (!context->m_Context->MakeCurrent())
        return false;
    gCurrent = context;
    return true;
}

GLESContext* GLESContext::GetCurrent()
{
    // Another context made current through Host/gl directly is not one of ours.
    if (gCurrent && GLContext::GetCurrent() != &gCurrent->GetGLContext())
        return nullptr;
    return gCurrent;
}

bool GLESContext::RenderbufferStorageFromDrawable(GLenum target, GLESLayer* layer)
{
    if (GetCurrent() != this || target != GL_RENDERBUFFER)
        return false;
    GLDispatch& gl = m_Context->GetHostDispatch();
    GLint bound = 0;
    gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    if (!bound)
        return false;
    const GLuint renderbuffer = static_cast<GLuint>(bound);

    // The renderbuffer leaves whichever layer backed it.
    for (GLESLayer* other : m_Layers)
        if (other->m_Renderbuffer == renderbuffer)
        {
            KeepPresentedFrame(this, renderbuffer);
            other->m_Renderbuffer = 0;
        }
    if (!layer)
    {
        // No drawable: no storage.
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 0, 0);
        return true;
    }
    if (layer->m_Context && layer->m_Context != this)
    {
        std::vector<GLESLayer*>& layers = layer->m_Context->m_Layers;
        layers.erase(std::remove(layers.begin(), layers.end(), layer), layers.end());
    }
    if (layer->m_Context != this)
        m_Layers.push_back(layer);
    if (layer->m_Renderbuffer && layer->m_Renderbuffer != renderbuffer)
        KeepPresentedFrame(this, layer->m_Renderbuffer);
    layer->m_Context = this;
    layer->m_Renderbuffer = renderbuffer;
    const GLenum format = layer->colorRGBA8 ? GL_RGBA8_OES : GL_RGB565;
    gl.RenderbufferStorage(GL_RENDERBUFFER, format, layer->GetDrawableWidth(), layer->GetDrawableHeight());
    return true;
}

bool GLESContext::PresentRenderbuffer(GLenum target)
{
    if (GetCurrent() != this || target != GL_RENDERBUFFER)
        return false;
    GLDispatch& gl = m_Context->GetHostDispatch();
    GLint bound = 0;
    gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    GLESLayer* layer = nullptr;
    for (GLESLayer* candidate : m_Layers)
        if (bound && candidate->m_Renderbuffer == static_cast<GLuint>(bound))
            layer = candidate;
    if (!layer)
        return false;

    const int width = layer->GetDrawableWidth();
    const int height = layer->GetDrawableHeight();
    GLint previousFramebuffer = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    if (m_Context->HasWindow())
    {
        GLuint scratch = 0;
        gl.GenFramebuffers(1, &scratch);
        gl.BindFramebuffer(GL_FRAMEBUFFER, scratch);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   layer->m_Renderbuffer);
        m_Context->PresentFramebuffer(scratch, width, height);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &scratch);
    }
    else
    {
        // Through the table the engine calls: a recording test sees the frame end.
        GetGLDispatch().Flush();
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));

    ++layer->m_PresentCount;
    gLastPresented.context = this;
    gLastPresented.renderbuffer = layer->m_Renderbuffer;
    gLastPresented.width = width;
    gLastPresented.height = height;
    gLastPresented.hasCopy = false;
    gLastPresented.copy.clear();
    return true;
}

bool GLESContext::ReadLastPresentedFrame(std::vector<uint8_t>& pixels, int& width, int& height)
{
    if (gLastPresented.hasCopy)
    {
        pixels = gLastPresented.copy;
        width = gLastPresented.width;
        height = gLastPresented.height;
        return true;
    }
    GLESContext* context = gLastPresented.context;
    if (!context)
        return false;
    GLESContext* previous = gCurrent;
    if (previous != context && !context->m_Context->MakeCurrent())
        return false;
    const bool read = ReadRenderbuffer(context->m_Context->GetHostDispatch(), gLastPresented.renderbuffer,
                                       gLastPresented.width, gLastPresented.height, pixels);
    if (previous != context)
    {
        if (previous)
            previous->m_Context->MakeCurrent();
    }
    if (read)
    {
        width = gLastPresented.width;
        height = gLastPresented.height;
    }
    return read;
}
