using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // The immediate-mode GUI's static facade: its shared state, the current skin and the controls
    // whose logic is native.
    public partial class GUI
    {
        public delegate void WindowFunction(int id);

        private static float s_ScrollStepSize = 10F;
        private static int s_HotTextField = -1;
        internal static readonly int s_BoxHash = "Box".GetHashCode();
        internal static readonly int s_RepeatButtonHash = "repeatButton".GetHashCode();
        internal static readonly int s_ToggleHash = "Toggle".GetHashCode();
        internal static readonly int s_ButtonGridHash = "ButtonGrid".GetHashCode();
        internal static readonly int s_SliderHash = "Slider".GetHashCode();
        internal static readonly int s_BeginGroupHash = "BeginGroup".GetHashCode();
        internal static readonly int s_ScrollviewHash = "scrollView".GetHashCode();
        private static DateTime s_NextScrollStepTime = DateTime.Now;
        private static int s_ScrollControlId;
        private static GUISkin s_Skin;

        public GUI()
        {
        }

        internal static float scrollStepSize
        {
            get { return s_ScrollStepSize; }
        }

        internal static int hotTextField
        {
            get { return s_HotTextField; }
            set { s_HotTextField = value; }
        }

        internal static int boxHint
        {
            get { return s_BoxHash; }
        }

        internal static int toggleHint
        {
            get { return s_ToggleHash; }
        }

        internal static DateTime nextScrollStepTime
        {
            get { return s_NextScrollStepTime; }
            set { s_NextScrollStepTime = value; }
        }

        internal static int scrollTroughSide
        {
            get { return s_ScrollControlId; }
            set { s_ScrollControlId = value; }
        }

        // The skin the controls draw with; only inside a GUI call. Null or a destroyed skin
        // selects the default skin.
        public static GUISkin guiSkin
        {
            get
            {
                GUIUtility.RequireGUIContext();
                return s_Skin;
            }
            set
            {
                GUIUtility.RequireGUIContext();
                if (value == null)
                    value = GUIUtility.DefaultSkin();
                s_Skin = value;
                if (value != null)
                    value.Activate();
            }
        }

        // The name the game scripts use.
        public static GUISkin skin
        {
            get { return guiSkin; }
            set { guiSkin = value; }
        }

        public static Color color
        {
            get
            {
                Color value;
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_color(ref Color value);

        public static Color backgroundColor
        {
            get
            {
                Color value;
                INTERNAL_get_backgroundColor(out value);
                return value;
            }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_backgroundColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_backgroundColor(ref Color value);

        public static Color contentColor
        {
            get
            {
                Color value;
                INTERNAL_get_contentColor(out value);
                return value;
            }
            set { INTERNAL_set_contentColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_contentColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_contentColor(ref Color value);

        public static extern bool changed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static string tooltip
        {
            get
            {
                string text = Internal_GetTooltip();
                return text != null ? text : string.Empty;
            }
            set { Internal_SetTooltip(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetTooltip();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetTooltip(string value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string Internal_GetMouseTooltip();

        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void InitializeGUIClipTexture();

        internal static extern Material blendMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal static extern Material blitMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNextControlName(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetNameOfFocusedControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusControl(string name);

        internal static extern bool usePageScrollbars
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToFront(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToBack(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusWindow(int windowID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnfocusWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_BeginWindows();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_EndWindows();

        // ---- controls

        private static GUIStyle StyleOrEmpty(GUIStyle style)
        {
            return style != null ? style : GUIStyle.emptyStyle;
        }

        public static void Label(Rect position, string text)
        {
            Label(position, GUIContent.Scratch(text), guiSkin.labelStyle);
        }

        public static void Label(Rect position, string text, GUIStyle style)
        {
            Label(position, GUIContent.Scratch(text), style);
        }

        public static void Label(Rect position, GUIContent content)
        {
            Label(position, content, guiSkin.labelStyle);
        }

        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            DoLabel(position, content, StyleOrEmpty(style).m_Ptr);
        }

        public static bool Button(Rect position, string text)
        {
            return Button(position, GUIContent.Scratch(text), guiSkin.buttonStyle);
        }

        public static bool Button(Rect position, string text, GUIStyle style)
        {
            return Button(position, GUIContent.Scratch(text), style);
        }

        public static bool Button(Rect position, GUIContent content)
        {
            return Button(position, content, guiSkin.buttonStyle);
        }

        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            return DoButton(position, content, StyleOrEmpty(style).m_Ptr);
        }

        public static bool Toggle(Rect position, bool value, string text)
        {
            return Toggle(position, value, GUIContent.Scratch(text), guiSkin.toggleStyle);
        }

        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            return DoToggle(position, GUIUtility.GetControlID(s_ToggleHash, FocusType.Native, position), value, content, StyleOrEmpty(style).m_Ptr);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text)
        {
            return DoWindow(id, clientRect, func, new GUIContent(text), guiSkin.windowStyle, guiSkin, true);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text)
        {
            return DoModalWindow(id, clientRect, func, new GUIContent(text), guiSkin.windowStyle, guiSkin);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, content, style, guiSkin, true);
        }

        // A background with a content that takes no input.
        public static void Panel(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.GetControlID(boxHint, FocusType.Passive);
            DoLabel(position, content, StyleOrEmpty(style).m_Ptr);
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

        internal static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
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
        private static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout, out Rect result);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DragWindow(ref Rect position);
    }

    // The styles of the GUI's controls, any number of custom styles and the text settings.
    public sealed class GUISkin : ScriptableObject, IEnumerable
    {
        [SerializeField]
        private Font m_Font;
        [SerializeField]
        private GUIStyle m_box;
        [SerializeField]
        private GUIStyle m_button;
        [SerializeField]
        private GUIStyle m_toggle;
        [SerializeField]
        private GUIStyle m_label;
        [SerializeField]
        private GUIStyle m_textField;
        [SerializeField]
        private GUIStyle m_textArea;
        [SerializeField]
        private GUIStyle m_window;
        [SerializeField]
        private GUIStyle m_horizontalSlider;
        [SerializeField]
        private GUIStyle m_horizontalSliderThumb;
        [SerializeField]
        private GUIStyle m_verticalSlider;
        [SerializeField]
        private GUIStyle m_verticalSliderThumb;
        [SerializeField]
        private GUIStyle m_horizontalScrollbar;
        [SerializeField]
        private GUIStyle m_horizontalScrollbarThumb;
        [SerializeField]
        private GUIStyle m_horizontalScrollbarLeftButton;
        [SerializeField]
        private GUIStyle m_horizontalScrollbarRightButton;
        [SerializeField]
        private GUIStyle m_verticalScrollbar;
        [SerializeField]
        private GUIStyle m_verticalScrollbarThumb;
        [SerializeField]
        private GUIStyle m_verticalScrollbarUpButton;
        [SerializeField]
        private GUIStyle m_verticalScrollbarDownButton;
        [SerializeField]
        private GUIStyle m_ScrollView;
        [SerializeField]
        internal GUIStyle[] m_CustomStyles;
        [SerializeField]
        private GUISettings m_Settings = new GUISettings();

        private Dictionary<string, GUIStyle> m_Styles;
        internal static GUISkin s_ActiveSkin;
        private static GUIStyle s_Error;

        public GUISkin()
        {
            m_CustomStyles = new GUIStyle[1];
        }

        internal void OnEnable()
        {
            RefreshStyles();
        }

        internal static GUISkin activeSkin
        {
            get { return s_ActiveSkin; }
        }

        internal static GUIStyle missingStyle
        {
            get
            {
                if (s_Error == null)
                    s_Error = new GUIStyle();
                return s_Error;
            }
        }

        public Font font
        {
            get { return m_Font; }
            set
            {
                m_Font = value;
                if (s_ActiveSkin == this)
                    GUIStyle.SetDefaultFont(m_Font);
                RefreshStyles();
            }
        }

        public GUIStyle boxStyle { get { return m_box; } set { m_box = value; RefreshStyles(); } }
        public GUIStyle buttonStyle { get { return m_button; } set { m_button = value; RefreshStyles(); } }
        public GUIStyle toggleStyle { get { return m_toggle; } set { m_toggle = value; RefreshStyles(); } }
        public GUIStyle labelStyle { get { return m_label; } set { m_label = value; RefreshStyles(); } }
        public GUIStyle textFieldStyle { get { return m_textField; } set { m_textField = value; RefreshStyles(); } }
        public GUIStyle textAreaStyle { get { return m_textArea; } set { m_textArea = value; RefreshStyles(); } }
        public GUIStyle windowStyle { get { return m_window; } set { m_window = value; RefreshStyles(); } }
        public GUIStyle horizontalSliderStyle { get { return m_horizontalSlider; } set { m_horizontalSlider = value; RefreshStyles(); } }
        public GUIStyle horizontalSliderThumbStyle { get { return m_horizontalSliderThumb; } set { m_horizontalSliderThumb = value; RefreshStyles(); } }
        public GUIStyle verticalSliderStyle { get { return m_verticalSlider; } set { m_verticalSlider = value; RefreshStyles(); } }
        public GUIStyle verticalSliderThumbStyle { get { return m_verticalSliderThumb; } set { m_verticalSliderThumb = value; RefreshStyles(); } }
        public GUIStyle horizontalScrollbarStyle { get { return m_horizontalScrollbar; } set { m_horizontalScrollbar = value; RefreshStyles(); } }
        public GUIStyle horizontalScrollbarThumbStyle { get { return m_horizontalScrollbarThumb; } set { m_horizontalScrollbarThumb = value; RefreshStyles(); } }
        public GUIStyle horizontalScrollbarLeftButtonStyle { get { return m_horizontalScrollbarLeftButton; } set { m_horizontalScrollbarLeftButton = value; RefreshStyles(); } }
        public GUIStyle horizontalScrollbarRightButtonStyle { get { return m_horizontalScrollbarRightButton; } set { m_horizontalScrollbarRightButton = value; RefreshStyles(); } }
        public GUIStyle verticalScrollbarStyle { get { return m_verticalScrollbar; } set { m_verticalScrollbar = value; RefreshStyles(); } }
        public GUIStyle verticalScrollbarThumbStyle { get { return m_verticalScrollbarThumb; } set { m_verticalScrollbarThumb = value; RefreshStyles(); } }
        public GUIStyle verticalScrollbarUpButtonStyle { get { return m_verticalScrollbarUpButton; } set { m_verticalScrollbarUpButton = value; RefreshStyles(); } }
        public GUIStyle verticalScrollbarDownButtonStyle { get { return m_verticalScrollbarDownButton; } set { m_verticalScrollbarDownButton = value; RefreshStyles(); } }
        public GUIStyle scrollViewStyle { get { return m_ScrollView; } set { m_ScrollView = value; RefreshStyles(); } }

        public GUIStyle[] customStyles
        {
            get { return m_CustomStyles; }
            set { m_CustomStyles = value; RefreshStyles(); }
        }

        public GUISettings textSettings
        {
            get
            {
                if (m_Settings == null)
                    m_Settings = new GUISettings();
                return m_Settings;
            }
        }

        internal void RefreshStyles()
        {
            if (m_CustomStyles == null)
                Debug.Log("The skin has no custom styles array.");
            BuildStyleTable();
        }

        private GUIStyle Fill(ref GUIStyle field, string name)
        {
            if (field == null)
                field = new GUIStyle();
            field.name = name;
            m_Styles[name] = field;
            return field;
        }

        private void BuildStyleTable()
        {
            m_Styles = new Dictionary<string, GUIStyle>(StringComparer.OrdinalIgnoreCase);
            Fill(ref m_box, "box");
            Fill(ref m_button, "button");
            Fill(ref m_toggle, "toggle");
            Fill(ref m_label, "label");
            Fill(ref m_window, "window");
            Fill(ref m_textField, "textfield");
            Fill(ref m_textArea, "textarea");
            Fill(ref m_horizontalSlider, "horizontalslider");
            Fill(ref m_horizontalSliderThumb, "horizontalsliderthumb");
            Fill(ref m_verticalSlider, "verticalslider");
            Fill(ref m_verticalSliderThumb, "verticalsliderthumb");
            Fill(ref m_horizontalScrollbar, "horizontalscrollbar");
            Fill(ref m_horizontalScrollbarThumb, "horizontalscrollbarthumb");
            Fill(ref m_horizontalScrollbarLeftButton, "horizontalscrollbarleftbutton");
            Fill(ref m_horizontalScrollbarRightButton, "horizontalscrollbarrightbutton");
            Fill(ref m_verticalScrollbar, "verticalscrollbar");
            Fill(ref m_verticalScrollbarThumb, "verticalscrollbarthumb");
            Fill(ref m_verticalScrollbarUpButton, "verticalscrollbarupbutton");
            Fill(ref m_verticalScrollbarDownButton, "verticalscrollbardownbutton");
            Fill(ref m_ScrollView, "scrollview");
            if (m_CustomStyles != null)
            {
                for (int i = 0; i < m_CustomStyles.Length; ++i)
                {
                    if (m_CustomStyles[i] != null)
                        m_Styles[m_CustomStyles[i].name] = m_CustomStyles[i];
                }
            }
            GUIStyle fallback = missingStyle;
            fallback.stretchHeight = true;
            fallback.normal.textColor = Color.red;
        }

        public GUIStyle StyleNamed(string styleName)
        {
            GUIStyle style = TryStyleNamed(styleName);
            if (style != null)
                return style;
            Event e = Event.current;
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin '" + name + "' " +
                             (e != null ? e.type.ToString() : "<called outside OnGUI>"));
            return missingStyle;
        }

        public GUIStyle TryStyleNamed(string styleName)
        {
            if (this == null)
            {
                Debug.LogError("The skin is destroyed: its styles cannot be looked up.");
                return null;
            }
            if (m_Styles == null)
                BuildStyleTable();
            GUIStyle style;
            if (m_Styles.TryGetValue(styleName, out style))
                return style;
            return null;
        }

        internal void Activate()
        {
            s_ActiveSkin = this;
            GUIStyle.SetDefaultFont(m_Font);
        }

        public IEnumerator GetEnumerator()
        {
            if (m_Styles == null)
                BuildStyleTable();
            return m_Styles.Values.GetEnumerator();
        }
    }
}
