// Screenshots, read-back into images and grabs into render textures, on both OpenGL ES devices.
// Multisampled sources are resolved into a single-sample copy first.
#include <cstring>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/textures/images/Image.h"
#include "Runtime/gfx/gles/FramebufferGLES20.h"
#include "Runtime/gfx/gles/FramebufferGLES30.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/GraphicsCapsGLES.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES20.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES30.h"

namespace
{
GLint QueryInteger(GLenum name)
{
    // Stays 0 if GL rejects the name, because a failed query writes nothing.
    GLint value = 0;
    GetGLDispatch().GetIntegerv(name, &value);
    return value;
}

// ---------------------------------------------------------------------------------------------
// OpenGL ES 2.0

// The GL (format, type) of the image formats ES 2.0 reads back; format 0 where the texture table
// has no native form.
struct ReadFormatGLES20
{
    // ReadbackImage refuses an image format that has no entry here. An entry with glFormat 0 is
    // accepted but takes the detour through RGBA.
    int format;
    GLenum glFormat;
    GLenum glType;
};
const ReadFormatGLES20 kReadFormatsGLES20[] = {
    {kTexFormatAlpha8, GL_ALPHA, GL_UNSIGNED_BYTE},      {kTexFormatRGB24, GL_RGB, GL_UNSIGNED_BYTE},
    {kTexFormatRGBA32, GL_RGBA, GL_UNSIGNED_BYTE},       {kTexFormatARGB32, 0, 0},
    {kTexFormatRGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
};

const ReadFormatGLES20* FindReadFormatGLES20(int format)
{
    for (const ReadFormatGLES20& entry : kReadFormatsGLES20)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

// A single-sample copy of the current multisampled colour target, bound for reading (the draw
// binding stays the saved one). Destroy it with ReleaseTemporarySurfaceGLES20.
struct TemporarySurfaceGLES20
{
    // Null means that no copy was made. Callers test this field to decide whether there is
    // anything to release.
    RenderSurfaceHandle surface = nullptr;
    int textureID = 0;
};

TemporarySurfaceGLES20 ResolveToTemporarySurfaceGLES20(GfxDeviceGLES20& device, GLint savedFramebuffer)
{
    TemporarySurfaceGLES20 temporary;
    const RenderSurfaceGLES20* target = GetCurrentRenderTargetSetupGLES20().color[0];
    if (!target)
        return temporary;
    // The copy has the size and format of the target but one sample. If it cannot be created, the
    // texture id is given back and the result is empty, so the caller has nothing to clean up.
    temporary.textureID = device.AllocateTextureId();
    temporary.surface = device.CreateRenderColorSurface(temporary.textureID, target->width, target->height, 1,
                                                        0, kTexDim2D, target->format, 0);
    if (!temporary.surface)
    {
        device.ReleaseTextureId(temporary.textureID);
        temporary.textureID = 0;
        return temporary;
    }
    RenderSurfaceGLES20* copy = static_cast<RenderSurfaceGLES20*>(temporary.surface);
    ResolveIntoSurfaceGLES20(copy);
    // The copy's own framebuffer (made, and left bound, on first request) becomes the read source.
    const GLuint copyFramebuffer = GetFramebufferGLES20(MakeRenderTargetSetupGLES20(copy, nullptr));
    GLDispatch& gl = GetGLDispatch();
    // The order matters: binding GL_FRAMEBUFFER sets the draw and the read binding together, so
    // the read binding has to be replaced afterwards or it would be lost.
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFramebuffer));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, copyFramebuffer);
    return temporary;
}

void ReleaseTemporarySurfaceGLES20(GfxDeviceGLES20& device, TemporarySurfaceGLES20& temporary,
                                   GLint savedFramebuffer)
{
    // Binding GL_FRAMEBUFFER restores the read binding too.
    GetGLDispatch().BindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFramebuffer));
    if (!temporary.surface)
        return;
    // The texture id is given back only after the surface that uses it is gone.
    device.DestroyRenderSurface(temporary.surface);
    device.ReleaseTextureId(temporary.textureID);
    temporary.textureID = 0;
}

bool ShouldResolveGLES20(const GfxDeviceGLES20& device)
{
    // The resolve relies on the separate read and draw bindings of the Apple multisample
    // extension, so without it no copy is attempted.
    return device.CurrentTargetIsMultisampledGLES20() && gGraphicsCaps.hasMultiSampleAPPLE;
}

// ---------------------------------------------------------------------------------------------
// OpenGL ES 3.0

bool IsScreenshotFormatGLES30(GLenum format)
{
    // These are normalised fixed-point formats, which ES 3 can read as GL_RGBA with
    // GL_UNSIGNED_BYTE. Integer and floating-point colour buffers need other read types, and GL
    // would refuse the read.
    switch (format)
    {
    case GL_RGB8:
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_R8:
    case GL_RG8:
    case GL_SRGB8:
    case GL_SRGB8_ALPHA8:
    case GL_RGB565:
        return true;
    default:
        return false;
    }
}

