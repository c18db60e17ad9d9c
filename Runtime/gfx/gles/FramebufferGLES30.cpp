/*
 * Builds, caches and binds framebuffer objects, and uses them for render-target changes, discards
 * and resolves. A request becomes a key of surface pointers, the cache turns the key into a
 * framebuffer, and the bind sets its draw buffers and carries out postponed invalidations. A null
 * m_CurrentFramebuffer means that the back buffer is current, whose name comes from two file-level
 * globals, so code that leaves it must record the bound name first. Keys hold raw surface
 * addresses, so a dying surface has to be purged from the cache before its memory can be reused.
 */
#include "Runtime/gfx/gles/FramebufferGLES30.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/gles/FramebufferGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"

namespace
{
// The back buffer: the framebuffer SetBackBufferTargets recorded, else the name that was bound
// when the device was made (the display's own framebuffer on this host).
FramebufferGLES30* gBackBufferFramebuffer = nullptr;
// Read only while gBackBufferFramebuffer is null. It is queried when the device starts, after a
// context change, and again each time the device is about to leave an unrecorded back buffer.
GLuint gDeviceBackBufferName = 0;

// The placeholder back-buffer surfaces the device starts with; freed with the device.
struct InitialBackBufferGLES30
{
    // The device that made the placeholders; ReleaseRenderTargetsGLES30 frees them only for this
    // one, so releasing another device leaves them alone.
    const GfxDeviceGLES30* device;
    RenderSurfaceGLES30* color;
    RenderSurfaceGLES30* depth;
};
InitialBackBufferGLES30 gInitialBackBuffer = {nullptr, nullptr, nullptr};

// In ES 3.0 this query gives the draw binding. Binding the result to GL_FRAMEBUFFER later sets
// both the draw and the read target to it.
GLuint QueryFramebufferBindingGLES30()
{
    GLint name = 0;
    GetGLDispatch().GetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return static_cast<GLuint>(name);
}

// Brings any count into 0..4 so that the fixed arrays cannot overrun: -1 becomes 0 and 6 becomes
// 4, and a null array counts as no colours. A null entry inside the count stays in its slot and is
// part of the key.
FramebufferKeyGLES30 MakeKey(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int face)
{
    FramebufferKeyGLES30 key;
    if (count < 0 || !colors)
        count = 0;
    if (count > 4)
        count = 4;
    key.colorCount = count;
    for (int i = 0; i < count; ++i)
        key.color[i] = ToRenderSurfaceGLES30(colors[i]);
    key.depth = ToRenderSurfaceGLES30(depth);
    key.cubeFace = face;
    return key;
}

// The count is 1 even when the colour is null, so a null colour with depth D is a different key
// from a request with count 0 and the same D. Registering, back-buffer lookup and both resolves go
// through here, which is what makes their keys match.
FramebufferKeyGLES30 MakePairKey(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderSurfaceBase* colors[1] = {color};
    return MakeKey(1, colors, depth, -1);
}

GLuint CurrentOrBackBufferName(const GfxDeviceGLES30& device)
{
    return device.m_CurrentFramebuffer ? device.m_CurrentFramebuffer->name
                                       : GetBackBufferFramebufferNameGLES30();
}
} // namespace

// Clearing all four slots matters beyond the count too: GetActiveRenderColorSurface reads any slot
// without looking at colorCount.
FramebufferKeyGLES30::FramebufferKeyGLES30() : colorCount(0), depth(nullptr), cubeFace(-1)
{
    for (int i = 0; i < 4; ++i)
        color[i] = nullptr;
}

// Expects a real surface, since null would match every key that has no depth.
bool FramebufferKeyGLES30::Uses(const RenderSurfaceGLES30* surface) const
{
    if (depth == surface)
        return true;
    for (int i = 0; i < colorCount; ++i)
        if (color[i] == surface)
            return true;
    return false;
}

// Two keys share a map entry when neither is less than the other. The counts are equal by the time
// the colour loop runs, so slots past the count never influence the result. A new key field has to
// be compared here as well, or setups that differ only in it would share one framebuffer.
bool operator<(const FramebufferKeyGLES30& a, const FramebufferKeyGLES30& b)
{
    if (a.colorCount != b.colorCount)
        return a.colorCount < b.colorCount;
    // Compared as integers because the language gives no dependable order for < between pointers
    // to unrelated objects.
    const uintptr_t depthA = reinterpret_cast<uintptr_t>(a.depth);
    const uintptr_t depthB = reinterpret_cast<uintptr_t>(b.depth);
    if (depthA != depthB)
        return depthA < depthB;
    if (a.cubeFace != b.cubeFace)
        return a.cubeFace < b.cubeFace;
    for (int i = 0; i < a.colorCount; ++i)
    {
        const uintptr_t colorA = reinterpret_cast<uintptr_t>(a.color[i]);
        const uintptr_t colorB = reinterpret_cast<uintptr_t>(b.color[i]);
        if (colorA != colorB)
            return colorA < colorB;
    }
    return false;
}

