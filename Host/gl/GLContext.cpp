/*
 * Creates OpenGL ES contexts, in an SDL2 window or headless on EGL, and gives each a framebuffer
 * object that serves as its back buffer. Create makes the native context current, loads two
 * function tables through it and then builds the back buffer, in that order because each step
 * needs the one before. One table has the context's own level and is published with
 * SetLoadedGLDispatch; the other is asked for level 3 and carries this code's own calls.
 * Presenting blits a framebuffer to the window, or only flushes when there is none, and then waits
 * for the previous frame's fence. The error text, the current context and the EGL display are
 * shared by the whole process without a lock.
 */
#include "Host/gl/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Host/app/Letterbox.h"

#if VELTO_HAVE_SDL2
#include <SDL.h>
#endif

namespace
{
// Each failure overwrites the text. It can be non-empty after a success too, when the window
// failed and the headless attempt worked, so it means something only after Create returned null.
std::string gLastError;
// Not owned. Creation and MakeCurrent set it, and the destructor clears it when it points to the
// dying context.
GLContext* gCurrentContext = nullptr;

// One EGL display for every headless context of the process; it lives until exit.
EGLDisplay gDisplay = EGL_NO_DISPLAY;
// Set on the first attempt whatever its outcome, so a display that failed to open is not tried
// again.
bool gDisplayTried = false;

// Finds word as a whole entry of a space-separated list, so an extension whose name merely begins
// with word does not count. In "abc ab", the search for "ab" rejects the hit at 0 because 'c'
// follows, and accepts the one at 4. A null list, which eglQueryString returns on failure, holds
// nothing.
bool HasWord(const char* list, const char* word)
{
    if (!list || !word || !*word)
        return false;
    const size_t length = std::strlen(word);
    for (const char* hit = std::strstr(list, word); hit; hit = std::strstr(hit + 1, word))
    {
        // The test for the list's start comes first, so hit[-1] is read only when a character
        // precedes the hit.
        const bool starts = hit == list || hit[-1] == ' ';
        const bool ends = hit[length] == ' ' || hit[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

void SetError(const std::string& text)
{
    gLastError = text;
}

// eglGetError also resets the error and reports on the latest EGL call of this thread, so this
// must run before any other EGL call, clean-up included.
std::string EGLErrorText(const char* what)
{
    char code[16];
    std::snprintf(code, sizeof(code), "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

EGLDisplay GetHeadlessDisplay()
{
    if (gDisplayTried)
        return gDisplay;
    gDisplayTried = true;

    // Asked without a display, this gives the client extensions, which are known before any
    // display is opened; an EGL without them returns null.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (HasWord(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    // Reached with no display when the extension or its entry point is missing, or when the
    // surfaceless platform gave none.
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY)
    {
        SetError("no EGL display");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
    {
        SetError(EGLErrorText("eglInitialize"));
        return EGL_NO_DISPLAY;
    }
    // Stored only once initialised: any value other than EGL_NO_DISPLAY is ready for use by the
    // other functions.
    gDisplay = display;
    return gDisplay;
}

// EGL may return a non-null pointer for a function the context does not support, so a pointer
// alone proves no support.
GLProc LoadFromEGL(const char* name, void*)
{
    return reinterpret_cast<GLProc>(eglGetProcAddress(name));
}

#if VELTO_HAVE_SDL2
GLProc LoadFromSDL(const char* name, void*)
{
    return reinterpret_cast<GLProc>(SDL_GL_GetProcAddress(name));
}
#endif

// Headless contexts have no surface of their own, or a 1x1 pbuffer where surfaceless contexts
// are missing.
struct HeadlessContext
{
    // Plain handles with no destructor: whoever receives them must store or destroy them.
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

// Makes the context without making it current. On failure whatever was made here is destroyed
// again, so the caller has nothing to release.
bool CreateEGLContext(EGLDisplay display, int apiLevel, EGLContext shareWith, HeadlessContext& out)
{
    // The bound API is a per-thread setting that decides what kind of context eglCreateContext
    // makes.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        SetError(EGLErrorText("eglBindAPI"));
        return false;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool surfaceless = HasWord(extensions, "EGL_KHR_surfaceless_context");
    const bool noConfig = HasWord(extensions, "EGL_KHR_no_config_context") ||
                          HasWord(extensions, "EGL_MESA_configless_context");

    // A config can be left out only when both extensions are there: without the first the context
    // needs one, and without surfaceless contexts the pbuffer does.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!noConfig || !surfaceless)
    {
        const EGLint renderable = apiLevel >= 3 ? EGL_OPENGL_ES3_BIT_KHR : EGL_OPENGL_ES2_BIT;
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                     EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig succeeds even when nothing matches, so the count has to be checked as
        // well.
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        {
            SetError(EGLErrorText("eglChooseConfig"));
            return false;
        }
    }

    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, apiLevel, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    out.context = eglCreateContext(display, config, shareWith, contextAttributes);
    if (out.context == EGL_NO_CONTEXT)
    {
        SetError(EGLErrorText("eglCreateContext"));
        return false;
    }
    if (!surfaceless)
    {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        // Only there so that the context can be made current; drawing goes to the framebuffer
        // object, so 1x1 is enough.
        out.surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (out.surface == EGL_NO_SURFACE)
        {
            SetError(EGLErrorText("eglCreatePbufferSurface"));
            eglDestroyContext(display, out.context);
            out.context = EGL_NO_CONTEXT;
            return false;
        }
    }
    return true;
}

} // namespace

// Accepts exactly "2" or "3"; "3.0" or " 3" is refused. On false, apiLevel keeps the value it had.
bool ParseGLESAPILevel(const char* text, int& apiLevel)
{
    if (!text)
        return false;
    if (std::strcmp(text, "2") == 0)
        apiLevel = 2;
    else if (std::strcmp(text, "3") == 0)
        apiLevel = 3;
    else
        return false;
    return true;
}

// Refers to the shared string itself, which the next Create clears: copy it to keep it.
const std::string& GetLastGLContextError()
{
    return gLastError;
}

// Makes no GL call. While the native handles are null the destructor makes none either, so Create
// can delete a context whose creation failed.
GLContext::GLContext()
    : m_APILevel(0), m_Width(0), m_Height(0), m_EGLContext(nullptr), m_EGLSurface(nullptr), m_Window(nullptr),
      m_WindowContext(nullptr), m_BackBufferFramebuffer(0), m_BackBufferColor(0), m_BackBufferDepth(0)
{
    ResetGLDispatch(m_Dispatch);
    ResetGLDispatch(m_HostDispatch);
}

// Shrinks a size to fit the bounds at the same aspect and never enlarges it. 1000x2000 within
// 1920x1080 gives a scale of min(1, 1.92, 0.54) = 0.54, hence 540x1080. With a bound below 1, as
// when the display's area is unknown, the size is returned unchanged.
void FitWindowToDisplay(int width, int height, int boundsWidth, int boundsHeight, int& windowWidth,
                        int& windowHeight)
{
    windowWidth = width;
    windowHeight = height;
    if (width < 1 || height < 1 || boundsWidth < 1 || boundsHeight < 1)
        return;
    const double scale = std::min({1.0, double(boundsWidth) / width, double(boundsHeight) / height});
    if (scale >= 1.0)
        return;
    // The limiting side takes the area's size exactly; the other rounds down so it still fits.
    windowWidth = std::max(1, std::min(boundsWidth, int(std::floor(width * scale + 1e-9))));
    // The 1e-9 keeps a product such as 1079.9999999999 from losing a pixel to floor. The lower
    // limit matters for extreme shapes: 4000x1 within 1000x1000 would otherwise get a height of 0.
    windowHeight = std::max(1, std::min(boundsHeight, int(std::floor(height * scale + 1e-9))));
}

// On success the caller owns the context, which is current on this thread with its back buffer
// bound. On failure the result is null and GetLastGLContextError has the reason.
GLContext* GLContext::Create(const GLContextSettings& settings)
{
    gLastError.clear();
    if (settings.apiLevel != 2 && settings.apiLevel != 3)
    {
        SetError("unsupported OpenGL ES API level " + std::to_string(settings.apiLevel));
        return nullptr;
    }
    if (settings.width < 1 || settings.height < 1)
    {
        SetError("back-buffer size must be at least 1x1");
        return nullptr;
    }

    GLContext* context = new GLContext();
    // Needed before any attempt: CreateWindowed sizes the window from these and CreateBackBuffer
    // its storage.
    context->m_Width = settings.width;
    context->m_Height = settings.height;

    // Level 3 falls back to 2; level 2 stays 2. A shared context has its partner's level and is
    // always headless.
    bool created = false;
    if (settings.shareWith)
    {
        // A windowed partner has no EGL context to share with.
        if (!settings.shareWith->m_EGLContext)
        {
            delete context;
            SetError("only headless contexts can share objects");
            return nullptr;
        }
        created = context->CreateHeadless(settings.shareWith->m_APILevel, settings.shareWith->m_EGLContext);
    }
    std::string windowFailure;
    // With a window wanted at level 3 the order is window 3, headless 3, window 2, headless 2: a
    // headless context of the higher level wins over a window of the lower one.
    for (int level = settings.apiLevel; !settings.shareWith && level >= 2 && !created; --level)
    {
        if (settings.window)
        {
            created = context->CreateWindowed(level);
            // Kept apart because the headless attempt that follows may overwrite the shared text;
            // the first window failure is the one reported.
            if (!created && windowFailure.empty())
                windowFailure = gLastError;
        }
        if (!created)
            created = context->CreateHeadless(level, nullptr);
    }
    // A window was asked for and there is none: the user hears of it once per process.
    static bool s_ToldHeadless = false;
    if (created && settings.window && !context->HasWindow() && !s_ToldHeadless)
    {
        s_ToldHeadless = true;
        fprintf(stderr, "Player: no window (%s); running headless\n",
                windowFailure.empty() ? "no display" : windowFailure.c_str());
    }
    // The back buffer is attempted only after a success, since it needs a current context and
    // loaded tables.
    if (!created || !context->CreateBackBuffer())
    {
        const std::string reason = gLastError;
        delete context;
        // The reason is empty when the display had already failed in an earlier Create: the
        // remembered failure sets no text, and Create cleared the old one.
        SetError(reason.empty() ? "no OpenGL ES context" : reason);
        return nullptr;
    }
    return context;
}

// Knows only what this class made current; a context bound directly through EGL or SDL goes
// unnoticed here.
GLContext* GLContext::GetCurrent()
{
    return gCurrentContext;
}

// Leaves the new context current. The members are filled only after eglMakeCurrent succeeded;
// until then the handles are local and are destroyed here on failure.
bool GLContext::CreateHeadless(int apiLevel, void* shareWith)
{
    EGLDisplay display = GetHeadlessDisplay();
    if (display == EGL_NO_DISPLAY)
        return false;
    HeadlessContext created;
    if (!CreateEGLContext(display, apiLevel, static_cast<EGLContext>(shareWith), created))
        return false;
    if (!eglMakeCurrent(display, created.surface, created.surface, created.context))
    {
        SetError(EGLErrorText("eglMakeCurrent"));
        if (created.surface != EGL_NO_SURFACE)
            eglDestroySurface(display, created.surface);
        eglDestroyContext(display, created.context);
        return false;
    }
    m_EGLContext = created.context;
    m_EGLSurface = created.surface;
    m_APILevel = apiLevel;
    LoadGLDispatch(m_Dispatch, apiLevel, &LoadFromEGL, nullptr);
    // Level 3 is asked for even in a level 2 context, so newer entries may be unavailable:
    // ThrottlePresentedFrames checks for the ones it uses.
    LoadGLDispatch(m_HostDispatch, 3, &LoadFromEGL, nullptr);
    gCurrentContext = this;
    SetLoadedGLDispatch(&m_Dispatch);
    return true;
}

// Opens the window and leaves its context current. A false result leaves no window behind, so
// Create can go on to a headless context.
bool GLContext::CreateWindowed(int apiLevel)
{
#if VELTO_HAVE_SDL2
    // Only when a display exists: SDL would otherwise fail slowly or pick a dummy driver.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    {
        SetError("no display: DISPLAY and WAYLAND_DISPLAY are unset");
        return false;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        SetError(std::string("SDL video: ") + SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, apiLevel);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The screen keeps its size in the back buffer; the window shows it scaled to fit the display.
    int windowWidth = m_Width, windowHeight = m_Height;
    SDL_Rect usable = {0, 0, 0, 0};
    // Zero stands for an unknown area, for which FitWindowToDisplay leaves the size as it is.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable.w = usable.h = 0;
    FitWindowToDisplay(m_Width, m_Height, usable.w, usable.h, windowWidth, windowHeight);
    SDL_Window* window = SDL_CreateWindow("Player", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          windowWidth, windowHeight, SDL_WINDOW_OPENGL);
    if (!window)
    {
        SetError(std::string("SDL window: ") + SDL_GetError());
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        SetError(std::string("SDL OpenGL ES context: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        return false;
    }
    m_Window = window;
    m_WindowContext = context;
    // The size of the frame shown, not of the window: ShowInWindow compares it with the next frame
    // to notice a rotation.
    m_ShownWidth = m_Width;
    m_ShownHeight = m_Height;
    // Read back because the window system may grant another size than the one asked for.
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    fprintf(stderr, "Player: window %dx%d for screen %dx%d\n", windowWidth, windowHeight, m_Width, m_Height);
    m_APILevel = apiLevel;
    // SDL_GL_CreateContext has made the context current, which looking up its functions relies on.
    LoadGLDispatch(m_Dispatch, apiLevel, &LoadFromSDL, nullptr);
    LoadGLDispatch(m_HostDispatch, 3, &LoadFromSDL, nullptr);
    gCurrentContext = this;
    SetLoadedGLDispatch(&m_Dispatch);
    return true;
#else
    (void)apiLevel;
    SetError("this build has no SDL2");
    return false;
#endif
}

// Leaves the new framebuffer bound. When it is incomplete the objects stay in the members, and the
// destructor frees them after Create gives up.
bool GLContext::CreateBackBuffer()
{
    GLDispatch& gl = m_HostDispatch;
    gl.GenFramebuffers(1, &m_BackBufferFramebuffer);
    gl.GenRenderbuffers(1, &m_BackBufferColor);
    gl.GenRenderbuffers(1, &m_BackBufferDepth);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_BackBufferFramebuffer);

    // GL_RGBA8_OES and GL_DEPTH24_STENCIL8_OES have the ES 3.0 values of the sized formats.
    gl.BindRenderbuffer(GL_RENDERBUFFER, m_BackBufferColor);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, m_Width, m_Height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_BackBufferColor);

    gl.BindRenderbuffer(GL_RENDERBUFFER, m_BackBufferDepth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, m_Width, m_Height);
    // One packed renderbuffer serves both depth and stencil. It is attached at the two points
    // separately because ES 2.0 has no combined attachment point.
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_BackBufferDepth);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_BackBufferDepth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);

    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        char code[16];
        std::snprintf(code, sizeof(code), "0x%04X", static_cast<unsigned>(status));
        SetError(std::string("the back-buffer framebuffer is not complete (status ") + code + ")");
        return false;
    }
    // GL takes the initial viewport from the surface the context is first made current with, here
    // perhaps 1x1 or none at all, so the back buffer's size must be set.
    gl.Viewport(0, 0, m_Width, m_Height);
    return true;
}

// Needs this context current, since the names belong to it. Names that are 0 were never made and
// are skipped.
void GLContext::DestroyBackBuffer()
{
    GLDispatch& gl = m_HostDispatch;
    if (m_BackBufferFramebuffer)
    {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &m_BackBufferFramebuffer);
    }
    if (m_BackBufferColor)
        gl.DeleteRenderbuffers(1, &m_BackBufferColor);
    if (m_BackBufferDepth)
        gl.DeleteRenderbuffers(1, &m_BackBufferDepth);
    // With the name at 0, a later MakeCurrent does not bind the deleted framebuffer.
    m_BackBufferFramebuffer = m_BackBufferColor = m_BackBufferDepth = 0;
}

GLContext::~GLContext()
{
    // Another context that was current stays current afterwards.
    GLContext* previous = gCurrentContext != this ? gCurrentContext : nullptr;
    // GL objects can be deleted only through a current context, so they go before the context
    // itself.
    if (m_EGLContext || m_WindowContext)
    {
        MakeCurrent();
        DestroyBackBuffer();
        if (m_PresentedFence != nullptr)
            m_HostDispatch.DeleteSync(m_PresentedFence);
        m_PresentedFence = nullptr;
    }
    if (m_EGLContext)
    {
        // EGL puts off destroying a context that is still current, so it is released first.
        eglMakeCurrent(gDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_EGLSurface)
            eglDestroySurface(gDisplay, static_cast<EGLSurface>(m_EGLSurface));
        eglDestroyContext(gDisplay, static_cast<EGLContext>(m_EGLContext));
    }
#if VELTO_HAVE_SDL2
    if (m_WindowContext)
    {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_Window), nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_WindowContext));
    }
    if (m_Window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
#endif
    // MakeCurrent above set this even when another context had been current, so the table is
    // withdrawn before the previous context puts its own back.
    if (gCurrentContext == this)
    {
        gCurrentContext = nullptr;
        SetLoadedGLDispatch(nullptr);
    }
    if (previous)
        previous->MakeCurrent();
}

