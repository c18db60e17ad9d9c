using System;
using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // How a text graphic sets its text. Sizes loaded from data are held to 0..300; sizes set by
    // code are taken as given.
    [Serializable]
    public struct TextFontSettings : ISerializationCallbackReceiver
    {
        private const int kLargestSize = 300;

        [SerializeField]
        private Font m_FontAsset;
        [SerializeField]
        private int m_PointSize;
        [SerializeField]
        private FontStyle m_Style;
        [SerializeField]
        private bool m_AutoFit;
        [SerializeField]
        private int m_AutoFitMin;
        [SerializeField]
        private int m_AutoFitMax;
        [SerializeField]
        private TextAnchor m_Anchor;
        [SerializeField]
        private bool m_MarkupEnabled;
        [SerializeField]
        private HorizontalWrapMode m_HorizontalWrap;
        [SerializeField]
        private VerticalWrapMode m_VerticalWrap;
        [SerializeField]
        private float m_LineGap;

        public Font fontAsset { get { return m_FontAsset; } set { m_FontAsset = value; } }
        public int pointSize { get { return m_PointSize; } set { m_PointSize = value; } }
        public FontStyle style { get { return m_Style; } set { m_Style = value; } }
        public bool autoFit { get { return m_AutoFit; } set { m_AutoFit = value; } }
        public int autoFitMin { get { return m_AutoFitMin; } set { m_AutoFitMin = value; } }
        public int autoFitMax { get { return m_AutoFitMax; } set { m_AutoFitMax = value; } }
        public TextAnchor anchor { get { return m_Anchor; } set { m_Anchor = value; } }
        public bool markupEnabled { get { return m_MarkupEnabled; } set { m_MarkupEnabled = value; } }
        public HorizontalWrapMode horizontalWrap { get { return m_HorizontalWrap; } set { m_HorizontalWrap = value; } }
        public VerticalWrapMode verticalWrap { get { return m_VerticalWrap; } set { m_VerticalWrap = value; } }
        public float lineGap { get { return m_LineGap; } set { m_LineGap = value; } }

        public static TextFontSettings Defaults
        {
            get
            {
                TextFontSettings settings = new TextFontSettings();
                settings.m_PointSize = 14;
                settings.m_AutoFitMin = 10;
                settings.m_AutoFitMax = 40;
                settings.m_MarkupEnabled = true;
                settings.m_LineGap = 1F;
                return settings;
            }
        }

        public void OnBeforeSerialize() {}

        public void OnAfterDeserialize()
        {
            m_PointSize = Mathf.Clamp(m_PointSize, 0, kLargestSize);
            m_AutoFitMin = Mathf.Clamp(m_AutoFitMin, 0, kLargestSize);
            m_AutoFitMax = Mathf.Clamp(m_AutoFitMax, 0, kLargestSize);
        }
    }

    // The text graphics of each font, told when the engine rebuilt that font's glyph texture. A font
    // gets one notifier, with its first graphic; the entry stays when the list empties.
    public static class FontTextureWatch
    {
        private static readonly Dictionary<Font, List<TextGraphic>> s_Watched = new Dictionary<Font, List<TextGraphic>>();

        public static void Watch(TextGraphic t)
        {
            Font font = t.fontAsset;
            if (font == null)
                return;
            List<TextGraphic> graphics;
            if (!s_Watched.TryGetValue(font, out graphics))
            {
                graphics = new List<TextGraphic>();
                s_Watched.Add(font, graphics);
                font.textureRebuildEvent += NotifierFor(font);
            }
            if (graphics.Contains(t))
                return;
            graphics.Add(t);
        }

        public static void Unwatch(TextGraphic t)
        {
            Font font = t.fontAsset;
            if (font == null)
                return;
            List<TextGraphic> graphics;
            if (s_Watched.TryGetValue(font, out graphics))
                graphics.Remove(t);
        }

        public static Font.TextureRebuildHandler NotifierFor(Font f)
        {
            return () =>
            {
                List<TextGraphic> graphics;
                if (!s_Watched.TryGetValue(f, out graphics))
                    return;
                // A graphic may unwatch itself while told: the count is read on every step.
                for (int i = 0; i < graphics.Count; i++)
                    graphics[i].HandleFontTextureRebuilt();
            };
        }
    }
}
