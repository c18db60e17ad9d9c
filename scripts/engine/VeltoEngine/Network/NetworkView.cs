namespace VeltoEngine
{
    // The multiplayer view component. Networking is not built yet: no game object has one.
    public sealed class NetworkView : Behaviour
    {
        public NetworkView() {}
    }
}
