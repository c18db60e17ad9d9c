/*
 * Gives an iOS-style GL context and layer model on top of the host's GLContext: a layer lends its
 * size and format to a renderbuffer, which is then drawn into and presented. Control runs from
 * Create and SetCurrent through RenderbufferStorageFromDrawable to PresentRenderbuffer, which
 * needs the renderbuffer bound and this context current. Globals shared by the contexts hold the
 * current context, the claim on the single window and the last presented frame, which is copied
 * only when its renderbuffer is about to go away. Contexts without a window can have their draw
 * entries wrapped, so that frames marked as not drawn run their commands without touching layer
 * pixels.
 */
#include "Host/gl/GLESContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Read when a context is created, to choose the window and the wrapping, and again at each present
// for the drawn flag. Changing it does not alter the dispatch table of a context that already
// exists.
GLESWindowSettings gWindowSettings;
// The context last passed to SetCurrent. The host's own current context can differ from it, which
// is why GetCurrent compares the two before handing it out.
GLESContext* gCurrent = nullptr;
uint32_t gNextShareGroup = 1;
// True while a context owns the window. Create gives the window to one context at a time, and that
// context's destructor frees it for a later one.
bool gWindowTaken = false;

// The last presented frame: where it lives, or a copy once its renderbuffer goes away.
struct PresentedFrame
{
    // Null before the first present, once the frame has been copied, and after the context is
    // destroyed. With no copy either, there is no frame to read.
    GLESContext* context = nullptr;
    GLuint renderbuffer = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> copy;
    bool hasCopy = false;
    bool drawn = true;
};
PresentedFrame gLastPresented;
// Consulted by the wrapped entries on each call, so a change takes effect from the next GL
// command, not from the next frame.
bool gScreenDrawn = true;

// Reads a renderbuffer of the current context as RGBA8 through a scratch framebuffer.
bool ReadRenderbuffer(GLDispatch& gl, GLuint renderbuffer, int width, int height,
                      std::vector<uint8_t>& pixels)
{
    // Renderbuffer 0 means none, and an empty size has no pixels; both count as failure, and
    // pixels is left as it was.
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
        // The buffer is packed tightly at four bytes a pixel, so a row must not be padded. With a
        // caller's alignment of 8, a row 3 pixels wide would take 16 bytes instead of 12 and run
        // past the end; alignment 1 rules that out, and the caller's value is put back after the
        // read.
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
    // Does nothing unless this very renderbuffer of this very context was presented last and is
    // not copied yet. Renderbuffer names are only unique within a share group, so the name alone
    // would not do. The context must be current, since the read goes through its GL state.
    if (gLastPresented.hasCopy || gLastPresented.context != context ||
        gLastPresented.renderbuffer != renderbuffer)
        return;
    gLastPresented.hasCopy =
        ReadRenderbuffer(context->GetGLContext().GetHostDispatch(), renderbuffer, gLastPresented.width,
                         gLastPresented.height, gLastPresented.copy);
    // The link is dropped even when the read failed. ReadLastPresentedFrame then returns false
    // instead of reading storage that now holds something else.
    gLastPresented.context = nullptr;
    gLastPresented.renderbuffer = 0;
}
// The entries a context without screen pixels wraps, as loaded.
struct ScreenEntries
{
    decltype(GLDispatch::Clear) Clear = nullptr;
    decltype(GLDispatch::DrawArrays) DrawArrays = nullptr;
    decltype(GLDispatch::DrawElements) DrawElements = nullptr;
    decltype(GLDispatch::DrawRangeElements) DrawRangeElements = nullptr;
    decltype(GLDispatch::DrawArraysInstanced) DrawArraysInstanced = nullptr;
    decltype(GLDispatch::DrawElementsInstanced) DrawElementsInstanced = nullptr;
    decltype(GLDispatch::ClearBufferfv) ClearBufferfv = nullptr;
    decltype(GLDispatch::ClearBufferfi) ClearBufferfi = nullptr;
    decltype(GLDispatch::BlitFramebuffer) BlitFramebuffer = nullptr;
    decltype(GLDispatch::ReadPixels) ReadPixels = nullptr;
    decltype(GLDispatch::CopyTexImage2D) CopyTexImage2D = nullptr;
    decltype(GLDispatch::CopyTexSubImage2D) CopyTexSubImage2D = nullptr;
};
// Shared by the contexts and kept outside them because the wrappers are plain function pointers:
// their lambdas can capture nothing, so they find the real entries here.
ScreenEntries gScreen;