// Being noexcept, it may return null, and the new-expression then yields null without running the
// constructor. The null checks after new in this code rely on that.
void* FramebufferGLES30::operator new(size_t size) noexcept
{
    return MallocWithLabel(size, 16, kMemGfxDevice, 0, __FILE__, __LINE__);
}

void FramebufferGLES30::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemGfxDevice);
}

void* FramebufferCacheGLES30::operator new(size_t size) noexcept
{
    return MallocWithLabel(size, 16, kMemGfxDevice, 0, __FILE__, __LINE__);
}

void FramebufferCacheGLES30::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemGfxDevice);
}

// Width and height are ordered separately, so 128x256 and 256x128 get different buffers.
bool FramebufferCacheGLES30::ResolveKey::operator<(const ResolveKey& other) const
{
    if (format != other.format)
        return format < other.format;
    if (width != other.width)
        return width < other.width;
    return height < other.height;
}

// Framebuffers go before the resolve buffers that some of them have attached. GL deletes are
// issued on the way, so the context must still be alive; after a lost one, ForgetAll has to empty
// the maps first.
FramebufferCacheGLES30::~FramebufferCacheGLES30()
{
    for (FramebufferMap::iterator it = m_Framebuffers.begin(); it != m_Framebuffers.end(); ++it)
        DeleteFramebuffer(it->second);
    for (ResolveBufferMap::iterator it = m_ResolveBuffers.begin(); it != m_ResolveBuffers.end(); ++it)
        delete it->second;
}

void FramebufferCacheGLES30::DeleteFramebuffer(FramebufferGLES30* framebuffer)
{
    if (framebuffer->owned && framebuffer->name != 0)
        GetGLDispatch().DeleteFramebuffers(1, &framebuffer->name);
    // Without this the global would dangle. Once it is null, the back buffer is again the one
    // named by gDeviceBackBufferName.
    if (framebuffer == gBackBufferFramebuffer)
        gBackBufferFramebuffer = nullptr;
    delete framebuffer;
}

FramebufferGLES30* FramebufferCacheGLES30::FindFramebuffer(const FramebufferKeyGLES30& key) const
{
    FramebufferMap::const_iterator it = m_Framebuffers.find(key);
    return it != m_Framebuffers.end() ? it->second : nullptr;
}

// A cached entry wins: existingName is then ignored and the entry keeps its name and ownership. A
// wrapped name may be 0, the default framebuffer, which is why the marker for "none" is a
// different value.
FramebufferGLES30* FramebufferCacheGLES30::GetFramebuffer(const FramebufferKeyGLES30& key,
                                                          GLuint existingName)
{
    FramebufferMap::iterator it = m_Framebuffers.find(key);
    if (it != m_Framebuffers.end())
        return it->second;

    FramebufferGLES30* framebuffer = new FramebufferGLES30();
    if (!framebuffer)
        return nullptr;
    framebuffer->key = key;
    framebuffer->name = existingName;
    framebuffer->owned = false;
    if (existingName == kNoExistingName)
    {
        GLDispatch& gl = GetGLDispatch();
        // Attaching and checking work on the bound framebuffer, so the new one must be bound for a
        // while; the saved name is put back below so that callers see no change.
        const GLuint saved = QueryFramebufferBindingGLES30();
        framebuffer->owned = true;
        framebuffer->name = 0;
        gl.GenFramebuffers(1, &framebuffer->name);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer->name);
        for (int i = 0; i < key.colorCount; ++i)
        {
            // Empty and dummy slots get no attachment, but the others keep their index: with
            // colours {A, null, B}, B is attached at 2, where the draw buffers expect it.
            if (key.color[i] && !key.color[i]->IsDummy())
                key.color[i]->AttachColor(i, key.cubeFace);
        }
        if (key.depth)
            key.depth->AttachDepth(key.cubeFace);
        const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
        // An incomplete framebuffer is only reported. As it is cached below, the next request for
        // the key returns early and the message is not repeated.
        if (status != GL_FRAMEBUFFER_COMPLETE)
        {
            const std::string message =
                FormatString("Framebuffer is not complete: %s", GetFramebufferStatusName(status));
            LogMessage(message.c_str(), 0, "", __LINE__, 1);
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, saved);
    }
    m_Framebuffers[key] = framebuffer;
    return framebuffer;
}

