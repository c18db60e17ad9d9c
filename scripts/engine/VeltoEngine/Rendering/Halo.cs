namespace VeltoEngine
{
    // A soft glowing disc drawn around its game object; its colour and size come from content.
    public sealed class Halo : Behaviour
    {
        public Halo() {}
    }
}
