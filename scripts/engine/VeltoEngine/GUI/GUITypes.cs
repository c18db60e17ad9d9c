using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    public enum FocusType
    {
        Native = 0,
        Keyboard = 1,
        Passive = 2,
    }

    // Thrown by GUIUtility.AbortGUI: ends the rest of a GUI call without an error report.
    public sealed class GUIAbortException : Exception
    {
        public GUIAbortException()
        {
        }
    }

    // The immediate-mode GUI's services that are not controls; the native GUI manager calls
    // BeginGUI, EndGUI and EndGUIFromException around every OnGUI.
    public partial class GUIUtility
    {
        internal static int s_SkinMode;
        internal static int s_OwnerId;

        public GUIUtility()
        {
        }

        internal static int skinMode
        {
            get { return s_SkinMode; }
        }

        internal static int ownerId
        {
            get { return s_OwnerId; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, FocusType focus);

        public static int GetControlID(FocusType focus)
        {
            return GetControlID(0, focus);
        }

        public static int GetControlID(GUIContent contents, FocusType focus)
        {
            return GetControlID(contents.GetTextHash(), focus);
        }

        public static int GetControlID(FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(0, focus, position);
        }

        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(hint, focus, position);
        }

        public static int GetControlID(GUIContent contents, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(contents.GetTextHash(), focus, position);
        }

        private static int Internal_GetNextControlID2(int hint, FocusType focusType, Rect rect)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focusType, ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focusType, ref Rect rect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPermanentControlID();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHotControl();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetHotControl(int value);

        public static int hotControlId
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }

        // The name the game scripts use.
        public static int hotControl
        {
            get { return hotControlId; }
            set { hotControlId = value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();

        public static extern int keyboardControl
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern GUISkin Internal_GetDefaultSkin(int skinMode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Object Internal_GetBuiltinSkin(int skin);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExitGUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetGUIDepth();

        internal static extern bool mouseUsed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool hasModalWindow
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal static extern bool textFieldInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static object GetControlState(Type t, int controlID)
        {
            return GUIStateObjectCache.GetOrCreateState(t, controlID);
        }

        public static object FindControlState(Type t, int controlID)
        {
            return GUIStateObjectCache.FindState(t, controlID);
        }

        public static void AbortGUI()
        {
            throw new GUIAbortException();
        }

        internal static GUISkin DefaultSkin()
        {
            return Internal_GetDefaultSkin(s_SkinMode);
        }

        internal static GUISkin BuiltinSkin(int kind)
        {
            return Internal_GetBuiltinSkin(kind) as GUISkin;
        }

        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OwnerId = instanceID;
            // A scroll area left open by a call that threw must not leak into this one.
            GUI.scrollAreaStack.Clear();
            GUI.guiSkin = null;
            if (useGUILayout != 0)
            {
                GUILayoutUtility.SelectCache(instanceID, false);
                GUILayoutUtility.BeginForOwner(instanceID);
                // Groups left open by a call that threw must not receive this call's items.
                GUILayoutUtility.ResetGroupStack();
            }
            GUI.changed = false;
        }

        internal static void EndGUI(int layoutType)
        {
            try
            {
                Event current = Event.current;
                if (current != null && current.type == EventType.Layout)
                {
                    if (layoutType == 1)
                        GUILayoutUtility.PerformLayout();
                    else if (layoutType == 2)
                        GUILayoutUtility.PerformLayoutFullScreen();
                }
                GUILayoutUtility.SelectCache(s_OwnerId, false);
                GUIContent.ClearScratch();
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        // True for an abort, directly or as the inner exception: the call ends without a report.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is GUIAbortException) && !(exception.InnerException is GUIAbortException))
                return false;
            Internal_ExitGUI();
            return true;
        }

        internal static void RequireGUIContext()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint)
        {
            return GUIClip.Unclip(guiPoint);
        }

        public static Vector2 ToScreenPoint(Vector2 guiPoint)
        {
            return GUIClip.Unclip(guiPoint);
        }

        public static Rect ToScreenRect(Rect guiRect)
        {
            Vector2 corner = ToScreenPoint(new Vector2(guiRect.x, guiRect.y));
            return new Rect(corner.x, corner.y, guiRect.width, guiRect.height);
        }

        public static Vector2 FromScreenPoint(Vector2 screenPoint)
        {
            return GUIClip.Clip(screenPoint);
        }

        public static Rect FromScreenRect(Rect screenRect)
        {
            Vector2 corner = FromScreenPoint(new Vector2(screenRect.x, screenRect.y));
            return new Rect(corner.x, corner.y, screenRect.width, screenRect.height);
        }

        public static void RotateGUIAround(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Vector3 pivot = new Vector3(p.x, p.y, 0F);
            Matrix4x4 rotation = Matrix4x4.TRS(pivot, Quaternion.Euler(0F, 0F, angle), Vector3.one) *
                                 Matrix4x4.TRS(-pivot, Quaternion.identity, Vector3.one);
            GUI.matrix = rotation * m;
        }

        public static void ScaleGUIAround(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Vector3 pivot = new Vector3(p.x, p.y, 0F);
            Matrix4x4 scaling = Matrix4x4.TRS(pivot, Quaternion.identity, new Vector3(scale.x, scale.y, 1F)) *
                                Matrix4x4.TRS(-pivot, Quaternion.identity, Vector3.one);
            GUI.matrix = scaling * m;
        }
    }

    // The native clip stack of groups, scroll views and windows.
    public sealed class GUIClip
    {
        public GUIClip()
        {
        }

        internal static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Push(ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Pop();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect GetTopRect();

        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Vector2 Unclip(Vector2 pos)
        {
            Unclip_Vector2(ref pos);
            return pos;
        }

        private static void Unclip_Vector2(ref Vector2 pos)
        {
            INTERNAL_CALL_Unclip_Vector2(ref pos);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);

        public static extern Rect topmostRect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Rect Unclip(Rect rect)
        {
            Unclip_Rect(ref rect);
            return rect;
        }

        private static void Unclip_Rect(ref Rect rect)
        {
            INTERNAL_CALL_Unclip_Rect(ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);

        public static Vector2 Clip(Vector2 absolutePos)
        {
            Clip_Vector2(ref absolutePos);
            return absolutePos;
        }

        private static void Clip_Vector2(ref Vector2 absolutePos)
        {
            INTERNAL_CALL_Clip_Vector2(ref absolutePos);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 absolutePos);

        public static Rect Clip(Rect absoluteRect)
        {
            Internal_Clip_Rect(ref absoluteRect);
            return absoluteRect;
        }

        private static void Internal_Clip_Rect(ref Rect absoluteRect)
        {
            INTERNAL_CALL_Internal_Clip_Rect(ref absoluteRect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_Clip_Rect(ref Rect absoluteRect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Reapply();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Matrix4x4 GetMatrix();

        internal static void SetMatrix(Matrix4x4 m)
        {
            INTERNAL_CALL_SetMatrix(ref m);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 m);

        public static extern Rect visibleRect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Vector2 GetAbsoluteMousePosition()
        {
            Vector2 output = Vector2.zero;
            Internal_GetAbsoluteMousePosition(out output);
            return output;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_GetAbsoluteMousePosition(out Vector2 output);
    }

    // Text, image and tooltip of a control; the native side reads the three fields in this order.
    [StructLayout(LayoutKind.Sequential)]
    [Serializable]
    public class GUIContent
    {
        [SerializeField]
        private string m_Text = string.Empty;
        [SerializeField]
        private Texture m_Image;
        [SerializeField]
        private string m_Tooltip = string.Empty;

        public static GUIContent none = new GUIContent(string.Empty);
        private static readonly GUIContent s_Text = new GUIContent();
        private static readonly GUIContent s_Image = new GUIContent();
        private static readonly GUIContent s_TextImage = new GUIContent();

        public GUIContent()
        {
        }

        public GUIContent(string text)
        {
            m_Text = text;
        }

        public GUIContent(Texture image)
        {
            m_Image = image;
        }

        public GUIContent(string text, Texture image)
        {
            m_Text = text;
            m_Image = image;
        }

        public GUIContent(string text, string tooltip)
        {
            m_Text = text;
            m_Tooltip = tooltip;
        }

        public GUIContent(Texture image, string tooltip)
        {
            m_Image = image;
            m_Tooltip = tooltip;
        }

        public GUIContent(string text, Texture image, string tooltip)
        {
            m_Text = text;
            m_Image = image;
            m_Tooltip = tooltip;
        }

        public GUIContent(GUIContent src)
        {
            m_Text = src.m_Text;
            m_Image = src.m_Image;
            m_Tooltip = src.m_Tooltip;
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

        internal static GUIContent Scratch(string t)
        {
            s_Text.m_Text = t;
            return s_Text;
        }

        internal static GUIContent Scratch(Texture i)
        {
            s_Image.m_Image = i;
            return s_Image;
        }

        internal static GUIContent Scratch(string t, Texture i)
        {
            s_TextImage.m_Text = t;
            s_TextImage.m_Image = i;
            return s_TextImage;
        }

        internal static void ClearScratch()
        {
            s_Text.m_Text = null;
            s_Image.m_Image = null;
            s_TextImage.m_Text = null;
            s_TextImage.m_Image = null;
        }

        internal static GUIContent[] ContentsFor(string[] texts)
        {
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                contents[i] = new GUIContent(texts[i]);
            return contents;
        }

        internal static GUIContent[] ContentsFor(Texture[] images)
        {
            GUIContent[] contents = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; ++i)
                contents[i] = new GUIContent(images[i]);
            return contents;
        }

        internal int GetTextHash()
        {
            if (string.IsNullOrEmpty(m_Text))
                return 0;
            return unchecked(m_Text.GetHashCode() * 37);
        }
    }

    // The text-editing settings of a skin.
    [Serializable]
    public sealed class GUISettings
    {
        [SerializeField]
        private bool m_DoubleClickSelectsWord = true;
        [SerializeField]
        private bool m_TripleClickSelectsLine = true;
        [SerializeField]
        private Color m_CursorColor = Color.white;
        [SerializeField]
        private float m_CursorFlashSpeed = -1F;
        [SerializeField]
        private Color m_SelectionColor = new Color(0.5F, 0.5F, 1F);

        public bool selectWordOnDoubleClick
        {
            get { return m_DoubleClickSelectsWord; }
            set { m_DoubleClickSelectsWord = value; }
        }

        public bool selectLineOnTripleClick
        {
            get { return m_TripleClickSelectsLine; }
            set { m_TripleClickSelectsLine = value; }
        }

        public Color cursorColor
        {
            get { return m_CursorColor; }
            set { m_CursorColor = value; }
        }

        // Negative (or not a number) reads the platform's rate.
        public float cursorFlashSpeed
        {
            get
            {
                if (m_CursorFlashSpeed >= 0F)
                    return m_CursorFlashSpeed;
                return Internal_GetCursorFlashSpeed();
            }
            set { m_CursorFlashSpeed = value; }
        }

        public Color textSelectionColor
        {
            get { return m_SelectionColor; }
            set { m_SelectionColor = value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetCursorFlashSpeed();
    }
}
