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

    // The immediate-mode GUI's per-frame entry points: the native GUI manager calls these around
    // every OnGUI.
    public partial class GUIUtility
    {
        internal static int s_SkinMode;
        internal static int s_OriginalID;

        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
            GUI.skin = null;
        }

        internal static void EndGUI(int layoutType)
        {
            s_SkinMode = 0;
            s_OriginalID = 0;
        }

        // False: the native side logs the exception with the behaviour as context.
        internal static bool EndGUIFromException(Exception exception)
        {
            s_SkinMode = 0;
            s_OriginalID = 0;
            return false;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern GUISkin Internal_GetDefaultSkin();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern GUISkin Internal_GetBuiltinSkin(int skin);
    }

    // Text, image and tooltip of a control.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        [SerializeField]
        private string m_Text = string.Empty;
        [SerializeField]
        private Texture m_Image;
        [SerializeField]
        private string m_Tooltip = string.Empty;

        public static GUIContent none = new GUIContent(string.Empty);

        public GUIContent()
        {
        }

        public GUIContent(string text)
        {
            m_Text = text;
        }

        public GUIContent(string text, string tooltip)
        {
            m_Text = text;
            m_Tooltip = tooltip;
        }

        public string text
        {
            get { return m_Text; }
            set { m_Text = value; }
        }

        public Texture image
        {
            get { return m_Image; }
            set { m_Image = value; }
        }

        public string tooltip
        {
            get { return m_Tooltip; }
            set { m_Tooltip = value; }
        }

        private static readonly GUIContent s_Text = new GUIContent();

        internal static GUIContent Temp(string text)
        {
            s_Text.m_Text = text;
            s_Text.m_Tooltip = string.Empty;
            return s_Text;
        }
    }

    // The immediate-mode controls; the label, button and window logic is native.
    public class GUI
    {
        public delegate void WindowFunction(int id);

        private static GUISkin s_Skin;
        private static GUIStyle s_FallbackStyle;

        // Null restores the default skin.
        public static GUISkin skin
        {
            get
            {
                if (s_Skin == null)
                    s_Skin = GUIUtility.Internal_GetDefaultSkin();
                return s_Skin;
            }
            set { s_Skin = value; }
        }

        private static GUIStyle Style(GUIStyle style)
        {
            if (style != null)
                return style;
            if (s_FallbackStyle == null)
                s_FallbackStyle = new GUIStyle();
            return s_FallbackStyle;
        }

        private static GUIStyle SkinStyle(int which)
        {
            GUISkin current = skin;
            if (current == null)
                return Style(null);
            return Style(which == 0 ? current.label : which == 1 ? current.button : current.window);
        }

        public static void Label(Rect position, string text)
        {
            Label(position, GUIContent.Temp(text), SkinStyle(0));
        }

        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            DoLabel(position, content, Style(style).m_Ptr);
        }

        public static bool Button(Rect position, string text)
        {
            return Button(position, GUIContent.Temp(text), SkinStyle(1));
        }

        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            return DoButton(position, content, Style(style).m_Ptr);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text)
        {
            return DoWindow(id, clientRect, func, new GUIContent(text), SkinStyle(2), skin, true);
        }

        public static void DragWindow(Rect position)
        {
            INTERNAL_CALL_DragWindow(ref position);
        }

        public static void DragWindow()
        {
            DragWindow(new Rect(0f, 0f, 10000f, 10000f));
        }

        internal static void DoLabel(Rect position, GUIContent content, IntPtr style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, style);
        }

        internal static bool DoButton(Rect position, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, style);
        }

        internal static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout)
        {
            Rect result;
            INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout, out Rect result);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DragWindow(ref Rect position);

        internal static void CallWindowDelegate(WindowFunction func, int id, GUISkin _skin, int forceRect, float width, float height, GUIStyle style)
        {
            GUISkin previous = s_Skin;
            if (_skin != null)
                s_Skin = _skin;
            try
            {
                if (func != null)
                    func(id);
            }
            finally
            {
                s_Skin = previous;
            }
        }
    }

    // The styles of the GUI's controls; the built-in game skin is one.
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField]
        private Font m_Font;
        [SerializeField]
        private GUIStyle m_box;
        [SerializeField]
        private GUIStyle m_button;
        [SerializeField]
        private GUIStyle m_label;
        [SerializeField]
        private GUIStyle m_window;

        public Font font
        {
            get { return m_Font; }
            set { m_Font = value; }
        }

        public GUIStyle box
        {
            get { return m_box; }
            set { m_box = value; }
        }

        public GUIStyle button
        {
            get { return m_button; }
            set { m_button = value; }
        }

        public GUIStyle label
        {
            get { return m_label; }
            set { m_label = value; }
        }

        public GUIStyle window
        {
            get { return m_window; }
            set { m_window = value; }
        }
    }
}
