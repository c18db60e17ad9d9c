using System;
using System.Collections.Generic;

namespace VeltoEngine
{
    // Windows: the native window system keeps their rectangles, order and focus, and runs each
    // window's function through CallWindowDelegate once per event.
    public partial class GUI
    {
        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image)
        {
            return DoWindow(id, clientRect, func, new GUIContent(image), guiSkin.windowStyle, guiSkin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content)
        {
            return DoWindow(id, clientRect, func, content, guiSkin.windowStyle, guiSkin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, new GUIContent(text), style, guiSkin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, new GUIContent(image), style, guiSkin, true);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, Texture image)
        {
            return DoModalWindow(id, clientRect, func, new GUIContent(image), guiSkin.windowStyle, guiSkin);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content)
        {
            return DoModalWindow(id, clientRect, func, content, guiSkin.windowStyle, guiSkin);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return DoModalWindow(id, clientRect, func, new GUIContent(text), style, guiSkin);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style)
        {
            return DoModalWindow(id, clientRect, func, new GUIContent(image), style, guiSkin);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style)
        {
            return DoModalWindow(id, clientRect, func, content, style, guiSkin);
        }

        internal static Rect DoModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin)
        {
            return INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, content, style, skin);
        }

        // Run by the window system for every window in every event.
        internal static void CallWindowDelegate(WindowFunction func, int id, GUISkin _skin, int forceRect, float width, float height, GUIStyle style)
        {
            // Every window has its own layout tree; a forced size becomes fixed options of its top group.
            // The caller's tree is put back afterwards, so laid-out controls after a window go on in it.
            LayoutGroupItem savedGroup = GUILayoutUtility.activeCache.currentGroup;
            Stack<object> savedStack = GUILayoutUtility.activeCache.groupStack;
            LayoutGroupItem savedAreas = GUILayoutUtility.activeCache.floatingAreas;
            int openAreas = s_ScrollAreaStack.Count;
            GUILayoutUtility.SelectCache(id, true);
            GUISkin previous = guiSkin;
            bool layout = Event.current.type == EventType.Layout;
            if (layout)
            {
                GUILayoutOption[] options = null;
                if (forceRect != 0)
                    options = new GUILayoutOption[] { GUILayout.FixedWidthOption(width), GUILayout.FixedHeightOption(height) };
                GUILayoutUtility.BeginForWindow(id, style, options);
            }
            try
            {
                guiSkin = _skin;
                if (func != null)
                    func(id);
                if (layout)
                    GUILayoutUtility.PerformLayout();
            }
            finally
            {
                guiSkin = previous;
                GUILayoutUtility.activeCache.currentGroup = savedGroup;
                GUILayoutUtility.activeCache.groupStack = savedStack;
                GUILayoutUtility.activeCache.floatingAreas = savedAreas;
                // Scroll areas a throwing window function left open are not the caller's.
                while (s_ScrollAreaStack.Count > openAreas)
                    s_ScrollAreaStack.Pop();
            }
        }

        // The window pass run from script code: window functions select their own layout caches,
        // so the caller's layout state and matrix are put back after it.
        internal static void BeginWindowPass(int skinMode, int editorWindowInstanceID)
        {
            LayoutGroupItem savedGroup = GUILayoutUtility.activeCache.currentGroup;
            Stack<object> savedStack = GUILayoutUtility.activeCache.groupStack;
            LayoutGroupItem savedAreas = GUILayoutUtility.activeCache.floatingAreas;
            Matrix4x4 savedMatrix = matrix;
            Internal_BeginWindows();
            matrix = savedMatrix;
            GUILayoutUtility.activeCache.currentGroup = savedGroup;
            GUILayoutUtility.activeCache.groupStack = savedStack;
            GUILayoutUtility.activeCache.floatingAreas = savedAreas;
        }

        internal static void EndWindowPass()
        {
            LayoutGroupItem savedGroup = GUILayoutUtility.activeCache.currentGroup;
            Stack<object> savedStack = GUILayoutUtility.activeCache.groupStack;
            LayoutGroupItem savedAreas = GUILayoutUtility.activeCache.floatingAreas;
            Internal_EndWindows();
            GUILayoutUtility.activeCache.currentGroup = savedGroup;
            GUILayoutUtility.activeCache.groupStack = savedStack;
            GUILayoutUtility.activeCache.floatingAreas = savedAreas;
        }
    }
}
