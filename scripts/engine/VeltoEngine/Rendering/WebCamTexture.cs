using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // One capture device of WebCamTexture.devices.
    [StructLayout(LayoutKind.Sequential)]
    public struct WebCamDevice
    {
#pragma warning disable 0649
        internal string m_Name;
        internal int m_Flags;
#pragma warning restore 0649

        public string name
        {
            get { return m_Name; }
        }

        public bool isFrontFacing
        {
            get { return (m_Flags & 1) == 1; }
        }
    }

    // The camera's capture devices. This host has no video capture: the list is empty (and the
    // log says so), and there is no capture texture to create.
    public sealed class WebCamTexture : Texture
    {
        private WebCamTexture() {}

        public static extern WebCamDevice[] devices
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
