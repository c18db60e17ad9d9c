using System;
using System.Collections.Generic;
using System.Text;

namespace VeltoEngine
{
    // One rectangle of the automatic layout: size limits, stretch weights, a style whose margin
    // separates it from its neighbours and, after arranging, its place.
    internal class LayoutItem
    {
        internal static readonly Rect placeholderRect = new Rect(0F, 0F, 1F, 1F);
        internal static int debugIndent;

        private GUIStyle m_Style;
        internal float minWidth;
        internal float maxWidth;
        internal float minHeight;
        internal float maxHeight;
        internal Rect rect;
        internal int stretchWidth;
        internal int stretchHeight;

        internal LayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            rect = new Rect(0F, 0F, 0F, 0F);
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style != null ? style : GUIStyle.emptyStyle;
        }

        internal LayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style, GUILayoutOption[] options)
        {
            rect = new Rect(0F, 0F, 0F, 0F);
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            if (style == null)
                throw new NullReferenceException();
            this.style = style;
            ApplyLayoutOptions(options);
        }

        internal GUIStyle style
        {
            get { return m_Style; }
            set { ApplyStyleDefaults(value); }
        }

        internal static float Min(float a, float b)
        {
            return a < b ? a : b;
        }

        internal static float Max(float a, float b)
        {
            return b >= a ? b : a;
        }

        internal static int Min(int a, int b)
        {
            return a < b ? a : b;
        }

        internal static int Max(int a, int b)
        {
            return b >= a ? b : a;
        }

        internal static float Clamp(float v, float lo, float hi)
        {
            if (v < lo)
                return lo;
            return v > hi ? hi : v;
        }

        internal bool isSpacer
        {
            get { return ReferenceEquals(m_Style, GUILayoutUtility.spacerStyle); }
        }

        internal virtual void ApplyLayoutOptions(GUILayoutOption[] options)
        {
            if (options == null)
                return;
            foreach (GUILayoutOption option in options)
            {
                switch (option.kind)
                {
                case LayoutOptionKind.FixedWidth:
                    minWidth = maxWidth = (float)option.argument;
                    stretchWidth = 0;
                    break;
                case LayoutOptionKind.FixedHeight:
                    minHeight = maxHeight = (float)option.argument;
                    stretchHeight = 0;
                    break;
                case LayoutOptionKind.MinWidth:
                    minWidth = (float)option.argument;
                    if (maxWidth < minWidth)
                        maxWidth = minWidth;
                    break;
                case LayoutOptionKind.MaxWidth:
                    maxWidth = (float)option.argument;
                    if (minWidth > maxWidth)
                        minWidth = maxWidth;
                    stretchWidth = 0;
                    break;
                case LayoutOptionKind.MinHeight:
                    minHeight = (float)option.argument;
                    if (maxHeight < minHeight)
                        maxHeight = minHeight;
                    break;
                case LayoutOptionKind.MaxHeight:
                    maxHeight = (float)option.argument;
                    if (minHeight > maxHeight)
                        minHeight = maxHeight;
                    stretchHeight = 0;
                    break;
                case LayoutOptionKind.StretchWidth:
                    stretchWidth = (int)option.argument;
                    break;
                case LayoutOptionKind.StretchHeight:
                    stretchHeight = (int)option.argument;
                    break;
                }
            }
            if (maxWidth != 0F && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0F && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        internal virtual void ApplyStyleDefaults(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0F && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0F && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        internal virtual void ArrangeVertical(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        internal virtual void ArrangeHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        internal virtual void MeasureHeight()
        {
        }

        internal virtual void MeasureWidth()
        {
        }

        // The measuring and arranging of one axis, for the bodies written once for both
        // (widthAxis false: the height).
        internal void MeasureAxis(bool widthAxis)
        {
            if (widthAxis)
                MeasureWidth();
            else
                MeasureHeight();
        }

        internal void ArrangeAxis(bool widthAxis, float position, float size)
        {
            if (widthAxis)
                ArrangeHorizontal(position, size);
            else
                ArrangeVertical(position, size);
        }

        internal ref float MinSize(bool widthAxis)
        {
            if (widthAxis)
                return ref minWidth;
            return ref minHeight;
        }

        internal ref float MaxSize(bool widthAxis)
        {
            if (widthAxis)
                return ref maxWidth;
            return ref maxHeight;
        }

        internal ref int StretchWeight(bool widthAxis)
        {
            if (widthAxis)
                return ref stretchWidth;
            return ref stretchHeight;
        }

        // The offset's side before, after and both along the axis.
        internal static int Lead(RectOffset offset, bool widthAxis)
        {
            return widthAxis ? offset.left : offset.top;
        }

        internal static int Trail(RectOffset offset, bool widthAxis)
        {
            return widthAxis ? offset.right : offset.bottom;
        }

        internal static int Span(RectOffset offset, bool widthAxis)
        {
            return widthAxis ? offset.horizontal : offset.vertical;
        }

        internal virtual RectOffset margin
        {
            get { return m_Style.margin; }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < debugIndent; ++i)
                text.Append(' ');
            text.Append(m_Style != null ? m_Style.name : "(no style)");
            text.Append(' ').Append(GetType().Name);
            text.Append(" x ").Append(rect.x).Append('-').Append(rect.xMax);
            text.Append(" y ").Append(rect.y).Append('-').Append(rect.yMax);
            text.Append(" w ").Append(minWidth).Append('-').Append(maxWidth).Append(stretchWidth != 0 ? "+" : "");
            text.Append(" h ").Append(minHeight).Append('-').Append(maxHeight).Append(stretchHeight != 0 ? "+" : "");
            return text.ToString();
        }
    }

    // An item holding an ordered list of items stacked vertically or horizontally.
    internal class LayoutGroupItem : LayoutItem
    {
        internal List<LayoutItem> items = new List<LayoutItem>();
        internal RectOffset groupMargin = new RectOffset();
        internal bool vertical = true;
        internal bool localOrigin;
        internal float itemSpacing;
        internal bool windowGroup;
        internal int windowId = -1;
        internal int cursor;
        internal int stretchCountX = 100;
        internal int stretchCountY = 100;
        internal bool heightOptionGiven;
        internal bool widthOptionGiven;
        internal float childrenMinWidth = 100F;
        internal float childrenMaxWidth = 100F;
        internal float childrenMinHeight = 100F;
        internal float childrenMaxHeight = 100F;

        public LayoutGroupItem()
            : base(0F, 0F, 0F, 0F, GUIStyle.emptyStyle)
        {
        }

        internal LayoutGroupItem(GUIStyle style, GUILayoutOption[] options)
            : base(0F, 0F, 0F, 0F, style)
        {
            if (options != null)
                ApplyLayoutOptions(options);
            RectOffset m = style.margin;
            groupMargin.left = m.left;
            groupMargin.right = m.right;
            groupMargin.top = m.top;
            groupMargin.bottom = m.bottom;
        }

        internal override RectOffset margin
        {
            get { return groupMargin; }
        }

        private bool isStyled
        {
            get { return !ReferenceEquals(style, GUIStyle.emptyStyle); }
        }

        internal override void ApplyStyleDefaults(GUIStyle style)
        {
            base.ApplyStyleDefaults(style);
            // Field initialisers have run before the base constructor reaches here.
            if (groupMargin == null)
                groupMargin = new RectOffset();
            RectOffset m = style.margin;
            groupMargin.left = m.left;
            groupMargin.right = m.right;
            groupMargin.top = m.top;
            groupMargin.bottom = m.bottom;
        }

        internal override void ApplyLayoutOptions(GUILayoutOption[] options)
        {
            if (options == null)
                return;
            base.ApplyLayoutOptions(options);
            foreach (GUILayoutOption option in options)
            {
                switch (option.kind)
                {
                case LayoutOptionKind.FixedWidth:
                case LayoutOptionKind.MinWidth:
                case LayoutOptionKind.MaxWidth:
                    widthOptionGiven = true;
                    break;
                case LayoutOptionKind.FixedHeight:
                case LayoutOptionKind.MinHeight:
                case LayoutOptionKind.MaxHeight:
                    heightOptionGiven = true;
                    break;
                case LayoutOptionKind.Spacing:
                    itemSpacing = (float)(int)option.argument;
                    break;
                }
            }
        }

        internal void AddItem(LayoutItem item)
        {
            items.Add(item);
        }

        internal void Rewind()
        {
            cursor = 0;
        }

        internal LayoutItem NextItem()
        {
            if (cursor < items.Count)
            {
                LayoutItem item = items[cursor];
                ++cursor;
                return item;
            }
            throw new ArgumentException("Getting control " + cursor + "'s position in a group with only " + items.Count + " controls when doing " + Event.current.rawType);
        }

        internal Rect PeekNextRect()
        {
            if (cursor < items.Count)
                return items[cursor].rect;
            throw new ArgumentException("Getting control " + cursor + "'s position in a group with only " + items.Count + " controls when doing " + Event.current.rawType);
        }

        internal Rect LastRect()
        {
            if (cursor == 0)
            {
                Debug.LogError("You cannot call LastReservedRect before any control has been reserved in this group.");
                return placeholderRect;
            }
            if (cursor <= items.Count)
                return items[cursor - 1].rect;
            Debug.LogError("Getting the last rect of control " + cursor + " in a group with only " + items.Count + " controls when doing " + Event.current.type);
            return placeholderRect;
        }

        internal override void MeasureWidth()
        {
            MeasureGroup(true);
        }

        internal override void MeasureHeight()
        {
            MeasureGroup(false);
        }

        // Both axes in one body (widthAxis false: the height). Along the axis the children stack
        // with the larger of two facing margins between them; across it the group takes its
        // largest child. Across the width a child counts with its side margins and the smallest
        // margins are taken off again; across the height margins do not count.
        private void MeasureGroup(bool widthAxis)
        {
            RectOffset padding = style.padding;
            ref float min = ref MinSize(widthAxis);
            ref float max = ref MaxSize(widthAxis);
            ref int stretch = ref StretchWeight(widthAxis);
            if (items.Count == 0)
            {
                min = max = (float)Span(padding, widthAxis);
                return;
            }
            ref float childrenMin = ref ChildrenMinSize(widthAxis);
            ref float childrenMax = ref ChildrenMaxSize(widthAxis);
            ref int stretchCount = ref StretchCount(widthAxis);
            childrenMin = 0F;
            childrenMax = 0F;
            int lead = 0;
            int trail = 0;
            stretchCount = 0;
            bool first = true;
            if (widthAxis == vertical)
            {
                foreach (LayoutItem child in items)
                {
                    child.MeasureAxis(widthAxis);
                    RectOffset m = child.margin;
                    if (!child.isSpacer)
                    {
                        if (first)
                        {
                            lead = Lead(m, widthAxis);
                            trail = Trail(m, widthAxis);
                            first = false;
                        }
                        else
                        {
                            lead = Min(Lead(m, widthAxis), lead);
                            trail = Min(Trail(m, widthAxis), trail);
                        }
                        if (widthAxis)
                        {
                            childrenMin = Max(child.minWidth + (float)m.horizontal, childrenMin);
                            childrenMax = Max(child.maxWidth + (float)m.horizontal, childrenMax);
                        }
                        else
                        {
                            childrenMin = Max(child.minHeight, childrenMin);
                            childrenMax = Max(child.maxHeight, childrenMax);
                        }
                    }
                    stretchCount += child.StretchWeight(widthAxis);
                }
                if (widthAxis)
                {
                    childrenMin -= (float)(lead + trail);
                    childrenMax -= (float)(lead + trail);
                }
            }
            else
            {
                int last = 0;
                foreach (LayoutItem child in items)
                {
                    child.MeasureAxis(widthAxis);
                    RectOffset m = child.margin;
                    if (!child.isSpacer)
                    {
                        float gap;
                        if (first)
                        {
                            gap = 0F;
                            first = false;
                        }
                        else
                        {
                            gap = (float)Max(last, Lead(m, widthAxis));
                        }
                        childrenMin += child.MinSize(widthAxis) + itemSpacing + gap;
                        childrenMax += child.MaxSize(widthAxis) + itemSpacing + gap;
                        last = Trail(m, widthAxis);
                    }
                    else
                    {
                        childrenMin += child.MinSize(widthAxis);
                        childrenMax += child.MaxSize(widthAxis);
                    }
                    stretchCount += child.StretchWeight(widthAxis);
                }
                childrenMin -= itemSpacing;
                childrenMax -= itemSpacing;
                lead = Lead(items[0].margin, widthAxis);
                trail = last;
            }
            float leadPadding;
            float trailPadding;
            // A size option on the other axis keeps the padding as a style does.
            if (isStyled || (widthAxis ? heightOptionGiven : widthOptionGiven))
            {
                leadPadding = (float)Max(Lead(padding, widthAxis), lead);
                trailPadding = (float)Max(Trail(padding, widthAxis), trail);
            }
            else
            {
                leadPadding = 0F;
                trailPadding = 0F;
                SetGroupMargins(widthAxis, lead, trail);
            }
            min = Max(min, childrenMin + leadPadding + trailPadding);
            if (max == 0F)
            {
                stretch += stretchCount + ((widthAxis ? style.stretchWidth : style.stretchHeight) ? 1 : 0);
                max = childrenMax + leadPadding + trailPadding;
            }
            else
            {
                stretch = 0;
            }
            max = Max(max, min);
            float fixedSize = widthAxis ? style.fixedWidth : style.fixedHeight;
            if (fixedSize != 0F)
            {
                min = max = fixedSize;
                stretch = 0;
            }
        }

        // Halves go to the even neighbour.
        internal static float RoundEven(float v)
        {
            return (float)Math.Round((double)v, MidpointRounding.ToEven);
        }

        internal override void ArrangeHorizontal(float x, float width)
        {
            base.ArrangeHorizontal(x, width);
            ArrangeGroup(true, x, width);
        }

        internal override void ArrangeVertical(float y, float height)
        {
            base.ArrangeVertical(y, height);
            ArrangeGroup(false, y, height);
        }

        // Both axes in one body. Across the axis each child spans the group less its margins (or
        // the padding where larger); along it the children share the room between their minimum
        // and maximum sizes, stretching ones take what is left, and each lands on a whole position.
        private void ArrangeGroup(bool widthAxis, float position, float size)
        {
            if (items.Count == 0)
                return;
            if (localOrigin)
                position = 0F;
            RectOffset padding = style.padding;
            if (widthAxis == vertical)
            {
                if (isStyled)
                {
                    foreach (LayoutItem child in items)
                    {
                        RectOffset m = child.margin;
                        float leadMargin = (float)Max(Lead(m, widthAxis), Lead(padding, widthAxis));
                        float childPosition = position + leadMargin;
                        float childSize = size - (float)Max(Trail(m, widthAxis), Trail(padding, widthAxis)) - leadMargin;
                        child.ArrangeAxis(widthAxis, childPosition, child.StretchWeight(widthAxis) != 0 ? childSize : Clamp(childSize, child.MinSize(widthAxis), child.MaxSize(widthAxis)));
                    }
                }
                else
                {
                    float groupPosition = position - (float)Lead(groupMargin, widthAxis);
                    float groupSize = size + (float)Span(groupMargin, widthAxis);
                    foreach (LayoutItem child in items)
                    {
                        RectOffset m = child.margin;
                        float childPosition = groupPosition + (float)Lead(m, widthAxis);
                        float childSize = groupSize - (float)Span(m, widthAxis);
                        child.ArrangeAxis(widthAxis, childPosition, child.StretchWeight(widthAxis) != 0 ? childSize : Clamp(childSize, child.MinSize(widthAxis), child.MaxSize(widthAxis)));
                    }
                }
                return;
            }
            if (isStyled)
            {
                int leadMargin = Max(Lead(padding, widthAxis), Lead(items[0].margin, widthAxis));
                int trailMargin = Max(Trail(padding, widthAxis), Trail(items[items.Count - 1].margin, widthAxis));
                position += (float)leadMargin;
                size -= (float)(trailMargin + leadMargin);
            }
            float childrenMin = ChildrenMinSize(widthAxis);
            float childrenMax = ChildrenMaxSize(widthAxis);
            int stretchCount = StretchCount(widthAxis);
            float free = size - itemSpacing * (float)(items.Count - 1);
            float t = 0F;
            if (childrenMin != childrenMax)
                t = Clamp((free - childrenMin) / (childrenMax - childrenMin), 0F, 1F);
            float extra = 0F;
            if (free > childrenMax && stretchCount > 0)
                extra = (free - childrenMax) / (float)stretchCount;
            int last = 0;
            bool first = true;
            foreach (LayoutItem child in items)
            {
                float childSize = child.MinSize(widthAxis) + (child.MaxSize(widthAxis) - child.MinSize(widthAxis)) * t + extra * (float)child.StretchWeight(widthAxis);
                if (!child.isSpacer)
                {
                    RectOffset m = child.margin;
                    int lead = 0;
                    if (first)
                        first = false;
                    else
                        lead = Lead(m, widthAxis);
                    position += (float)Max(last, lead);
                    last = Trail(m, widthAxis);
                }
                child.ArrangeAxis(widthAxis, RoundEven(position), RoundEven(childSize));
                position += childSize + itemSpacing;
            }
        }

        private ref float ChildrenMinSize(bool widthAxis)
        {
            if (widthAxis)
                return ref childrenMinWidth;
            return ref childrenMinHeight;
        }

        private ref float ChildrenMaxSize(bool widthAxis)
        {
            if (widthAxis)
                return ref childrenMaxWidth;
            return ref childrenMaxHeight;
        }

        private ref int StretchCount(bool widthAxis)
        {
            if (widthAxis)
                return ref stretchCountX;
            return ref stretchCountY;
        }

        private void SetGroupMargins(bool widthAxis, int lead, int trail)
        {
            if (widthAxis)
            {
                groupMargin.left = lead;
                groupMargin.right = trail;
            }
            else
            {
                groupMargin.top = lead;
                groupMargin.bottom = trail;
            }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            string indent = new string(' ', debugIndent);
            text.Append(indent).Append(base.ToString()).Append(" children h ").Append(childrenMinHeight).Append(" {\n");
            debugIndent += 4;
            foreach (LayoutItem child in items)
                text.Append(child.ToString()).Append('\n');
            debugIndent -= 4;
            text.Append(indent).Append('}');
            return text.ToString();
        }
    }

    // Content whose height follows its arranged width (word-wrapped text).
    internal sealed class WrappedTextItem : LayoutItem
    {
        private GUIContent measuredContent;
        private float optionMinHeight;
        private float optionMaxHeight;

        internal WrappedTextItem(GUIStyle style, GUIContent content, GUILayoutOption[] options)
            : base(0F, 0F, 0F, 0F, style)
        {
            measuredContent = new GUIContent(content);
            ApplyLayoutOptions(options);
            optionMinHeight = minHeight;
            optionMaxHeight = maxHeight;
        }

        internal override void MeasureWidth()
        {
            if (minWidth != 0F && maxWidth != 0F)
                return;
            float lo;
            float hi;
            style.CalcMinMaxWidth(measuredContent, out lo, out hi);
            if (minWidth == 0F)
                minWidth = lo;
            if (maxWidth == 0F)
                maxWidth = hi;
        }

        internal override void MeasureHeight()
        {
            if (optionMinHeight != 0F && optionMaxHeight != 0F)
                return;
            float h = style.CalcHeight(measuredContent, rect.width);
            minHeight = optionMinHeight == 0F ? h : optionMinHeight;
            maxHeight = optionMaxHeight == 0F ? h : optionMaxHeight;
        }
    }

    // An item whose height is its arranged width divided by a fixed ratio.
    internal sealed class AspectItem : LayoutItem
    {
        private float aspectRatio;

        internal AspectItem(float aspect, GUILayoutOption[] options)
            : base(0F, 0F, 0F, 0F, GUIStyle.emptyStyle)
        {
            aspectRatio = aspect;
            ApplyLayoutOptions(options);
        }

        internal override void MeasureHeight()
        {
            minHeight = maxHeight = rect.width / aspectRatio;
        }
    }
    // The group of a scroll view: it measures its content freely and arranges it in a view that
    // may be smaller, showing a bar where the content does not fit.
    internal sealed class ScrollGroupItem : LayoutGroupItem
    {
        internal GUIStyle horizontalBarStyle;
        internal GUIStyle verticalBarStyle;
        internal float contentMinWidth;
        internal float contentMaxWidth;
        internal float contentMinHeight;
        internal float contentMaxHeight;
        internal float viewWidth;
        internal float viewHeight;
        internal bool scrollsHorizontally;
        internal bool scrollsVertically;
        internal bool showsHorizontalBar;
        internal bool showsVerticalBar;

        public ScrollGroupItem()
        {
            scrollsHorizontally = true;
            scrollsVertically = true;
        }

        // What a scroll area sets on its group in the layout event.
        internal void SetUpForScrollArea(bool alwaysHorizontal, bool alwaysVertical, GUIStyle horizontalBar, GUIStyle verticalBar, GUILayoutOption[] options)
        {
            localOrigin = true;
            vertical = true;
            stretchWidth = 1;
            stretchHeight = 1;
            verticalBarStyle = verticalBar;
            horizontalBarStyle = horizontalBar;
            showsVerticalBar = alwaysVertical;
            showsHorizontalBar = alwaysHorizontal;
            ApplyLayoutOptions(options);
        }

        internal override void MeasureWidth()
        {
            float savedMin = minWidth;
            float savedMax = maxWidth;
            if (scrollsHorizontally)
            {
                minWidth = 0F;
                maxWidth = 0F;
            }
            base.MeasureWidth();
            contentMinWidth = minWidth;
            contentMaxWidth = maxWidth;
            if (!scrollsHorizontally)
                return;
            if (minWidth > 32F)
                minWidth = 32F;
            if (savedMin != 0F)
                minWidth = savedMin;
            if (savedMax != 0F)
            {
                maxWidth = savedMax;
                stretchWidth = 0;
            }
        }

        internal override void ArrangeHorizontal(float x, float width)
        {
            float cw = width;
            if (showsVerticalBar)
                cw = width - verticalBarStyle.fixedWidth - (float)verticalBarStyle.margin.left;
            if (scrollsHorizontally && cw < contentMinWidth)
            {
                showsHorizontalBar = true;
                minWidth = contentMinWidth;
                maxWidth = contentMaxWidth;
                base.ArrangeHorizontal(x, contentMinWidth);
                rect.width = width;
                viewWidth = contentMinWidth;
                return;
            }
            showsHorizontalBar = false;
            if (scrollsHorizontally)
            {
                minWidth = contentMinWidth;
                maxWidth = contentMaxWidth;
            }
            base.ArrangeHorizontal(x, cw);
            rect.width = width;
            viewWidth = cw;
        }

        internal override void MeasureHeight()
        {
            float savedMin = minHeight;
            float savedMax = maxHeight;
            if (scrollsVertically)
            {
                minHeight = 0F;
                maxHeight = 0F;
            }
            base.MeasureHeight();
            contentMinHeight = minHeight;
            contentMaxHeight = maxHeight;
            if (showsHorizontalBar)
            {
                float bar = horizontalBarStyle.fixedHeight + (float)horizontalBarStyle.margin.top;
                minHeight += bar;
                maxHeight += bar;
            }
            if (!scrollsVertically)
                return;
            if (minHeight > 32F)
                minHeight = 32F;
            if (savedMin != 0F)
                minHeight = savedMin;
            if (savedMax != 0F)
            {
                maxHeight = savedMax;
                stretchHeight = 0;
            }
        }

        internal override void ArrangeVertical(float y, float height)
        {
            float ah = height;
            if (showsHorizontalBar)
                ah = height - horizontalBarStyle.fixedHeight - (float)horizontalBarStyle.margin.top;
            if (scrollsVertically && ah < contentMinHeight)
            {
                if (!showsHorizontalBar && !showsVerticalBar)
                {
                    // Narrow the content by the bar's room and measure heights that follow the width again.
                    viewWidth = Max(rect.width - verticalBarStyle.fixedWidth - (float)verticalBarStyle.margin.left, contentMinWidth);
                    float fullWidth = rect.width;
                    ArrangeHorizontal(rect.x, viewWidth);
                    MeasureHeight();
                    rect.width = fullWidth;
                }
                float savedMin = minHeight;
                float savedMax = maxHeight;
                minHeight = contentMinHeight;
                maxHeight = contentMaxHeight;
                base.ArrangeVertical(y, contentMinHeight);
                minHeight = savedMin;
                maxHeight = savedMax;
                rect.height = height;
                viewHeight = contentMinHeight;
                return;
            }
            if (scrollsVertically)
            {
                minHeight = contentMinHeight;
                maxHeight = contentMaxHeight;
            }
            base.ArrangeVertical(y, ah);
            rect.height = height;
            viewHeight = ah;
        }
    }

    // A grid of equal cells sized from its contents, its style and its options.
    internal sealed class ChoiceGridItem : LayoutItem
    {
        internal int cellCount;
        internal int columns;
        internal float minCellWidth = -1F;
        internal float maxCellWidth = -1F;
        internal float minCellHeight = -1F;
        internal float maxCellHeight = -1F;

        internal ChoiceGridItem(GUIContent[] contents, int columns, GUIStyle style, GUILayoutOption[] options)
            : base(0F, 0F, 0F, 0F, GUIStyle.emptyStyle)
        {
            cellCount = contents.Length;
            this.columns = columns;
            ApplyStyleDefaults(style);
            ApplyLayoutOptions(options);
            // No columns (or a negative count) keep the limits: the grid itself logs and draws nothing.
            if (columns <= 0 || cellCount == 0)
                return;
            int rows = RowCount;
            RectOffset m = style.margin;
            float hs = (float)(Max(m.left, m.right) * (columns - 1));
            float vs = (float)(Max(m.top, m.bottom) * (rows - 1));
            if (style.fixedWidth != 0F)
                minCellWidth = maxCellWidth = style.fixedWidth;
            if (style.fixedHeight != 0F)
                minCellHeight = maxCellHeight = style.fixedHeight;
            if (minCellWidth == -1F)
            {
                if (minWidth != 0F)
                    minCellWidth = (minWidth - hs) / (float)columns;
                if (maxWidth != 0F)
                    maxCellWidth = (maxWidth - hs) / (float)columns;
            }
            if (minCellHeight == -1F)
            {
                if (minHeight != 0F)
                    minCellHeight = (minHeight - vs) / (float)rows;
                if (maxHeight != 0F)
                    maxCellHeight = (maxHeight - vs) / (float)rows;
            }
            if (minCellWidth == -1F || maxCellWidth == -1F || minCellHeight == -1F || maxCellHeight == -1F)
            {
                float cw = 0F;
                float ch = 0F;
                foreach (GUIContent content in contents)
                {
                    Vector2 size = style.CalcSize(content);
                    cw = Max(size.x, cw);
                    ch = Max(size.y, ch);
                }
                if (minCellWidth == -1F)
                    minCellWidth = maxCellWidth != -1F ? Min(cw, maxCellWidth) : cw;
                if (maxCellWidth == -1F)
                    maxCellWidth = minCellWidth != -1F ? Max(cw, minCellWidth) : cw;
                if (minCellHeight == -1F)
                    minCellHeight = maxCellHeight != -1F ? Min(ch, maxCellHeight) : ch;
                if (maxCellHeight == -1F)
                {
                    if (minCellHeight != -1F)
                        maxHeight = Max(maxHeight, minCellHeight);
                    maxCellHeight = maxHeight;
                }
            }
            minWidth = minCellWidth * (float)columns + hs;
            maxWidth = maxCellWidth * (float)columns + hs;
            minHeight = minCellHeight * (float)rows + vs;
            maxHeight = maxCellHeight * (float)rows + vs;
        }

        internal int RowCount
        {
            get { return cellCount / columns + (cellCount % columns != 0 ? 1 : 0); }
        }

        internal static Rect ReserveGridRect(GUIContent[] contents, int columns, GUIStyle style, GUILayoutOption[] options)
        {
            EventType type = Event.current.type;
            if (type == EventType.Layout)
            {
                GUILayoutUtility.currentGroup.AddItem(new ChoiceGridItem(contents, columns, style, options));
                return new Rect(0F, 0F, 0F, 0F);
            }
            if (type == EventType.Used)
                return placeholderRect;
            return GUILayoutUtility.currentGroup.NextItem().rect;
        }
    }
}
