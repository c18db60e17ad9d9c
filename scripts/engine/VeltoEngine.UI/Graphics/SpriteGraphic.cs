using System;
using System.Collections.Generic;
using VeltoEngine.Sprites;

namespace VeltoEngine.UI
{
    // Draws a sprite inside its rectangle: stretched, nine-sliced, tiled or partly filled. A
    // replacement sprite, while set, is shown instead of the authored one.
    public partial class SpriteGraphic : StencilAwareGraphic, ILayoutElement, IRaycastLocationFilter, ISerializationCallbackReceiver
    {
        public enum DrawMode { Plain = 0, Bordered = 1, Repeated = 2, Partial = 3 }
        public enum FillKind { AcrossX = 0, AcrossY = 1, QuarterSweep = 2, HalfSweep = 3, FullSweep = 4 }
        public enum XFillOrigin { FromLeft = 0, FromRight = 1 }
        public enum YFillOrigin { FromBottom = 0, FromTop = 1 }
        public enum QuarterFillOrigin { LowerLeft = 0, UpperLeft = 1, UpperRight = 2, LowerRight = 3 }
        public enum HalfFillOrigin { LowerEdge = 0, LeftEdge = 1, UpperEdge = 2, RightEdge = 3 }
        public enum FullFillOrigin { Downward = 0, Rightward = 1, Upward = 2, Leftward = 3 }

        [SerializeField] private Sprite m_Sprite;
        [System.NonSerialized] private Sprite m_ReplacementSprite;
        [SerializeField] private DrawMode m_DrawMode = DrawMode.Plain;
        [SerializeField] private bool m_KeepAspect;
        [SerializeField] private bool m_DrawCentre = true;
        [SerializeField] private FillKind m_FillKind = FillKind.FullSweep;
        [SerializeField] private float m_FillFraction = 1F;
        [SerializeField] private bool m_SweepClockwise = true;
        [SerializeField] private int m_FillStart;
        [SerializeField] private float m_HitAlphaMinimum = 1F;

        protected SpriteGraphic() {}

        public Sprite sourceSprite
        {
            get { return m_Sprite; }
            set
            {
                if (PropertyAssign.AssignReference(ref m_Sprite, value))
                    MarkAllStale();
            }
        }

        public Sprite replacementSprite
        {
            get { return m_ReplacementSprite != null ? m_ReplacementSprite : m_Sprite; }
            set
            {
                if (PropertyAssign.AssignReference(ref m_ReplacementSprite, value))
                    MarkAllStale();
            }
        }

