/*
 * Keeps the main display's rendering surface in step with the view's size and the engine's
 * settings. Layout compares the bounds with the last size handed over and sets a mark; the rebuild
 * follows in DidRotate or at the next RecreateGLESSurfaceIfNeeded, and clears the mark. Whether a
 * rebuild happens and renders a frame depends on global flags shared with the application
 * controller. Touches pass straight on to the engine.
 */
#include "Classes/VeltoView.h"

#include <cmath>

#include "Classes/AppEvents.h"
#include "Classes/RenderPlugin.h"
#include "Classes/ScreenManager.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/ShellStartup.h"
#include "Classes/VeltoAppController.h"

// The entry points' screen forwards.
extern "C"
{
    void ShellReportDrawableSize(int width, int height, int orientation);
    void ShellReportRenderingSize(int width, int height);
}

namespace
{
// Needs an initialised display manager; only the display itself may be missing.
DisplayConnection* MainDisplay()
{
    return DisplayManager::Instance()->mainDisplay();
}
} // namespace

VeltoView::VeltoView(const Rect& frame) : GLView(frame)
{
    InitImpl(frame, 1.0f);
}

VeltoView::VeltoView(const Rect& frame, float scale) : GLView(frame)
{
    InitImpl(frame, scale);
}

VeltoView* VeltoView::InitFromMainScreen()
{
    Screen* screen = Screen::Main();
    const Rect frame = screen ? screen->GetBounds() : Rect();
    const float scale = screen ? screen->GetEffectiveScale() : 1.0f;
    return new VeltoView(frame, scale);
}

void VeltoView::InitImpl(const Rect& frame, float scale)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    SetContentScaleFactor(scale);
    if (ios50OrNewer)
    {
        SetIsAccessibilityElement(true);
        // This trait lets touches reach the view directly while VoiceOver is on.
        SetAccessibilityTraits(kAccessibilityTraitAllowsDirectInteraction);
    }
    // Comes after the content scale is set, because the reported size is multiplied by it.
    OnUpdateSurfaceSize(frame.GetSize());
}

void VeltoView::OnUpdateSurfaceSize(Size size)
{
    _surfaceSize = size;
    const float scale = GetContentScaleFactor();
    // A 320 x 480 view at scale 2 reports 640 x 960. A fraction is rounded, not cut: 375 at scale
    // 1.5 is 562.5 and reports 563.
    ShellReportDrawableSize(static_cast<int>(std::lround(size.width * scale)),
                            static_cast<int>(std::lround(size.height * scale)), ContentOrientation());
}

void VeltoView::LayoutSubviews()
{
    const Rect bounds = GetBounds();
    // Compared before OnUpdateSurfaceSize overwrites _surfaceSize; the other way round no change
    // would ever be seen.
    if (bounds.width != _surfaceSize.width || bounds.height != _surfaceSize.height)
        _recreateView = true;
    OnUpdateSurfaceSize(bounds.GetSize());
    GLView::LayoutSubviews();
}

void VeltoView::WillRotateTo(int orientation)
{
    // Stored before the turn's layout, so the drawable size reported by that layout already
    // carries the new orientation.
    _curOrientation = orientation;
    NotifyAppRenderDelegate(kPluginOnOrientationChange, &orientation);
    NotificationCenter::Default().Post(kVeltoViewWillRotate, this);
}

void VeltoView::DidRotate()
{
    // A turn that leaves the bounds unchanged sets no mark and skips the rebuild; the notification
    // is posted either way.
    if (_recreateView)
    {
        RecreateGLESSurface();
        // Before graphics are ready and the first scene is loaded there is nothing to render into
        // the rebuilt surface: the start orientation's rotation spends no frame.
        if (gfxInited && veltoAppReady)
            ShellPlayerLoop();
    }
    NotificationCenter::Default().Post(kVeltoViewDidRotate, this);
}

void VeltoView::RecreateGLESSurfaceIfNeeded()
{
    DisplayConnection* main = MainDisplay();
    if (!main)
        return;
    const VeltoRenderingSurface& surface = main->surface();
    int requestedW = 0, requestedH = 0, systemW = 0, systemH = 0;
    GetRequestedRenderingSize(&requestedW, &requestedH);
    GetSystemRenderingSize(&systemW, &systemH);
    // The sample count is compared only where MSAA is supported. Otherwise a surface that cannot
    // have the requested samples would never match and would be rebuilt on every frame.
    const bool rebuild = _recreateView || surface.targetW != uint32_t(requestedW) ||
                         surface.targetH != uint32_t(requestedH) || surface.systemW != uint32_t(systemW) ||
                         surface.systemH != uint32_t(systemH) || surface.use32bitColor != UseColor32Bit() ||
                         surface.use24bitDepth != UseDepth24Bit() ||
                         (supportsMSAA && surface.msaaSamples != GetAntiAliasingSamples(0));
    if (rebuild)
        RecreateGLESSurface();
}

void VeltoView::RecreateGLESSurface()
{
    DisplayConnection* main = MainDisplay();
    if (!gfxInited || !main)
    {
        // The mark can be dropped without a rebuild, since CallbackGfxInited rebuilds the surface
        // of a display with a context whether it is marked or not.
        _recreateView = false;
        return;
    }
    RenderingSurfaceParams params;
    params.msaaSampleCount = GetAntiAliasingSamples(0);
    int renderW = 0, renderH = 0;
    GetRequestedRenderingSize(&renderW, &renderH);
    params.renderW = renderW;
    params.renderH = renderH;
    params.use32bitColor = UseColor32Bit();
    params.use24bitDepth = UseDepth24Bit();
    params.useCVTextureCache = false;

    // The render delegate is told on both sides of the rebuild. By the second message the new
    // surfaces are bound and their size has been reported.
    NotifyAppRenderDelegate(kPluginOnBeforeMainDisplaySurfaceRecreate, &params);
    main->RecreateSurface(params);
    BindEngineSurfaces(&main->surface());
    ShellReportRenderingSize(static_cast<int>(main->surface().targetW),
                             static_cast<int>(main->surface().targetH));
    NotifyAppRenderDelegate(kPluginOnAfterMainDisplaySurfaceRecreate);

    if (veltoAppReady)
    {
        // The rebuilt surface is filled before it is next shown.
        skipPresent = true;
        ShellPlayerLoop();
        FinishRendering();
        skipPresent = false;
    }
    _recreateView = false;
}

void VeltoView::TouchesBegan(const void* touches, const void* event)
{
    ShellTouchesBegan(touches, event);
}

void VeltoView::TouchesMoved(const void* touches, const void* event)
{
    ShellTouchesMoved(touches, event);
}

void VeltoView::TouchesEnded(const void* touches, const void* event)
{
    ShellTouchesEnded(touches, event);
}

void VeltoView::TouchesCancelled(const void* touches, const void* event)
{
    ShellTouchesCancelled(touches, event);
}
