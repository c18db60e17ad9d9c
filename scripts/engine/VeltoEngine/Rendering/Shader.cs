using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    public sealed partial class Shader : Object
    {
        // The id the material and shader calls take for a property name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);

        // Compiles every variant of every loaded shader now, so that no draw waits for one later.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WarmupAllShaders();
    }
}
