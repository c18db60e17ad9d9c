using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    public partial class GUIUtility
    {
        // The system pasteboard's text (the host's stand-in); empty when nothing was copied.
        public static extern string systemCopyBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