// Runs one screen command with the scissor test on an empty box, then puts the caller's scissor
// back; commands into any other framebuffer run as they are.
template <class Command> void Unrasterised(bool intoScreen, Command&& command)
{
    if (!intoScreen)
    {
        command();
        return;
    }
    // GetCurrent cannot be null here: intoScreen comes from CurrentDrawsIntoUndrawnLayer, which is
    // true only with a current context.
    GLDispatch& gl = GLESContext::GetCurrent()->GetGLContext().GetHostDispatch();
    const GLboolean enabled = gl.IsEnabled(GL_SCISSOR_TEST);
    GLint box[4] = {0, 0, 0, 0};
    gl.GetIntegerv(GL_SCISSOR_BOX, box);
    if (!enabled)
        gl.Enable(GL_SCISSOR_TEST);
    // An empty box rejects every fragment, and clears and blits obey the scissor as well, so no
    // pixel changes. The command is still issued, so its GL errors and its vertex work remain,
    // which skipping the call would lose.
    gl.Scissor(0, 0, 0, 0);
    command();
    gl.Scissor(box[0], box[1], box[2], box[3]);
    if (!enabled)
        gl.Disable(GL_SCISSOR_TEST);
}
} // namespace

bool GLESContext::BindsLayer(GLenum binding)
{
    GLDispatch& gl = m_Context->GetHostDispatch();
    GLint framebuffer = 0;
    gl.GetIntegerv(binding, &framebuffer);
    // The default framebuffer has no renderbuffer attached, and without layers nothing can match,
    // so both cases end before the attachment queries.
    if (framebuffer == 0 || m_Layers.empty())
        return false;
    // The query must look at the same binding point the caller asked about: at level 3 the draw
    // and read framebuffers can differ, and GL_FRAMEBUFFER means the draw one.
    const GLenum target = binding == GL_FRAMEBUFFER_BINDING ? GL_FRAMEBUFFER : GL_READ_FRAMEBUFFER;
    GLint type = GL_NONE, name = 0;
    gl.GetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0,
                                           GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // Textures and renderbuffers have separate name spaces. Without this test, a texture named 5
    // would be taken for a layer whose renderbuffer is 5.
    if (type != GL_RENDERBUFFER)
        return false;
    gl.GetFramebufferAttachmentParameteriv(target, GL_COLOR_ATTACHMENT0,
                                           GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    for (const GLESLayer* layer : m_Layers)
        if (name != 0 && layer->m_Renderbuffer == static_cast<GLuint>(name))
            return true;
    return false;
}

bool GLESContext::CurrentDrawsIntoUndrawnLayer()
{
    GLESContext* current = GetCurrent();
    // The flag is tested first, so a drawn frame costs no GL queries per draw call.
    return !gScreenDrawn && current && current->BindsLayer(GL_FRAMEBUFFER_BINDING);
}

void GLESContext::NoteUndrawnScreenRead()
{
    static bool s_Told = false;
    GLESContext* current = GetCurrent();
    if (s_Told || gScreenDrawn || !current)
        return;
    // Level 2 has a single framebuffer binding for drawing and reading; the separate read binding
    // exists from level 3.
    if (!current->BindsLayer(current->GetAPILevel() >= 3 ? GL_READ_FRAMEBUFFER_BINDING
                                                         : GL_FRAMEBUFFER_BINDING))
        return;
    // Set only once a read of an undrawn layer is found, so reads of other framebuffers do not use
    // up the one message of the run.
    s_Told = true;
    fprintf(stderr, "Player: the screen is read in a frame it is not drawn in (--no-screen-pixels)\n");
}

void GLESContext::SkipScreenPixels(GLDispatch& gl)
{
    // The loaded entries are the same for every context (they dispatch on the current one); an
    // entry the context's level lacks stays absent.
#define VELTO_KEEP_SCREEN_ENTRY(name)                                                                        \
    if (gl.name && !gScreen.name)                                                                            \
        gScreen.name = gl.name;
    // Only the first non-null pointer of each entry is kept. Running this again on a wrapped table
    // therefore cannot store a wrapper as the real entry, which would make it call itself without
    // end.
    VELTO_KEEP_SCREEN_ENTRY(Clear)
    VELTO_KEEP_SCREEN_ENTRY(DrawArrays)
    VELTO_KEEP_SCREEN_ENTRY(DrawElements)
    VELTO_KEEP_SCREEN_ENTRY(DrawRangeElements)
    VELTO_KEEP_SCREEN_ENTRY(DrawArraysInstanced)
    VELTO_KEEP_SCREEN_ENTRY(DrawElementsInstanced)
    VELTO_KEEP_SCREEN_ENTRY(ClearBufferfv)
    VELTO_KEEP_SCREEN_ENTRY(ClearBufferfi)
    VELTO_KEEP_SCREEN_ENTRY(BlitFramebuffer)
    VELTO_KEEP_SCREEN_ENTRY(ReadPixels)
    VELTO_KEEP_SCREEN_ENTRY(CopyTexImage2D)
    VELTO_KEEP_SCREEN_ENTRY(CopyTexSubImage2D)
#undef VELTO_KEEP_SCREEN_ENTRY
    if (gl.Clear)
        gl.Clear = [](GLbitfield mask)
        { Unrasterised(CurrentDrawsIntoUndrawnLayer(), [&] { gScreen.Clear(mask); }); };
    // A missing entry stays null here and below, so code that tests a pointer to see whether the
    // function exists still gets the right answer.
    if (gl.DrawArrays)
        gl.DrawArrays = [](GLenum mode, GLint first, GLsizei count)
        { Unrasterised(CurrentDrawsIntoUndrawnLayer(), [&] { gScreen.DrawArrays(mode, first, count); }); };
    if (gl.DrawElements)
        gl.DrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
            Unrasterised(CurrentDrawsIntoUndrawnLayer(),
                         [&] { gScreen.DrawElements(mode, count, type, indices); });
        };
    if (gl.DrawRangeElements)
        gl.DrawRangeElements =
            [](GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void* indices)
        {
            Unrasterised(CurrentDrawsIntoUndrawnLayer(),
                         [&] { gScreen.DrawRangeElements(mode, start, end, count, type, indices); });
        };
    if (gl.DrawArraysInstanced)
        gl.DrawArraysInstanced = [](GLenum mode, GLint first, GLsizei count, GLsizei instances)
        {
            Unrasterised(CurrentDrawsIntoUndrawnLayer(),
                         [&] { gScreen.DrawArraysInstanced(mode, first, count, instances); });
        };
    if (gl.DrawElementsInstanced)
        gl.DrawElementsInstanced =
            [](GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances)
        {
            Unrasterised(CurrentDrawsIntoUndrawnLayer(),
                         [&] { gScreen.DrawElementsInstanced(mode, count, type, indices, instances); });
        };
    if (gl.ClearBufferfv)
        gl.ClearBufferfv = [](GLenum buffer, GLint drawBuffer, const GLfloat* value) {
            Unrasterised(CurrentDrawsIntoUndrawnLayer(),
                         [&] { gScreen.ClearBufferfv(buffer, drawBuffer, value); });
        };
    if (gl.ClearBufferfi)
        gl.ClearBufferfi = [](GLenum buffer, GLint drawBuffer, GLfloat depth, GLint stencil)
        {
            Unrasterised(CurrentDrawsIntoUndrawnLayer(),
                         [&] { gScreen.ClearBufferfi(buffer, drawBuffer, depth, stencil); });
        };
    if (gl.BlitFramebuffer)
        gl.BlitFramebuffer = [](GLint x0, GLint y0, GLint x1, GLint y1, GLint dx0, GLint dy0, GLint dx1,
                                GLint dy1, GLbitfield mask, GLenum filter)
        {
            // A blit has two sides: its source may be an undrawn layer even when it writes
            // elsewhere, so the read is noted apart from the test on the destination.
            NoteUndrawnScreenRead();
            Unrasterised(CurrentDrawsIntoUndrawnLayer(),
                         [&] { gScreen.BlitFramebuffer(x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter); });
        };
    if (gl.ReadPixels)
        gl.ReadPixels =
            [](GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
        {
            NoteUndrawnScreenRead();
            // Reads are passed on unchanged, since the scissor does not limit them. From an
            // undrawn layer they return whatever its renderbuffer already held.
            gScreen.ReadPixels(x, y, width, height, format, type, pixels);
        };
    if (gl.CopyTexImage2D)
        gl.CopyTexImage2D = [](GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei width,
                               GLsizei height, GLint border)
        {
            NoteUndrawnScreenRead();
            gScreen.CopyTexImage2D(target, level, format, x, y, width, height, border);
        };
    if (gl.CopyTexSubImage2D)
        gl.CopyTexSubImage2D = [](GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                  GLsizei width, GLsizei height)
        {
            NoteUndrawnScreenRead();
            gScreen.CopyTexSubImage2D(target, level, xoffset, yoffset, x, y, width, height);
        };
}

void SetGLESWindowSettings(const GLESWindowSettings& settings)
{
    gWindowSettings = settings;
}

void SetGLESScreenDrawn(bool drawn)
{
    // Takes effect at once for wrapped contexts. PresentRenderbuffer also samples it, so the value
    // has to hold from a frame's first draw to its present for the drawn flag to be true to the
    // frame.
    gScreenDrawn = drawn;
}

GLESLayer::~GLESLayer()
{
    if (m_Context)
    {
        // The context keeps bare pointers to its layers, so a dying layer has to take itself off
        // the list. If the context died first, its destructor has cleared m_Context and there is
        // nothing to do.
        std::vector<GLESLayer*>& layers = m_Context->m_Layers;
        layers.erase(std::remove(layers.begin(), layers.end(), this), layers.end());
    }
}

void GLESLayer::SetBoundsSize(float width, float height)
{
    // Only stores the size. An attached renderbuffer keeps its storage until
    // RenderbufferStorageFromDrawable is called again.
    m_BoundsWidth = width;
    m_BoundsHeight = height;
}

int GLESLayer::GetDrawableWidth() const
{
    // Points times scale, rounded to the nearest pixel: a width of 187.25 at scale 2 is 374.5 and
    // gives 375, where a plain cast would give 374.
    return static_cast<int>(std::lround(m_BoundsWidth * m_ContentsScale));
}

int GLESLayer::GetDrawableHeight() const
{
    return static_cast<int>(std::lround(m_BoundsHeight * m_ContentsScale));
}

// Returns null on failure and does not make the new context current: that is left to SetCurrent.
// With shareWith, apiLevel is ignored in favour of the other context's level, and the new one
// joins its share group.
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
    // Only an unshared context can take the window, and only while no other holds it; later ones
    // are created without a window.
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
            // A host may hand back another level than the one asked for. Asked for 3 and given 2,
            // this returns null, and the caller can then ask for 2.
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
        // Asks the created context rather than the request whether it has the window. A windowed
        // context keeps its entries unwrapped.
        if (created->HasWindow())
            gWindowTaken = true;
        else if (gWindowSettings.screenDrawnOnDemand)
            SkipScreenPixels(created->GetDispatch());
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
    // Layers are not owned and may outlive the context. Clearing their links keeps ~GLESLayer from
    // reaching into a deleted context, and lets them be attached to another one.
    for (GLESLayer* layer : m_Layers)
    {
        layer->m_Context = nullptr;
        layer->m_Renderbuffer = 0;
    }
    if (gLastPresented.context == this)
    {
        // Keep the frame readable after the context is gone.
        GLESContext* previous = gCurrent;
        // The copy needs this context current and its renderbuffer alive, so it must come before
        // m_Context is deleted. If making it current fails, the frame is given up.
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
        // Clearing the loaded dispatch along with gCurrent leaves no table loaded while no context
        // is current.
        gCurrent = nullptr;
        SetLoadedGLDispatch(nullptr);
        return true;
    }
    // gCurrent changes only after the host has switched, so a failure leaves the earlier context
    // recorded as current.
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
    // Works on whatever renderbuffer is bound in the current context, so this context has to be
    // current and a renderbuffer bound; otherwise it returns false and changes nothing.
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
            // Must run before the RenderbufferStorage calls below, which throw away the
            // renderbuffer's old contents, the last presented frame possibly among them.
            KeepPresentedFrame(this, renderbuffer);
            other->m_Renderbuffer = 0;
        }
    if (!layer)
    {
        // No drawable: no storage.
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 0, 0);
        return true;
    }
    // A layer belongs to one context at a time, so it leaves the old context's list before joining
    // this one.
    if (layer->m_Context && layer->m_Context != this)
    {
        std::vector<GLESLayer*>& layers = layer->m_Context->m_Layers;
        layers.erase(std::remove(layers.begin(), layers.end(), layer), layers.end());
    }
    // Tested before m_Context is set below. A layer that is already listed here, as when its
    // storage is renewed after a resize, is not added twice.
    if (layer->m_Context != this)
        m_Layers.push_back(layer);
    if (layer->m_Renderbuffer && layer->m_Renderbuffer != renderbuffer)
        KeepPresentedFrame(this, layer->m_Renderbuffer);
    layer->m_Context = this;
    layer->m_Renderbuffer = renderbuffer;
    const GLenum format = layer->colorRGBA8 ? GL_RGBA8_OES : GL_RGB565;
    // The size is taken now: bounds of 320 by 480 at scale 2 give storage of 640 by 960.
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
    // The layer is found through the bound renderbuffer. A detached layer holds 0, so the test on
    // bound keeps it from matching when nothing is bound.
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
        // PresentFramebuffer takes a framebuffer, while the frame lives in a renderbuffer, so a
        // temporary framebuffer wraps it. The caller's binding is restored further down for both
        // branches.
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
        m_Context->ThrottlePresentedFrames();
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));

    ++layer->m_PresentCount;
    // Only the place and size of the frame are noted; no pixels are read, so presenting costs no
    // readback. KeepPresentedFrame makes the copy later if the storage is about to go.
    gLastPresented.context = this;
    gLastPresented.renderbuffer = layer->m_Renderbuffer;
    gLastPresented.width = width;
    gLastPresented.height = height;
    // An older copy has to be dropped: while hasCopy is set, reads would return the earlier frame
    // and KeepPresentedFrame would skip this one.
    gLastPresented.hasCopy = false;
    gLastPresented.copy.clear();
    // False only when drawing on demand is set and the screen is marked as not drawn at this
    // moment.
    gLastPresented.drawn = gScreenDrawn || !gWindowSettings.screenDrawnOnDemand;
    return true;
}

bool GLESContext::LastPresentedFrameDrawn()
{
    return gLastPresented.drawn;
}

bool GLESContext::ReadLastPresentedFrame(std::vector<uint8_t>& pixels, int& width, int& height)
{
    // A kept copy needs no GL context, so the frame can be read even after its context is gone.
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
    // Switches the host context only and leaves gCurrent alone, so the earlier context can be put
    // back after the read.
    if (previous != context && !context->m_Context->MakeCurrent())
        return false;
    const bool read = ReadRenderbuffer(context->m_Context->GetHostDispatch(), gLastPresented.renderbuffer,
                                       gLastPresented.width, gLastPresented.height, pixels);
    if (previous != context)
    {
        if (previous)
            previous->m_Context->MakeCurrent();
    }
    // The size is written only on success; on failure pixels, width and height keep the caller's
    // values.
    if (read)
    {
        width = gLastPresented.width;
        height = gLastPresented.height;
    }
    return read;
}
