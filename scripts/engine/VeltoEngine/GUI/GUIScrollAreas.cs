using System;
using System.Collections.Generic;

namespace VeltoEngine
{
    // What a scroll area keeps between events, by its control id.
    internal sealed class ScrollAreaState
    {
        internal Rect areaRect;
        internal Rect visibleArea;
        internal Rect contentRect;
        internal Vector2 scrollOffset;
        // The area moved itself (wheel, scroll-to): the next begin hands the offset to the caller.
        internal bool applyPending;

        public ScrollAreaState()
        {
        }

        // False when r is already visible; with maxDistance 0 it only reports that a move is needed.
        internal bool ScrollToShowStep(Rect r, float maxDistance)
        {
            Vector2 d = ScrollNeededToShow(r);
            if (d.lengthSquared < 0.0001F)
                return false;
            if (maxDistance == 0F)
                return true;
            if (d.length > maxDistance)
                d = d.normalized * maxDistance;
            scrollOffset += d;
            applyPending = true;
            return true;
        }

        internal Vector2 ScrollNeededToShow(Rect r)
        {
            Rect visible = visibleArea;
            visible.x += scrollOffset.x;
            visible.y += scrollOffset.y;
            // A rect larger than the view is centred in it.
            float excessWidth = r.width - visibleArea.width;
            if (excessWidth > 0F)
            {
                r.width = visibleArea.width;
                r.x += excessWidth * 0.5F;
            }
            float excessHeight = r.height - visibleArea.height;
            if (excessHeight > 0F)
            {
                r.height = visibleArea.height;
                r.y += excessHeight * 0.5F;
            }
            Vector2 d = Vector2.zero;
            if (r.xMax > visible.xMax)
                d.x = r.xMax - visible.xMax;
            else if (r.x < visible.x)
                d.x = -(visible.x - r.x);
            if (r.yMax > visible.yMax)
                d.y = r.yMax - visible.yMax;
            else if (r.y < visible.y)
                d.y = -(visible.y - r.y);
            float w = Mathf.Max(contentRect.width, visible.width);
            float h = Mathf.Max(contentRect.height, visible.height);
            d.x = Mathf.Clamp(d.x, contentRect.x - scrollOffset.x, contentRect.x + w - visible.width - scrollOffset.x);
            d.y = Mathf.Clamp(d.y, contentRect.y - scrollOffset.y, contentRect.y + h - visible.height - scrollOffset.y);
            return d;
        }
    }

    // Clip groups and scroll areas: rectangles pushed on the native clip stack, so that the
    // controls inside draw relative to them and are clipped to them.
    public partial class GUI
    {
        private static readonly Stack<object> s_ScrollAreaStack = new Stack<object>();
        // One wheel line scrolls this far.
        private const float kWheelStep = 20F;

        // Open scroll areas, innermost on top.
        internal static Stack<object> scrollAreaStack
        {
            get { return s_ScrollAreaStack; }
        }

        internal static int clipGroupHint
        {
            get { return s_BeginGroupHash; }
        }

        internal static int scrollAreaHint
        {
            get { return s_ScrollviewHash; }
        }

        public static void BeginClipGroup(Rect position)
        {
            BeginClipGroup(position, GUIContent.none, GUIStyle.emptyStyle);
        }

        public static void BeginClipGroup(Rect position, string text)
        {
            BeginClipGroup(position, GUIContent.Scratch(text), GUIStyle.emptyStyle);
        }

        public static void BeginClipGroup(Rect position, Texture image)
        {
            BeginClipGroup(position, GUIContent.Scratch(image), GUIStyle.emptyStyle);
        }

        public static void BeginClipGroup(Rect position, GUIContent content)
        {
            BeginClipGroup(position, content, GUIStyle.emptyStyle);
        }

        public static void BeginClipGroup(Rect position, GUIStyle style)
        {
            BeginClipGroup(position, GUIContent.none, style);
        }

        public static void BeginClipGroup(Rect position, string text, GUIStyle style)
        {
            BeginClipGroup(position, GUIContent.Scratch(text), style);
        }

        public static void BeginClipGroup(Rect position, Texture image, GUIStyle style)
        {
            BeginClipGroup(position, GUIContent.Scratch(image), style);
        }

