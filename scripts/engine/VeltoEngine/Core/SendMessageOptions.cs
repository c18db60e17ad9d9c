namespace VeltoEngine
{
    // Passed to the message operations and stored by animation events; the engine does not act on it.
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1,
    }
}
