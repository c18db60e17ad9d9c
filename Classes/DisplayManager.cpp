/*
 * Keeps one connection per attached screen and takes it from bare screen to presented frame.
 * Connect and disconnect notifications add and remove connections, after which the engine is
 * handed a fresh display list. The plain functions at the end find a connection by screen, and
 * those that need pixels first pass through EnsureDisplayReady, which builds view, context and
 * surface on demand. A resolution change on a secondary display is only noted, and Present
 * rebuilds the surface once the current frame is out. The manager is an unlocked global, and the
 * main display's context is the one handed to the others for sharing.
 */
#include "Classes/DisplayManager.h"

#include <cmath>
#include <cstring>

#include "Classes/ScreenManager.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/VeltoAppController.h"
#include "Classes/VeltoView.h"
#include "Runtime/core/log/Log.h"

// The entry points' camera detach (cameras rendering into a vanishing display go back to the
// back buffer).
void DetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);

namespace
{
DisplayManager* gDisplayManager = nullptr;
KeyboardAreaQuery gKeyboardAreaQuery = nullptr;

void ShellAssert(const char* message, const char* file, int line)
{
    LogMessage(message, 0, file, line, 2);
}

// Rounds to whole pixels, so the later casts to integers lose nothing: 320.5 points at scale 3
// give 961.5, stored as 962.
DisplaySize ScaledSize(float width, float height, float scale)
{
    DisplaySize size;
    size.width = std::round(width * scale);
    size.height = std::round(height * scale);
    return size;
}

// The layer's bounds follow the view's, its scale the view's content scale.
GLESLayer* LayerOf(View* view)
{
    // The cast yields null for a plain View and for a null view alike, so a connection without a
    // GL view gets a null layer.
    GLView* glView = dynamic_cast<GLView*>(view);
    return glView ? glView->GetLayer() : nullptr;
}
} // namespace

// GLView.

GLView::GLView(const Rect& frame) : View(frame)
{
    m_Layer.SetBoundsSize(frame.width, frame.height);
}

GLView::~GLView() = default;

// Bounds and scale are copied again on each fetch, so a caller about to build a surface sees the
// view's present size even if no layout pass has run. The pointer leads into the view itself and
// dies with it.
GLESLayer* GLView::GetLayer()
{
    m_Layer.SetBoundsSize(GetBounds().width, GetBounds().height);
    m_Layer.SetContentsScale(GetContentScaleFactor());
    return &m_Layer;
}

void GLView::SetContentScaleFactor(float scale)
{
    View::SetContentScaleFactor(scale);
    m_Layer.SetContentsScale(scale);
}

void GLView::LayoutSubviews()
{
    m_Layer.SetBoundsSize(GetBounds().width, GetBounds().height);
}

// DisplayConnection.

DisplayConnection::DisplayConnection(Screen* screen) : m_Screen(screen)
{
    // A zeroed surface is the "nothing built yet" state: a null context makes Present and the
    // destructor skip it, and a zero systemFB tells EnsureDisplayReady to build it.
    std::memset(static_cast<void*>(&m_Surface), 0, sizeof(m_Surface));
    if (screen)
    {
        // The preferred mode must be applied before the current mode is read below, since that
        // reading becomes the initial screen size.
        if (screen->HasPreferredMode())
            screen->SetCurrentMode(screen->GetPreferredMode());
        if (screen->SupportsOverscanCompensation())
            screen->SetOverscanCompensation(2);
        if (screen->HasCurrentMode())
        {
            m_ScreenSize.width = screen->GetCurrentMode().size.width;
            m_ScreenSize.height = screen->GetCurrentMode().size.height;
        }
    }
    // Minus one on both axes means no explicit resolution was asked for, so zero is not used as
    // the marker.
    m_RequestedRenderingSize.width = -1.0f;
    m_RequestedRenderingSize.height = -1.0f;
}

DisplayConnection::~DisplayConnection()
{
    // The surface goes first because its layer pointer refers to a member of the GL view deleted
    // below.
    if (m_Surface.context)
        DestroyRenderingSurface(&m_Surface);
    std::memset(static_cast<void*>(&m_Surface), 0, sizeof(m_Surface));
    delete m_View;
    delete m_Window;
}

