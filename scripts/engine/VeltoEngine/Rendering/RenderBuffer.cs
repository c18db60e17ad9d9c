using System;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // A colour or depth buffer: of a render texture, or of the screen (instance id 0). Native code
    // fills it in place.
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderBuffer
    {
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;
    }
}
