using VeltoEngine;

// Runs one scene-set callback when an interface event reaches Relay.
public class CallbackRelay : MonoBehaviour
{
    public UICallbackBinding callback;

    // Relay is reached by a message that scene data names (an event messenger).
    private void Awake()
    {
        UIKitTools.AllowDataMessage(nameof(Relay));
    }

    public void Relay()
    {
        if (callback != null)
            callback.Execute();
    }
}
