using System;

namespace VeltoEngine
{
    // The laid-out forms of the hold button, button strips, choice grids, sliders and scroll bars.
    public partial class GUILayout
    {
        // Measured only for the style's padding and fixed sizes: the text itself hardly matters.
        private const string kHorizontalSample = "mmmm";
        private const string kVerticalSliderSample = "m";
        private const string kVerticalBarSample = "m ";

        public static bool HoldButton(Texture image, params GUILayoutOption[] options)
        {
            return HoldButton(GUIContent.Scratch(image), GUI.guiSkin.buttonStyle, options);
        }

        public static bool HoldButton(string text, params GUILayoutOption[] options)
        {
            return HoldButton(GUIContent.Scratch(text), GUI.guiSkin.buttonStyle, options);
        }

        public static bool HoldButton(GUIContent content, params GUILayoutOption[] options)
        {
            return HoldButton(content, GUI.guiSkin.buttonStyle, options);
        }

        public static bool HoldButton(Texture image, GUIStyle style, params GUILayoutOption[] options)
        {
            return HoldButton(GUIContent.Scratch(image), style, options);
        }

        public static bool HoldButton(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return HoldButton(GUIContent.Scratch(text), style, options);
        }

        public static bool HoldButton(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.HoldButton(GUILayoutUtility.ReserveRect(content, style, options), content, style);
        }

        public static int ButtonStrip(int selected, string[] texts, params GUILayoutOption[] options)
        {
            return ButtonStrip(selected, GUIContent.ContentsFor(texts), GUI.guiSkin.buttonStyle, options);
        }

        public static int ButtonStrip(int selected, Texture[] images, params GUILayoutOption[] options)
        {
            return ButtonStrip(selected, GUIContent.ContentsFor(images), GUI.guiSkin.buttonStyle, options);
        }

        public static int ButtonStrip(int selected, GUIContent[] contents, params GUILayoutOption[] options)
        {
            return ButtonStrip(selected, contents, GUI.guiSkin.buttonStyle, options);
        }

        public static int ButtonStrip(int selected, string[] texts, GUIStyle style, params GUILayoutOption[] options)
        {
            return ButtonStrip(selected, GUIContent.ContentsFor(texts), style, options);
        }

        public static int ButtonStrip(int selected, Texture[] images, GUIStyle style, params GUILayoutOption[] options)
        {
            return ButtonStrip(selected, GUIContent.ContentsFor(images), style, options);
        }

        // Every cell as wide as the widest, plus the overlapping margins between them.
        public static int ButtonStrip(int selected, GUIContent[] contents, GUIStyle style, params GUILayoutOption[] options)
        {
            GUIStyle first;
            GUIStyle middle;
            GUIStyle last;
            GUI.ResolveCellStyles(ref style, out first, out middle, out last, GUI.kFirstCellSuffix, GUI.kMiddleCellSuffix, GUI.kLastCellSuffix);
            int n = contents.Length;
            GUIStyle current = n > 1 ? first : style;
            GUIStyle next = n > 1 ? middle : style;
            GUIStyle end = n > 1 ? last : style;
            float width = 0F;
            float height = 0F;
            int spacing = current.margin.left;
            for (int i = 0; i < n; ++i)
            {
                if (i == n - 2)
                {
                    current = next;
                    next = end;
                }
                if (i == n - 1)
                    current = end;
                Vector2 size = current.CalcSize(contents[i]);
                if (size.x > width)
                    width = size.x;
                if (size.y > height)
                    height = size.y;
                if (i == n - 1)
                    spacing = spacing + current.margin.right;
                else
                    spacing = spacing + MaxCellMargin(current.margin.right, next.margin.left);
            }
            float total = width * (float)n + (float)spacing;
            Rect position = GUILayoutUtility.ReserveRect(total, height, style, options);
            return GUI.ButtonStrip(position, selected, contents, style);
        }

