using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // Draws a string through the engine's text generator: scales between the font's pixel grid and
    // canvas units, moves the whole block so its anchor point sits on a pixel, reports natural sizes
    // and redraws when a dynamic font's texture is rebuilt.
    public class TextGraphic : StencilAwareGraphic, ILayoutElement
    {
        public static readonly float SizeEpsilon = 0.0001F;
        private static Material s_SharedTextMaterial;

        [SerializeField]
        private TextFontSettings m_FontSettings = TextFontSettings.Defaults;
        [SerializeField]
        private string m_Content = string.Empty;
        private TextGenerator m_DrawGenerator;
        private TextGenerator m_MeasureGenerator;
        private bool m_SuppressFontCallback;
        private readonly List<UIVertex> m_GeneratedVertices = new List<UIVertex>();

        protected TextGraphic() {}

        public static Material sharedTextMaterial
        {
            get
            {
                if (s_SharedTextMaterial == null)
                    s_SharedTextMaterial = Canvas.GetDefaultCanvasTextMaterial();
                return s_SharedTextMaterial;
            }
        }

        public TextGenerator drawGenerator
        {
            get
            {
                if (m_DrawGenerator == null)
                    m_DrawGenerator = string.IsNullOrEmpty(m_Content) ? new TextGenerator() : new TextGenerator(m_Content.Length);
                return m_DrawGenerator;
            }
        }

        public TextGenerator measureGenerator
        {
            get
            {
                if (m_MeasureGenerator == null)
                    m_MeasureGenerator = new TextGenerator();
                return m_MeasureGenerator;
            }
        }

        public TextFontSettings fontSettings { get { return m_FontSettings; } }

        public Font fontAsset
        {
            get { return m_FontSettings.fontAsset; }
            set
            {
                if (m_FontSettings.fontAsset == value)
                    return;
                FontTextureWatch.Unwatch(this);
                m_FontSettings.fontAsset = value;
                FontTextureWatch.Watch(this);
                MarkAllStale();
            }
        }

        public string content
        {
            get { return m_Content; }
            set
            {
                if (string.IsNullOrEmpty(value))
                {
                    if (string.IsNullOrEmpty(m_Content))
                        return;
                    m_Content = string.Empty;
                }
                else
                {
                    if (m_Content == value)
                        return;
                    m_Content = value;
                }
                MarkGeometryStale();
                MarkLayoutStale();
            }
        }

        private void AfterTextSettingChanged()
        {
            MarkGeometryStale();
            MarkLayoutStale();
        }

        public bool markupEnabled
        {
            get { return m_FontSettings.markupEnabled; }
            set
            {
                if (m_FontSettings.markupEnabled == value)
                    return;
                m_FontSettings.markupEnabled = value;
                AfterTextSettingChanged();
            }
        }

        public bool autoFit
        {
            get { return m_FontSettings.autoFit; }
            set
            {
                if (m_FontSettings.autoFit == value)
                    return;
                m_FontSettings.autoFit = value;
                AfterTextSettingChanged();
            }
        }

        public int autoFitMin
        {
            get { return m_FontSettings.autoFitMin; }
            set
            {
                if (m_FontSettings.autoFitMin == value)
                    return;
                m_FontSettings.autoFitMin = value;
                AfterTextSettingChanged();
            }
        }

        public int autoFitMax
        {
            get { return m_FontSettings.autoFitMax; }
            set
            {
                if (m_FontSettings.autoFitMax == value)
                    return;
                m_FontSettings.autoFitMax = value;
                AfterTextSettingChanged();
            }
        }

        public TextAnchor anchor
        {
            get { return m_FontSettings.anchor; }
            set
            {
                if (m_FontSettings.anchor == value)
                    return;
                m_FontSettings.anchor = value;
                AfterTextSettingChanged();
            }
        }

        public int pointSize
        {
            get { return m_FontSettings.pointSize; }
            set
            {
                if (m_FontSettings.pointSize == value)
                    return;
                m_FontSettings.pointSize = value;
                AfterTextSettingChanged();
            }
        }

        public HorizontalWrapMode horizontalWrap
        {
            get { return m_FontSettings.horizontalWrap; }
            set
            {
                if (m_FontSettings.horizontalWrap == value)
                    return;
                m_FontSettings.horizontalWrap = value;
                AfterTextSettingChanged();
            }
        }

        public VerticalWrapMode verticalWrap
        {
            get { return m_FontSettings.verticalWrap; }
            set
            {
                if (m_FontSettings.verticalWrap == value)
                    return;
                m_FontSettings.verticalWrap = value;
                AfterTextSettingChanged();
            }
        }

        public float lineGap
        {
            get { return m_FontSettings.lineGap; }
            set
            {
                if (m_FontSettings.lineGap == value)
                    return;
                m_FontSettings.lineGap = value;
                AfterTextSettingChanged();
            }
        }

        public FontStyle style
        {
            get { return m_FontSettings.style; }
            set
            {
                if (m_FontSettings.style == value)
                    return;
                m_FontSettings.style = value;
                AfterTextSettingChanged();
            }
        }

        public override Material fallbackMaterial { get { return sharedTextMaterial; } }

        public override Texture drawTexture
        {
            get
            {
                Font font = fontAsset;
                if (font != null && font.material != null && font.material.mainTexture != null)
                    return font.material.mainTexture;
                Material own = drawMaterial;
                if (own != null && own != fallbackMaterial)
                    return own.mainTexture;
                return s_SharedBlankTexture;
            }
        }

        // Font pixels per canvas unit.
        public float pixelDensity
        {
            get
            {
                Canvas canvas = hostCanvas;
                if (canvas == null)
                    return 1F;
                Font font = fontAsset;
                if (font == null || font.dynamic)
                    return canvas.scaleFactor;
                if (m_FontSettings.pointSize <= 0)
                    return 1F;
                // A font without a native size would scale every vertex to infinity.
                float native = font.fontSize;
                if (native <= 0F)
                    return 1F;
                return native / m_FontSettings.pointSize;
            }
        }

        public TextGenerationSettings MakeTextSettings(Vector2 extents)
        {
            float d = pixelDensity;
            TextGenerationSettings settings = new TextGenerationSettings();
            settings.font = fontAsset;
            settings.color = baseColor;
            settings.lineSpacing = m_FontSettings.lineGap;
            settings.richText = m_FontSettings.markupEnabled;
            settings.fontStyle = m_FontSettings.style;
            settings.textAnchor = m_FontSettings.anchor;
            settings.resizeTextForBestFit = m_FontSettings.autoFit;
            settings.verticalOverflow = m_FontSettings.verticalWrap;
            settings.horizontalOverflow = m_FontSettings.horizontalWrap;
            settings.updateBounds = false;
            settings.generateOutOfBounds = false;
            settings.generationExtents = extents * d + new Vector2(SizeEpsilon, SizeEpsilon);
            RectTransform rt = ownRectTransform;
            settings.pivot = rt != null ? rt.pivot : new Vector2(0.5F, 0.5F);
            if (fontAsset != null && fontAsset.dynamic)
            {
                settings.fontSize = Mathf.FloorToInt(m_FontSettings.pointSize * d);
                settings.resizeTextMinSize = Mathf.FloorToInt(m_FontSettings.autoFitMin * d);
                settings.resizeTextMaxSize = Mathf.FloorToInt(m_FontSettings.autoFitMax * d);
            }
            return settings;
        }

        // Rows upper, middle, lower; columns left, centre, right.
        public static Vector2 AnchorPivot(TextAnchor anchor)
        {
            int value = (int)anchor;
            if (value < 0 || value > 8)
                return Vector2.zero;
            float x = (value % 3) * 0.5F;
            float y = 1F - (value / 3) * 0.5F;
            return new Vector2(x, y);
        }

        protected override void RebuildGeometry()
        {
            if (fontAsset == null)
                return;
            base.RebuildGeometry();
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            if (fontAsset == null)
                return;
            m_SuppressFontCallback = true;
            // A failing generation must not leave later texture rebuilds ignored.
            try
            {
                Rect rect = ownRectTransform.rect;
                TextGenerator generator = drawGenerator;
                generator.Populate(m_Content, MakeTextSettings(rect.size));
                Vector2 pivot = AnchorPivot(m_FontSettings.anchor);
                Vector2 reference = new Vector2(pivot.x == 1F ? rect.xMax : rect.xMin, pivot.y == 0F ? rect.yMin : rect.yMax);
                Vector2 offset = SnapPointToPixels(reference) - reference;
                float unitsPerPixel = 1F / pixelDensity;
                bool shift = offset != Vector2.zero;
                generator.GetVertices(m_GeneratedVertices);
                for (int i = 0; i < m_GeneratedVertices.Count; i++)
                {
                    UIVertex vertex = m_GeneratedVertices[i];
                    Vector3 position = vertex.position * unitsPerPixel;
                    if (shift)
                    {
                        position.x = position.x + offset.x;
                        position.y = position.y + offset.y;
                    }
                    vertex.position = position;
                    vertices.Add(vertex);
                }
                m_GeneratedVertices.Clear();
            }
            finally
            {
                m_SuppressFontCallback = false;
            }
        }

        public void HandleFontTextureRebuilt()
        {
            if (this == null)
            {
                FontTextureWatch.Unwatch(this);
                return;
            }
            if (m_SuppressFontCallback)
                return;
            drawGenerator.Invalidate();
            if (!IsOperational())
                return;
            if (CanvasRebuildQueue.IsInGraphicPass() || CanvasRebuildQueue.IsInLayoutPass())
                RebuildGeometry();
            else
                MarkAllStale();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            drawGenerator.Invalidate();
            FontTextureWatch.Watch(this);
        }

        protected override void OnDisable()
        {
            FontTextureWatch.Unwatch(this);
            base.OnDisable();
        }

        public virtual void MeasureX() {}
        public virtual void MeasureY() {}
        public virtual float minimumWidth { get { return 0F; } }
        public virtual float growWidth { get { return -1F; } }
        public virtual float minimumHeight { get { return 0F; } }
        public virtual float growHeight { get { return -1F; } }
        public virtual int sizePriority { get { return 0; } }

        public virtual float naturalWidth
        {
            get
            {
                float width = measureGenerator.PreferredWidthFor(m_Content, MakeTextSettings(Vector2.zero));
                return width / pixelDensity;
            }
        }

        public virtual float naturalHeight
        {
            get
            {
                RectTransform rt = ownRectTransform;
                float width = rt != null ? rt.rect.width : 0F;
                float height = measureGenerator.PreferredHeightFor(m_Content, MakeTextSettings(new Vector2(width, 0F)));
                return height / pixelDensity;
            }
        }
    }
}
