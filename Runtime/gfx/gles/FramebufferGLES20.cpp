/*
 * Maps sets of render surfaces to GL framebuffers for the ES 2.0 device and switches between them
 * late. SetRenderTargets just records the wanted setup in gTargets.current;
 * CommitRenderTargetsGLES20 binds it, then handles viewport, clear hints and mip chains.
 * gTargets.bound remembers what GL was last given, and discards go by it. The back buffer is a
 * cache entry whose name comes from GL or from the shell. Setups hold plain surface pointers, so a
 * surface has to go through ReleaseRenderTargetsOfSurfaceGLES20 before it is destroyed.
 */
#include "Runtime/gfx/gles/FramebufferGLES20.h"

#include <cstring>
#include <limits>
#include <map>

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/FramebufferGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/GraphicsCapsGLES.h"

namespace
{
// Compares raw bytes, padding included, which works because MakeSetup zeroes the whole struct
// first. Keys differ by surface address, not by surface contents.
struct SetupLess
{
    bool operator()(const RenderTargetSetupGLES20& a, const RenderTargetSetupGLES20& b) const
    {
        return std::memcmp(&a, &b, sizeof(RenderTargetSetupGLES20)) < 0;
    }
};

struct CachedFramebufferGLES20
{
    GLuint name;
    bool owned; // false for the display's own framebuffers: they stay the shell's
};

typedef std::map<RenderTargetSetupGLES20, CachedFramebufferGLES20, SetupLess> FramebufferCacheGLES20;

// The ES 2.0 render-target state: one set per process, set up by the device constructor.
struct RenderTargetStateGLES20
{
    // The device that last ran InitRenderTargetsGLES20; a commit on another device does nothing.
    GfxDeviceGLES20* device;
    // The setup asked for. GL may still be on the bound setup until the next commit.
    RenderTargetSetupGLES20 current;
    // The setup GL was last switched to. It lags behind current between SetRenderTargets and the
    // commit.
    RenderTargetSetupGLES20 bound;
    RenderTargetSetupGLES20 backBuffer;
    // False while a commit has work to do, which can be so even when current equals bound, as
    // after BeginFrameRenderTargetsGLES20.
    bool currentBound;
    // True once the back buffer's cache entry has its name, from GL or from the shell; a later
    // capture then leaves the entry alone.
    bool defaultFramebufferCaptured;
    int backBufferColorFormat;
    int backBufferDepthFormat;
    // The backBuffer key points at these two records. New contents are copied into them, so the
    // key and its cache entry stay valid.
    RenderSurfaceGLES20 backBufferColor;
    RenderSurfaceGLES20 backBufferDepth;
    RenderSurfaceGLES20 placeholderColor;
    RenderSurfaceGLES20 placeholderDepth;
    FramebufferCacheGLES20 cache;
};

RenderTargetStateGLES20 gTargets;

void InitRecord(RenderSurfaceGLES20& record, bool color)
{
    InitRenderSurfaceBase(record);
    record.colorSurface = color;
    record.backBuffer = true;
    record.renderbuffer = 0;
    record.format = 0;
    record.dimension = kTexDim2D;
    record.stencil = false;
}

// Builds the key the cache and the comparisons use. The count is brought into 0 to 4 (6 becomes 4,
// and a null array gives 0), and colour slots past it stay null, so color[0] can be read even when
// there are no colours.
RenderTargetSetupGLES20 MakeSetup(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  int mipLevel, int face)
{
    RenderTargetSetupGLES20 setup;
    // Setups are compared with memcmp, so stray padding bytes would make equal setups look
    // different.
    std::memset(&setup, 0, sizeof(setup));
    if (count < 0 || !colors)
        count = 0;
    if (count > 4)
        count = 4;
    for (int i = 0; i < count; ++i)
        setup.color[i] = static_cast<RenderSurfaceGLES20*>(colors[i]);
    setup.depth = static_cast<RenderSurfaceGLES20*>(depth);
    setup.colorCount = count;
    setup.mipLevel = mipLevel;
    setup.cubeFace = face;
    return setup;
}

// The surface must not be null: null would match any setup that has no depth surface.
bool SetupUses(const RenderTargetSetupGLES20& setup, const RenderSurfaceGLES20* surface)
{
    if (setup.depth == surface)
        return true;
    for (int i = 0; i < setup.colorCount; ++i)
        if (setup.color[i] == surface)
            return true;
    return false;
}

GLint QueryFramebufferBinding()
{
    GLint name = 0;
    GetGLDispatch().GetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return name;
}

// Takes the framebuffer GL has bound as the back buffer, once until the flag is reset. It has to
// run before the first switch away, or an off-screen framebuffer would be recorded;
// SetRenderTargets and the commit therefore call it before they bind anything.
void CaptureDefaultFramebuffer()
{
    if (gTargets.defaultFramebufferCaptured)
        return;
    gTargets.defaultFramebufferCaptured = true;
    const GLint name = QueryFramebufferBinding();
    gTargets.backBufferColorFormat = GetDefaultFramebufferColorFormatGLES20();
    // Not owned, so a purge never deletes the display's framebuffer.
    CachedFramebufferGLES20 entry = {static_cast<GLuint>(name), false};
    gTargets.cache[gTargets.backBuffer] = entry;
    GLint depthBits = 0;
    GetGLDispatch().GetIntegerv(GL_DEPTH_BITS, &depthBits);
    // Depth sizes other than 0 and 16 are recorded as 24 bits, so 32 becomes kDepthFormat24 too.
    gTargets.backBufferDepthFormat = depthBits == 0    ? kDepthFormatNone
                                     : depthBits == 16 ? kDepthFormat16
                                                       : kDepthFormat24;
}

// Returns 0 both for a setup that is not cached and for one cached under GL's framebuffer 0.
// Unlike GetFramebufferGLES20 it creates and binds nothing.
GLuint CachedNameOf(const RenderTargetSetupGLES20& setup)
{
    FramebufferCacheGLES20::const_iterator it = gTargets.cache.find(setup);
    return it == gTargets.cache.end() ? 0 : it->second.name;
}

// Drops the contents of the bound framebuffer's attachments.
void DiscardAttachments(bool color, bool depth, bool backBuffer)
{
    if (!gGraphicsCaps.hasDiscardFramebuffer || !gGlesExtFuncs || !gGlesExtFuncs->DiscardFramebuffer)
        return;
    // The default framebuffer has its own attachment names.
    const bool defaultNames = backBuffer && CachedNameOf(gTargets.bound) == 0;
    GLenum attachments[3];
    GLsizei count = 0;
    if (color)
        attachments[count++] = defaultNames ? GL_COLOR_EXT : GL_COLOR_ATTACHMENT0;
    if (depth)
    {
        attachments[count++] = defaultNames ? GL_DEPTH_EXT : GL_DEPTH_ATTACHMENT;
        attachments[count++] = defaultNames ? GL_STENCIL_EXT : GL_STENCIL_ATTACHMENT;
    }
    if (count != 0)
        gGlesExtFuncs->DiscardFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

// Sends the rectangles the device has recorded again after a framebuffer switch. The scissor
// rectangle is sent only while the test is recorded as enabled.
void ApplyRecordedViewportAndScissor()
{
    if (!gTargets.device)
        return;
    const DeviceStateGLES& state = gTargets.device->GetDeviceState();
    GLDispatch& gl = GetGLDispatch();
    gl.Viewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
    if (state.scissorEnabled == 1)
        gl.Scissor(state.scissor[0], state.scissor[1], state.scissor[2], state.scissor[3]);
}

void DeleteCachedFramebuffer(const RenderTargetSetupGLES20& setup, const CachedFramebufferGLES20& entry)
{
    if (!entry.owned || entry.name == 0)
        return;
    GLDispatch& gl = GetGLDispatch();
    // Detach first: some drivers keep attachments of deleted framebuffers alive.
    const GLint previous = QueryFramebufferBinding();
    gl.BindFramebuffer(GL_FRAMEBUFFER, entry.name);
    for (int i = 0; i < setup.colorCount; ++i)
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    // If the framebuffer being deleted was the bound one, 0 is bound in its place; otherwise the
    // caller's binding comes back.
    gl.BindFramebuffer(GL_FRAMEBUFFER, previous == static_cast<GLint>(entry.name) ? 0 : previous);
    gl.DeleteFramebuffers(1, &entry.name);
}
} // namespace

// Uses mip level 0 and face -1, and a colour count of 1 even for a null colour. These fields are
// part of the key, so the same pair with face 0 is a different cache entry.
RenderTargetSetupGLES20 MakeRenderTargetSetupGLES20(RenderSurfaceGLES20* color, RenderSurfaceGLES20* depth)
{
    RenderSurfaceHandle colors[1] = {color};
    return MakeSetup(1, colors, depth, 0, -1);
}

bool operator==(const RenderTargetSetupGLES20& a, const RenderTargetSetupGLES20& b)
{
    return std::memcmp(&a, &b, sizeof(RenderTargetSetupGLES20)) == 0;
}

// Looks the setup up and builds a framebuffer on a miss. A miss leaves the new framebuffer bound
// while a hit leaves the binding alone, so callers bind the result themselves and save the old
// binding beforehand if they need it.
GLuint GetFramebufferGLES20(const RenderTargetSetupGLES20& setup)
{
    FramebufferCacheGLES20::const_iterator it = gTargets.cache.find(setup);
    if (it != gTargets.cache.end())
        return it->second.name;

    GLDispatch& gl = GetGLDispatch();
    GLuint name = 0;
    gl.GenFramebuffers(1, &name);
    gl.BindFramebuffer(GL_FRAMEBUFFER, name);

    // 0 is GL_NONE: a slot with no surface, or with neither a texture nor a renderbuffer to
    // attach, receives no output.
    GLenum drawBuffers[4] = {0, 0, 0, 0};
    for (int i = 0; i < setup.colorCount; ++i)
    {
        const RenderSurfaceGLES20* color = setup.color[i];
        if (!color)
            continue;
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
        const GLuint texture = GetGLTextureNameForID(color->textureID);
        drawBuffers[i] = attachment;
        // Surfaces without a GL texture, and those with a depth format in a colour slot, are
        // attached through their renderbuffer.
        if (texture == 0 || IsDepthRTFormat(color->format))
        {
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, color->renderbuffer);
            if (color->renderbuffer == 0)
                drawBuffers[i] = 0;
        }
        else if (color->dimension == kTexDimCUBE)
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment,
                                    GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampCubeFace(setup.cubeFace), texture,
                                    setup.mipLevel);
        else if (color->samples > 1 && gGraphicsCaps.hasMultiSampleRenderToTexture && gGlesExtFuncs &&
                 gGlesExtFuncs->FramebufferTexture2DMultisample)
            gGlesExtFuncs->FramebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture,
                                                           setup.mipLevel, color->samples);
        else
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, setup.mipLevel);
    }
    // With two colours the list is attachments 0 and 1; a gap in the setup stays in the list as 0,
    // so later outputs keep their positions.
    if (gGraphicsCaps.hasNVDrawBuffers && gGlesExtFuncs && gGlesExtFuncs->DrawBuffers && setup.colorCount > 0)
        gGlesExtFuncs->DrawBuffers(setup.colorCount, drawBuffers);

    if (const RenderSurfaceGLES20* depth = setup.depth)
    {
        const bool stencil = depth->stencil && gGraphicsCaps.hasStencil;
        const GLuint texture = GetGLTextureNameForID(depth->textureID);
        if (texture != 0)
        {
            // Depth textures are attached at level 0, whatever mip level the colours use.
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            // The same texture serves as stencil when the surface has stencil and the device can
            // render to it; otherwise the stencil attachment is emptied.
            if (stencil && gGraphicsCaps.hasRenderTargetStencil)
                gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            else
                gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        else
        {
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                       depth->renderbuffer);
            if (stencil)
                gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           depth->renderbuffer);
        }
    }

    // Owned, so DeleteCachedFramebuffer may delete it when one of its surfaces goes away.
    CachedFramebufferGLES20 entry = {name, true};
    gTargets.cache[setup] = entry;
    return name;
}

