using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Priority and scene activation of a running engine operation.
    public partial class AsyncOperation
    {
        public AsyncOperation() {}

        // A negative priority is logged and taken as 0.
        public extern int priority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool allowSceneActivation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
