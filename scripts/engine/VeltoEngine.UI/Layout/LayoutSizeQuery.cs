using System;
using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // Merges the sizes that the layout elements of one rectangle report: the highest priority that
    // gives a value wins, and within it the largest value.
    public static class LayoutSizeQuery
    {
        private static Func<ILayoutElement, float> s_MinimumWidth;
        private static Func<ILayoutElement, float> s_NaturalWidth;
        private static Func<ILayoutElement, float> s_GrowWidth;
        private static Func<ILayoutElement, float> s_MinimumHeight;
        private static Func<ILayoutElement, float> s_NaturalHeight;
        private static Func<ILayoutElement, float> s_GrowHeight;

        private static Func<ILayoutElement, float> MinimumWidthReader
        {
            get { return s_MinimumWidth ?? (s_MinimumWidth = element => element.minimumWidth); }
        }

        private static Func<ILayoutElement, float> NaturalWidthReader
        {
            get { return s_NaturalWidth ?? (s_NaturalWidth = element => element.naturalWidth); }
        }

        private static Func<ILayoutElement, float> GrowWidthReader
        {
            get { return s_GrowWidth ?? (s_GrowWidth = element => element.growWidth); }
        }

        private static Func<ILayoutElement, float> MinimumHeightReader
        {
            get { return s_MinimumHeight ?? (s_MinimumHeight = element => element.minimumHeight); }
        }

        private static Func<ILayoutElement, float> NaturalHeightReader
        {
            get { return s_NaturalHeight ?? (s_NaturalHeight = element => element.naturalHeight); }
        }

        private static Func<ILayoutElement, float> GrowHeightReader
        {
            get { return s_GrowHeight ?? (s_GrowHeight = element => element.growHeight); }
        }

        public static float MinimumSizeOf(RectTransform rect, int axis)
        {
            return axis == 0 ? MinimumWidthOf(rect) : MinimumHeightOf(rect);
        }

        public static float NaturalSizeOf(RectTransform rect, int axis)
        {
            return axis == 0 ? NaturalWidthOf(rect) : NaturalHeightOf(rect);
        }

        public static float GrowSizeOf(RectTransform rect, int axis)
        {
            return axis == 0 ? GrowWidthOf(rect) : GrowHeightOf(rect);
        }

        public static float MinimumWidthOf(RectTransform rect)
        {
            return ReadSizeProperty(rect, MinimumWidthReader, 0F);
        }

        public static float NaturalWidthOf(RectTransform rect)
        {
            return Mathf.Max(ReadSizeProperty(rect, MinimumWidthReader, 0F), ReadSizeProperty(rect, NaturalWidthReader, 0F));
        }

        public static float GrowWidthOf(RectTransform rect)
        {
            return ReadSizeProperty(rect, GrowWidthReader, 0F);
        }

        public static float MinimumHeightOf(RectTransform rect)
        {
            return ReadSizeProperty(rect, MinimumHeightReader, 0F);
        }

        public static float NaturalHeightOf(RectTransform rect)
        {
            return Mathf.Max(ReadSizeProperty(rect, MinimumHeightReader, 0F), ReadSizeProperty(rect, NaturalHeightReader, 0F));
        }

        public static float GrowHeightOf(RectTransform rect)
        {
            return ReadSizeProperty(rect, GrowHeightReader, 0F);
        }

        public static float ReadSizeProperty(RectTransform rect, Func<ILayoutElement, float> property, float defaultValue)
        {
            ILayoutElement source;
            return ReadSizeProperty(rect, property, defaultValue, out source);
        }

        public static float ReadSizeProperty(RectTransform rect, Func<ILayoutElement, float> property, float defaultValue,
                                             out ILayoutElement source)
        {
            source = null;
            if (rect == null)
                return 0F;
            float best = defaultValue;
            int bestPriority = int.MinValue;
            List<Component> components = ComponentListPool.Take();
            rect.GetComponents(typeof(Component), components);
            for (int i = 0; i < components.Count; i++)
            {
                ILayoutElement element = components[i] as ILayoutElement;
                if (element == null)
                    continue;
                Behaviour behaviour = components[i] as Behaviour;
                if ((object)behaviour != null && !behaviour.enabled)
                    continue;
                int priority = element.sizePriority;
                if (priority < bestPriority)
                    continue;
                float value = property(element);
                if (value < 0F)
                    continue;
                if (priority > bestPriority)
                {
                    best = value;
                    bestPriority = priority;
                    source = element;
                }
                else if (value > best)
                {
                    best = value;
                    source = element;
                }
            }
            ComponentListPool.GiveBack(components);
            return best;
        }
    }
}
