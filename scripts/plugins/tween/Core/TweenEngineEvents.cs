using System;
using VeltoEngine;

// Numbered events with listeners owned by game objects, in a fixed grid of eventCount rows of
// listenersPerEvent entries; listeners of destroyed owners are dropped when their event is raised.
public partial class TweenEngine
{
    public static int eventCount = 10;
    public static int listenersPerEvent = 10;
    public static Action<LTEvent>[] listenerCallbacks;
    public static GameObject[] listenerOwners;
    // One more than the highest column ever filled in any row; never lowered.
    public static int listenerSearchBound;

    public static void Subscribe(int eventId, Action<LTEvent> callback)
    {
        Subscribe(GetHolderObject(), eventId, callback);
    }

    public static void Subscribe(GameObject owner, int eventId, Action<LTEvent> callback)
    {
        if (eventId < 0 || eventId >= eventCount)
            return;
        if (listenerCallbacks == null)
        {
            listenerCallbacks = new Action<LTEvent>[eventCount * listenersPerEvent];
            listenerOwners = new GameObject[eventCount * listenersPerEvent];
        }
        for (int k = 0; k < listenersPerEvent; k++)
        {
            int i = eventId * listenersPerEvent + k;
            if (listenerOwners[i] == null || listenerCallbacks[i] == null)
            {
                listenerOwners[i] = owner;
                listenerCallbacks[i] = callback;
                if (k >= listenerSearchBound)
                    listenerSearchBound = k + 1;
                return;
            }
            if (listenerOwners[i] == owner && (object)listenerCallbacks[i] == (object)callback)
                return;
        }
        Debug.LogError(TweenConstants.ListenersFull + (2 * listenersPerEvent));
    }

    public static bool Unsubscribe(int eventId, Action<LTEvent> callback)
    {
        return Unsubscribe(GetHolderObject(), eventId, callback);
    }

    public static bool Unsubscribe(GameObject owner, int eventId, Action<LTEvent> callback)
    {
        if (eventId < 0 || eventId >= eventCount || listenerCallbacks == null || callback == null)
            return false;
        for (int k = 0; k < listenerSearchBound; k++)
        {
            int i = eventId * listenersPerEvent + k;
            if (listenerOwners[i] == owner && (object)listenerCallbacks[i] == (object)callback)
            {
                listenerOwners[i] = null;
                listenerCallbacks[i] = null;
                return true;
            }
        }
        return false;
    }

    public static void Raise(int eventId)
    {
        Raise(eventId, null);
    }

    // Listeners run in column order; a callback may subscribe or unsubscribe while the row is scanned.
    public static void Raise(int eventId, object payload)
    {
        if (eventId < 0 || eventId >= eventCount || listenerCallbacks == null)
            return;
        for (int k = 0; k < listenerSearchBound; k++)
        {
            int i = eventId * listenersPerEvent + k;
            Action<LTEvent> callback = listenerCallbacks[i];
            if (callback == null)
                continue;
            if (listenerOwners[i] != null)
                callback(new LTEvent(eventId, payload));
            else
                listenerCallbacks[i] = null;
        }
    }
}