DisplayConnection* DisplayConnection::CreateView(bool useForRendering, bool showRightAway)
{
    // Repeated calls are harmless: an existing view is kept, whatever the arguments say. The same
    // connection is returned on each path, so the result does not tell whether a view was made.
    if (m_View || !m_Screen)
        return this;
    m_Window = new Window(m_Screen->GetBounds());
    m_Window->SetScreen(m_Screen);

    if (m_Screen == Screen::Main())
    {
        VeltoAppController* controller = GetAppController();
        View* view =
            controller ? static_cast<View*>(controller->InitVeltoView()) : VeltoView::InitFromMainScreen();
        GLView* glView = dynamic_cast<GLView*>(view);
        if (!glView || !glView->IsVeltoView())
            ShellAssert("You MUST use VeltoView subclass as velto view", __FILE__, __LINE__);
        m_View = view;
    }
    else if (useForRendering)
        m_View = new GLView(m_Screen->GetBounds());
    else
        m_View = new View(m_Screen->GetBounds());
    if (!m_View)
        return this;

    // The scale has to be set before the size is computed below, which multiplies the view's
    // bounds by it.
    m_View->SetContentScaleFactor(m_Screen->GetEffectiveScale());
    if (showRightAway)
    {
        m_Window->AddSubview(m_View);
        m_Window->MakeKeyAndVisible();
    }
    const Rect bounds = m_View->GetBounds();
    m_ScreenSize = ScaledSize(bounds.width, bounds.height, m_View->GetContentScaleFactor());
    return this;
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (!m_Window)
        return;
    if (show)
    {
        // Hiding detaches the window from its screen, so showing must attach it again before
        // making it visible.
        m_Window->SetScreen(m_Screen);
        m_Window->MakeKeyAndVisible();
    }
    else
    {
        m_Window->Hide();
        m_Window->SetScreen(nullptr);
    }
}

void DisplayConnection::CreateContext(GLESContext* shareWith)
{
    // An existing context is kept, so shareWith matters only on the first call; sharing cannot be
    // changed afterwards.
    if (m_Surface.context)
        return;
    m_Surface.layer = LayerOf(m_View);
    m_Surface.context = MakeEAGLContext(shareWith);
}

void DisplayConnection::RecreateSurface(RenderingSurfaceParams params)
{
    DisplayManager* manager = DisplayManager::Instance();
    DisplayConnection* main = manager->mainDisplay();
    // The main display passes null here, as it has no other context to share with. On a rebuild
    // this call does nothing, because the context already exists.
    CreateContext(main && main != this ? main->m_Surface.context : nullptr);
    if (!m_Surface.context)
        return;
    // Fetched again even when the context is old, because fetching also brings the layer's bounds
    // and scale up to date before storage is sized from it.
    m_Surface.layer = LayerOf(m_View);
    if (m_View && m_Screen)
    {
        const Rect bounds = m_View->GetBounds();
        // Measured afresh from the view, so a resize since the last build is picked up. A view of
        // 375 x 667 points at scale 2 gives 750 x 1334 pixels.
        m_ScreenSize = ScaledSize(bounds.width, bounds.height, m_Screen->GetEffectiveScale());
    }
    ApplyRenderingSurfaceParams(&m_Surface, params, uint32_t(m_ScreenSize.width),
                                uint32_t(m_ScreenSize.height));
}

void DisplayConnection::Present()
{
    if (!m_Surface.context)
        return;
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    PreparePresentRenderingSurface(&m_Surface, main ? main->m_Surface.context : m_Surface.context);
    {
        ContextSwitchScope scope(m_Surface.context);
        // PresentRenderbuffer shows whichever renderbuffer is bound in the current context, so the
        // system colour buffer must be bound first.
        GLESCHK(GetGLDispatch().BindRenderbuffer(GL_RENDERBUFFER, m_Surface.systemColorRB));
        m_Surface.context->PresentRenderbuffer(GL_RENDERBUFFER);
    }
    FinishPresentRenderingSurface(&m_Surface);
    // Rebuilding waits until the finished frame has been presented, since it replaces the buffers
    // that frame was drawn into. Apart from the size, the parameters are copied from the present
    // surface, so a resolution change keeps its sample count and formats.
    if (m_NeedRecreateSurface)
    {
        RenderingSurfaceParams params;
        params.msaaSampleCount = m_Surface.msaaSamples;
        params.renderW = static_cast<int32_t>(m_RequestedRenderingSize.width);
        params.renderH = static_cast<int32_t>(m_RequestedRenderingSize.height);
        params.use32bitColor = m_Surface.use32bitColor;
        params.use24bitDepth = m_Surface.use24bitDepth;
        params.useCVTextureCache = m_Surface.cvTextureCache != nullptr;
        RecreateSurface(params);
        m_NeedRecreateSurface = false;
        // The request is replaced by the size the surface really got, so a request of (-1, -1)
        // reads back as actual pixels after the rebuild.
        m_RequestedRenderingSize.width = static_cast<float>(m_Surface.targetW);
        m_RequestedRenderingSize.height = static_cast<float>(m_Surface.targetH);
    }
}