// Removes the cached framebuffers that use the surface. It does not touch current or bound;
// ReleaseRenderTargetsOfSurfaceGLES20 repairs those.
void PurgeFramebuffersOfSurfaceGLES20(const RenderSurfaceGLES20* surface)
{
    for (FramebufferCacheGLES20::iterator it = gTargets.cache.begin(); it != gTargets.cache.end();)
    {
        if (!SetupUses(it->first, surface))
        {
            ++it;
            continue;
        }
        DeleteCachedFramebuffer(it->first, it->second);
        // erase returns the next entry, so the loop does not advance again after a removal.
        it = gTargets.cache.erase(it);
    }
}

// Purges the surface's framebuffers and, if the surface is still in current or bound, moves GL to
// the back buffer. Afterwards neither setup points at the surface, so a later commit cannot read
// it as its previous colour target.
void ReleaseRenderTargetsOfSurfaceGLES20(const RenderSurfaceGLES20* surface)
{
    PurgeFramebuffersOfSurfaceGLES20(surface);
    const bool usedByCurrent = SetupUses(gTargets.current, surface);
    const bool usedByBound = SetupUses(gTargets.bound, surface);
    if (!usedByCurrent && !usedByBound)
        return;
    if (usedByCurrent)
    {
        LogMessage("RenderTexture warning: Destroying active render texture. Switching to main context.", 0,
                   "", __LINE__, 1);
        gTargets.current = gTargets.backBuffer;
        gTargets.currentBound = true;
    }
    else
    {
        // Here the surface was bound, but another target has already been asked for. The back
        // buffer gets bound below, so the request counts as done only if it was for the back
        // buffer; otherwise the next commit carries it out.
        gTargets.currentBound = gTargets.current == gTargets.backBuffer;
    }
    gTargets.bound = gTargets.backBuffer;
    // GL fell back to no framebuffer when the bound one was deleted: bind what is bound now.
    CaptureDefaultFramebuffer();
    GetGLDispatch().BindFramebuffer(GL_FRAMEBUFFER, GetFramebufferGLES20(gTargets.bound));
    ApplyRecordedViewportAndScissor();
}