        public DrawMode drawMode
        {
            get { return m_DrawMode; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_DrawMode, value))
                    MarkGeometryStale();
            }
        }

        public bool keepAspect
        {
            get { return m_KeepAspect; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_KeepAspect, value))
                    MarkGeometryStale();
            }
        }

        public bool drawCentre
        {
            get { return m_DrawCentre; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_DrawCentre, value))
                    MarkGeometryStale();
            }
        }

        public FillKind fillKind
        {
            get { return m_FillKind; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_FillKind, value))
                {
                    MarkGeometryStale();
                    m_FillStart = 0;
                }
            }
        }

        public float fillFraction
        {
            get { return m_FillFraction; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_FillFraction, Mathf.Clamp01(value)))
                    MarkGeometryStale();
            }
        }

        public bool sweepClockwise
        {
            get { return m_SweepClockwise; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_SweepClockwise, value))
                    MarkGeometryStale();
            }
        }

        // Brought into the kind's origin range: the sweeps use it as a corner index.
        public int fillStart
        {
            get { return m_FillStart; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_FillStart, NormalisedFillStart(m_FillKind, value)))
                    MarkGeometryStale();
            }
        }

        public static int NormalisedFillStart(FillKind kind, int value)
        {
            int range = kind == FillKind.AcrossX || kind == FillKind.AcrossY ? 2 : 4;
            int remainder = value % range;
            return remainder < 0 ? remainder + range : remainder;
        }

        public float hitAlphaMinimum
        {
            get { return m_HitAlphaMinimum; }
            set { m_HitAlphaMinimum = value; }
        }

        public override Texture drawTexture
        {
            get
            {
                Sprite shown = replacementSprite;
                if (shown == null)
                    return sharedBlankTexture;
                return shown.texture;
            }
        }

        public bool hasNineSliceBorder
        {
            get
            {
                Sprite shown = replacementSprite;
                return shown != null && shown.border.lengthSquared > 0F;
            }
        }

        public float pixelDensityRatio
        {
            get
            {
                float spritePixels = m_Sprite != null ? m_Sprite.pixelsPerUnit : 100F;
                Canvas canvas = hostCanvas;
                float referencePixels = canvas != null ? canvas.referencePixelsPerUnit : 100F;
                return spritePixels / referencePixels;
            }
        }

        public virtual void MeasureX() {}
        public virtual void MeasureY() {}
        public virtual float minimumWidth { get { return 0F; } }
        public virtual float minimumHeight { get { return 0F; } }
        public virtual float growWidth { get { return -1F; } }
        public virtual float growHeight { get { return -1F; } }
        public virtual int sizePriority { get { return 0; } }

        public virtual float naturalWidth { get { return NaturalSize(0); } }
        public virtual float naturalHeight { get { return NaturalSize(1); } }

        private float NaturalSize(int axis)
        {
            Sprite shown = replacementSprite;
            if (shown == null)
                return 0F;
            if (m_DrawMode == DrawMode.Bordered || m_DrawMode == DrawMode.Repeated)
                return DataUtility.GetMinSize(shown)[axis] / pixelDensityRatio;
            Rect r = shown.rect;
            float size = axis == 0 ? r.width : r.height;
            return size / pixelDensityRatio;
        }

        public override void SnapToNativeSize()
        {
            Sprite shown = replacementSprite;
            if (shown == null)
                return;
            RectTransform rt = ownRectTransform;
            if (rt == null)
                return;
            float w = shown.rect.width / pixelDensityRatio;
            float h = shown.rect.height / pixelDensityRatio;
            rt.anchorMax = rt.anchorMin;
            rt.sizeDelta = new Vector2(w, h);
            MarkAllStale();
        }

        public virtual bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera)
        {
            if (m_HitAlphaMinimum >= 1F)
                return true;
            Sprite shown = replacementSprite;
            if (shown == null)
                return true;
            RectTransform rt = ownRectTransform;
            if (rt == null)
                return true;
            Vector2 local;
            RectTransformUtility.ScreenPointToLocalOnRect(rt, screenPoint, eventCamera, out local);
            Rect r = GetSnappedRect();
            Vector2 pivot = rt.pivot;
            local.x += pivot.x * r.width;
            local.y += pivot.y * r.height;
            Vector2 p = MapToSpritePixel(shown, local, r);
            Rect t = shown.textureRect;
            Texture2D tex = shown.texture;
            try
            {
                float u = Lerp(t.x, t.x + t.width, p.x / t.width) / tex.width;
                float v = Lerp(t.y, t.y + t.height, p.y / t.height) / tex.height;
                return tex.GetPixelBilinear(u, v).a >= m_HitAlphaMinimum;
            }
            catch (Exception e)
            {
                Debug.LogError("The alpha hit test needs a sprite texture whose pixels can be read; the point " +
                               "counts as a hit. " + e.Message, this);
                return true;
            }
        }

        // Sprite pixels of a point measured from the rectangle's lower-left corner, for the sprite
        // that is shown (the replacement may be set without a source sprite).
        private Vector2 MapToSpritePixel(Sprite shown, Vector2 local, Rect r)
        {
            Rect s = shown.rect;
            if (m_DrawMode == DrawMode.Plain || m_DrawMode == DrawMode.Partial)
                return new Vector2(local.x * s.width / r.width, local.y * s.height / r.height);
            Vector4 sb = shown.border;
            Vector4 b = FitBorders(sb / pixelDensityRatio, r);
            for (int i = 0; i < 2; i++)
            {
                float start = b[i];
                float end = b[i + 2];
                float rSize = i == 0 ? r.width : r.height;
                float sSize = i == 0 ? s.width : s.height;
                if (local[i] <= start)
                    continue;
                if (rSize - local[i] <= end)
                {
                    local[i] -= rSize - sSize;
                    continue;
                }
                if (m_DrawMode == DrawMode.Bordered)
                {
                    float f = Unlerp(start, rSize - end, local[i]);
                    local[i] = Lerp(sb[i], sSize - sb[i + 2], f);
                }
                else if (m_DrawMode == DrawMode.Repeated)
                {
                    local[i] = Wrap(local[i] - start, sSize - sb[i] - sb[i + 2]) + sb[i];
                }
            }
            return local;
        }

        public virtual void OnBeforeSerialize() {}

        public virtual void OnAfterDeserialize()
        {
            if (m_FillStart < 0)
                m_FillStart = 0;
            else if ((m_FillKind == FillKind.AcrossX || m_FillKind == FillKind.AcrossY) && m_FillStart > 1)
                m_FillStart = 0;
            else if (m_FillStart > 3)
                m_FillStart = 0;
            m_FillFraction = Mathf.Clamp01(m_FillFraction);
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            if (replacementSprite == null)
            {
                base.FillVertices(vertices);
                return;
            }
            switch (m_DrawMode)
            {
                case DrawMode.Plain: FillPlain(vertices, m_KeepAspect); break;
                case DrawMode.Bordered: FillBordered(vertices); break;
                case DrawMode.Repeated: FillRepeated(vertices); break;
                case DrawMode.Partial: FillPartial(vertices, m_KeepAspect); break;
            }
        }
    }
}
