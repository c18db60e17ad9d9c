using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // Base of the objects a coroutine may yield to wait on.
    [StructLayout(LayoutKind.Sequential)]
    public class YieldInstruction
    {
    }

    // Returned by the start operations; carries the native coroutine for StopCoroutine.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine : YieldInstruction
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
#pragma warning restore 0649

        private Coroutine() {}

        // The engine frees the native coroutine on the main thread once this object is gone.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }

    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }

    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial class AsyncOperation : YieldInstruction
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
#pragma warning restore 0649
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AssetBundleCreateRequest : AsyncOperation
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AssetBundleRequest : AsyncOperation
    {
#pragma warning disable 0649
        internal Object m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;
#pragma warning restore 0649
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class ResourceRequest : AsyncOperation
    {
#pragma warning disable 0649
        internal string m_Path;
        internal Type m_Type;
#pragma warning restore 0649
    }
}
