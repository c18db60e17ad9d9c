using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Event
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
#pragma warning restore 0649

        private static Event s_Current;
        private static Event s_MasterEvent;

        public static Event current
        {
            get { return s_Current; }
            set { s_Current = value != null ? value : s_MasterEvent; }
        }

        // The number of queued input events.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetEventCount();

        private static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
        }
    }

    // Handle of one native style, made by the constructor and freed by the finalizer.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIStyle
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
#pragma warning restore 0649

        public GUIStyle()
        {
            Init();
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    // Handle of four native ints; one owned by a style is freed with the style.
    [StructLayout(LayoutKind.Sequential)]
    public class RectOffset
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
        private GUIStyle m_SourceStyle;
#pragma warning restore 0649

        public RectOffset()
        {
            Init();
        }

        public RectOffset(int left, int right, int top, int bottom)
        {
            Init();
            this.left = left;
            this.right = right;
            this.top = top;
            this.bottom = bottom;
        }

        ~RectOffset()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        public extern int left
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int right
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int top
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int bottom
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    // The immediate-mode GUI's per-frame entry points; their passes come with the GUI module.
    public partial class GUIUtility
    {
        internal static int s_SkinMode;
        internal static int s_OriginalID;

        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
        }

        internal static void EndGUI(int layoutType)
        {
            s_SkinMode = 0;
            s_OriginalID = 0;
        }
    }

    public class GUI
    {
        public delegate void WindowFunction(int id);

        internal static void CallWindowDelegate(WindowFunction func, int id, GUISkin _skin, int forceRect, float width, float height, GUIStyle style)
        {
            if (func != null)
                func(id);
        }
    }

    public sealed class GUISkin : ScriptableObject
    {
    }
}