// Also binds the back buffer, replacing whatever framebuffer was bound in that context. On failure
// the current context and the published table stay as they were.
bool GLContext::MakeCurrent()
{
    bool made = false;
    if (m_EGLContext)
    {
        EGLSurface surface = static_cast<EGLSurface>(m_EGLSurface);
        made = eglMakeCurrent(gDisplay, surface, surface, static_cast<EGLContext>(m_EGLContext)) == EGL_TRUE;
    }
#if VELTO_HAVE_SDL2
    else if (m_WindowContext)
    {
        made = SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_Window),
                                  static_cast<SDL_GLContext>(m_WindowContext)) == 0;
    }
#endif
    if (!made)
        return false;
    gCurrentContext = this;
    SetLoadedGLDispatch(&m_Dispatch);
    if (m_BackBufferFramebuffer)
        m_HostDispatch.BindFramebuffer(GL_FRAMEBUFFER, m_BackBufferFramebuffer);
    return true;
}

#if VELTO_HAVE_SDL2
// Ends with the given framebuffer bound for reading and the window's for drawing, so both callers
// bind GL_FRAMEBUFFER again afterwards. Scissor test, clear colour and colour mask are put back as
// found, since they belong to whoever draws the frames.
void GLContext::ShowInWindow(GLuint framebuffer, int width, int height)
{
    GLDispatch& gl = m_HostDispatch;
    SDL_Window* window = static_cast<SDL_Window*>(m_Window);
    // A frame turned the other way (a rotation) gives the window its shape, fitted to the display.
    if (width > 0 && height > 0 && m_ShownWidth > 0 && (width > height) != (m_ShownWidth > m_ShownHeight))
    {
        // After a 1920x1080 frame, one of 1080x1920 gets here; one of 1280x720 does not, and is
        // only scaled. A square counts as upright, because its width is not greater than its
        // height.
        int windowWidth = width, windowHeight = height;
        SDL_Rect usable = {0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            usable.w = usable.h = 0;
        FitWindowToDisplay(width, height, usable.w, usable.h, windowWidth, windowHeight);
        SDL_SetWindowSize(window, windowWidth, windowHeight);
        fprintf(stderr, "Player: window %dx%d for screen %dx%d\n", windowWidth, windowHeight, width, height);
    }
    // Updated on each frame, so a rotation resizes the window once and a size the user chooses
    // later is kept.
    m_ShownWidth = width;
    m_ShownHeight = height;

    // The back buffer's rows are bottom first, as the window's are: a straight blit at the frame's
    // aspect, scaled to the window and bordered in black where the window has another shape.
    int windowWidth = width, windowHeight = height;
    // The size in pixels, which the blit works in; the window's own size may be in other units.
    SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
    int x = 0, y = 0, shownWidth = windowWidth, shownHeight = windowHeight;
    LetterboxRect(width, height, windowWidth, windowHeight, x, y, shownWidth, shownHeight);
    const bool same = shownWidth == width && shownHeight == height;
    // The scissor test would clip both the clear and the blit.
    GLboolean scissor = gl.IsEnabled(GL_SCISSOR_TEST);
    if (scissor)
        gl.Disable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Without borders the blit covers every pixel, so no clear is needed.
    if (shownWidth != windowWidth || shownHeight != windowHeight)
    {
        GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        gl.GetBooleanv(GL_COLOR_WRITEMASK, mask);
        // A clear obeys the colour mask: a channel masked off would keep old content in the
        // borders.
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.ClearColor(clear[0], clear[1], clear[2], clear[3]);
        gl.ColorMask(mask[0], mask[1], mask[2], mask[3]);
    }
    // The destination is given by its corners, not by its size: x = 100 with a shown width of 200
    // spans 100 to 300. An unscaled copy needs no filtering, hence GL_NEAREST.
    gl.BlitFramebuffer(0, 0, width, height, x, y, x + shownWidth, y + shownHeight, GL_COLOR_BUFFER_BIT,
                       same ? GL_NEAREST : GL_LINEAR);
    if (scissor)
        gl.Enable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(window);
}
#endif

void GLContext::Present()
{
#if VELTO_HAVE_SDL2
    if (m_Window)
    {
        ShowInWindow(m_BackBufferFramebuffer, m_Width, m_Height);
        // Binding GL_FRAMEBUFFER sets the read and the draw target together, so the next frame
        // draws to the back buffer again.
        m_HostDispatch.BindFramebuffer(GL_FRAMEBUFFER, m_BackBufferFramebuffer);
        ThrottlePresentedFrames();
        return;
    }
#endif
    // Through the table the engine calls: a recording test sees the frame end.
    GetGLDispatch().Flush();
    ThrottlePresentedFrames();
}

// Shows a framebuffer other than the back buffer and leaves that one bound, with or without a
// window. Headless, nothing is copied: the pixels stay in the framebuffer.
void GLContext::PresentFramebuffer(GLuint framebuffer, int width, int height)
{
#if VELTO_HAVE_SDL2
    if (m_Window)
    {
        ShowInWindow(framebuffer, width, height);
        m_HostDispatch.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        ThrottlePresentedFrames();
        return;
    }
#endif
    (void)width;
    (void)height;
    m_HostDispatch.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GetGLDispatch().Flush();
    ThrottlePresentedFrames();
}

// Keeps the CPU at most about one frame ahead of the GPU. The first present only sets a fence; the
// second waits for that fence and sets its own, and so on.
void GLContext::ThrottlePresentedFrames()
{
    GLDispatch& gl = m_HostDispatch;
    // All three calls are needed together; where one is missing, as a level 2 context may lack
    // them, frames are not held back.
    if (IsGLDispatchEntryUnavailable(gl, kGLEntry_FenceSync) ||
        IsGLDispatchEntryUnavailable(gl, kGLEntry_ClientWaitSync) ||
        IsGLDispatchEntryUnavailable(gl, kGLEntry_DeleteSync))
        return;
    if (m_PresentedFence != nullptr)
    {
        // A second at most: a driver that never signals only loses the hold.
        gl.ClientWaitSync(m_PresentedFence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        gl.DeleteSync(m_PresentedFence);
    }
    // Comes after all the frame's commands, so it signals once they are done. Nothing flushes it
    // here: the flush bit of the next wait makes sure it reaches the GPU.
    m_PresentedFence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Expects this context to be current and room for width * height * 4 bytes in pixels. Rows come
// bottom first, without padding; the bindings and the pack alignment are put back afterwards.
bool GLContext::ReadBackBuffer(void* pixels) const
{
    if (!pixels || !m_BackBufferFramebuffer)
        return false;
    const GLDispatch& gl = m_HostDispatch;
    GLint previous = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLint previousRead = previous;
    // Separate read and draw bindings exist from ES 3.0 on; asking at level 2 would raise a GL
    // error.
    if (m_APILevel >= 3)
        gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    GLint packAlignment = 4;
    gl.GetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);

    gl.BindFramebuffer(GL_FRAMEBUFFER, m_BackBufferFramebuffer);
    // Another alignment could pad the rows: at 8, a row of 3 pixels takes 16 bytes instead of 12.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl.PixelStorei(GL_PACK_ALIGNMENT, packAlignment);

    // This sets both targets, so a different read binding has to be restored after it; the other
    // way round it would be lost.
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (m_APILevel >= 3 && previousRead != previous)
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return true;
}