// The first colour attachment of the framebuffer that is not null, with its attachment point.
RenderSurfaceGLES30* FirstColorAttachment(const FramebufferGLES30& framebuffer, GLenum& attachment)
{
    const FramebufferKeyGLES30& key = framebuffer.key;
    // The attachment is written only on success. With a null slot 0 and a surface in slot 1, the
    // result is that surface and GL_COLOR_ATTACHMENT1.
    for (int i = 0; i < key.colorCount && i < 4; ++i)
    {
        if (key.color[i])
        {
            attachment = GL_COLOR_ATTACHMENT0 + i;
            return key.color[i];
        }
    }
    return nullptr;
}

// Serves the back buffer, for which no surface records a sample count. GL answers both queries for
// the draw framebuffer, so this has to run before another draw target is bound.
bool BoundFramebufferIsMultisampled()
{
    return QueryInteger(GL_SAMPLE_BUFFERS) > 0 || QueryInteger(GL_SAMPLES) > 1;
}

// Leaves the read binding alone, so the source of a following blit stays in place. The draw buffer
// list belongs to the framebuffer object and is therefore set after binding it.
void BindAsDrawTarget(const FramebufferGLES30& framebuffer)
{
    GLDispatch& gl = GetGLDispatch();
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer.name);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &drawBuffer);
}

// When the source is multisampled, ES 3 requires identical source and destination rectangles and
// matching colour formats. Callers resolve at unchanged coordinates first and do any shift or
// conversion in a second step.
void BlitColor(int x0, int y0, int x1, int y1, int dx0, int dy0, int dx1, int dy1)
{
    GetGLDispatch().BlitFramebuffer(x0, y0, x1, y1, dx0, dy0, dx1, dy1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// OpenGL ES 2.0 device

bool GfxDeviceGLES20::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!rgba32 || width < 0 || height < 0)
        return false;
    // Pending targets are bound first, so the pixels come from the current target.
    CommitRenderTargetsGLES20();
    // GL_RGBA with GL_UNSIGNED_BYTE is the pair ES 2.0 accepts for any normalised colour buffer.
    // Rows are multiples of 4 bytes, so a pack alignment of up to 4 adds no padding.
    GetGLDispatch().ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

bool GfxDeviceGLES20::ReadbackImage(ImageRef& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    CommitRenderTargetsGLES20();
    // The format is checked before anything is made or bound, so a refused read leaves no trace.
    const ReadFormatGLES20* readFormat = FindReadFormatGLES20(image.GetFormat());
    if (!readFormat || !image.GetImageData() || width < 0 || height < 0)
        return false;

    GLDispatch& gl = GetGLDispatch();
    // Taken after the commit, so it names the target that the pixels come from and that is bound
    // again at the end.
    const GLint savedFramebuffer = QueryInteger(GL_FRAMEBUFFER_BINDING);
    TemporarySurfaceGLES20 temporary;
    if (ShouldResolveGLES20(*this))
        temporary = ResolveToTemporarySurfaceGLES20(*this, savedFramebuffer);

    // Without this, GL could pad rows: 5 pixels of RGB24 are 15 bytes, which the default alignment
    // of 4 would stretch to 16.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    const int bytesPerPixel = GetBytesPerPixel(image.GetFormat());
    // ES 2.0 has no pack row length, so GL can write straight into the image only when its rows
    // follow each other without gaps.
    const bool packedRows = image.GetRowBytes() == width * bytesPerPixel;
    bool direct = false;
    if (readFormat->glFormat != 0 && width == image.GetWidth() && packedRows)
    {
        // Asked after the resolve, because the answer depends on the framebuffer bound for
        // reading. Besides RGBA bytes, this driver-chosen pair is the only one ES 2.0 guarantees
        // for a read.
        const GLint implFormat = QueryInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT);
        const GLint implType = QueryInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE);
        direct = GLenum(implFormat) == readFormat->glFormat && GLenum(implType) == readFormat->glType;
    }
    if (direct)
    {
        // Rows are skipped by the image's own stride: in an RGB24 image 100 pixels wide, destY 10
        // starts 3000 bytes in. The 64-bit products keep large images from overflowing an int.
        uint8_t* destination =
            image.GetImageData() + int64_t(destY) * image.GetRowBytes() + int64_t(destX) * bytesPerPixel;
        gl.ReadPixels(left, bottom, width, height, readFormat->glFormat, readFormat->glType, destination);
    }
    else
    {
        // The general path reads tightly packed RGBA into a scratch buffer and leaves the
        // placement and the change of format to BlitImageAt. ARGB32 always comes this way, as its
        // table entry has no GL format.
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
        gl.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        ImageRef::BlitImageAt(image, destX, destY,
                              ImageRef(width, height, width * 4, kTexFormatRGBA32, rgba.data()));
    }

    if (temporary.surface)
        ReleaseTemporarySurfaceGLES20(*this, temporary, savedFramebuffer);
    return true;
}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle colorSurface,
                                            RenderSurfaceHandle /*depthSurface*/, int x, int y, int width,
                                            int height)
{
    RenderSurfaceGLES20* surface = static_cast<RenderSurfaceGLES20*>(colorSurface);
    // The destination has to be a texture surface, so a null surface or the back buffer is
    // ignored.
    if (!surface || surface->backBuffer)
        return;
    CommitRenderTargetsGLES20();
    GLDispatch& gl = GetGLDispatch();
    const GLint savedFramebuffer = QueryInteger(GL_FRAMEBUFFER_BINDING);

    TemporarySurfaceGLES20 temporary;
    if (ShouldResolveGLES20(*this))
    {
        const RenderSurfaceGLES20* target = GetCurrentRenderTargetSetupGLES20().color[0];
        // A grab of the whole target can be resolved straight into the destination, which saves
        // the temporary copy. A smaller rectangle needs that copy, because the resolve call takes
        // no rectangle.
        if (x == 0 && y == 0 && width == target->width && height == target->height)
        {
            ResolveIntoSurfaceGLES20(surface);
            // The resolve may leave another framebuffer bound, so the saved one is put back before
            // returning.
            gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFramebuffer));
            return;
        }
        temporary = ResolveToTemporarySurfaceGLES20(*this, savedFramebuffer);
    }

    // A surface without a texture has nothing to copy into.
    if (GetGLTextureNameForID(surface->textureID) != 0)
    {
        BindSurfaceTextureGLES(*this, surface->textureID, kTexDim2D);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Copies from the framebuffer bound for reading, which is the temporary copy if one was
        // made. The rectangle at (x, y) lands at the texture's origin.
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }

    if (temporary.surface)
        ReleaseTemporarySurfaceGLES20(*this, temporary, savedFramebuffer);
}