// Resolves the bound multisampled framebuffer into the destination's texture, then drops the
// multisampled colour. Without the APPLE extension it does nothing.
void ResolveIntoSurfaceGLES20(RenderSurfaceGLES20* destination)
{
    if (!gGraphicsCaps.hasMultiSampleAPPLE || !gGlesExtFuncs ||
        !gGlesExtFuncs->ResolveMultisampleFramebufferAPPLE)
        return;
    RenderSurfaceGLES20* boundDepth = gTargets.bound.depth;
    // A pending depth discard is done now, while its framebuffer is still the bound one, and the
    // flag is lowered so that the next target change does not repeat it.
    if (boundDepth && boundDepth->shouldDiscard)
    {
        DiscardAttachments(false, true, boundDepth->backBuffer);
        boundDepth->shouldDiscard = false;
    }
    GLDispatch& gl = GetGLDispatch();
    // Read before GetFramebufferGLES20, which binds a new framebuffer when the destination is not
    // cached yet.
    const GLint saved = QueryFramebufferBinding();
    const GLuint target =
        GetFramebufferGLES20(MakeRenderTargetSetupGLES20(destination, &gTargets.placeholderDepth));
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, target);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, saved);
    gGlesExtFuncs->ResolveMultisampleFramebufferAPPLE();
    if (gGraphicsCaps.hasDiscardFramebuffer && gGlesExtFuncs->DiscardFramebuffer)
    {
        const GLenum color = GL_COLOR_ATTACHMENT0;
        gGlesExtFuncs->DiscardFramebuffer(GL_READ_FRAMEBUFFER_APPLE, 1, &color);
    }
    // The colour contents have been dealt with here, so leaving the target must not discard them
    // again.
    if (gTargets.bound.color[0])
        gTargets.bound.color[0]->shouldDiscard = false;
    // Drawing goes on into the bound target, not into the resolve destination.
    gl.BindFramebuffer(GL_FRAMEBUFFER, saved);
}