        // A group with a look draws it and keeps the mouse from what lies under it.
        public static void BeginClipGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIContext();
            int id = GUIUtility.GetControlID(clipGroupHint, FocusType.Passive);
            if (!ReferenceEquals(content, GUIContent.none) || !ReferenceEquals(style, GUIStyle.emptyStyle))
            {
                Event current = Event.current;
                if (current.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(current.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        public static void EndClipGroup()
        {
            GUIClip.Pop();
        }

        public static Vector2 BeginScrollArea(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            GUISkin skin = guiSkin;
            return ScrollAreaCore(position, scrollPosition, viewRect, false, false, skin.horizontalScrollbarStyle, skin.verticalScrollbarStyle, skin.scrollViewStyle);
        }

        public static Vector2 BeginScrollArea(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            GUISkin skin = guiSkin;
            return ScrollAreaCore(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, skin.horizontalScrollbarStyle, skin.verticalScrollbarStyle, skin.scrollViewStyle);
        }

        public static Vector2 BeginScrollArea(Rect position, Vector2 scrollPosition, Rect viewRect, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return ScrollAreaCore(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar, guiSkin.scrollViewStyle);
        }

        // This form has no background.
        public static Vector2 BeginScrollArea(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return ScrollAreaCore(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, null);
        }

        public static Vector2 BeginScrollArea(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
        {
            return ScrollAreaCore(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, background);
        }

        // The content is pushed as a clip scrolled by the bars; a bar takes room from the clip only
        // when it shows. A null background draws nothing, like emptyStyle.
        internal static Vector2 ScrollAreaCore(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                               GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
        {
            GUIUtility.RequireGUIContext();
            int id = GUIUtility.GetControlID(scrollAreaHint, FocusType.Passive);
            ScrollAreaState state = (ScrollAreaState)GUIUtility.GetControlState(typeof(ScrollAreaState), id);
            if (state.applyPending)
            {
                scrollPosition = state.scrollOffset;
                state.applyPending = false;
            }
            state.areaRect = position;
            state.scrollOffset = scrollPosition;
            state.contentRect = viewRect;
            state.visibleArea = new Rect(viewRect.x, viewRect.y, position.width, position.height);
            s_ScrollAreaStack.Push(state);
            Rect clip = position;
            Event current = Event.current;
            EventType type = current.type;
            if (type == EventType.Layout)
            {
                // The ids the two bars take in the other events.
                TakeScrollbarIds();
                TakeScrollbarIds();
            }
            else if (type != EventType.Used)
            {
                bool needsHorizontal = alwaysShowHorizontal;
                bool needsVertical = alwaysShowVertical;
                if (needsHorizontal || viewRect.width > clip.width)
                {
                    state.visibleArea.height = position.height - horizontalScrollbar.fixedHeight + (float)horizontalScrollbar.margin.top;
                    clip.height -= horizontalScrollbar.fixedHeight + (float)horizontalScrollbar.margin.top;
                    needsHorizontal = true;
                }
                if (needsVertical || viewRect.height > clip.height)
                {
                    state.visibleArea.width = position.width - verticalScrollbar.fixedWidth + (float)verticalScrollbar.margin.left;
                    clip.width -= verticalScrollbar.fixedWidth + (float)verticalScrollbar.margin.left;
                    needsVertical = true;
                    if (!needsHorizontal && viewRect.width > clip.width)
                    {
                        state.visibleArea.height = position.height - horizontalScrollbar.fixedHeight + (float)horizontalScrollbar.margin.top;
                        clip.height -= horizontalScrollbar.fixedHeight + (float)horizontalScrollbar.margin.top;
                        needsHorizontal = true;
                    }
                }
                if (type == EventType.Repaint && background != null && !ReferenceEquals(background, GUIStyle.emptyStyle))
                    background.Draw(position, position.Contains(current.mousePosition), false, needsHorizontal && needsVertical, false);

                bool horizontalHidden = ReferenceEquals(horizontalScrollbar, GUIStyle.emptyStyle);
                if (needsHorizontal && !horizontalHidden)
                {
                    Rect bar = new Rect(position.x, position.yMax - horizontalScrollbar.fixedHeight, clip.width, horizontalScrollbar.fixedHeight);
                    scrollPosition.x = HScrollbar(bar, scrollPosition.x, clip.width, 0F, viewRect.width, horizontalScrollbar);
                }
                else
                {
                    TakeScrollbarIds();
                    scrollPosition.x = horizontalHidden ? Mathf.Clamp(scrollPosition.x, 0F, Mathf.Max(viewRect.width - position.width, 0F)) : 0F;
                }

                bool verticalHidden = ReferenceEquals(verticalScrollbar, GUIStyle.emptyStyle);
                if (needsVertical && !verticalHidden)
                {
                    Rect bar = new Rect(clip.xMax + (float)verticalScrollbar.margin.left, clip.y, verticalScrollbar.fixedWidth, clip.height);
                    scrollPosition.y = VScrollbar(bar, scrollPosition.y, clip.height, 0F, viewRect.height, verticalScrollbar);
                }
                else
                {
                    TakeScrollbarIds();
                    scrollPosition.y = verticalHidden ? Mathf.Clamp(scrollPosition.y, 0F, Mathf.Max(viewRect.height - position.height, 0F)) : 0F;
                }
            }
            Vector2 offset = new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y));
            GUIClip.Push(clip, offset, Vector2.zero, false);
            return scrollPosition;
        }

        private static void TakeScrollbarIds()
        {
            GUIUtility.GetControlID(sliderHint, FocusType.Passive);
            GUIUtility.GetControlID(holdButtonHint, FocusType.Passive);
            GUIUtility.GetControlID(holdButtonHint, FocusType.Passive);
        }

        public static void EndScrollArea()
        {
            EndScrollArea(true);
        }

        // The wheel over the area moves it; the caller sees the move at the area's next begin.
        public static void EndScrollArea(bool handleScrollWheel)
        {
            ScrollAreaState state = (ScrollAreaState)s_ScrollAreaStack.Peek();
            GUIUtility.RequireGUIContext();
            GUIClip.Pop();
            s_ScrollAreaStack.Pop();
            Event current = Event.current;
            if (!handleScrollWheel || current.type != EventType.ScrollWheel || !state.areaRect.Contains(current.mousePosition))
                return;
            Vector2 delta = current.delta;
            state.scrollOffset.x = Mathf.Clamp(state.scrollOffset.x + delta.x * kWheelStep, 0F, state.contentRect.width - state.visibleArea.width);
            state.scrollOffset.y = Mathf.Clamp(state.scrollOffset.y + delta.y * kWheelStep, 0F, state.contentRect.height - state.visibleArea.height);
            state.applyPending = true;
            current.Use();
        }

        internal static ScrollAreaState InnermostScrollArea()
        {
            return s_ScrollAreaStack.Count != 0 ? (ScrollAreaState)s_ScrollAreaStack.Peek() : null;
        }

        // Scrolls the innermost area so that position (in its content's coordinates) is visible.
        public static void ScrollToShow(Rect position)
        {
            ScrollAreaState area = InnermostScrollArea();
            if (area != null)
                area.ScrollToShowStep(position, float.PositiveInfinity);
        }

        // At most maxDistance of the way; true while the area still has to move.
        public static bool ScrollToShowStep(Rect position, float maxDistance)
        {
            ScrollAreaState area = InnermostScrollArea();
            if (area == null)
                return false;
            return area.ScrollToShowStep(position, maxDistance);
        }
    }

    // Laid-out scroll areas: a scroll group sized by the layout, with the scroll area of GUI over it.
    public partial class GUILayout
    {
        // Appended to a background style's name to find its own bars in the skin.
        private const string kVerticalBarSuffix = "VerticalScrollbar";
        private const string kHorizontalBarSuffix = "HorizontalScrollbar";

        public static Vector2 BeginScrollArea(Vector2 scrollPosition, params GUILayoutOption[] options)
        {
            GUISkin skin = GUI.guiSkin;
            return BeginScrollArea(scrollPosition, false, false, skin.horizontalScrollbarStyle, skin.verticalScrollbarStyle, skin.scrollViewStyle, options);
        }

        public static Vector2 BeginScrollArea(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical, params GUILayoutOption[] options)
        {
            GUISkin skin = GUI.guiSkin;
            return BeginScrollArea(scrollPosition, alwaysShowHorizontal, alwaysShowVertical, skin.horizontalScrollbarStyle, skin.verticalScrollbarStyle, skin.scrollViewStyle, options);
        }

        public static Vector2 BeginScrollArea(Vector2 scrollPosition, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, params GUILayoutOption[] options)
        {
            return BeginScrollArea(scrollPosition, false, false, horizontalScrollbar, verticalScrollbar, GUI.guiSkin.scrollViewStyle, options);
        }

        public static Vector2 BeginScrollArea(Vector2 scrollPosition, GUIStyle style)
        {
            return BeginScrollArea(scrollPosition, style, (GUILayoutOption[])null);
        }

        // The style is the background; its bars are the skin's styles named after it, when there are.
        public static Vector2 BeginScrollArea(Vector2 scrollPosition, GUIStyle style, params GUILayoutOption[] options)
        {
            GUISkin skin = GUI.guiSkin;
            string name = style.name;
            GUIStyle vertical = skin.TryStyleNamed(name + kVerticalBarSuffix);
            if (vertical == null)
                vertical = skin.verticalScrollbarStyle;
            GUIStyle horizontal = skin.TryStyleNamed(name + kHorizontalBarSuffix);
            if (horizontal == null)
                horizontal = skin.horizontalScrollbarStyle;
            return BeginScrollArea(scrollPosition, false, false, horizontal, vertical, style, options);
        }

        public static Vector2 BeginScrollArea(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, params GUILayoutOption[] options)
        {
            return BeginScrollArea(scrollPosition, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, GUI.guiSkin.scrollViewStyle, options);
        }

        public static Vector2 BeginScrollArea(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              GUIStyle background, params GUILayoutOption[] options)
        {
            GUIUtility.RequireGUIContext();
            ScrollGroupItem g = (ScrollGroupItem)GUILayoutUtility.OpenGroup(background, null, typeof(ScrollGroupItem));
            if (Event.current.type == EventType.Layout)
                g.SetUpForScrollArea(alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, options);
            return GUI.ScrollAreaCore(g.rect, scrollPosition, new Rect(0F, 0F, g.viewWidth, g.viewHeight), alwaysShowHorizontal, alwaysShowVertical,
                                      horizontalScrollbar, verticalScrollbar, background);
        }

        public static void EndScrollArea()
        {
            EndScrollArea(true);
        }

        public static void EndScrollArea(bool handleScrollWheel)
        {
            GUILayoutUtility.CloseGroup();
            GUI.EndScrollArea(handleScrollWheel);
        }
    }
}
