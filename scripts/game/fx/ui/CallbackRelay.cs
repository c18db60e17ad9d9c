using VeltoEngine;

// Runs one scene-set callback when an interface event reaches Relay.
public class CallbackRelay : MonoBehaviour
{
    public UICallbackBinding callback;

    public void Relay()
    {
        if (callback != null)
            callback.Execute();
    }
}
