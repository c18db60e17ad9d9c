using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // Sets the root canvas' scale factor and reference pixels per unit from a fixed value, the screen
    // size against a design resolution, or the screen density. It looks every frame and writes only
    // on change; disabled, it gives the canvas back scale 1 and 100 pixels per unit.
    public class CanvasResolutionScaler : CanvasBehaviour
    {
        public enum ScaleRule
        {
            FixedPixels = 0,
            FollowScreen = 1,
            FixedPhysical = 2,
        }

        public enum MatchRule
        {
            BlendWidthHeight = 0,
            UseSmallerRatio = 1,
            UseLargerRatio = 2,
        }

        public enum LengthUnit
        {
            Centimetres = 0,
            Millimetres = 1,
            Inches = 2,
            TypePoints = 3,
            TypePicas = 4,
        }

        private Canvas m_Canvas;
        [SerializeField]
        protected ScaleRule m_ScaleRule = ScaleRule.FixedPixels;
        [SerializeField]
        protected float m_SpritePixelsPerUnit = 100F;
        [SerializeField]
        protected float m_FixedScale = 1F;
        [SerializeField]
        protected Vector2 m_DesignResolution = new Vector2(800F, 600F);
        [SerializeField]
        protected MatchRule m_MatchRule = MatchRule.BlendWidthHeight;
        [SerializeField]
        protected float m_WidthHeightBlend;
        [SerializeField]
        protected LengthUnit m_LengthUnit = LengthUnit.TypePoints;
        [SerializeField]
        protected float m_DpiWhenUnknown = 96F;
        [SerializeField]
        protected float m_SpriteDpi = 96F;
        [SerializeField]
        protected float m_WorldPixelsPerUnit = 1F;

        private float m_LastScaleFactor = 1F;
        private float m_LastPixelsPerUnit = 100F;
        private bool m_ScaleRefusalLogged;

        protected CanvasResolutionScaler() {}

        public ScaleRule scaleRule { get { return m_ScaleRule; } set { m_ScaleRule = value; } }
        public float spritePixelsPerUnit { get { return m_SpritePixelsPerUnit; } set { m_SpritePixelsPerUnit = value; } }
        public float fixedScale { get { return m_FixedScale; } set { m_FixedScale = value; } }
        public Vector2 designResolution { get { return m_DesignResolution; } set { m_DesignResolution = value; } }
        public MatchRule matchRule { get { return m_MatchRule; } set { m_MatchRule = value; } }
        public float widthHeightBlend { get { return m_WidthHeightBlend; } set { m_WidthHeightBlend = value; } }
        public LengthUnit lengthUnit { get { return m_LengthUnit; } set { m_LengthUnit = value; } }
        public float dpiWhenUnknown { get { return m_DpiWhenUnknown; } set { m_DpiWhenUnknown = value; } }
        public float spriteDpi { get { return m_SpriteDpi; } set { m_SpriteDpi = value; } }
        public float worldPixelsPerUnit { get { return m_WorldPixelsPerUnit; } set { m_WorldPixelsPerUnit = value; } }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_Canvas = GetComponent<Canvas>();
            ApplyScale();
        }

        protected override void OnDisable()
        {
            StoreScaleFactor(1F);
            StorePixelsPerUnit(100F);
            base.OnDisable();
        }

        protected virtual void Update()
        {
            ApplyScale();
        }

        protected virtual void ApplyScale()
        {
            if (m_Canvas == null || !m_Canvas.isRootCanvas)
                return;
            if (m_Canvas.renderMode == RenderMode.WorldSpace)
            {
                ScaleWorldCanvas();
                return;
            }
            switch (m_ScaleRule)
            {
                case ScaleRule.FixedPixels: ScaleFixedPixels(); break;
                case ScaleRule.FollowScreen: ScaleFollowScreen(); break;
                case ScaleRule.FixedPhysical: ScaleFixedPhysical(); break;
            }
        }

        protected virtual void ScaleWorldCanvas()
        {
            StoreScaleFactor(m_WorldPixelsPerUnit);
            StorePixelsPerUnit(m_SpritePixelsPerUnit);
        }

        protected virtual void ScaleFixedPixels()
        {
            StoreScaleFactor(m_FixedScale);
            StorePixelsPerUnit(m_SpritePixelsPerUnit);
        }

        // An unknown match rule, a design size or screen that is not positive keeps the last
        // scale: a 0, infinite or NaN scale would reach every text and graphic on the canvas.
        protected virtual void ScaleFollowScreen()
        {
            Vector2 screen = new Vector2(Screen.width, Screen.height);
            float scale = 0F;
            bool known = true;
            switch (m_MatchRule)
            {
                case MatchRule.BlendWidthHeight:
                    float lw = Mathf.Log(screen.x / m_DesignResolution.x, 2F);
                    float lh = Mathf.Log(screen.y / m_DesignResolution.y, 2F);
                    scale = Mathf.Pow(2F, Mathf.Lerp(lw, lh, m_WidthHeightBlend));
                    break;
                case MatchRule.UseSmallerRatio:
                    scale = Mathf.Min(screen.x / m_DesignResolution.x, screen.y / m_DesignResolution.y);
                    break;
                case MatchRule.UseLargerRatio:
                    scale = Mathf.Max(screen.x / m_DesignResolution.x, screen.y / m_DesignResolution.y);
                    break;
                default:
                    known = false;
                    break;
            }
            bool usable = known && m_DesignResolution.x > 0F && m_DesignResolution.y > 0F && scale > 0F &&
                          scale < float.PositiveInfinity;
            if (usable)
            {
                m_ScaleRefusalLogged = false;
                StoreScaleFactor(scale);
            }
            else if (!m_ScaleRefusalLogged)
            {
                m_ScaleRefusalLogged = true;
                Debug.LogWarning("Canvas scaler on '" + name + "' keeps scale " + m_LastScaleFactor + ": " +
                                 (known ? "design resolution " + m_DesignResolution + " and screen " + screen +
                                          " give no usable scale"
                                        : "unknown match rule " + (int)m_MatchRule), this);
            }
            StorePixelsPerUnit(m_SpritePixelsPerUnit);
        }

        protected virtual void ScaleFixedPhysical()
        {
            float dpi = Screen.dpi;
            if (dpi == 0F)
                dpi = m_DpiWhenUnknown;
            float target = 1F;
            switch (m_LengthUnit)
            {
                case LengthUnit.Centimetres: target = 2.54F; break;
                case LengthUnit.Millimetres: target = 25.4F; break;
                case LengthUnit.Inches: target = 1F; break;
                case LengthUnit.TypePoints: target = 72F; break;
                case LengthUnit.TypePicas: target = 6F; break;
            }
            StoreScaleFactor(dpi / target);
            StorePixelsPerUnit(m_SpritePixelsPerUnit * target / m_SpriteDpi);
        }

        protected void StoreScaleFactor(float scaleFactor)
        {
            if (scaleFactor == m_LastScaleFactor || m_Canvas == null)
                return;
            m_Canvas.scaleFactor = scaleFactor;
            m_LastScaleFactor = scaleFactor;
        }

        protected void StorePixelsPerUnit(float pixelsPerUnit)
        {
            if (pixelsPerUnit == m_LastPixelsPerUnit || m_Canvas == null)
                return;
            m_Canvas.referencePixelsPerUnit = pixelsPerUnit;
            m_LastPixelsPerUnit = pixelsPerUnit;
        }
    }
}
