using System;

namespace VeltoEngine
{
    // Immediate-mode controls that take no rectangle: each asks the layout engine for one.
    public partial class GUILayout
    {
        public GUILayout()
        {
        }

        public static void Label(Texture image, params GUILayoutOption[] options)
        {
            Label(GUIContent.Scratch(image), GUI.guiSkin.labelStyle, options);
        }

        public static void Label(string text, params GUILayoutOption[] options)
        {
            Label(GUIContent.Scratch(text), GUI.guiSkin.labelStyle, options);
        }

        public static void Label(GUIContent content, params GUILayoutOption[] options)
        {
            Label(content, GUI.guiSkin.labelStyle, options);
        }

        public static void Label(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            Label(GUIContent.Scratch(image), style, options);
        }

        public static void Label(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            Label(GUIContent.Scratch(text), style, options);
        }

        public static void Label(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            GUI.Label(GUILayoutUtility.ReserveRect(content, style, options), content, style);
        }

        public static void Panel(Texture image, params GUILayoutOption[] options)
        {
            Panel(GUIContent.Scratch(image), GUI.guiSkin.boxStyle, options);
        }

        public static void Panel(string text, params GUILayoutOption[] options)
        {
            Panel(GUIContent.Scratch(text), GUI.guiSkin.boxStyle, options);
        }

        public static void Panel(GUIContent content, params GUILayoutOption[] options)
        {
            Panel(content, GUI.guiSkin.boxStyle, options);
        }

        public static void Panel(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            Panel(GUIContent.Scratch(image), style, options);
        }

        public static void Panel(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            Panel(GUIContent.Scratch(text), style, options);
        }

        public static void Panel(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            GUI.Panel(GUILayoutUtility.ReserveRect(content, style, options), content, style);
        }

        public static bool Button(Texture image, params GUILayoutOption[] options)
        {
            return Button(GUIContent.Scratch(image), GUI.guiSkin.buttonStyle, options);
        }

        public static bool Button(string text, params GUILayoutOption[] options)
        {
            return Button(GUIContent.Scratch(text), GUI.guiSkin.buttonStyle, options);
        }

        public static bool Button(GUIContent content, params GUILayoutOption[] options)
        {
            return Button(content, GUI.guiSkin.buttonStyle, options);
        }

        public static bool Button(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            return Button(GUIContent.Scratch(image), style, options);
        }

        public static bool Button(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return Button(GUIContent.Scratch(text), style, options);
        }

        public static bool Button(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.Button(GUILayoutUtility.ReserveRect(content, style, options), content, style);
        }

        public static bool Toggle(bool value, Texture image, params GUILayoutOption[] options)
        {
            return Toggle(value, GUIContent.Scratch(image), GUI.guiSkin.toggleStyle, options);
        }

        public static bool Toggle(bool value, string text, params GUILayoutOption[] options)
        {
            return Toggle(value, GUIContent.Scratch(text), GUI.guiSkin.toggleStyle, options);
        }

        public static bool Toggle(bool value, GUIContent content, params GUILayoutOption[] options)
        {
            return Toggle(value, content, GUI.guiSkin.toggleStyle, options);
        }

        public static bool Toggle(bool value, Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            return Toggle(value, GUIContent.Scratch(image), style, options);
        }

        public static bool Toggle(bool value, string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return Toggle(value, GUIContent.Scratch(text), style, options);
        }

        public static bool Toggle(bool value, GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.Toggle(GUILayoutUtility.ReserveRect(content, style, options), value, content, style);
        }

        public static void Gap(float pixels)
        {
            GUIUtility.RequireGUIContext();
            if (GUILayoutUtility.currentGroup.vertical)
                GUILayoutUtility.ReserveRect(0F, pixels, GUILayoutUtility.spacerStyle, new GUILayoutOption[] { FixedHeightOption(pixels) });
            else
                GUILayoutUtility.ReserveRect(pixels, 0F, GUILayoutUtility.spacerStyle, new GUILayoutOption[] { FixedWidthOption(pixels) });
        }

