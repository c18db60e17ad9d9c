using System;

namespace VeltoEngine
{
    // How DrawImage fits an image into its rectangle.
    public enum ImageScaling
    {
        Stretch = 0,
        Crop = 1,
        Fit = 2,
    }

    // The immediate-mode controls written in script code: the hold button, images, button strips,
    // choice grids, sliders and scroll bars.
    public partial class GUI
    {
        // The scroll bar whose step button repeated last (0: none); one bar repeats at a time.
        private static int s_RepeatScrollerId;

        // Derived cell styles of a strip: the skin's names of its own styles with these endings.
        internal const string kFirstCellSuffix = "left";
        internal const string kMiddleCellSuffix = "mid";
        internal const string kLastCellSuffix = "right";

        // Part styles of a scroll bar found by name from the bar style's name.
        private const string kScrollbarThumbSuffix = "thumb";
        private const string kScrollbarLeftSuffix = "leftbutton";
        private const string kScrollbarRightSuffix = "rightbutton";
        private const string kScrollbarUpSuffix = "upbutton";
        private const string kScrollbarDownSuffix = "downbutton";

        // A held step button steps at once, after this delay, then at the repeat interval.
        private const double kFirstStepDelayMs = 250.0;
        private const double kStepRepeatMs = 30.0;

        internal static int holdButtonHint
        {
            get { return s_RepeatButtonHash; }
        }

        internal static int choiceGridHint
        {
            get { return s_ButtonGridHash; }
        }

        internal static int sliderHint
        {
            get { return s_SliderHash; }
        }

        internal static float scrollStep
        {
            get { return s_ScrollStepSize; }
            set { s_ScrollStepSize = value; }
        }

        internal static int repeatScrollerId
        {
            get { return s_RepeatScrollerId; }
            set { s_RepeatScrollerId = value; }
        }

        // ---- hold button

        public static bool HoldButton(Rect position, string text)
        {
            return DoHoldButton(position, GUIContent.Scratch(text), s_Skin.buttonStyle, FocusType.Native);
        }

        public static bool HoldButton(Rect position, Texture image)
        {
            return DoHoldButton(position, GUIContent.Scratch(image), s_Skin.buttonStyle, FocusType.Native);
        }

        public static bool HoldButton(Rect position, GUIContent content)
        {
            return DoHoldButton(position, content, s_Skin.buttonStyle, FocusType.Native);
        }

        public static bool HoldButton(Rect position, string text, GUIStyle style)
        {
            return DoHoldButton(position, GUIContent.Scratch(text), style, FocusType.Native);
        }

        public static bool HoldButton(Rect position, Texture image, GUIStyle style)
        {
            return DoHoldButton(position, GUIContent.Scratch(image), style, FocusType.Native);
        }

        public static bool HoldButton(Rect position, GUIContent content, GUIStyle style)
        {
            return DoHoldButton(position, content, style, FocusType.Native);
        }