// The buffer belongs to the cache and stays until the cache is destroyed or ForgetAll runs;
// callers must not delete it. A failed allocation is not stored, so a later request tries again.
RenderBufferGLES30* FramebufferCacheGLES30::GetResolveBuffer(GLenum format, int width, int height)
{
    const ResolveKey key = {format, width, height};
    ResolveBufferMap::iterator it = m_ResolveBuffers.find(key);
    if (it != m_ResolveBuffers.end())
        return it->second;
    RenderBufferGLES30* buffer = new RenderBufferGLES30(format, width, height, 1);
    if (buffer)
        m_ResolveBuffers[key] = buffer;
    return buffer;
}

// Equal arguments yield the same buffer pointers, hence the same key and the same framebuffer:
// asking twice for one colour format at 256x256 makes one buffer and one framebuffer.
FramebufferGLES30* FramebufferCacheGLES30::GetResolveFramebuffer(GLenum colorFormat, GLenum depthFormat,
                                                                 int width, int height)
{
    FramebufferKeyGLES30 key;
    if (colorFormat != 0)
    {
        key.color[0] = GetResolveBuffer(colorFormat, width, height);
        key.colorCount = key.color[0] ? 1 : 0;
    }
    if (depthFormat != 0)
        key.depth = GetResolveBuffer(depthFormat, width, height);
    return GetFramebuffer(key);
}

void FramebufferCacheGLES30::ForgetAll()
{
    for (FramebufferMap::iterator it = m_Framebuffers.begin(); it != m_Framebuffers.end(); ++it)
    {
        if (it->second == gBackBufferFramebuffer)
            gBackBufferFramebuffer = nullptr;
        // A plain delete frees just the memory, as the struct has no destructor that would touch
        // GL.
        delete it->second;
    }
    m_Framebuffers.clear();
    for (ResolveBufferMap::iterator it = m_ResolveBuffers.begin(); it != m_ResolveBuffers.end(); ++it)
    {
        // The name must be dropped before the delete, because it belongs to the old context and
        // could by now denote another object in the new one.
        it->second->ForgetName();
        delete it->second;
    }
    m_ResolveBuffers.clear();
}

void BindFramebufferGLES30(FramebufferGLES30& framebuffer)
{
    const FramebufferKeyGLES30& key = framebuffer.key;
    const bool defaultFramebuffer = framebuffer.name == 0;

    // Draw buffer k must be GL_COLOR_ATTACHMENT0 + k or GL_NONE, so an empty slot keeps its place.
    GLenum drawBuffers[4];
    GLsizei drawCount = key.colorCount;
    // Colours {A, null, B} give attachment 0, GL_NONE, attachment 2. With no colours the count
    // passed is 0, which turns all colour output off.
    for (int k = 0; k < key.colorCount; ++k)
        drawBuffers[k] = key.color[k] ? GL_COLOR_ATTACHMENT0 + k : GL_NONE;
    // The default framebuffer has no numbered colour attachments: ES 3.0 accepts just one draw
    // buffer there, GL_BACK or GL_NONE.
    if (defaultFramebuffer)
    {
        drawBuffers[0] = GL_BACK;
        drawCount = 1;
    }

    // Room for the largest case, four colours plus depth and stencil listed separately.
    GLenum invalidate[6];
    GLsizei invalidateCount = 0;
    for (int k = 0; k < key.colorCount; ++k)
    {
        RenderSurfaceGLES30* color = key.color[k];
        if (color && (color->pendingInvalidate & kPendingInvalidateBit))
        {
            // GL names the parts of the default framebuffer GL_COLOR, GL_DEPTH and GL_STENCIL; the
            // attachment names are valid only for framebuffer objects.
            invalidate[invalidateCount++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + k;
            // Cleared so that the request is served once; otherwise every later bind would throw
            // away what had been drawn since.
            color->pendingInvalidate &= ~kPendingInvalidateBit;
        }
    }
    if (key.depth && (key.depth->pendingInvalidate & kPendingInvalidateBit) && !key.depth->IsDummy())
    {
        invalidate[invalidateCount++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        invalidate[invalidateCount++] = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        key.depth->pendingInvalidate &= ~kPendingInvalidateBit;
    }

    GLDispatch& gl = GetGLDispatch();
    // The bind comes first because both calls after it act on the framebuffer that is bound.
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer.name);
    gl.DrawBuffers(drawCount, drawBuffers);
    if (invalidateCount != 0)
        gl.InvalidateFramebuffer(GL_FRAMEBUFFER, invalidateCount, invalidate);
}

void BindBackBufferGLES30()
{
    if (gBackBufferFramebuffer)
    {
        BindFramebufferGLES30(*gBackBufferFramebuffer);
        return;
    }
    GLDispatch& gl = GetGLDispatch();
    gl.BindFramebuffer(GL_FRAMEBUFFER, gDeviceBackBufferName);
    // Name 0 is the default framebuffer and draws to GL_BACK; any other name is a framebuffer
    // object, whose single colour is attachment 0.
    const GLenum drawBuffer = gDeviceBackBufferName == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &drawBuffer);
}