        // The large weight makes a flexible gap take nearly all free space next to stretching items.
        public static void FlexibleGap()
        {
            GUIUtility.RequireGUIContext();
            GUILayoutOption option = GUILayoutUtility.currentGroup.vertical ? StretchHeightOption(true) : StretchWidthOption(true);
            option.argument = 10000;
            GUILayoutUtility.ReserveRect(0F, 0F, GUILayoutUtility.spacerStyle, new GUILayoutOption[] { option });
        }

        public static void BeginRow(params GUILayoutOption[] options)
        {
            BeginRow(GUIContent.none, GUIStyle.emptyStyle, options);
        }

        public static void BeginRow(GUIStyle style, params GUILayoutOption[] options)
        {
            BeginRow(GUIContent.none, style, options);
        }

        public static void BeginRow(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            BeginRow(GUIContent.Scratch(text), style, options);
        }

        public static void BeginRow(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            BeginRow(GUIContent.Scratch(image), style, options);
        }

        public static void BeginRow(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            LayoutGroupItem g = GUILayoutUtility.OpenGroup(style, options, typeof(LayoutGroupItem));
            g.vertical = false;
            if (!ReferenceEquals(style, GUIStyle.emptyStyle) || !ReferenceEquals(content, GUIContent.none))
                GUI.Panel(g.rect, content, style);
        }

        public static void EndRow()
        {
            GUILayoutUtility.CloseGroup();
        }

        public static void BeginColumn(params GUILayoutOption[] options)
        {
            BeginColumn(GUIContent.none, GUIStyle.emptyStyle, options);
        }

        public static void BeginColumn(GUIStyle style, params GUILayoutOption[] options)
        {
            BeginColumn(GUIContent.none, style, options);
        }

        public static void BeginColumn(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            BeginColumn(GUIContent.Scratch(text), style, options);
        }

        public static void BeginColumn(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            BeginColumn(GUIContent.Scratch(image), style, options);
        }

        // Unlike a row, a content alone draws no panel.
        public static void BeginColumn(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            LayoutGroupItem g = GUILayoutUtility.OpenGroup(style, options, typeof(LayoutGroupItem));
            g.vertical = true;
            if (!ReferenceEquals(style, GUIStyle.emptyStyle))
                GUI.Panel(g.rect, content, style);
        }

        public static void EndColumn()
        {
            GUILayoutUtility.CloseGroup();
        }

        public static void BeginFixedArea(Rect screenRect)
        {
            BeginFixedArea(screenRect, GUIContent.none, GUIStyle.emptyStyle);
        }

        public static void BeginFixedArea(Rect screenRect, string text)
        {
            BeginFixedArea(screenRect, GUIContent.Scratch(text), GUIStyle.emptyStyle);
        }

        public static void BeginFixedArea(Rect screenRect, Texture image)
        {
            BeginFixedArea(screenRect, GUIContent.Scratch(image), GUIStyle.emptyStyle);
        }

        public static void BeginFixedArea(Rect screenRect, GUIContent content)
        {
            BeginFixedArea(screenRect, content, GUIStyle.emptyStyle);
        }

        public static void BeginFixedArea(Rect screenRect, GUIStyle style)
        {
            BeginFixedArea(screenRect, GUIContent.none, style);
        }

        public static void BeginFixedArea(Rect screenRect, string text, GUIStyle style)
        {
            BeginFixedArea(screenRect, GUIContent.Scratch(text), style);
        }

        public static void BeginFixedArea(Rect screenRect, Texture image, GUIStyle style)
        {
            BeginFixedArea(screenRect, GUIContent.Scratch(image), style);
        }