bool IsCurrentRenderTargetBoundGLES20()
{
    return gTargets.currentBound;
}

// Enters a name the shell owns. Null surfaces are replaced by the placeholders, so the key does
// not contain null pointers.
void RegisterFramebufferGLES20(RenderSurfaceGLES20* color, RenderSurfaceGLES20* depth, GLuint framebuffer)
{
    const RenderTargetSetupGLES20 setup = MakeRenderTargetSetupGLES20(
        color ? color : &gTargets.placeholderColor, depth ? depth : &gTargets.placeholderDepth);
    CachedFramebufferGLES20 entry = {framebuffer, false};
    gTargets.cache[setup] = entry;
}

void SetBackBufferTargetsGLES20(RenderSurfaceGLES20* color, RenderSurfaceGLES20* depth)
{
    // The shell's records say what the back buffer is made of; GL is not asked.
    if (color)
    {
        gTargets.backBufferColor = *color;
        gTargets.backBufferColorFormat = color->format;
    }
    if (depth)
    {
        gTargets.backBufferDepth = *depth;
        gTargets.backBufferDepthFormat = depth->format;
    }
    // Finds the shell's framebuffer when the pair was registered beforehand; an unknown pair gets
    // a new framebuffer object. The name is then entered under the backBuffer key as well, marked
    // as not owned because the pair's own entry already accounts for it.
    const GLuint name = GetFramebufferGLES20(MakeRenderTargetSetupGLES20(color, depth));
    CachedFramebufferGLES20 entry = {name, false};
    gTargets.cache[gTargets.backBuffer] = entry;
    gTargets.defaultFramebufferCaptured = true;
    gTargets.backBufferColor.shouldClear = true;
    gTargets.backBufferDepth.shouldClear = true;
    gTargets.current = gTargets.backBuffer;
    // Forces the next commit to bind the new name and act on the clear hints, even if the back
    // buffer was already current.
    gTargets.currentBound = false;
}