// ---------------------------------------------------------------------------------------------
// OpenGL ES 3.0 device

bool GfxDeviceGLES30::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!rgba32 || width < 0 || height < 0)
        return false;
    GLDispatch& gl = GetGLDispatch();
    FramebufferCacheGLES30& cache = GetFramebufferCacheGLES30(*this);

    // With a current framebuffer object, format, size and samples come from its surface. For the
    // back buffer they have to be asked from GL or derived from the request.
    if (m_CurrentFramebuffer)
    {
        GLenum attachment = GL_COLOR_ATTACHMENT0;
        RenderSurfaceGLES30* color = FirstColorAttachment(*m_CurrentFramebuffer, attachment);
        if (!color || !IsScreenshotFormatGLES30(color->glFormat))
        {
            VELTO_LOG_ERROR("Active FBO is not compatible with screenshots");
            return false;
        }
        if (color->samples <= 1)
        {
            // The first colour surface may sit at an attachment other than 0, so the read buffer
            // has to be selected explicitly.
            gl.ReadBuffer(attachment);
            gl.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
            return true;
        }
        // ReadPixels fails on a multisampled framebuffer, so the samples are first resolved into a
        // framebuffer of the same format and size.
        FramebufferGLES30* resolve =
            cache.GetResolveFramebuffer(color->glFormat, 0, color->width, color->height);
        if (!resolve)
            return false;
        BindAsDrawTarget(*resolve);
        // Only the draw binding has changed so far, so this still selects the attachment of the
        // multisampled source.
        gl.ReadBuffer(attachment);
        // Copies from the origin to the far corner of the request so that both rectangles are
        // equal. With left 10 and width 20, columns 0 to 29 are resolved and the read below takes
        // 10 to 29 at their original position.
        BlitColor(0, 0, left + width, bottom + height, 0, 0, left + width, bottom + height);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, resolve->name);
        gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
        gl.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
        BindFramebufferGLES30(*m_CurrentFramebuffer);
        return true;
    }

    if (!BoundFramebufferIsMultisampled())
    {
        gl.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
        return true;
    }
    // No surface gives the size of the back buffer here, so the resolve framebuffer reaches just
    // to the far corner of the requested rectangle.
    FramebufferGLES30* resolve = cache.GetResolveFramebuffer(GetDefaultFramebufferColorFormatGLES30(), 0,
                                                             left + width, bottom + height);
    if (!resolve)
        return false;
    BindAsDrawTarget(*resolve);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    BlitColor(0, 0, left + width, bottom + height, 0, 0, left + width, bottom + height);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, resolve->name);
    gl.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    // Both bindings point at the resolve framebuffer by now, so the back buffer has to be bound
    // again for the drawing that follows.
    BindBackBufferGLES30();
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