        public static void BeginFixedArea(Rect screenRect, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIContext();
            LayoutGroupItem g = GUILayoutUtility.OpenArea(style, typeof(LayoutGroupItem));
            if (Event.current.type == EventType.Layout)
            {
                g.localOrigin = true;
                g.minWidth = g.maxWidth = screenRect.width;
                g.minHeight = g.maxHeight = screenRect.height;
                g.rect = Rect.FromMinMax(screenRect.x, screenRect.y, g.rect.xMax, g.rect.yMax);
            }
            GUI.BeginClipGroup(g.rect, content, style);
        }

        public static void EndFixedArea()
        {
            GUIUtility.RequireGUIContext();
            if (Event.current.type == EventType.Used)
                return;
            GUILayoutUtility.CloseGroup();
            GUI.EndClipGroup();
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, string text, params GUILayoutOption[] options)
        {
            return Window(id, screenRect, func, new GUIContent(text), GUI.guiSkin.windowStyle, options);
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, Texture image, params GUILayoutOption[] options)
        {
            return Window(id, screenRect, func, new GUIContent(image), GUI.guiSkin.windowStyle, options);
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, GUIContent content, params GUILayoutOption[] options)
        {
            return Window(id, screenRect, func, content, GUI.guiSkin.windowStyle, options);
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return Window(id, screenRect, func, new GUIContent(text), style, options);
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            return Window(id, screenRect, func, new GUIContent(image), style, options);
        }

        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            GUIUtility.RequireGUIContext();
            LayoutWindowHost host = new LayoutWindowHost(func, screenRect, content, options, style);
            return GUI.Window(id, screenRect, host.DoLayoutWindow, content, style);
        }

        public static GUILayoutOption FixedWidthOption(float width)
        {
            return new GUILayoutOption(LayoutOptionKind.FixedWidth, width);
        }

        public static GUILayoutOption FixedHeightOption(float height)
        {
            return new GUILayoutOption(LayoutOptionKind.FixedHeight, height);
        }

        public static GUILayoutOption MinWidthOption(float minWidth)
        {
            return new GUILayoutOption(LayoutOptionKind.MinWidth, minWidth);
        }

        public static GUILayoutOption MaxWidthOption(float maxWidth)
        {
            return new GUILayoutOption(LayoutOptionKind.MaxWidth, maxWidth);
        }

        public static GUILayoutOption MinHeightOption(float minHeight)
        {
            return new GUILayoutOption(LayoutOptionKind.MinHeight, minHeight);
        }

        public static GUILayoutOption MaxHeightOption(float maxHeight)
        {
            return new GUILayoutOption(LayoutOptionKind.MaxHeight, maxHeight);
        }

        public static GUILayoutOption StretchWidthOption(bool expand)
        {
            return new GUILayoutOption(LayoutOptionKind.StretchWidth, expand ? 1 : 0);
        }

        public static GUILayoutOption StretchHeightOption(bool expand)
        {
            return new GUILayoutOption(LayoutOptionKind.StretchHeight, expand ? 1 : 0);
        }

        // A laid-out window: the window system runs DoLayoutWindow with the window's cache selected.
        private sealed class LayoutWindowHost
        {
            private readonly GUI.WindowFunction m_Func;
            private readonly GUILayoutOption[] m_Options;
            private readonly GUIStyle m_Style;
            private readonly Rect m_ScreenRect;

            internal LayoutWindowHost(GUI.WindowFunction func, Rect screenRect, GUIContent content, GUILayoutOption[] options, GUIStyle style)
            {
                m_Func = func;
                m_ScreenRect = screenRect;
                m_Options = options;
                m_Style = style;
            }

            internal void DoLayoutWindow(int windowID)
            {
                LayoutGroupItem g = GUILayoutUtility.currentGroup;
                if (Event.current.type == EventType.Layout)
                {
                    g.localOrigin = true;
                    g.rect = m_ScreenRect;
                    if (m_Options != null)
                        g.ApplyLayoutOptions(m_Options);
                    g.windowGroup = true;
                    g.windowId = windowID;
                    g.style = m_Style;
                }
                else
                {
                    g.cursor = 0;
                }
                if (m_Func != null)
                    m_Func(windowID);
            }
        }
    }
}
