#pragma once
// Render plug-ins: an object the application delegate holds as its render delegate. It learns the
// main display's surface when graphics start, hears every rebuild of that surface and every
// orientation change, and is told each frame when the image has been resolved. Optional messages
// go only to a delegate that answers them (RespondsTo). Main thread only.
#include <vector>

#include "Classes/AppEvents.h"

struct VeltoRenderingSurface;
struct RenderingSurfaceParams;

class RenderPluginDelegate : public LifeCycleListener
{
public:
    // Answers every render-delegate message and every life-cycle one.
    bool RespondsTo(PluginMessage message) const override;
    void Perform(PluginMessage message, const void* argument) override;

    // Stores the surface and registers the delegate as a life-cycle listener.
    virtual void MainDisplayInited(VeltoRenderingSurface* surface);
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnOrientationChange(int /*orientation*/) {}
    virtual void OnFrameResolved() {}
    virtual void OnDidBecomeActive() {}
    virtual void OnWillResignActive() {}
    virtual void OnDidReceiveMemoryWarning() {}
    virtual void OnWillTerminate() {}

    VeltoRenderingSurface* mainDisplaySurface = nullptr; // not owned
};

// Forwards every message to the delegates of its array, in order, to those that answer it.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    void MainDisplayInited(VeltoRenderingSurface* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnOrientationChange(int orientation) override;
    void OnFrameResolved() override;
    void OnDidBecomeActive() override;
    void OnWillResignActive() override;
    void OnDidReceiveMemoryWarning() override;
    void OnWillTerminate() override;

    // An element that is not a RenderPluginDelegate fails the assertion "only render delegates
    // can be added to RenderPluginArrayDelegate" and is skipped.
    void CallSelectorOnArray(PluginMessage message);
    void CallSelectorOnArray(PluginMessage message, const void* argument);

    // Not owned.
    const std::vector<PluginListener*>& delegateArray() const { return m_DelegateArray; }
    void setDelegateArray(const std::vector<PluginListener*>& array) { m_DelegateArray = array; }

private:
    std::vector<PluginListener*> m_DelegateArray;
};

// The application delegate's render delegate, when it answers the message (nothing without an
// application delegate or a render delegate).
void NotifyAppRenderDelegate(PluginMessage message, const void* argument = nullptr);
