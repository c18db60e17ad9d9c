using System;
using VeltoEngine;

// Receives the share sheet's outcome (posted to the object "SharingManager") and raises one
// static event per callback.
public class SharingManager : ServiceManagerBase
{
    public static event Action<string> onSharingFinishedWithActivityType;
    public static event Action onSharingCancelled;

    static SharingManager()
    {
        ensureManager(typeof(SharingManager));
    }

    public void sharingFinishedWithActivityType(string activityType)
    {
        fire(onSharingFinishedWithActivityType, activityType);
    }

    public void sharingCancelled(string text)
    {
        fire(onSharingCancelled);
    }
}