void NoteBoundBackBufferGLES30(const GfxDeviceGLES30& device)
{
    // In any other state the bound name may be a render texture's, and recording it would make
    // later returns to the back buffer land there.
    if (!device.m_CurrentFramebuffer && !gBackBufferFramebuffer)
        gDeviceBackBufferName = QueryFramebufferBindingGLES30();
}

GLuint GetBackBufferFramebufferNameGLES30()
{
    return gBackBufferFramebuffer ? gBackBufferFramebuffer->name : gDeviceBackBufferName;
}

// Code that only looks up, purges or forgets tests m_FramebufferCache itself, so those paths do
// not create a cache.
FramebufferCacheGLES30& GetFramebufferCacheGLES30(GfxDeviceGLES30& device)
{
    if (!device.m_FramebufferCache)
        device.m_FramebufferCache = new FramebufferCacheGLES30();
    return *device.m_FramebufferCache;
}

// Only wraps the name under the pair's key and binds nothing. SetRenderTargets finds it when the
// same two surfaces are set as back-buffer targets.
void RegisterFramebufferGLES30(GfxDeviceGLES30& device, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                               GLuint framebuffer)
{
    GetFramebufferCacheGLES30(device).GetFramebuffer(MakePairKey(color, depth), framebuffer);
}

// A pair that was not registered gets a new framebuffer of its own. When none can be had, the
// previous back buffer stays in force.
void SetBackBufferTargetsGLES30(GfxDeviceGLES30& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferGLES30* framebuffer =
        GetFramebufferCacheGLES30(device).GetFramebuffer(MakePairKey(color, depth));
    if (!framebuffer)
        return;
    // Recorded before the bind, since BindBackBufferGLES30 reads this global to choose what to
    // bind.
    gBackBufferFramebuffer = framebuffer;
    BindBackBufferGLES30();
    device.m_CurrentFramebuffer = nullptr;
}

void ReleaseFramebuffersOfSurfaceGLES30(GfxDeviceGLES30& device, const RenderSurfaceGLES30* surface)
{
    // Leaving the framebuffer before it is deleted matters because GL falls back to name 0 when a
    // bound framebuffer is deleted, and the back buffer may have another name.
    if (device.m_CurrentFramebuffer && device.m_CurrentFramebuffer->key.Uses(surface))
    {
        BindBackBufferGLES30();
        device.m_CurrentFramebuffer = nullptr;
    }
    if (!device.m_FramebufferCache)
        return;
    device.m_FramebufferCache->PurgeSurface(surface,
                                            [&device](FramebufferGLES30* framebuffer)
                                            {
                                                if (framebuffer == device.m_CurrentFramebuffer)
                                                    device.m_CurrentFramebuffer = nullptr;
                                            });
}

// Must run with the context current and the display's framebuffer bound, because the binding found
// now becomes the back buffer.
void GfxDeviceGLES30::InitRenderTargetsGLES30()
{
    m_FramebufferCache = nullptr;
    m_CurrentFramebuffer = nullptr;
    gBackBufferFramebuffer = nullptr;
    // The shell binds the display's framebuffer before it makes the device.
    gDeviceBackBufferName = QueryFramebufferBindingGLES30();

    DummyRenderSurfaceGLES30* color = new DummyRenderSurfaceGLES30(0, 0);
    DummyRenderSurfaceGLES30* depth = new DummyRenderSurfaceGLES30(0, 0);
    if (color)
    {
        // This flag on both surfaces sends SetRenderTargets down its back-buffer path, so the 0x0
        // placeholders never need a framebuffer of their own there.
        color->backBuffer = true;
        color->colorSurface = true;
    }
    if (depth)
        depth->backBuffer = true;
    gInitialBackBuffer.device = this;
    gInitialBackBuffer.color = color;
    gInitialBackBuffer.depth = depth;
    SetBackBufferColorSurface(color);
    SetBackBufferDepthSurface(depth);
}

