using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // A component that can be switched on and off.
    public class Behaviour : Component
    {
        public Behaviour() {}

        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
