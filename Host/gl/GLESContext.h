#pragma once
// The rendering contexts and drawable layers the shell's display code works with. A GLESContext
// is a GLContext with a share group: contexts made to share with another have its API level and
// see its GL objects. A GLESLayer is the drawable of a view: the size of its colour storage in
// pixels and its drawable properties. The context gives a bound renderbuffer its storage from a
// layer, and presents such a renderbuffer: into the SDL2 window when the context has one, else it
// only finishes the frame and remembers it, so that the last presented frame can be read back.
// Main thread only.
#include <cstdint>
#include <vector>

#include "Host/gl/GLContext.h"

class GLESLayer
{
public:
    GLESLayer() = default;
    GLESLayer(const GLESLayer&) = delete;
    GLESLayer& operator=(const GLESLayer&) = delete;
    ~GLESLayer();

    // The layer's bounds in points and its contents scale; the drawable is their product in
    // pixels, each side rounded to nearest.
    void SetBoundsSize(float width, float height);
    void SetContentsScale(float scale) { m_ContentsScale = scale; }
    int GetDrawableWidth() const;
    int GetDrawableHeight() const;

    // Drawable properties: retained backing, and RGBA8 (true) or RGB565 colour.
    bool opaque = false;
    bool retainedBacking = false;
    bool colorRGBA8 = true;

    // Frames presented from this layer.
    uint64_t GetPresentCount() const { return m_PresentCount; }

private:
    friend class GLESContext;
    float m_BoundsWidth = 0.0f;
    float m_BoundsHeight = 0.0f;
    float m_ContentsScale = 1.0f;
    uint64_t m_PresentCount = 0;
    // The renderbuffer whose storage the layer backs, and its context; 0 / null when none.
    GLuint m_Renderbuffer = 0;
    class GLESContext* m_Context = nullptr;
};

// Where the first context made without a share partner shows its frames: an SDL2 window of that
// size in pixels when asked for and a display exists, else nowhere (headless). The player sets it
// from its "--window" option before the main display's context is made.
struct GLESWindowSettings
{
    bool window = false;
    int width = 750;
    int height = 1334;
    // True: a headless context's draws and clears into a layer's renderbuffer can be left out of
    // the rasteriser frame by frame (SetGLESScreenDrawn). The driver still checks each of them, and
    // render textures are always drawn.
    bool screenDrawnOnDemand = false;
};
void SetGLESWindowSettings(const GLESWindowSettings& settings);
// Whether the screen's draws from now on reach the rasteriser (contexts made with
// screenDrawnOnDemand; true at start). A read of an undrawn screen is reported once.
void SetGLESScreenDrawn(bool drawn);

class GLESContext
{
public:
    // A context of that API level (2 or 3, no fallback here); with shareWith, of shareWith's
    // level in its share group. Null on failure, with the reason in GetLastGLContextError().
    // The current context is left as it was.
    static GLESContext* Create(int apiLevel, GLESContext* shareWith = nullptr);
    ~GLESContext();
    GLESContext(const GLESContext&) = delete;
    GLESContext& operator=(const GLESContext&) = delete;

    int GetAPILevel() const { return m_Context->GetAPILevel(); }
    // The same group for contexts that share objects.
    uint32_t GetShareGroup() const { return m_ShareGroup; }
    bool HasWindow() const { return m_Context->HasWindow(); }
    GLContext& GetGLContext() { return *m_Context; }

    // Null makes no context current. False when the context could not be made current.
    static bool SetCurrent(GLESContext* context);
    static GLESContext* GetCurrent();

    // Storage of the renderbuffer bound to target from the layer's drawable: its size and colour
    // format. A null layer takes the storage away (a 0 x 0 renderbuffer). False without a bound
    // renderbuffer or when this context is not current.
    bool RenderbufferStorageFromDrawable(GLenum target, GLESLayer* layer);
    // Presents the renderbuffer bound to target, which must take its storage from a layer: blits
    // it to the window (scaled to fit) and swaps, or finishes the frame when headless. False when
    // the renderbuffer has no layer.
    bool PresentRenderbuffer(GLenum target);

    // The last frame presented through any context: RGBA8, rows bottom first. False when none was.
    static bool ReadLastPresentedFrame(std::vector<uint8_t>& pixels, int& width, int& height);
    // False when the last presented frame's screen draws were left out (SetGLESScreenDrawn).
    static bool LastPresentedFrameDrawn();

private:
    GLESContext() = default;
    // Whether the current draw (or read) framebuffer's colour is one of this context's layers.
    bool BindsLayer(GLenum binding);
    static bool CurrentDrawsIntoUndrawnLayer();
    static void NoteUndrawnScreenRead();
    // Wraps the screen's draws and clears of a context's entries (see GLESWindowSettings).
    static void SkipScreenPixels(GLDispatch& gl);

    GLContext* m_Context = nullptr;
    uint32_t m_ShareGroup = 0;
    std::vector<GLESLayer*> m_Layers;
    friend class GLESLayer;
};