void GfxDeviceGLES30::ReleaseRenderTargetsGLES30()
{
    // Runs the cache's GL deletes, so the context must still be current.
    delete m_FramebufferCache;
    m_FramebufferCache = nullptr;
    m_CurrentFramebuffer = nullptr;
    gBackBufferFramebuffer = nullptr;
    if (gInitialBackBuffer.device == this)
    {
        // The back-buffer surfaces may have been replaced since the start; only a pointer that
        // still refers to a placeholder is cleared, before that placeholder is freed.
        if (m_BackBufferColor == gInitialBackBuffer.color)
            m_BackBufferColor = nullptr;
        if (m_BackBufferDepth == gInitialBackBuffer.depth)
            m_BackBufferDepth = nullptr;
        delete gInitialBackBuffer.color;
        delete gInitialBackBuffer.depth;
        gInitialBackBuffer.device = nullptr;
        gInitialBackBuffer.color = nullptr;
        gInitialBackBuffer.depth = nullptr;
    }
}

bool GfxDeviceGLES30::HasActiveRenderTargetsGLES30() const
{
    return m_CurrentFramebuffer != nullptr;
}

// Also false while the back buffer is current, so a false result alone does not mean a depth-only
// target. Dummy colours do not count.
bool GfxDeviceGLES30::ActiveRenderTargetsHaveColorGLES30() const
{
    if (!m_CurrentFramebuffer)
        return false;
    const FramebufferKeyGLES30& key = m_CurrentFramebuffer->key;
    for (int i = 0; i < key.colorCount; ++i)
        if (key.color[i] && !key.color[i]->IsDummy())
            return true;
    return false;
}

void GfxDeviceGLES30::BindPendingRenderTargetsGLES30()
{
    // Targets are bound as soon as they are set, so the pending set is always the bound one.
}

// Call it once the new context is current with its back buffer bound, as the last step takes the
// bound name for the back buffer. The cache object itself is kept, only emptied.
void GfxDeviceGLES30::ForgetFramebuffersGLES30()
{
    if (m_FramebufferCache)
        m_FramebufferCache->ForgetAll();
    m_CurrentFramebuffer = nullptr;
    gBackBufferFramebuffer = nullptr;
    gDeviceBackBufferName = QueryFramebufferBindingGLES30();
}

// Two ways through: a colour and depth pair both flagged as back buffer returns to the back
// buffer, and everything else is looked up or made in the cache and bound at once. Setting the
// current framebuffer again costs no bind and is not counted as a change.
void GfxDeviceGLES30::SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces,
                                       RenderSurfaceHandle depthSurface, int /*mipLevel*/, int face)
{
    RenderSurfaceBase* color0 = (count > 0 && colorSurfaces) ? colorSurfaces[0] : nullptr;
    if (color0 && depthSurface && color0->backBuffer && depthSurface->backBuffer)
    {
        // The shell binds its display surfaces, registered with the display's framebuffer: that
        // framebuffer is the back buffer to come back to after a render texture, not the name that
        // happened to be bound when the device was made.
        if (m_FramebufferCache)
            if (FramebufferGLES30* registered =
                    m_FramebufferCache->FindFramebuffer(MakePairKey(color0, depthSurface)))
                if (!registered->owned && registered->name != 0)
                    gBackBufferFramebuffer = registered;
        if (m_CurrentFramebuffer)
        {
            BindBackBufferGLES30();
            m_CurrentFramebuffer = nullptr;
            TargetsChanged();
        }
        return;
    }

    FramebufferGLES30* framebuffer =
        GetFramebufferCacheGLES30(*this).GetFramebuffer(MakeKey(count, colorSurfaces, depthSurface, face));
    if (!framebuffer || framebuffer == m_CurrentFramebuffer)
        return;
    // Has to come before both the bind and the assignment below: afterwards the query would return
    // the new target's name, and a set m_CurrentFramebuffer would stop the recording.
    NoteBoundBackBufferGLES30(*this);
    BindFramebufferGLES30(*framebuffer);
    m_CurrentFramebuffer = framebuffer;
    TargetsChanged();
}

