using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    public enum LayoutOptionKind
    {
        FixedWidth = 0,
        FixedHeight = 1,
        MinWidth = 2,
        MaxWidth = 3,
        MinHeight = 4,
        MaxHeight = 5,
        StretchWidth = 6,
        StretchHeight = 7,
        Spacing = 13,
    }

    // One size or stretch request given to a laid-out control or group.
    public sealed class GUILayoutOption
    {
        internal LayoutOptionKind kind;
        internal object argument;

        internal GUILayoutOption(LayoutOptionKind kind, object argument)
        {
            this.kind = kind;
            this.argument = argument;
        }
    }

    // The automatic layout: the layout event records a tree of items per owner or window, the end of
    // that event measures and arranges it, and every later event walks the tree for the rectangles.
    public class GUILayoutUtility
    {
        internal sealed class LayoutCache
        {
            internal LayoutGroupItem currentGroup;
            internal Stack<object> groupStack;
            internal LayoutGroupItem floatingAreas;

            internal LayoutCache()
            {
                currentGroup = new LayoutGroupItem();
                groupStack = new Stack<object>();
                floatingAreas = new LayoutGroupItem();
                groupStack.Push(currentGroup);
            }

            internal LayoutCache(LayoutCache other)
            {
                currentGroup = new LayoutGroupItem();
                groupStack = new Stack<object>();
                floatingAreas = new LayoutGroupItem();
                currentGroup = other.currentGroup;
                groupStack = other.groupStack;
                floatingAreas = other.floatingAreas;
            }
        }

        private static readonly Dictionary<int, LayoutCache> ownerCaches = new Dictionary<int, LayoutCache>();
        private static readonly Dictionary<int, LayoutCache> windowCaches = new Dictionary<int, LayoutCache>();
        internal static readonly LayoutCache activeCache = new LayoutCache();
        internal static readonly Rect placeholderRect = new Rect(0F, 0F, 1F, 1F);
        private static GUIStyle s_SpacerStyle;

        public GUILayoutUtility()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect Internal_GetWindowRect(int windowID);

        internal static Rect GetWindowRect(int windowID)
        {
            return Internal_GetWindowRect(windowID);
        }

        internal static void Internal_MoveWindow(int windowID, Rect r)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref r);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect GetWindowsBounds();

        // Spacers are recognised by this object; they never stretch their width by style.
        internal static GUIStyle spacerStyle
        {
            get
            {
                if (s_SpacerStyle == null)
                    s_SpacerStyle = new GUIStyle();
                s_SpacerStyle.stretchWidth = false;
                return s_SpacerStyle;
            }
        }

        internal static LayoutGroupItem currentGroup
        {
            get { return activeCache.currentGroup; }
        }

        private static EventType CurrentType()
        {
            return Event.current.type;
        }

        internal static LayoutCache SelectCache(int id, bool isWindow)
        {
            Dictionary<int, LayoutCache> caches = isWindow ? windowCaches : ownerCaches;
            LayoutCache cache;
            if (!caches.TryGetValue(id, out cache))
            {
                cache = new LayoutCache();
                caches[id] = cache;
            }
            activeCache.currentGroup = cache.currentGroup;
            activeCache.groupStack = cache.groupStack;
            activeCache.floatingAreas = cache.floatingAreas;
            return cache;
        }

        // Shared by owners and windows: a layout event starts an empty tree, any other event reuses it.
        private static void Begin(LayoutCache cache, int windowId, GUIStyle style, GUILayoutOption[] options, bool isWindow)
        {
            if (CurrentType() == EventType.Layout)
            {
                LayoutGroupItem top = new LayoutGroupItem();
                cache.currentGroup = top;
                activeCache.currentGroup = top;
                if (isWindow)
                {
                    top.style = style;
                    top.windowId = windowId;
                    if (options != null)
                        top.ApplyLayoutOptions(options);
                }
                activeCache.groupStack.Clear();
                activeCache.groupStack.Push(top);
                LayoutGroupItem floating = new LayoutGroupItem();
                cache.floatingAreas = floating;
                activeCache.floatingAreas = floating;
            }
            else
            {
                activeCache.currentGroup = cache.currentGroup;
                activeCache.groupStack = cache.groupStack;
                activeCache.floatingAreas = cache.floatingAreas;
            }
        }

        internal static void BeginForOwner(int id)
        {
            Begin(SelectCache(id, false), -1, null, null, false);
        }

        internal static void BeginForWindow(int windowId, GUIStyle style, GUILayoutOption[] options)
        {
            Begin(SelectCache(windowId, true), windowId, style, options, true);
        }

        // Drops the open groups of a call that ended by an exception so the next call starts clean.
        internal static void ResetGroupStack()
        {
            Stack<object> stack = activeCache.groupStack;
            if (stack.Count == 0)
                return;
            object[] open = stack.ToArray();
            LayoutGroupItem top = (LayoutGroupItem)open[open.Length - 1];
            stack.Clear();
            stack.Push(top);
            activeCache.currentGroup = top;
        }

        private static float Smaller(float a, float b)
        {
            return a < b ? a : b;
        }

        private static float Clamp(float v, float lo, float hi)
        {
            if (v < lo)
                return lo;
            return v > hi ? hi : v;
        }

        internal static void PerformLayout()
        {
            LayoutGroupItem top = activeCache.currentGroup;
            if (top.windowId == -1)
            {
                top.MeasureWidth();
                top.ArrangeHorizontal(0F, Smaller((float)Screen.width, top.maxWidth));
                top.MeasureHeight();
                top.ArrangeVertical(0F, Smaller((float)Screen.height, top.maxHeight));
            }
            else
            {
                LayoutOneGroup(top);
            }
            LayoutFloatingGroups(activeCache.floatingAreas);
        }

        internal static void PerformLayoutFullScreen()
        {
            LayoutGroupItem top = activeCache.currentGroup;
            top.MeasureWidth();
            top.ArrangeHorizontal(0F, (float)Screen.width);
            top.MeasureHeight();
            top.ArrangeVertical(0F, (float)Screen.height);
            LayoutFloatingGroups(activeCache.floatingAreas);
        }

        internal static float PerformLayoutForWidth(float width)
        {
            LayoutGroupItem top = activeCache.currentGroup;
            if (top == null)
                return 0F;
            if (top.windowId != -1)
            {
                LayoutOneGroup(top);
                return 0F;
            }
            top.MeasureWidth();
            top.ArrangeHorizontal(0F, width);
            top.MeasureHeight();
            top.ArrangeVertical(0F, Smaller((float)Screen.height, top.maxHeight));
            float height = top.minHeight;
            LayoutFloatingGroups(activeCache.floatingAreas);
            return height;
        }

        internal static void LayoutFloatingGroups(LayoutGroupItem g)
        {
            foreach (LayoutItem child in g.items)
                LayoutOneGroup((LayoutGroupItem)child);
            g.Rewind();
        }

        internal static void LayoutOneGroup(LayoutGroupItem g)
        {
            if (!g.windowGroup)
            {
                float minWidth = g.minWidth;
                float maxWidth = g.maxWidth;
                g.MeasureWidth();
                g.ArrangeHorizontal(g.rect.x, Clamp(g.maxWidth, minWidth, maxWidth));
                float minHeight = g.minHeight;
                float maxHeight = g.maxHeight;
                g.MeasureHeight();
                g.ArrangeVertical(g.rect.y, Clamp(g.maxHeight, minHeight, maxHeight));
            }
            else
            {
                g.MeasureWidth();
                Rect r = Internal_GetWindowRect(g.windowId);
                g.ArrangeHorizontal(r.x, Clamp(r.width, g.minWidth, g.maxWidth));
                g.MeasureHeight();
                g.ArrangeVertical(r.y, Clamp(r.height, g.minHeight, g.maxHeight));
                Internal_MoveWindow(g.windowId, g.rect);
            }
        }

        internal static LayoutGroupItem CreateGroupOfType(Type type)
        {
            if (type == null || !typeof(LayoutGroupItem).IsAssignableFrom(type))
                throw new ArgumentException("A layout group must be a LayoutGroupItem or derive from it.");
            return (LayoutGroupItem)Activator.CreateInstance(type);
        }

        private static LayoutGroupItem OpenInto(LayoutGroupItem parent, GUIStyle style, GUILayoutOption[] options, Type type)
        {
            EventType type_ = CurrentType();
            LayoutGroupItem g;
            if (type_ == EventType.Layout || type_ == EventType.Used)
            {
                g = CreateGroupOfType(type);
                g.style = style;
                if (options != null)
                    g.ApplyLayoutOptions(options);
                parent.AddItem(g);
            }
            else
            {
                g = parent.NextItem() as LayoutGroupItem;
                if (g == null)
                    throw new ArgumentException("The GUI calls of this event differ from those of the layout event: a group was expected but a control was found; event " + type_);
                g.Rewind();
            }
            activeCache.groupStack.Push(g);
            activeCache.currentGroup = g;
            return g;
        }

        internal static LayoutGroupItem OpenGroup(GUIStyle style, GUILayoutOption[] options, Type type)
        {
            return OpenInto(activeCache.currentGroup, style, options, type);
        }

        internal static void CloseGroup()
        {
            activeCache.groupStack.Pop();
            activeCache.currentGroup = (LayoutGroupItem)activeCache.groupStack.Peek();
        }

        internal static LayoutGroupItem OpenArea(GUIStyle style, Type type)
        {
            return OpenInto(activeCache.floatingAreas, style, null, type);
        }

        public static Rect ReserveRect(GUIContent content, GUIStyle style)
        {
            return ReserveContentRect(content, style, null);
        }

        public static Rect ReserveRect(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return ReserveContentRect(content, style, options);
        }

        public static Rect ReserveRect(float width, float height)
        {
            return ReserveSizedRect(width, width, height, height, GUIStyle.emptyStyle, null);
        }

        public static Rect ReserveRect(float width, float height, GUIStyle style)
        {
            return ReserveSizedRect(width, width, height, height, style, null);
        }

        public static Rect ReserveRect(float width, float height, params GUILayoutOption[] options)
        {
            return ReserveSizedRect(width, width, height, height, GUIStyle.emptyStyle, options);
        }

        public static Rect ReserveRect(float width, float height, GUIStyle style, params GUILayoutOption[] options)
        {
            return ReserveSizedRect(width, width, height, height, style, options);
        }

        public static Rect ReserveRect(float minWidth, float maxWidth, float minHeight, float maxHeight)
        {
            return ReserveSizedRect(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.emptyStyle, null);
        }

        public static Rect ReserveRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            return ReserveSizedRect(minWidth, maxWidth, minHeight, maxHeight, style, null);
        }

        public static Rect ReserveRect(float minWidth, float maxWidth, float minHeight, float maxHeight, params GUILayoutOption[] options)
        {
            return ReserveSizedRect(minWidth, maxWidth, minHeight, maxHeight, GUIStyle.emptyStyle, options);
        }

        public static Rect ReserveRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, params GUILayoutOption[] options)
        {
            return ReserveSizedRect(minWidth, maxWidth, minHeight, maxHeight, style, options);
        }

        private static Rect ReserveContentRect(GUIContent content, GUIStyle style, GUILayoutOption[] options)
        {
            GUIUtility.RequireGUIContext();
            EventType type = CurrentType();
            if (type == EventType.Layout)
            {
                if (style.heightDependsOnWidth)
                {
                    activeCache.currentGroup.AddItem(new WrappedTextItem(style, content, options));
                }
                else
                {
                    Vector2 size = style.CalcSize(content);
                    activeCache.currentGroup.AddItem(new LayoutItem(size.x, size.x, size.y, size.y, style, options));
                }
                return placeholderRect;
            }
            if (type == EventType.Used)
                return placeholderRect;
            return activeCache.currentGroup.NextItem().rect;
        }

        private static Rect ReserveSizedRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, GUILayoutOption[] options)
        {
            EventType type = CurrentType();
            if (type == EventType.Layout)
            {
                activeCache.currentGroup.AddItem(new LayoutItem(minWidth, maxWidth, minHeight, maxHeight, style, options));
                return placeholderRect;
            }
            if (type == EventType.Used)
                return placeholderRect;
            return activeCache.currentGroup.NextItem().rect;
        }

        public static Rect LastReservedRect()
        {
            EventType type = CurrentType();
            if (type == EventType.Layout || type == EventType.Used)
                return placeholderRect;
            return activeCache.currentGroup.LastRect();
        }

        public static Rect ReserveAspectRect(float aspect)
        {
            return ReserveAspectRectCore(aspect, GUIStyle.emptyStyle, null);
        }

        public static Rect ReserveAspectRect(float aspect, GUIStyle style)
        {
            return ReserveAspectRectCore(aspect, style, null);
        }

        public static Rect ReserveAspectRect(float aspect, params GUILayoutOption[] options)
        {
            return ReserveAspectRectCore(aspect, GUIStyle.emptyStyle, options);
        }

        public static Rect ReserveAspectRect(float aspect, GUIStyle style, params GUILayoutOption[] options)
        {
            return ReserveAspectRectCore(aspect, style, options);
        }

        // The style is not used: an aspect item always has no margins.
        private static Rect ReserveAspectRectCore(float aspect, GUIStyle style, GUILayoutOption[] options)
        {
            EventType type = CurrentType();
            if (type == EventType.Layout)
            {
                activeCache.currentGroup.AddItem(new AspectItem(aspect, options));
                return placeholderRect;
            }
            if (type == EventType.Used)
                return placeholderRect;
            return activeCache.currentGroup.NextItem().rect;
        }
    }
}