void RetargetBackBufferFramebufferGLES20(GLuint framebuffer)
{
    CachedFramebufferGLES20 entry = {framebuffer, false};
    gTargets.cache[gTargets.backBuffer] = entry;
    // Keeps a later capture from replacing the shell's name with whatever GL has bound.
    gTargets.defaultFramebufferCaptured = true;
    // GL still has the old name bound, so the next commit must bind again. If another target is
    // current, the new name is picked up when the back buffer is next bound.
    if (gTargets.current == gTargets.backBuffer)
        gTargets.currentBound = false;
}

const RenderTargetSetupGLES20& GetCurrentRenderTargetSetupGLES20()
{
    return gTargets.current;
}

const RenderTargetSetupGLES20& GetBoundRenderTargetSetupGLES20()
{
    return gTargets.bound;
}

const RenderTargetSetupGLES20& GetBackBufferRenderTargetSetupGLES20()
{
    return gTargets.backBuffer;
}

size_t GetFramebufferCacheSizeGLES20()
{
    return gTargets.cache.size();
}

int GetBackBufferDepthFormatGLES20()
{
    return gTargets.backBufferDepthFormat;
}

// Resets the process-wide state for a new device. The back buffer starts as framebuffer 0, and its
// name and formats hold defaults until the first capture or until the shell supplies them.
void GfxDeviceGLES20::InitRenderTargetsGLES20()
{
    gTargets.device = this;
    InitRecord(gTargets.backBufferColor, true);
    InitRecord(gTargets.backBufferDepth, false);
    InitRecord(gTargets.placeholderColor, true);
    InitRecord(gTargets.placeholderDepth, false);
    gTargets.backBuffer = MakeRenderTargetSetupGLES20(&gTargets.backBufferColor, &gTargets.backBufferDepth);
    gTargets.current = gTargets.backBuffer;
    gTargets.bound = gTargets.backBuffer;
    gTargets.currentBound = true;
    gTargets.defaultFramebufferCaptured = false;
    gTargets.backBufferColorFormat = kRTFormatRGBA32;
    gTargets.backBufferDepthFormat = kDepthFormatNone;
    // Names of an earlier device's context are not ours to delete.
    gTargets.cache.clear();
    CachedFramebufferGLES20 entry = {0, false};
    gTargets.cache[gTargets.backBuffer] = entry;
    SetBackBufferColorSurface(&gTargets.backBufferColor);
    SetBackBufferDepthSurface(&gTargets.backBufferDepth);
}