        // True on every repaint while held with the pointer over the button, and on a release over it.
        internal static bool DoHoldButton(Rect position, GUIContent content, GUIStyle style, FocusType focus)
        {
            GUIUtility.RequireGUIContext();
            int id = GUIUtility.GetControlID(holdButtonHint, focus, position);
            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(current.mousePosition))
                {
                    GUIUtility.hotControlId = id;
                    current.Use();
                }
                return false;
            case EventType.MouseUp:
                if (GUIUtility.hotControlId != id)
                    return false;
                GUIUtility.hotControlId = 0;
                current.Use();
                return position.Contains(current.mousePosition);
            case EventType.Repaint:
                style.Draw(position, content, id);
                return GUIUtility.hotControlId == id && position.Contains(current.mousePosition);
            }
            return false;
        }

        // ---- images

        public static void DrawImage(Rect position, Texture image)
        {
            DrawImage(position, image, ImageScaling.Stretch, true, 0F);
        }

        public static void DrawImage(Rect position, Texture image, ImageScaling scaling)
        {
            DrawImage(position, image, scaling, true, 0F);
        }

        public static void DrawImage(Rect position, Texture image, ImageScaling scaling, bool alphaBlend)
        {
            DrawImage(position, image, scaling, alphaBlend, 0F);
        }

        public static void DrawImage(Rect position, Texture image, ImageScaling scaling, bool alphaBlend, float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            InternalDrawTextureArguments arguments;
            if (ImageDrawArguments(position, image, scaling, alphaBlend, imageAspect, out arguments))
                Graphics.DrawTexture(ref arguments);
        }

        // The draw record of an image; false (nothing to draw) for a null texture, which logs, or an
        // unknown scaling. An aspect of 0 takes the texture's own.
        internal static bool ImageDrawArguments(Rect position, Texture image, ImageScaling scaling, bool alphaBlend, float imageAspect,
                                                out InternalDrawTextureArguments arguments)
        {
            arguments = new InternalDrawTextureArguments();
            if (image == null)
            {
                Debug.LogError("DrawImage: the texture is null");
                return false;
            }
            if (imageAspect == 0F)
                imageAspect = (float)image.width / (float)image.height;
            arguments = ImageDrawRecord(image, alphaBlend);
            return ScaledImageRects(position, scaling, imageAspect, out arguments.screenRect, out arguments.sourceRect);
        }

        public static void DrawImageRegion(Rect position, Texture image, Rect texCoords)
        {
            DrawImageRegion(position, image, texCoords, true);
        }

        // A null texture goes on to the draw call, which refuses it with a log line.
        public static void DrawImageRegion(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            InternalDrawTextureArguments arguments = ImageDrawRecord(image, alphaBlend);
            arguments.screenRect = position;
            arguments.sourceRect = texCoords;
            Graphics.DrawTexture(ref arguments);
        }

        private static InternalDrawTextureArguments ImageDrawRecord(Texture image, bool alphaBlend)
        {
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.texture = image;
            arguments.color = color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            return arguments;
        }

        // The destination and source rectangles of an image of the given aspect drawn into position;
        // false, both empty, for an unknown scaling.
        public static bool ScaledImageRects(Rect position, ImageScaling scaling, float imageAspect, out Rect screenRect, out Rect sourceRect)
        {
            screenRect = new Rect();
            sourceRect = new Rect();
            float destinationAspect = position.width / position.height;
            switch (scaling)
            {
            case ImageScaling.Stretch:
                screenRect = position;
                sourceRect = new Rect(0F, 0F, 1F, 1F);
                return true;
            case ImageScaling.Crop:
                screenRect = position;
                if (imageAspect < destinationAspect)
                {
                    float s = imageAspect / destinationAspect;
                    sourceRect = new Rect(0F, (1F - s) * 0.5F, 1F, s);
                }
                else
                {
                    float s = destinationAspect / imageAspect;
                    sourceRect = new Rect(0.5F - s * 0.5F, 0F, s, 1F);
                }
                return true;
            case ImageScaling.Fit:
                sourceRect = new Rect(0F, 0F, 1F, 1F);
                if (imageAspect < destinationAspect)
                {
                    float s = imageAspect / destinationAspect;
                    screenRect = new Rect(position.x + position.width * (1F - s) * 0.5F, position.y, s * position.width, position.height);
                }
                else
                {
                    float s = destinationAspect / imageAspect;
                    screenRect = new Rect(position.x, position.y + position.height * (1F - s) * 0.5F, position.width, s * position.height);
                }
                return true;
            }
            return false;
        }

        // ---- button strips and choice grids

        public static int ButtonStrip(Rect position, int selected, string[] texts)
        {
            return ButtonStrip(position, selected, GUIContent.ContentsFor(texts), s_Skin.buttonStyle);
        }

        public static int ButtonStrip(Rect position, int selected, Texture[] images)
        {
            return ButtonStrip(position, selected, GUIContent.ContentsFor(images), s_Skin.buttonStyle);
        }

        public static int ButtonStrip(Rect position, int selected, GUIContent[] contents)
        {
            return ButtonStrip(position, selected, contents, s_Skin.buttonStyle);
        }

        public static int ButtonStrip(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return ButtonStrip(position, selected, GUIContent.ContentsFor(texts), style);
        }

        public static int ButtonStrip(Rect position, int selected, Texture[] images, GUIStyle style)
        {
            return ButtonStrip(position, selected, GUIContent.ContentsFor(images), style);
        }

        public static int ButtonStrip(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first;
            GUIStyle middle;
            GUIStyle last;
            ResolveCellStyles(ref style, out first, out middle, out last, kFirstCellSuffix, kMiddleCellSuffix, kLastCellSuffix);
            return DoChoiceGrid(position, selected, contents, contents.Length, style, first, middle, last);
        }

        public static int ChoiceGrid(Rect position, int selected, string[] texts, int columns)
        {
            return ChoiceGrid(position, selected, GUIContent.ContentsFor(texts), columns, null);
        }

        public static int ChoiceGrid(Rect position, int selected, Texture[] images, int columns)
        {
            return ChoiceGrid(position, selected, GUIContent.ContentsFor(images), columns, null);
        }

        public static int ChoiceGrid(Rect position, int selected, GUIContent[] contents, int columns)
        {
            return ChoiceGrid(position, selected, contents, columns, null);
        }

        public static int ChoiceGrid(Rect position, int selected, string[] texts, int columns, GUIStyle style)
        {
            return ChoiceGrid(position, selected, GUIContent.ContentsFor(texts), columns, style);
        }

        public static int ChoiceGrid(Rect position, int selected, Texture[] images, int columns, GUIStyle style)
        {
            return ChoiceGrid(position, selected, GUIContent.ContentsFor(images), columns, style);
        }

        public static int ChoiceGrid(Rect position, int selected, GUIContent[] contents, int columns, GUIStyle style)
        {
            if (style == null)
                style = s_Skin.buttonStyle;
            return DoChoiceGrid(position, selected, contents, columns, style, style, style, style);
        }

        // The first, middle and last cell styles: named after the base style with the suffixes, the
        // middle falling back to the base, the ends to the middle.
        internal static void ResolveCellStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle middle, out GUIStyle last,
                                               string firstSuffix, string middleSuffix, string lastSuffix)
        {
            GUISkin skin = guiSkin;
            if (style == null)
                style = skin.buttonStyle;
            string baseName = style.name;
            middle = skin.TryStyleNamed(baseName + middleSuffix);
            if (middle == null)
                middle = style;
            first = skin.TryStyleNamed(baseName + firstSuffix);
            if (first == null)
                first = middle;
            last = skin.TryStyleNamed(baseName + lastSuffix);
            if (last == null)
                last = middle;
        }

        private static int MaxCellMargin(int a, int b)
        {
            return a > b ? a : b;
        }

        // The room between the cells of one row: neighbouring margins overlap.
        internal static int TotalCellSpacing(int columns, GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            if (columns < 2)
                return 0;
            if (columns == 2)
                return MaxCellMargin(first.margin.right, last.margin.left);
            int middleSpacing = MaxCellMargin(middle.margin.left, middle.margin.right);
            return MaxCellMargin(first.margin.right, middle.margin.left) + MaxCellMargin(middle.margin.right, last.margin.left) + middleSpacing * (columns - 3);
        }

        internal static int DoChoiceGrid(Rect position, int selected, GUIContent[] contents, int columns, GUIStyle style,
                                         GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            GUIUtility.RequireGUIContext();
            int count = contents.Length;
            if (count == 0)
                return selected;
            if (columns <= 0)
            {
                Debug.LogError("A choice grid needs at least one column; the selection is kept.");
                return selected;
            }
            int id = GUIUtility.GetControlID(choiceGridHint, FocusType.Native, position);
            int rows = count / columns + (count % columns != 0 ? 1 : 0);
            float horizontalSpacing = (float)TotalCellSpacing(columns, style, first, middle, last);
            float verticalSpacing = (float)(MaxCellMargin(style.margin.top, style.margin.bottom) * (rows - 1));
            float cellWidth = (position.width - horizontalSpacing) / (float)columns;
            float cellHeight = (position.height - verticalSpacing) / (float)rows;
            if (style.fixedWidth != 0F)
                cellWidth = style.fixedWidth;
            if (style.fixedHeight != 0F)
                cellHeight = style.fixedHeight;

            Event current = Event.current;
            switch (current.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(current.mousePosition))
                {
                    Rect[] rects = CellRects(position, count, columns, cellWidth, cellHeight, style, first, middle, last, false);
                    if (CellAtPoint(rects, current.mousePosition, true) != -1)
                    {
                        GUIUtility.hotControlId = id;
                        current.Use();
                    }
                }
                break;
            case EventType.MouseDrag:
                if (GUIUtility.hotControlId == id)
                    current.Use();
                break;
            case EventType.MouseUp:
                if (GUIUtility.hotControlId == id)
                {
                    GUIUtility.hotControlId = 0;
                    current.Use();
                    Rect[] rects = CellRects(position, count, columns, cellWidth, cellHeight, style, first, middle, last, false);
                    changed = true;
                    return CellAtPoint(rects, current.mousePosition, true);
                }
                break;
            case EventType.Repaint:
                DrawChoiceGrid(position, id, selected, contents, columns, cellWidth, cellHeight, style, first, middle, last);
                break;
            }
            return selected;
        }

        private static void DrawChoiceGrid(Rect position, int id, int selected, GUIContent[] contents, int columns, float cellWidth,
                                           float cellHeight, GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            int count = contents.Length;
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
            try
            {
                Rect local = new Rect(0F, 0F, position.width, position.height);
                Event current = Event.current;
                int hot = GUIUtility.hotControlId;
                Rect[] rects = CellRects(local, count, columns, cellWidth, cellHeight, style, first, middle, last, false);
                int hover = CellAtPoint(rects, current.mousePosition, hot == id);
                GUIUtility.mouseUsed = GUIUtility.mouseUsed || local.Contains(current.mousePosition);
                bool isEnabled = enabled;
                bool hoverAllowed = (isEnabled || hot == id) && (hot == id || hot == 0);
                for (int i = 0; i < count; ++i)
                {
                    if (i == selected)
                        continue;
                    ChoiceCellStyle(i, count, style, first, middle, last).Draw(rects[i], contents[i], i == hover && hoverAllowed, hot == id && isEnabled, false, false);
                }
                // The selected cell last, so that it overlaps its neighbours.
                if (selected >= 0 && selected < count)
                    ChoiceCellStyle(selected, count, style, first, middle, last).Draw(rects[selected], contents[selected], selected == hover && hoverAllowed, hot == id, true, false);
                if (hover >= 0)
                    tooltip = contents[hover].tooltip;
            }
            finally
            {
                GUIClip.Pop();
            }
        }

        private static GUIStyle ChoiceCellStyle(int index, int count, GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            if (count == 1)
                return style;
            if (index == count - 1)
                return last;
            return index == 0 ? first : middle;
        }

        // One rectangle per cell, row by row; cell edges round half to even so neighbours meet.
        internal static Rect[] CellRects(Rect position, int count, int columns, float cellWidth, float cellHeight, GUIStyle style,
                                         GUIStyle first, GUIStyle middle, GUIStyle last, bool addBorders)
        {
            Rect[] rects = new Rect[count];
            float x = position.xMin;
            float y = position.yMin;
            int column = 0;
            GUIStyle currentStyle = count > 1 ? first : style;
            float rowSpacing = (float)MaxCellMargin(style.margin.top, style.margin.bottom);
            for (int i = 0; i < count; ++i)
            {
                Rect r = new Rect(x, y, cellWidth, cellHeight);
                if (addBorders)
                    r = currentStyle.margin.Add(r);
                float left = Mathf.Round(r.x);
                float right = Mathf.Round(r.xMax);
                r.width = right - left;
                r.x = left;
                rects[i] = r;
                GUIStyle next = i == count - 2 ? last : middle;
                float spacing = (float)MaxCellMargin(currentStyle.margin.right, next.margin.left);
                x = x + cellWidth + spacing;
                column = column + 1;
                if (column >= columns)
                {
                    column = 0;
                    y = y + cellHeight + rowSpacing;
                    x = position.xMin;
                }
            }
            return rects;
        }

        // The cell containing the point; otherwise -1, or with findNearest the nearest cell (the first of equals).
        internal static int CellAtPoint(Rect[] rects, Vector2 point, bool findNearest)
        {
            for (int i = 0; i < rects.Length; ++i)
            {
                if (rects[i].Contains(point))
                    return i;
            }
            if (!findNearest)
                return -1;
            int best = -1;
            float bestDistance = 10000000F;
            for (int i = 0; i < rects.Length; ++i)
            {
                Rect r = rects[i];
                float nx = Mathf.Clamp(point.x, r.xMin, r.xMax);
                float ny = Mathf.Clamp(point.y, r.yMin, r.yMax);
                float dx = point.x - nx;
                float dy = point.y - ny;
                float distance = dx * dx + dy * dy;
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = i;
                }
            }
            return best;
        }

        // ---- sliders

        public static float HSlider(Rect position, float value, float leftValue, float rightValue)
        {
            GUISkin skin = guiSkin;
            return HSlider(position, value, leftValue, rightValue, skin.horizontalSliderStyle, skin.horizontalSliderThumbStyle);
        }

        public static float HSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(sliderHint, FocusType.Native, position);
            return SliderCore(position, value, 0F, leftValue, rightValue, slider, thumb, true, id);
        }

        public static float VSlider(Rect position, float value, float topValue, float bottomValue)
        {
            GUISkin skin = guiSkin;
            return VSlider(position, value, topValue, bottomValue, skin.verticalSliderStyle, skin.verticalSliderThumbStyle);
        }

        public static float VSlider(Rect position, float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(sliderHint, FocusType.Native, position);
            return SliderCore(position, value, 0F, topValue, bottomValue, slider, thumb, false, id);
        }

        public static float SliderCore(Rect position, float value, float size, float start, float end, GUIStyle slider,
                                       GUIStyle thumb, bool horizontal, int id)
        {
            GUIUtility.RequireGUIContext();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horizontal, id).Run();
        }

        // ---- scroll bars

        public static float HScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            GUISkin skin = guiSkin;
            return ScrollbarCore(position, value, size, leftValue, rightValue, skin.horizontalScrollbarStyle, skin.horizontalScrollbarThumbStyle,
                                 skin.horizontalScrollbarLeftButtonStyle, skin.horizontalScrollbarRightButtonStyle, true);
        }

        public static float HScrollbar(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style)
        {
            return StyledScrollbar(position, value, size, leftValue, rightValue, style, kScrollbarLeftSuffix, kScrollbarRightSuffix, true);
        }

        public static float VScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            GUISkin skin = guiSkin;
            return ScrollbarCore(position, value, size, topValue, bottomValue, skin.verticalScrollbarStyle, skin.verticalScrollbarThumbStyle,
                                 skin.verticalScrollbarUpButtonStyle, skin.verticalScrollbarDownButtonStyle, false);
        }

        public static float VScrollbar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle style)
        {
            return StyledScrollbar(position, value, size, topValue, bottomValue, style, kScrollbarUpSuffix, kScrollbarDownSuffix, false);
        }

        // The thumb and the step buttons are the skin's styles named after the bar's style.
        private static float StyledScrollbar(Rect position, float value, float size, float start, float end, GUIStyle style,
                                             string firstSuffix, string secondSuffix, bool horizontal)
        {
            GUISkin skin = guiSkin;
            string name = style.name;
            return ScrollbarCore(position, value, size, start, end, style, skin.StyleNamed(name + kScrollbarThumbSuffix),
                                 skin.StyleNamed(name + firstSuffix), skin.StyleNamed(name + secondSuffix), horizontal);
        }

        // A slider between two step buttons; the first button moves towards leftValue.
        public static float ScrollbarCore(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle bar,
                                          GUIStyle thumb, GUIStyle firstButton, GUIStyle secondButton, bool horizontal)
        {
            GUIUtility.RequireGUIContext();
            int id = GUIUtility.GetControlID(sliderHint, FocusType.Passive, position);
            Rect sliderRect;
            Rect firstRect;
            Rect secondRect;
            if (horizontal)
            {
                float firstWidth = firstButton.fixedWidth;
                float secondWidth = secondButton.fixedWidth;
                sliderRect = new Rect(position.x + firstWidth, position.y, position.width - firstWidth - secondWidth, position.height);
                firstRect = new Rect(position.x, position.y, firstWidth, position.height);
                secondRect = new Rect(position.xMax - secondWidth, position.y, secondWidth, position.height);
            }
            else
            {
                float firstHeight = firstButton.fixedHeight;
                float secondHeight = secondButton.fixedHeight;
                sliderRect = new Rect(position.x, position.y + firstHeight, position.width, position.height - firstHeight - secondHeight);
                firstRect = new Rect(position.x, position.y, position.width, firstHeight);
                secondRect = new Rect(position.x, position.yMax - secondHeight, position.width, secondHeight);
            }
            value = SliderCore(sliderRect, value, size, leftValue, rightValue, bar, thumb, horizontal, id);
            Event current = Event.current;
            bool mouseUpSeen = current.type == EventType.MouseUp;
            float sign = leftValue < rightValue ? 1F : -1F;
            if (ScrollbarStepButton(id, firstRect, firstButton))
                value = value - scrollStep * sign;
            if (ScrollbarStepButton(id, secondRect, secondButton))
                value = value + scrollStep * sign;
            if (mouseUpSeen && current.type == EventType.Used)
                s_RepeatScrollerId = 0;
            if (leftValue < rightValue)
                return ClampScrollbarValue(value, leftValue, rightValue - size);
            return ClampScrollbarValue(value, rightValue, leftValue - size);
        }

        private static float ClampScrollbarValue(float value, float min, float max)
        {
            if (value < min)
                return min;
            return value > max ? max : value;
        }

        // A step button steps on its first press, 250 ms later and then every 30 ms while held.
        internal static bool ScrollbarStepButton(int scrollbarId, Rect position, GUIStyle style)
        {
            if (!DoHoldButton(position, GUIContent.none, style, FocusType.Passive))
                return false;
            bool firstPress = s_RepeatScrollerId != scrollbarId;
            s_RepeatScrollerId = scrollbarId;
            bool result = false;
            DateTime now = LocalClock.currentTime;
            if (firstPress)
            {
                result = true;
                nextScrollStepTime = now.AddMilliseconds(kFirstStepDelayMs);
            }
            else if (now >= nextScrollStepTime)
            {
                result = true;
                nextScrollStepTime = now.AddMilliseconds(kStepRepeatMs);
            }
            if (Event.current.type == EventType.Repaint)
                InternalRepaintEditorWindow();
            return result;
        }
    }
}