void GfxDeviceGLES30::TargetsChanged()
{
    m_Stats.counters.renderTargetChanges += 1;
    // Whether the targets take colour decides the blend state's colour mask.
    m_State.blendState = nullptr;
}

// A surface attached to the current framebuffer is invalidated now; otherwise the request is kept
// as a bit on the surface, and BindFramebufferGLES30 serves it when a framebuffer using the
// surface is next bound.
void GfxDeviceGLES30::DiscardContents(RenderSurfaceHandle& handle)
{
    if (!handle)
        return;
    RenderSurfaceGLES30* surface = ToRenderSurfaceGLES30(handle);
    // Four colours plus one entry for depth and stencil together, which share a single attachment
    // name here.
    GLenum attachments[5];
    GLsizei count = 0;
    if (m_CurrentFramebuffer)
    {
        const FramebufferKeyGLES30& key = m_CurrentFramebuffer->key;
        // The slot decides the name: a surface in color[1] is invalidated as GL_COLOR_ATTACHMENT1.
        for (int i = 0; i < key.colorCount; ++i)
            if (key.color[i] == surface)
                attachments[count++] = GL_COLOR_ATTACHMENT0 + i;
        if (key.depth == surface)
            attachments[count++] = GL_DEPTH_STENCIL_ATTACHMENT;
    }
    if (count != 0)
        GetGLDispatch().InvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    else
        surface->pendingInvalidate |= kPendingInvalidateBit;
}

void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!source || !destination)
        return;
    FramebufferCacheGLES30& cache = GetFramebufferCacheGLES30(*this);
    // Both framebuffers hold one colour and no depth and are cached apart from the one being
    // rendered to. They are fetched before the blit's binds, because making one binds
    // GL_FRAMEBUFFER and so moves the read and draw targets.
    FramebufferGLES30* destinationFramebuffer = cache.GetFramebuffer(MakePairKey(destination, nullptr));
    FramebufferGLES30* sourceFramebuffer = cache.GetFramebuffer(MakePairKey(source, nullptr));
    if (!destinationFramebuffer || !sourceFramebuffer)
        return;
    NoteBoundBackBufferGLES30(*this);
    GLDispatch& gl = GetGLDispatch();
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, destinationFramebuffer->name);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, sourceFramebuffer->name);
    const int width = destination->width;
    const int height = destination->height;
    // Both rectangles take the destination's size, since GL demands identical source and
    // destination rectangles when the source is multisampled.
    gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Back to the current target; on this host the back buffer is a framebuffer object too.
    gl.BindFramebuffer(GL_FRAMEBUFFER, CurrentOrBackBufferName(*this));
}

void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceHandle colorSurface,
                                              RenderSurfaceHandle depthSurface)
{
    if (!colorSurface || !depthSurface)
        return;
    // The depth is read from the current framebuffer object, or from the back buffer while that is
    // bound; a back buffer that is no framebuffer object cannot be read this way.
    NoteBoundBackBufferGLES30(*this);
    // Serves both as the source of the blit and as the framebuffer to return to at the end.
    const GLuint readName = CurrentOrBackBufferName(*this);
    if (readName == 0)
        return;
    FramebufferGLES30* framebuffer =
        GetFramebufferCacheGLES30(*this).GetFramebuffer(MakePairKey(colorSurface, depthSurface));
    if (!framebuffer)
        return;
    GLDispatch& gl = GetGLDispatch();
    // The read buffer is state of the framebuffer object, so the destination must be bound for
    // reading while it is set to GL_NONE; the next line then points reading at the source.
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer->name);
    gl.ReadBuffer(GL_NONE);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, readName);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer->name);
    const int width = depthSurface->width;
    const int height = depthSurface->height;
    // Only depth is copied, and GL allows no filter but GL_NEAREST for it.
    gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, readName);
}

// Null for an index outside 0..3, for an empty slot, and whenever the back buffer is current.
RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderColorSurface(int index)
{
    if (!m_CurrentFramebuffer || index < 0 || index >= 4)
        return nullptr;
    return m_CurrentFramebuffer->key.color[index];
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderDepthSurface()
{
    return m_CurrentFramebuffer ? m_CurrentFramebuffer->key.depth : nullptr;
}