// Records the new targets without binding them, so a target replaced before a commit costs no
// framebuffer bind. Asking for the current setup again returns early and counts as no change.
void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces,
                                       RenderSurfaceHandle depthSurface, int mipLevel, int face)
{
    const RenderTargetSetupGLES20 setup = MakeSetup(count, colorSurfaces, depthSurface, mipLevel, face);
    if (setup == gTargets.current)
        return;
    m_Stats.counters.renderTargetChanges += 1;
    CaptureDefaultFramebuffer();

    // Store hints of the target being left.
    RenderSurfaceGLES20* boundColor = gTargets.bound.color[0];
    RenderSurfaceGLES20* boundDepth = gTargets.bound.depth;
    // The hints come from bound, not current: GL still has that framebuffer bound, and a discard
    // acts on the bound one. Lowering the flags keeps a second change before the commit from
    // discarding twice.
    const bool discardColor = boundColor && boundColor->shouldDiscard;
    const bool discardDepth = boundDepth && boundDepth->shouldDiscard;
    if (boundColor)
        boundColor->shouldDiscard = false;
    if (boundDepth)
        boundDepth->shouldDiscard = false;
    if (discardColor || discardDepth)
        DiscardAttachments(discardColor, discardDepth,
                           (boundColor && boundColor->backBuffer) || (boundDepth && boundDepth->backBuffer));

    gTargets.current = setup;
    gTargets.currentBound = false;
    // The blend state's colour mask depends on whether the target has colour.
    m_State.blendState = nullptr;
}

