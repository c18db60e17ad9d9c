using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // A polygon path over the navigation mesh (at most 256 polygons) and its corner points,
    // computed once per filled path and shared by every read until the path is cleared.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class NavMeshPath
    {
        internal IntPtr m_Ptr;
        internal Vector3[] m_Corners;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern NavMeshPath();

        // Off the main thread the native path is only queued for release.
        ~NavMeshPath()
        {
            DestroyNavMeshPath(m_Ptr);
            m_Ptr = IntPtr.Zero;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void DestroyNavMeshPath(IntPtr ptr);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Vector3[] CalculateCornersInternal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void ClearCornersInternal();

        // Empties the path; its status stays.
        public void ClearCorners()
        {
            ClearCornersInternal();
            m_Corners = null;
        }

        private void CalculateCorners()
        {
            if (m_Corners == null)
                m_Corners = CalculateCornersInternal();
        }

        public Vector3[] corners
        {
            get { CalculateCorners(); return m_Corners; }
        }

        public extern NavPathStatus status
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