        private static int MaxCellMargin(int a, int b)
        {
            return a > b ? a : b;
        }

        public static int ChoiceGrid(int selected, string[] texts, int columns, params GUILayoutOption[] options)
        {
            return ChoiceGrid(selected, GUIContent.ContentsFor(texts), columns, GUI.guiSkin.buttonStyle, options);
        }

        public static int ChoiceGrid(int selected, Texture[] images, int columns, params GUILayoutOption[] options)
        {
            return ChoiceGrid(selected, GUIContent.ContentsFor(images), columns, GUI.guiSkin.buttonStyle, options);
        }

        public static int ChoiceGrid(int selected, GUIContent[] contents, int columns, params GUILayoutOption[] options)
        {
            return ChoiceGrid(selected, contents, columns, GUI.guiSkin.buttonStyle, options);
        }

        public static int ChoiceGrid(int selected, string[] texts, int columns, GUIStyle style, params GUILayoutOption[] options)
        {
            return ChoiceGrid(selected, GUIContent.ContentsFor(texts), columns, style, options);
        }

        public static int ChoiceGrid(int selected, Texture[] images, int columns, GUIStyle style, params GUILayoutOption[] options)
        {
            return ChoiceGrid(selected, GUIContent.ContentsFor(images), columns, style, options);
        }

        public static int ChoiceGrid(int selected, GUIContent[] contents, int columns, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.ChoiceGrid(ChoiceGridItem.ReserveGridRect(contents, columns, style, options), selected, contents, columns, style);
        }

        public static float HSlider(float value, float leftValue, float rightValue, params GUILayoutOption[] options)
        {
            GUISkin skin = GUI.guiSkin;
            return HSlider(value, leftValue, rightValue, skin.horizontalSliderStyle, skin.horizontalSliderThumbStyle, options);
        }

        public static float HSlider(float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb, params GUILayoutOption[] options)
        {
            Rect position = GUILayoutUtility.ReserveRect(GUIContent.Scratch(kHorizontalSample), slider, options);
            return GUI.HSlider(position, value, leftValue, rightValue, slider, thumb);
        }

        public static float VSlider(float value, float topValue, float bottomValue, params GUILayoutOption[] options)
        {
            GUISkin skin = GUI.guiSkin;
            return VSlider(value, topValue, bottomValue, skin.verticalSliderStyle, skin.verticalSliderThumbStyle, options);
        }

        public static float VSlider(float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb, params GUILayoutOption[] options)
        {
            Rect position = GUILayoutUtility.ReserveRect(GUIContent.Scratch(kVerticalSliderSample), slider, options);
            return GUI.VSlider(position, value, topValue, bottomValue, slider, thumb);
        }

        public static float HScrollbar(float value, float size, float leftValue, float rightValue, params GUILayoutOption[] options)
        {
            return HScrollbar(value, size, leftValue, rightValue, GUI.guiSkin.horizontalScrollbarStyle, options);
        }

        public static float HScrollbar(float value, float size, float leftValue, float rightValue, GUIStyle style, params GUILayoutOption[] options)
        {
            Rect position = GUILayoutUtility.ReserveRect(GUIContent.Scratch(kHorizontalSample), style, options);
            return GUI.HScrollbar(position, value, size, leftValue, rightValue, style);
        }

        public static float VScrollbar(float value, float size, float topValue, float bottomValue, params GUILayoutOption[] options)
        {
            return VScrollbar(value, size, topValue, bottomValue, GUI.guiSkin.verticalScrollbarStyle, options);
        }

        public static float VScrollbar(float value, float size, float topValue, float bottomValue, GUIStyle style, params GUILayoutOption[] options)
        {
            Rect position = GUILayoutUtility.ReserveRect(GUIContent.Scratch(kVerticalBarSample), style, options);
            return GUI.VScrollbar(position, value, size, topValue, bottomValue, style);
        }
    }
}
