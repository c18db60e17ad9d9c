#pragma once
// OpenGL ES 3.0 framebuffers: targets are bound at once; one framebuffer object is cached per
// distinct combination of attachments, plus single-sample renderbuffers used to resolve
// multisampled sources.
#include <cstddef>
#include <map>

#include "Runtime/gfx/gles/RenderSurfaceGLES30.h"

class GfxDeviceGLES30;

struct FramebufferKeyGLES30
{
    FramebufferKeyGLES30();

    int32_t colorCount; // 0..4
    RenderSurfaceGLES30* color[4];
    RenderSurfaceGLES30* depth;
    int32_t cubeFace; // -1 when not a cube

    bool Uses(const RenderSurfaceGLES30* surface) const;
};

// Count, then the depth pointer, then the face, then the used colour pointers in turn.
bool operator<(const FramebufferKeyGLES30& a, const FramebufferKeyGLES30& b);

struct FramebufferGLES30
{
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    GLuint name;
    FramebufferKeyGLES30 key;
    bool owned; // false for a name the shell registered: it is never deleted here
};

class FramebufferCacheGLES30
{
public:
    enum : GLuint
    {
        kNoExistingName = 0xFFFFFFFFu,
    };

    FramebufferCacheGLES30() {}
    // Deletes every cached framebuffer and resolve buffer.
    ~FramebufferCacheGLES30();
    FramebufferCacheGLES30(const FramebufferCacheGLES30&) = delete;
    FramebufferCacheGLES30& operator=(const FramebufferCacheGLES30&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    // The cached framebuffer of the key; otherwise the existing name is wrapped, or a new
    // framebuffer is made, checked for completeness and cached (even when incomplete). The GL
    // binding is left as it was. Null only when out of memory.
    FramebufferGLES30* GetFramebuffer(const FramebufferKeyGLES30& key, GLuint existingName = kNoExistingName);
    // The cached framebuffer of the key, or null; nothing is made.
    FramebufferGLES30* FindFramebuffer(const FramebufferKeyGLES30& key) const;
    // The single-sample renderbuffer of that storage, made on first request.
    RenderBufferGLES30* GetResolveBuffer(GLenum format, int width, int height);
    // A framebuffer of resolve buffers; a format of 0 leaves that attachment out.
    FramebufferGLES30* GetResolveFramebuffer(GLenum colorFormat, GLenum depthFormat, int width, int height);

    // Erases and deletes every cached framebuffer that uses the surface; calls back for each
    // before it goes, so that the device can drop pointers to it.
    template <class F> void PurgeSurface(const RenderSurfaceGLES30* surface, F&& beforeDelete)
    {
        for (FramebufferMap::iterator it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
        {
            if (!it->first.Uses(surface))
            {
                ++it;
                continue;
            }
            beforeDelete(it->second);
            DeleteFramebuffer(it->second);
            it = m_Framebuffers.erase(it);
        }
    }

    // After a context change: the GL names died with the old context, so the maps are emptied
    // without GL deletes.
    void ForgetAll();

    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    size_t GetResolveBufferCount() const { return m_ResolveBuffers.size(); }

private:
    struct ResolveKey
    {
        GLenum format;
        int width;
        int height;
        bool operator<(const ResolveKey& other) const;
    };
    typedef std::map<FramebufferKeyGLES30, FramebufferGLES30*> FramebufferMap;
    typedef std::map<ResolveKey, RenderBufferGLES30*> ResolveBufferMap;

    static void DeleteFramebuffer(FramebufferGLES30* framebuffer);

    FramebufferMap m_Framebuffers;
    ResolveBufferMap m_ResolveBuffers;
};

// Binds the framebuffer with its draw buffers and invalidates the attachments whose surfaces
// asked for it (pending-invalidate bit), clearing their bits.
void BindFramebufferGLES30(FramebufferGLES30& framebuffer);
// Binds the back buffer: the framebuffer recorded by SetBackBufferTargets, else the one that was
// bound when the device last left the back buffer (or was made); draw buffer GL_COLOR_ATTACHMENT0.
void BindBackBufferGLES30();
// The GL name of the back buffer as BindBackBufferGLES30 binds it.
GLuint GetBackBufferFramebufferNameGLES30();
// Called before the device binds another framebuffer: while it is on the back buffer (no current
// framebuffer, none recorded by SetBackBufferTargets), what is bound is the back buffer. The shell
// may make or replace its framebuffer after the device started.
void NoteBoundBackBufferGLES30(const GfxDeviceGLES30& device);

void RegisterFramebufferGLES30(GfxDeviceGLES30& device, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                               GLuint framebuffer);
void SetBackBufferTargetsGLES30(GfxDeviceGLES30& device, RenderSurfaceBase* color, RenderSurfaceBase* depth);

// A surface is being destroyed: when the current framebuffer uses it the back buffer is bound
// first; then every cached framebuffer that uses it is deleted.
void ReleaseFramebuffersOfSurfaceGLES30(GfxDeviceGLES30& device, const RenderSurfaceGLES30* surface);

// The device's cache, created on first use.
FramebufferCacheGLES30& GetFramebufferCacheGLES30(GfxDeviceGLES30& device);