// Makes GL match gTargets.current; without a pending change it returns at once. The order matters:
// the old colour target is noted before bound is overwritten, the back buffer is captured before
// the bind, and the clear runs after it.
void GfxDeviceGLES20::CommitRenderTargetsGLES20()
{
    if (gTargets.device != this || gTargets.currentBound)
        return;
    // Set before the work below, so that a nested commit returns at once.
    gTargets.currentBound = true;
    RenderSurfaceGLES20* previousColor = gTargets.bound.color[0];
    gTargets.bound = gTargets.current;
    CaptureDefaultFramebuffer();
    GetGLDispatch().BindFramebuffer(GL_FRAMEBUFFER, GetFramebufferGLES20(gTargets.current));
    ApplyRecordedViewportAndScissor();

    // Load hints: a target flagged for clearing is cleared as it is bound.
    RenderSurfaceGLES20* color = gTargets.current.color[0];
    RenderSurfaceGLES20* depth = gTargets.current.depth;
    const bool clearColor = color && color->shouldClear;
    const bool clearDepth = depth && depth->shouldClear;
    // The hints are used up here even when clearRenderTargetsOnBind is off, so a later bind does
    // not clear by an old request.
    if (color)
        color->shouldClear = false;
    if (depth)
        depth->shouldClear = false;
    if ((clearColor || clearDepth) && gGraphicsCaps.clearRenderTargetsOnBind)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        uint32_t flags = 0;
        if (clearColor)
            flags |= kGfxClearColor;
        if (clearDepth)
            flags |= kGfxClearDepth | kGfxClearStencil;
        Clear(flags, black, 1.0f, 0);
    }

    // Rendering into the previous colour target has ended: rebuild its mip chain.
    const uint32_t autoMips = kSurfaceCreateMipmaps | kSurfaceAutoResolveMips;
    // Both flags have to be set; a surface with just one of them keeps its mip levels as they are.
    if (previousColor && previousColor->textureID != 0 && (previousColor->flags & autoMips) == autoMips)
    {
        // GenerateMipmap works on the texture bound to the target, so the old colour texture is
        // bound first.
        BindSurfaceTextureGLES(*this, previousColor->textureID, previousColor->dimension);
        GetGLDispatch().GenerateMipmap(previousColor->dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP
                                                                               : GL_TEXTURE_2D);
    }
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& handle)
{
    if (!handle)
        return;
    RenderSurfaceGLES20* surface = static_cast<RenderSurfaceGLES20*>(handle);
    // Matches a colour surface against slot 0 only, and a depth surface against the current depth
    // as well.
    const bool current =
        surface == gTargets.current.color[0] || (!surface->colorSurface && surface == gTargets.current.depth);
    // A surface that is not a current target gets no discard, but it is still flagged for clearing
    // at its next bind if the device clears on bind.
    surface->shouldDiscard = current && gGraphicsCaps.hasDiscardFramebuffer;
    surface->shouldClear = gGraphicsCaps.clearRenderTargetsOnBind;
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle sourceHandle,
                                          RenderSurfaceHandle destinationHandle)
{
    RenderSurfaceGLES20* source = static_cast<RenderSurfaceGLES20*>(sourceHandle);
    RenderSurfaceGLES20* destination = static_cast<RenderSurfaceGLES20*>(destinationHandle);
    if (!source || !destination)
    {
        LogMessage("RenderTexture: Resolving NULL buffers.", 0, "", __LINE__, 0x200);
        return;
    }
    if (!source->colorSurface || !destination->colorSurface)
    {
        LogMessage("RenderTexture: Resolving non-color surfaces.", 0, "", __LINE__, 0x200);
        return;
    }
    // The destination needs a texture to receive the result, and the source a renderbuffer to
    // resolve from.
    if (GetGLTextureNameForID(destination->textureID) == 0 || source->renderbuffer == 0)
    {
        LogMessage("RenderTexture: Resolving NULL buffers.", 0, "", __LINE__, 0x200);
        return;
    }
    // The source is checked but not passed on: the resolve reads the bound framebuffer, so the
    // source has to be its colour target.
    ResolveIntoSurfaceGLES20(destination);
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int /*index*/)
{
    return gTargets.current.color[0];
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface()
{
    return gTargets.current.depth;
}

// False only for an off-screen surface with a depth format in the first slot; an empty slot gives
// true.
bool GfxDeviceGLES20::CurrentTargetHasColorGLES20() const
{
    const RenderSurfaceGLES20* color = gTargets.current.color[0];
    return !color || color->backBuffer || !IsDepthRTFormat(color->format);
}

bool GfxDeviceGLES20::CurrentTargetIsMultisampledGLES20() const
{
    const RenderSurfaceGLES20* color = gTargets.current.color[0];
    return color && color->samples > 1;
}

// Makes the back buffer the wanted target and flags it for clearing. The bind and the clear wait
// for the first commit of the frame.
void GfxDeviceGLES20::BeginFrameRenderTargetsGLES20()
{
    gTargets.backBufferColor.shouldClear = true;
    gTargets.backBufferDepth.shouldClear = true;
    gTargets.current = gTargets.backBuffer;
    gTargets.currentBound = false;
}

void GfxDeviceGLES20::EndFrameDiscardBackBufferGLES20()
{
    // Tests bound rather than current, since the discard hits the framebuffer GL has bound. Colour
    // is kept; depth and stencil are dropped.
    if (gTargets.bound.depth == &gTargets.backBufferDepth)
        DiscardAttachments(false, true, true);
}

void GfxDeviceGLES20::ForgetFramebuffersGLES20()
{
    // Cleared without deleting, as the names belong to the old context. The back buffer's entry
    // goes too, so a capture has to come before the next lookup, or GetFramebufferGLES20 would
    // build a framebuffer for it.
    gTargets.cache.clear();
    // The new context's default framebuffer is captured again at the next target change.
    gTargets.defaultFramebufferCaptured = false;
}

// Off-screen colour targets report their own format. For the back buffer, or with no colour
// target, the recorded format is used once captured, and GL is asked before that.
int GfxDeviceGLES20::GetCurrentColorTargetFormat()
{
    const RenderSurfaceGLES20* color = gTargets.current.color[0];
    if (color && !color->backBuffer)
        return color->format;
    if (gTargets.defaultFramebufferCaptured)
        return gTargets.backBufferColorFormat;
    return GetDefaultFramebufferColorFormatGLES20();
}