bool GfxDeviceGLES30::ReadbackImage(ImageRef& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    if (!image.GetImageData() || width < 0 || height < 0)
        return false;
    // CaptureScreenshot writes tightly packed RGBA rows, so it can fill the image directly when
    // the image is RGBA32, exactly as wide as the request and filled from column 0. Other cases go
    // through the scratch buffer below.
    if (image.GetFormat() == kTexFormatRGBA32 && destX == 0 && image.GetRowBytes() == width * 4)
        return CaptureScreenshot(left, bottom, width, height, image.GetRowPtr(destY));

    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    const bool captured = CaptureScreenshot(left, bottom, width, height, rgba.data());
    // On failure the image keeps its old contents.
    if (captured)
        ImageRef::BlitImageAt(image, destX, destY,
                              ImageRef(width, height, width * 4, kTexFormatRGBA32, rgba.data()));
    return captured;
}

void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceHandle colorSurface,
                                            RenderSurfaceHandle /*depthSurface*/, int x, int y, int width,
                                            int height)
{
    RenderSurfaceGLES30* surface = ToRenderSurfaceGLES30(colorSurface);
    if (!surface)
        return;
    // An ES 3 blit cannot write into a multisampled framebuffer.
    if (surface->samples > 1)
    {
        VELTO_LOG_ERROR("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    GLDispatch& gl = GetGLDispatch();

    GLenum sourceAttachment = GL_COLOR_ATTACHMENT0;
    RenderSurfaceGLES30* sourceColor =
        m_CurrentFramebuffer ? FirstColorAttachment(*m_CurrentFramebuffer, sourceAttachment) : nullptr;
    // Without a framebuffer object the source is the back buffer, and its sample count comes from
    // GL.
    const bool sourceMultisampled =
        m_CurrentFramebuffer ? (sourceColor && sourceColor->samples > 1) : BoundFramebufferIsMultisampled();

    // The cheapest case: a single-sampled back buffer is copied into a 2D texture without any
    // destination framebuffer. Other sources and surface kinds use blits.
    if (surface->kind == kRenderSurfaceTexture2D && !m_CurrentFramebuffer && !sourceMultisampled)
    {
        BindSurfaceTextureGLES(*this, surface->textureID, kTexDim2D);
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }
    // A target set without colour has nothing to grab.
    if (m_CurrentFramebuffer && !sourceColor)
        return;

    FramebufferCacheGLES30& cache = GetFramebufferCacheGLES30(*this);
    // The destination surface is wrapped in a cached framebuffer as its only colour attachment,
    // because a blit writes to framebuffers and not to textures.
    FramebufferKeyGLES30 destinationKey;
    destinationKey.colorCount = 1;
    destinationKey.color[0] = surface;
    FramebufferGLES30* destination = cache.GetFramebuffer(destinationKey);
    if (!destination)
        return;

    GLenum sourceFormat;
    int sourceWidth, sourceHeight;
    if (sourceColor)
    {
        sourceFormat = sourceColor->glFormat;
        sourceWidth = sourceColor->width;
        sourceHeight = sourceColor->height;
    }
    else
    {
        sourceFormat = GetDefaultFramebufferColorFormatGLES30();
        // The area from the origin to the far corner is enough: x 16 and width 64 need 80 columns.
        sourceWidth = x + width;
        sourceHeight = y + height;
    }

    // The final blit may shift the rectangle and change the format, and a multisampled source
    // allows neither. So the source is first copied at unchanged coordinates. For a 640x480 source
    // and a 64x64 grab at (32, 16), the whole 640x480 is copied, then (32, 16)-(96, 80) goes to
    // (0, 0)-(64, 64).
    if (sourceFormat != surface->glFormat || x != 0 || y != 0)
    {
        FramebufferGLES30* resolve = cache.GetResolveFramebuffer(sourceFormat, 0, sourceWidth, sourceHeight);
        if (!resolve)
            return;
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->name);
        // The source is still bound for reading here. The resolve framebuffer takes its place only
        // after the first blit.
        gl.ReadBuffer(sourceAttachment);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        gl.DrawBuffers(1, &drawBuffer);
        BlitColor(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, resolve->name);
        BindAsDrawTarget(*destination);
        gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    else
    {
        BindAsDrawTarget(*destination);
        // Equal formats and a zero origin make the two rectangles of the final blit identical, so
        // that blit can itself resolve a multisampled source.
        gl.ReadBuffer(sourceAttachment);
    }
    BlitColor(x, y, x + width, y + height, 0, 0, width, height);

    if (m_CurrentFramebuffer)
        BindFramebufferGLES30(*m_CurrentFramebuffer);
    else
        BindBackBufferGLES30();
    // A source at another attachment had changed the read buffer, so it is set back to attachment
    // 0 for later reads.
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
}
