/*
 * Turns numbered plug-in messages into virtual calls on a render delegate, and lets one delegate
 * pass them on to many. NotifyAppRenderDelegate sends a message to the application's delegate,
 * whose Perform picks the method; the array delegate overrides those methods to send the same
 * message to each of its elements. The delegates are not owned here.
 */
#include "Classes/RenderPlugin.h"

#include "Classes/VeltoAppController.h"
#include "Runtime/core/log/Log.h"

// The range test relies on the render messages being numbered without gaps between these two. A
// message added outside the range is answered only if the base class answers it.
bool RenderPluginDelegate::RespondsTo(PluginMessage message) const
{
    return LifeCycleListener::RespondsTo(message) ||
           (message >= kPluginMainDisplayInited && message <= kPluginOnWillTerminate);
}

// The message decides what type argument is cast to, so the sender must pass exactly that type;
// nothing here can check it.
void RenderPluginDelegate::Perform(PluginMessage message, const void* argument)
{
    switch (message)
    {
    case kPluginMainDisplayInited:
        MainDisplayInited(static_cast<VeltoRenderingSurface*>(const_cast<void*>(argument)));
        break;
    case kPluginOnBeforeMainDisplaySurfaceRecreate:
        OnBeforeMainDisplaySurfaceRecreate(static_cast<RenderingSurfaceParams*>(const_cast<void*>(argument)));
        break;
    case kPluginOnAfterMainDisplaySurfaceRecreate:
        OnAfterMainDisplaySurfaceRecreate();
        break;
    case kPluginOnOrientationChange:
        // A null argument counts as orientation 0.
        OnOrientationChange(argument ? *static_cast<const int*>(argument) : 0);
        break;
    case kPluginOnFrameResolved:
        OnFrameResolved();
        break;
    case kPluginOnDidBecomeActive:
        OnDidBecomeActive();
        break;
    case kPluginOnWillResignActive:
        OnWillResignActive();
        break;
    case kPluginOnDidReceiveMemoryWarning:
        OnDidReceiveMemoryWarning();
        break;
    case kPluginOnWillTerminate:
        OnWillTerminate();
        break;
    default:
        LifeCycleListener::Perform(message, argument);
        break;
    }
}

void RenderPluginDelegate::MainDisplayInited(VeltoRenderingSurface* surface)
{
    // The surface is stored before registering, so it is already set for any life-cycle message
    // that follows.
    mainDisplaySurface = surface;
    RegisterLifeCycleListener(this);
}

void RenderPluginArrayDelegate::CallSelectorOnArray(PluginMessage message)
{
    CallSelectorOnArray(message, nullptr);
}

void RenderPluginArrayDelegate::CallSelectorOnArray(PluginMessage message, const void* argument)
{
    // Copied: a delegate may change the array.
    const std::vector<PluginListener*> array = m_DelegateArray;
    // Only the pointers were copied, so each delegate must stay alive until the loop ends. One
    // added meanwhile first hears the next message.
    for (PluginListener* element : array)
    {
        // A null element fails the cast too, and is logged and skipped while the rest still get
        // the message.
        if (!dynamic_cast<RenderPluginDelegate*>(element))
        {
            LogMessage("only render delegates can be added to RenderPluginArrayDelegate", 0, __FILE__,
                       __LINE__, 2);
            continue;
        }
        SendPluginMessage(element, message, argument);
    }
}

void RenderPluginArrayDelegate::MainDisplayInited(VeltoRenderingSurface* surface)
{
    // The base call comes first, so the array has its own surface and registration before its
    // elements are told.
    RenderPluginDelegate::MainDisplayInited(surface);
    CallSelectorOnArray(kPluginMainDisplayInited, surface);
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // All elements get the same params pointer, so a change made by one is seen by the next.
    CallSelectorOnArray(kPluginOnBeforeMainDisplaySurfaceRecreate, params);
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    CallSelectorOnArray(kPluginOnAfterMainDisplaySurfaceRecreate);
}

void RenderPluginArrayDelegate::OnOrientationChange(int orientation)
{
    // The address of the parameter is valid only during this call; Perform copies the number out
    // at once.
    CallSelectorOnArray(kPluginOnOrientationChange, &orientation);
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    CallSelectorOnArray(kPluginOnFrameResolved);
}

void RenderPluginArrayDelegate::OnDidBecomeActive()
{
    CallSelectorOnArray(kPluginOnDidBecomeActive);
}

void RenderPluginArrayDelegate::OnWillResignActive()
{
    CallSelectorOnArray(kPluginOnWillResignActive);
}

void RenderPluginArrayDelegate::OnDidReceiveMemoryWarning()
{
    CallSelectorOnArray(kPluginOnDidReceiveMemoryWarning);
}

void RenderPluginArrayDelegate::OnWillTerminate()
{
    CallSelectorOnArray(kPluginOnWillTerminate);
}

void NotifyAppRenderDelegate(PluginMessage message, const void* argument)
{
    VeltoAppController* controller = GetAppController();
    if (!controller)
        return;
    SendPluginMessage(controller->renderDelegate(), message, argument);
}
