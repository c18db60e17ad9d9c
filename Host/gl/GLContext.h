#pragma once
// Rendering contexts: OpenGL ES 2.0 or 3.0 from Mesa through EGL, headless on the surfaceless
// platform by default, or in an SDL2 window when asked for and a display exists. The back buffer
// is always our own framebuffer object (RGBA8 colour, 24-bit depth with 8-bit stencil), because
// the engine invalidates, reads and re-binds back-buffer attachments as it would on the device;
// presenting blits it to the window when there is one, scaled down when the screen does not fit the
// display and bordered where the window has another shape than the frame; a frame turned the other
// way turns the window.
#include <string>

#include "Host/gl/GLDispatch.h"

struct GLContextSettings
{
    // 2 or 3. Level 3 falls back to 2 when the driver refuses it; level 2 never goes up.
    int apiLevel = 3;
    // Back-buffer size in pixels.
    int width = 750;
    int height = 1334;
    // An SDL2 window; without a display (or without SDL2 in the build) the context is headless.
    bool window = false;
    // A context whose objects the new one shares (same API level; never windowed). Null: none.
    class GLContext* shareWith = nullptr;
};

// Reads "2" or "3" (the value of the player's "--gles" option); false for anything else.
bool ParseGLESAPILevel(const char* text, int& apiLevel);

// The window size that shows a width x height screen inside a display area of boundsWidth x
// boundsHeight: the screen's aspect ratio, never larger than the screen, at least 1x1. An empty
// area leaves the screen's size.
void FitWindowToDisplay(int width, int height, int boundsWidth, int boundsHeight, int& windowWidth,
                        int& windowHeight);

class GLContext
{
public:
    // Null on failure, with the reason in GetLastGLContextError(). The new context is current.
    static GLContext* Create(const GLContextSettings& settings);
    // The context that is current on this process's rendering thread, or null.
    static GLContext* GetCurrent();

    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes the context current (its dispatch table becomes the loaded one) and binds the back
    // buffer.
    bool MakeCurrent();

    int GetAPILevel() const { return m_APILevel; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool HasWindow() const { return m_Window != nullptr; }

    GLuint GetBackBufferFramebuffer() const { return m_BackBufferFramebuffer; }
    GLuint GetBackBufferColorRenderbuffer() const { return m_BackBufferColor; }
    GLuint GetBackBufferDepthRenderbuffer() const { return m_BackBufferDepth; }

    // The entry points loaded for this context at its API level.
    GLDispatch& GetDispatch() { return m_Dispatch; }
    // Entries for the host's own work, at the highest level the context has.
    GLDispatch& GetHostDispatch() { return m_HostDispatch; }

    // Shows the back buffer: in a window, blits it to the window and swaps; headless, flushes.
    // The back buffer is bound again afterwards.
    void Present();
    // Shows the colour of another framebuffer of this context (width x height pixels): in a window,
    // blits it scaled to the window and swaps; headless, flushes. The framebuffer binding is left
    // at that framebuffer.
    void PresentFramebuffer(GLuint framebuffer, int width, int height);
    // After a frame is shown: waits for the frame shown before it to be drawn, so the driver holds at
    // most the frame being drawn and the one before (a software driver keeps the memory of as many
    // frames as it ever had queued at once). A context without fences (OpenGL ES 2) is not held.
    void ThrottlePresentedFrames();
    // Reads the whole back buffer as RGBA8, rows bottom first (width * height * 4 bytes). The
    // framebuffer binding is restored afterwards.
    bool ReadBackBuffer(void* pixels) const;

private:
    GLContext();
    bool CreateHeadless(int apiLevel, void* shareWith);
    bool CreateWindowed(int apiLevel);
    bool CreateBackBuffer();
    void DestroyBackBuffer();
    // Blits a framebuffer's width x height colour to the window and swaps.
    void ShowInWindow(GLuint framebuffer, int width, int height);

    GLDispatch m_Dispatch;
    // Entries for the host's own work (presenting), loaded at the highest level the context has.
    GLDispatch m_HostDispatch;
    GLsync m_PresentedFence = nullptr; // after the frame shown last
    int m_APILevel;
    int m_Width;
    int m_Height;
    void* m_EGLContext;
    void* m_EGLSurface;
    void* m_Window;
    void* m_WindowContext;
    GLuint m_BackBufferFramebuffer;
    GLuint m_BackBufferColor;
    GLuint m_BackBufferDepth;
    // The size of the frame the window showed last (0 before the first).
    int m_ShownWidth = 0;
    int m_ShownHeight = 0;
};

// Why the last GLContext::Create failed.
const std::string& GetLastGLContextError();
