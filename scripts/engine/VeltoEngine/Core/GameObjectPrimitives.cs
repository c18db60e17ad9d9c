using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    public sealed partial class GameObject
    {
        // A game object with a mesh filter, a collider fitted to the built-in mesh and a mesh
        // renderer; null for a value that names no primitive.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreatePrimitive(PrimitiveType type);
    }
}
