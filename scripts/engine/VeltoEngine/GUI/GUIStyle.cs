using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    public enum ImagePosition
    {
        ImageLeft = 0,
        ImageAbove = 1,
        ImageOnly = 2,
        TextOnly = 3,
    }

    public enum TextClipping
    {
        Overflow = 0,
        Clip = 1,
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawArguments
    {
        public IntPtr target;
        public Rect position;
        public int hoverFlag;
        public int activeFlag;
        public int onFlag;
        public int focusFlag;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr target;
        public Rect position;
        public int firstPosition;
        public int lastPosition;
        public Color cursorColor;
        public Color selectionColor;
        public int hoverFlag;
        public int activeFlag;
        public int onFlag;
        public int focusFlag;
        public int compositionFlag;
    }

    // A background texture and a text colour; owns its record, or is a view into a style's.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        internal IntPtr m_Ptr;
        private readonly GUIStyle m_SourceStyle;

        public GUIStyleState()
        {
            Init();
        }

        internal GUIStyleState(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        ~GUIStyleState()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        public Texture2D background
        {
            get { return GetBackgroundInternal(); }
            set { SetBackgroundInternal(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetBackgroundInternal(Texture2D value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Texture2D GetBackgroundInternal();

        public Color textColor
        {
            get
            {
                Color value;
                INTERNAL_get_textColor(out value);
                return value;
            }
            set { INTERNAL_set_textColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_textColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_textColor(ref Color value);
    }

    // Four signed offsets; owns its record, or is a view into a style's.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        internal IntPtr m_Ptr;
        private readonly GUIStyle m_SourceStyle;

        public RectOffset()
        {
            Init();
        }

        internal RectOffset(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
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

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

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

        public extern int horizontal
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int vertical
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public Rect Add(Rect rect)
        {
            return INTERNAL_CALL_Add(this, ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_Add(RectOffset self, ref Rect rect);

        public Rect Remove(Rect rect)
        {
            return INTERNAL_CALL_Remove(this, ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);

        public override string ToString()
        {
            return EngineString.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", left, right, top, bottom);
        }
    }

    // How a control looks and how large it is; the record is native and owned by the style.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr m_Ptr;
        [NonSerialized] private GUIStyleState m_Normal;
        [NonSerialized] private GUIStyleState m_Hover;
        [NonSerialized] private GUIStyleState m_Active;
        [NonSerialized] private GUIStyleState m_Focused;
        [NonSerialized] private GUIStyleState m_OnNormal;
        [NonSerialized] private GUIStyleState m_OnHover;
        [NonSerialized] private GUIStyleState m_OnActive;
        [NonSerialized] private GUIStyleState m_OnFocused;
        [NonSerialized] private RectOffset m_Border;
        [NonSerialized] private RectOffset m_Padding;
        [NonSerialized] private RectOffset m_Margin;
        [NonSerialized] private RectOffset m_Overflow;

        internal static bool drawKeyboardFocus = true;
        private static GUIStyle s_None;

        public GUIStyle()
        {
            Init();
            RegisterObjectForAssetGarbageCollection();
        }

        public GUIStyle(GUIStyle other)
        {
            InitCopy(other);
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitCopy(GUIStyle other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void RegisterObjectForAssetGarbageCollection();

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern IntPtr GetStyleStatePtr(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void AssignStyleState(int index, IntPtr source);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern IntPtr GetRectOffsetPtr(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void AssignRectOffset(int index, IntPtr source);

        private GUIStyleState StateView(ref GUIStyleState cached, int index)
        {
            if (cached == null)
                cached = new GUIStyleState(this, GetStyleStatePtr(index));
            return cached;
        }

        private RectOffset OffsetView(ref RectOffset cached, int index)
        {
            if (cached == null)
                cached = new RectOffset(this, GetRectOffsetPtr(index));
            return cached;
        }

        public GUIStyleState normal
        {
            get { return StateView(ref m_Normal, 0); }
            set { AssignStyleState(0, value.m_Ptr); }
        }

        public GUIStyleState hover
        {
            get { return StateView(ref m_Hover, 1); }
            set { AssignStyleState(1, value.m_Ptr); }
        }

        public GUIStyleState active
        {
            get { return StateView(ref m_Active, 2); }
            set { AssignStyleState(2, value.m_Ptr); }
        }

        public GUIStyleState focused
        {
            get { return StateView(ref m_Focused, 3); }
            set { AssignStyleState(3, value.m_Ptr); }
        }

        public GUIStyleState onNormal
        {
            get { return StateView(ref m_OnNormal, 4); }
            set { AssignStyleState(4, value.m_Ptr); }
        }

        public GUIStyleState onHover
        {
            get { return StateView(ref m_OnHover, 5); }
            set { AssignStyleState(5, value.m_Ptr); }
        }

        public GUIStyleState onActive
        {
            get { return StateView(ref m_OnActive, 6); }
            set { AssignStyleState(6, value.m_Ptr); }
        }

        public GUIStyleState onFocused
        {
            get { return StateView(ref m_OnFocused, 7); }
            set { AssignStyleState(7, value.m_Ptr); }
        }

        public RectOffset border
        {
            get { return OffsetView(ref m_Border, 0); }
            set { AssignRectOffset(0, value.m_Ptr); }
        }

        public RectOffset margin
        {
            get { return OffsetView(ref m_Margin, 1); }
            set { AssignRectOffset(1, value.m_Ptr); }
        }

        public RectOffset padding
        {
            get { return OffsetView(ref m_Padding, 2); }
            set { AssignRectOffset(2, value.m_Ptr); }
        }

        public RectOffset overflow
        {
            get { return OffsetView(ref m_Overflow, 3); }
            set { AssignRectOffset(3, value.m_Ptr); }
        }

        public extern ImagePosition imagePosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern TextAnchor alignment
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool wordWrap
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern TextClipping clipping
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Vector2 contentOffset
        {
            get
            {
                Vector2 value;
                INTERNAL_get_contentOffset(out value);
                return value;
            }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_contentOffset(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_contentOffset(ref Vector2 value);

        internal Vector2 Internal_clipOffset
        {
            get
            {
                Vector2 value;
                INTERNAL_get_Internal_clipOffset(out value);
                return value;
            }
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_Internal_clipOffset(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);

        public Vector2 clipOffset
        {
            get { return Internal_clipOffset; }
            set { Internal_clipOffset = value; }
        }

        public extern float fixedWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float fixedHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool stretchWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool stretchHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Font font
        {
            get { return GetFontInternal(); }
            set { SetFontInternal(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetFontInternal(Font value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Font GetFontInternal();

        public extern int fontSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern FontStyle fontStyle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool richText
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Halves round to the even neighbour.
        public float lineHeight
        {
            get { return (float)Math.Round(Internal_GetLineHeight(m_Ptr), MidpointRounding.ToEven); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetLineHeight(IntPtr target);

        public static GUIStyle emptyStyle
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        public bool heightDependsOnWidth
        {
            get { return fixedHeight == 0F && wordWrap && imagePosition != ImagePosition.ImageOnly; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDefaultFont(Font font);

        public static implicit operator GUIStyle(string str)
        {
            if (GUISkin.activeSkin == null)
            {
                Debug.LogError("Unable to use a named GUIStyle without an active skin: look styles up inside OnGUI.");
                return GUISkin.missingStyle;
            }
            return GUISkin.activeSkin.StyleNamed(str);
        }

        public override string ToString()
        {
            return EngineString.Format("GUIStyle '{0}'", name);
        }

        // ---- drawing

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.none, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, string text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.Scratch(text), isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, Texture image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContent.Scratch(image), isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.hoverFlag = isHover ? 1 : 0;
            arguments.activeFlag = isActive ? 1 : 0;
            arguments.onFlag = on ? 1 : 0;
            arguments.focusFlag = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }

        public void Draw(Rect position, GUIContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            if (content == null)
            {
                Debug.LogError("Style.Draw may not be called with GUIContent that is null.");
                return;
            }
            Internal_Draw2(m_Ptr, position, content, controlID, on);
        }

        public void DrawPrefixLabel(Rect position, GUIContent content, int controlID)
        {
            if (content == null)
            {
                Debug.LogError("Style.DrawPrefixLabel may not be called with GUIContent that is null.");
                return;
            }
            Internal_DrawPrefixLabel(m_Ptr, position, content, controlID, false);
        }

        private static Color CursorColor()
        {
            GUISettings settings = GUI.guiSkin.textSettings;
            float speed = settings.cursorFlashSpeed;
            if (speed == 0F)
                return settings.cursorColor;
            double phase = ((double)Time.realtimeSinceStartup - (double)Internal_GetCursorFlashOffset()) % speed / speed;
            if (phase < 0.5)
                return settings.cursorColor;
            return new Color(0F, 0F, 0F, 0F);
        }

        public void DrawCursor(Rect position, GUIContent content, int controlID, int character)
        {
            Event e = Event.current;
            if (e == null || e.type != EventType.Repaint)
                return;
            Internal_DrawCursor(m_Ptr, position, content, character, CursorColor());
        }

        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter, int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        internal void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter, int lastSelectedCharacter, bool drawSelectionAsComposition)
        {
            Event e = Event.current;
            Color cursor = CursorColor();
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.firstPosition = firstSelectedCharacter;
            arguments.lastPosition = lastSelectedCharacter;
            arguments.cursorColor = cursor;
            arguments.selectionColor = GUI.guiSkin.textSettings.textSelectionColor;
            arguments.hoverFlag = e != null && position.Contains(e.mousePosition) ? 1 : 0;
            arguments.activeFlag = controlID == GUIUtility.hotControlId ? 1 : 0;
            arguments.onFlag = 0;
            arguments.focusFlag = controlID == GUIUtility.keyboardControl && drawKeyboardFocus ? 1 : 0;
            arguments.compositionFlag = drawSelectionAsComposition ? 1 : 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);

        private static void Internal_Draw2(IntPtr style, Rect position, GUIContent content, int controlID, bool on)
        {
            INTERNAL_CALL_Internal_Draw2(style, ref position, content, controlID, on);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_Draw2(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);

        private static void Internal_DrawPrefixLabel(IntPtr style, Rect position, GUIContent content, int controlID, bool on)
        {
            INTERNAL_CALL_Internal_DrawPrefixLabel(style, ref position, content, controlID, on);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_DrawPrefixLabel(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern float Internal_GetCursorFlashOffset();

        private static void Internal_DrawCursor(IntPtr target, Rect position, GUIContent content, int pos, Color cursorColor)
        {
            INTERNAL_CALL_Internal_DrawCursor(target, ref position, content, pos, ref cursorColor);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content, int pos, ref Color cursorColor);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_DrawWithTextSelection(GUIContent content, ref Internal_DrawWithTextSelectionArguments arguments);

        // ---- measuring

        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 result;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content, cursorStringIndex, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, GUIContent content, int cursorStringIndex, out Vector2 result);

        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content, ref cursorPixelPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, GUIContent content, ref Vector2 cursorPixelPosition);

        internal int GetNumCharactersThatFitWithinWidth(string text, float width)
        {
            return Internal_GetNumCharactersThatFitWithinWidth(m_Ptr, text, width);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetNumCharactersThatFitWithinWidth(IntPtr target, string text, float width);

        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 result;
            Internal_CalcSize(m_Ptr, content, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 result);

        public Vector2 CalcScreenSize(Vector2 contentSize)
        {
            return CalcPaddedSize(contentSize);
        }

        public Vector2 CalcPaddedSize(Vector2 contentSize)
        {
            RectOffset pad = padding;
            float width = fixedWidth != 0F ? fixedWidth : (float)Math.Ceiling(contentSize.x + (float)pad.left + (float)pad.right);
            float height = fixedHeight != 0F ? fixedHeight : (float)Math.Ceiling(contentSize.y + (float)pad.top + (float)pad.bottom);
            return new Vector2(width, height);
        }

        public float CalcHeight(GUIContent content, float width)
        {
            return Internal_CalcHeight(m_Ptr, content, width);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);

        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content, out minWidth, out maxWidth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CalcMinMaxWidth(IntPtr target, GUIContent content, out float minWidth, out float maxWidth);
    }
}
