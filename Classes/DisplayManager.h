#pragma once
// The registry of screens: one DisplayConnection per screen, following screens that connect and
// disconnect, and the presents of every screen. A connection owns its screen's window, view and
// rendering surface (GLESHelper.h). The main display's view is the engine view (VeltoView.h); its
// context is the one every other context shares objects with. Main thread only.
#include <map>

#include "Classes/GLESHelper.h"
#include "Host/app/NotificationCenter.h"
#include "Host/app/Views.h"

// A view whose layer is a GL drawable.
class GLView : public View
{
public:
    explicit GLView(const Rect& frame);
    ~GLView() override;
    const char* GetClassName() const override { return "GLView"; }
    // Views that are engine views answer true (VeltoView).
    virtual bool IsVeltoView() const { return false; }

    // The layer, with the view's bounds and content scale.
    GLESLayer* GetLayer();
    void SetContentScaleFactor(float scale) override;
    void LayoutSubviews() override;

private:
    GLESLayer m_Layer;
};

struct DisplaySize
{
    float width = 0.0f;
    float height = 0.0f;
};

class DisplayConnection
{
public:
    // Takes the screen's preferred mode and overscan compensation 2 where it has them; the size is
    // the current mode's, 0 x 0 without one.
    explicit DisplayConnection(Screen* screen);
    // Destroys the surface when it has a context, then the view and the window.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The connection owns the view: for the main screen the application delegate's engine view
    // (InitVeltoView), else a GLView or, without rendering, a plain view.
    DisplayConnection* CreateView(bool useForRendering) { return CreateView(useForRendering, true); }
    DisplayConnection* CreateView(bool useForRendering, bool showRightAway);
    void ShouldShowWindow(bool show);
    // Makes the surface's context when it has none (shared with shareWith when given).
    void CreateContext(GLESContext* shareWith);
    void RecreateSurface(RenderingSurfaceParams params);
    void Present();
    // Takes effect after the next present; (-1, -1) follows the screen's size.
    void RequestRenderingResolution(DisplaySize size);

    Screen* screen() const { return m_Screen; }
    Window* window() const { return m_Window; }
    View* view() const { return m_View; }
    DisplaySize screenSize() const { return m_ScreenSize; }
    VeltoRenderingSurface& surface() { return m_Surface; }
    const VeltoRenderingSurface& surface() const { return m_Surface; }
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    DisplaySize requestedRenderingSize() const { return m_RequestedRenderingSize; }

private:
    Screen* m_Screen;
    Window* m_Window = nullptr;
    View* m_View = nullptr;
    DisplaySize m_ScreenSize;
    VeltoRenderingSurface m_Surface;
    bool m_NeedRecreateSurface = false;
    DisplaySize m_RequestedRenderingSize;
};

class DisplayManager
{
public:
    // The shared manager, made on first use.
    static DisplayManager* Instance();
    // Makes the shared manager; a second call reports "[DisplayManager Initialize] called after
    // creating handler" and keeps the existing one.
    static void Initialize();
    // Frees the shared manager and its connections (tests and shut-down).
    static void Destroy();

    void RegisterScreen(Screen* screen);
    int displayCount() const { return static_cast<int>(m_Connections.size()); }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    // Null when the screen has no connection.
    DisplayConnection* display(const Screen* screen) const;
    bool displayAvailable(const Screen* screen) const { return display(screen) != nullptr; }
    // Hands the list of screens to the engine (UpdateDisplayListInVelto).
    void updateDisplayListInVelto();
    void presentAll();
    void presentAllButMain();

    void ScreenDidConnect(const Notification& notification);
    void ScreenDidDisconnect(const Notification& notification);

    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

private:
    DisplayManager();

    // Key: the screen; the manager owns each connection.
    std::map<const Screen*, DisplayConnection*> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
    NotificationCenter::ObserverID m_ConnectObserver = 0;
    NotificationCenter::ObserverID m_DisconnectObserver = 0;
};

// Plain functions for the engine. Calls for a screen without a connection do nothing and leave
// their out-arguments as they were.
int DisplayCount();
bool DisplayAvailable(const Screen* screen);
// Readies the display, then the drawable's size (systemW, systemH).
void DisplaySystemExtent(const Screen* screen, int* width, int* height);
// Readies the display, then the engine's colour and depth surfaces; null out-arguments are skipped.
void DisplayRenderingBuffers(const Screen* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth);
void SetDisplayRenderingResolution(const Screen* screen, int width, int height);
// The on-screen keyboard's area in the main display's rendering pixels; x is always 0.
void KeyboardAreaInRenderingPixels(int* x, int* y, int* width, int* height);
// The on-screen keyboard's area in engine-view points (the keyboard delegate installs it; all
// zero without one).
typedef void (*KeyboardAreaQuery)(float* x, float* y, float* width, float* height);
void SetKeyboardAreaQuery(KeyboardAreaQuery query);

// A view, then a surface, for a connection that lacks them; the main display's context is current
// and its surface bound afterwards.
void EnsureDisplayReady(DisplayConnection* connection);

// The engine's display-list update (with the entry points): one handle per screen with a
// connection, in the system's screen order.
extern "C" void UpdateDisplayListInVelto();