void DisplayConnection::RequestRenderingResolution(DisplaySize size)
{
    // Several requests before the next present collapse into one rebuild, with the last size
    // winning.
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

// DisplayManager.

DisplayManager* DisplayManager::Instance()
{
    if (!gDisplayManager)
        gDisplayManager = new DisplayManager();
    return gDisplayManager;
}

void DisplayManager::Initialize()
{
    // An earlier call to Instance also counts as creation, so Initialize has to come before any
    // other use of the manager.
    if (gDisplayManager)
    {
        ShellAssert("[DisplayManager Initialize] called after creating handler", __FILE__, __LINE__);
        return;
    }
    gDisplayManager = new DisplayManager();
}

void DisplayManager::Destroy()
{
    delete gDisplayManager;
    gDisplayManager = nullptr;
}

DisplayManager::DisplayManager()
{
    NotificationCenter& center = NotificationCenter::Default();
    // Both handlers capture this, which is why the destructor removes them before it frees
    // anything.
    m_ConnectObserver = center.AddObserver(kScreenDidConnectNotification, nullptr,
                                           [this](const Notification& n) { ScreenDidConnect(n); });
    m_DisconnectObserver = center.AddObserver(kScreenDidDisconnectNotification, nullptr,
                                              [this](const Notification& n) { ScreenDidDisconnect(n); });
    std::vector<Screen*> screens = Screen::GetScreens();
    if (screens.empty())
        screens.push_back(Screen::Main());
    for (Screen* screen : screens)
        RegisterScreen(screen);
    // Looked up only after registration, because the lookup searches the connections just made.
    m_MainDisplay = display(Screen::Main());
}

DisplayManager::~DisplayManager()
{
    NotificationCenter& center = NotificationCenter::Default();
    center.RemoveObserver(m_ConnectObserver);
    center.RemoveObserver(m_DisconnectObserver);
    // The other displays first: their contexts share the main display's objects.
    for (auto& entry : m_Connections)
        if (entry.second != m_MainDisplay)
            delete entry.second;
    delete m_MainDisplay;
    m_Connections.clear();
}

void DisplayManager::RegisterScreen(Screen* screen)
{
    // A screen already registered keeps its connection, so a repeated connect notification neither
    // leaks nor resets it.
    if (!screen || m_Connections.count(screen))
        return;
    m_Connections[screen] = new DisplayConnection(screen);
}

DisplayConnection* DisplayManager::display(const Screen* screen) const
{
    auto found = m_Connections.find(screen);
    return found != m_Connections.end() ? found->second : nullptr;
}

void DisplayManager::updateDisplayListInVelto()
{
    UpdateDisplayListInVelto();
}

void DisplayManager::presentAll()
{
    // The map is ordered by screen pointer, so the order of presents carries no meaning.
    for (auto& entry : m_Connections)
        entry.second->Present();
}

void DisplayManager::presentAllButMain()
{
    for (auto& entry : m_Connections)
        if (entry.second != m_MainDisplay)
            entry.second->Present();
}

void DisplayManager::ScreenDidConnect(const Notification& notification)
{
    RegisterScreen(static_cast<Screen*>(const_cast<void*>(notification.object)));
    updateDisplayListInVelto();
}

void DisplayManager::ScreenDidDisconnect(const Notification& notification)
{
    const Screen* screen = static_cast<const Screen*>(notification.object);
    auto found = m_Connections.find(screen);
    if (found != m_Connections.end())
    {
        DisplayConnection* connection = found->second;
        // Cameras are detached while the surface's buffers still exist; deleting the connection
        // below destroys them. Without a system framebuffer there is nothing to detach from.
        if (connection->surface().systemFB)
            DetachCamerasFromSurfaces(connection->surface().veltoColorBuffer,
                                      connection->surface().veltoDepthBuffer);
        // The entry leaves the map before the connection is deleted, so no lookup can return a
        // dying one. The pointer was saved above because erasing invalidates the iterator.
        m_Connections.erase(found);
        if (connection == m_MainDisplay)
            m_MainDisplay = nullptr;
        delete connection;
    }
    updateDisplayListInVelto();
}

// Plain functions.

void EnsureDisplayReady(DisplayConnection* connection)
{
    if (!connection)
        return;
    if (!connection->view())
        connection->CreateView(true);
    // Only a missing surface is built here; an existing one is left alone even if its size is out
    // of date.
    if (connection->surface().systemFB == 0)
    {
        RenderingSurfaceParams params;
        params.msaaSampleCount = 0;
        params.renderW = -1;
        params.renderH = -1;
        params.use32bitColor = UseColor32Bit();
        params.use24bitDepth = UseDepth24Bit();
        params.useCVTextureCache = false;
        connection->RecreateSurface(params);
    }
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    if (main && main->surface().context)
    {
        // Building a secondary display may have left another context current, so the main one is
        // restored for the engine's further drawing.
        GLESContext::SetCurrent(main->surface().context);
        BindEngineSurfaces(&main->surface());
    }
}

int DisplayCount()
{
    return DisplayManager::Instance()->displayCount();
}

bool DisplayAvailable(const Screen* screen)
{
    return DisplayManager::Instance()->displayAvailable(screen);
}

void DisplaySystemExtent(const Screen* screen, int* width, int* height)
{
    DisplayConnection* connection = DisplayManager::Instance()->display(screen);
    if (!connection)
        return;
    // Even this size query may create a window, a view and a GL surface on first use.
    EnsureDisplayReady(connection);
    if (width)
        *width = static_cast<int>(connection->surface().systemW);
    if (height)
        *height = static_cast<int>(connection->surface().systemH);
}

void DisplayRenderingBuffers(const Screen* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    DisplayConnection* connection = DisplayManager::Instance()->display(screen);
    if (!connection)
        return;
    EnsureDisplayReady(connection);
    if (color)
        *color = connection->surface().veltoColorBuffer;
    if (depth)
        *depth = connection->surface().veltoDepthBuffer;
}

void SetDisplayRenderingResolution(const Screen* screen, int width, int height)
{
    DisplayManager* manager = DisplayManager::Instance();
    DisplayConnection* connection = manager->display(screen);
    if (!connection)
        return;
    EnsureDisplayReady(connection);
    // The main display's resolution goes through the screen manager, while another display records
    // the request and applies it at its own next present.
    if (connection == manager->mainDisplay())
    {
        ConsolePrintf("Requesting Resolution: %ux%u\n", static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        GetScreenManager().RequestResolution(width, height, true, -1);
    }
    else
    {
        DisplaySize size;
        size.width = static_cast<float>(width);
        size.height = static_cast<float>(height);
        connection->RequestRenderingResolution(size);
    }
}

void SetKeyboardAreaQuery(KeyboardAreaQuery query)
{
    gKeyboardAreaQuery = query;
}

void KeyboardAreaInRenderingPixels(int* x, int* y, int* width, int* height)
{
    float areaX = 0.0f, areaY = 0.0f, areaW = 0.0f, areaH = 0.0f;
    if (gKeyboardAreaQuery)
        gKeyboardAreaQuery(&areaX, &areaY, &areaW, &areaH);
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    const View* view = main ? main->view() : nullptr;
    const float viewW = view ? view->GetBounds().width : 0.0f;
    const float viewH = view ? view->GetBounds().height : 0.0f;
    // Converts points to rendering pixels: a view 375 points wide with a 750 pixel target gives a
    // scale of 2. A missing or empty view gives 0, which avoids dividing by zero and makes the
    // reported area empty.
    const float scaleX = viewW > 0.0f ? float(main->surface().targetW) / viewW : 0.0f;
    const float scaleY = viewH > 0.0f ? float(main->surface().targetH) / viewH : 0.0f;
    if (x)
        *x = 0;
    if (y)
        *y = static_cast<int>(areaY * scaleY);
    if (width)
        *width = static_cast<int>(areaW * scaleX);
    if (height)
        *height = static_cast<int>(areaH * scaleY);
}
