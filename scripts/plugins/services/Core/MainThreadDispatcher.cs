using System;
using System.Collections.Generic;
using VeltoEngine;

// Runs actions queued from any thread on the main thread, at the next update, in queue order.
// It stays enabled: a behaviour cannot be enabled again from another thread, so switching it off
// would strand what is queued later.
public class MainThreadDispatcher : MonoBehaviour
{
    private readonly List<Action> pendingActions = new List<Action>();
    private readonly List<Action> runningBatch = new List<Action>();
    private volatile bool m_HasPending;

    public void enqueue(Action action)
    {
        if (action == null)
            throw new ArgumentNullException("action");
        lock (pendingActions)
        {
            pendingActions.Add(action);
            m_HasPending = true;
        }
    }

    private void Update()
    {
        if (!m_HasPending)
            return;
        lock (pendingActions)
        {
            runningBatch.AddRange(pendingActions);
            pendingActions.Clear();
            m_HasPending = false;
        }
        // One failing action does not cost the rest of the batch.
        try
        {
            foreach (Action action in runningBatch)
            {
                try
                {
                    action();
                }
                catch (Exception e)
                {
                    Debug.LogException(e);
                }
            }
        }
        finally
        {
            runningBatch.Clear();
        }
    }
}
