namespace VeltoEngine
{
    // The managed handle of a two-dimensional texture.
    public class Texture2D : Texture
    {
    }
}
