#pragma once
// The engine view: the main screen's view, the window's root view and the receiver of touches. It
// reports its drawable size to the engine on every layout, follows rotations, and rebuilds the
// main display's rendering surface when its size or the engine's rendering settings change.
// Main thread only.
#include "Classes/DisplayManager.h"

struct RenderingSurfaceParams;

class VeltoView : public GLView
{
public:
    // Scale 1, or the given one.
    explicit VeltoView(const Rect& frame);
    VeltoView(const Rect& frame, float scale);
    // The main screen's bounds (an empty rectangle without one) at its native scale (or scale).
    static VeltoView* InitFromMainScreen();

    const char* GetClassName() const override { return "VeltoView"; }
    bool IsVeltoView() const override { return true; }

    // Stores the size and reports the drawable (size times content scale, rounded) with the
    // content orientation to the engine.
    void OnUpdateSurfaceSize(Size size);
    // A bounds size other than the last one handed over marks the surface for a rebuild.
    void LayoutSubviews() override;

    void WillRotateTo(int orientation);
    void DidRotate();
    int ContentOrientation() const { return _curOrientation; }

    // Rebuilds when marked or when the main surface no longer matches the engine's settings.
    void RecreateGLESSurfaceIfNeeded();
    // Only clears the mark until graphics are ready.
    void RecreateGLESSurface();
    bool NeedsRecreate() const { return _recreateView; }

    // Touches go to the engine's touch processing (opaque touch sets and event).
    void TouchesBegan(const void* touches, const void* event);
    void TouchesMoved(const void* touches, const void* event);
    void TouchesEnded(const void* touches, const void* event);
    void TouchesCancelled(const void* touches, const void* event);

private:
    void InitImpl(const Rect& frame, float scale);

    Size _surfaceSize;
    int _curOrientation = 1;
    bool _recreateView = false;
};

// The touch forwards of the entry points (each calls the engine's touch processing with the
// changed touches and all touches of the event).
extern "C"
{
    void ShellTouchesBegan(const void* touches, const void* event);
    void ShellTouchesMoved(const void* touches, const void* event);
    void ShellTouchesEnded(const void* touches, const void* event);
    void ShellTouchesCancelled(const void* touches, const void* event);
}
