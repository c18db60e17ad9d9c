using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // Draws a texture, or a region of it in normalised coordinates, as one quad.
    public class TextureGraphic : StencilAwareGraphic
    {
        [SerializeField] private Texture m_Texture;
        [SerializeField] private Rect m_UVRect = new Rect(0F, 0F, 1F, 1F);

        protected TextureGraphic() {}

        public override Texture drawTexture
        {
            get { return m_Texture != null ? m_Texture : sharedBlankTexture; }
        }

        public Texture sourceTexture
        {
            get { return m_Texture; }
            set
            {
                if (m_Texture == value)
                    return;
                m_Texture = value;
                MarkGeometryStale();
                MarkMaterialStale();
            }
        }

        public Rect textureRegion
        {
            get { return m_UVRect; }
            set
            {
                if (m_UVRect == value)
                    return;
                m_UVRect = value;
                MarkGeometryStale();
            }
        }

        private static int RoundHalfToEven(float value)
        {
            return Mathf.RoundToInt(value);
        }

        public override void SnapToNativeSize()
        {
            Texture texture = drawTexture;
            if (texture == null)
                return;
            RectTransform rt = ownRectTransform;
            if (rt == null)
                return;
            int w = RoundHalfToEven(texture.width * m_UVRect.width);
            int h = RoundHalfToEven(texture.height * m_UVRect.height);
            rt.anchorMax = rt.anchorMin;
            rt.sizeDelta = new Vector2(w, h);
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            Texture texture = drawTexture;
            if (texture == null)
                return;
            int w = RoundHalfToEven(texture.width * m_UVRect.width);
            int h = RoundHalfToEven(texture.height * m_UVRect.height);
            int pw = (w & 1) == 0 ? w : w + 1;
            int ph = (h & 1) == 0 ? h : h + 1;
            // A region of no pixels would divide 0 by 0: it covers the whole rect instead.
            float fx = pw != 0 ? (float)w / pw : 1F;
            float fy = ph != 0 ? (float)h / ph : 1F;
            RectTransform rt = ownRectTransform;
            Vector2 pivot = rt.pivot;
            Rect r = rt.rect;
            float x0 = (0F - pivot.x) * r.width;
            float y0 = (0F - pivot.y) * r.height;
            float x1 = (fx - pivot.x) * r.width;
            float y1 = (fy - pivot.y) * r.height;
            vertices.Clear();
            UIVertex template = UIVertex.baseVertex;
            template.color = baseColor;
            float uMax = m_UVRect.x + m_UVRect.width;
            float vMax = m_UVRect.y + m_UVRect.height;
            AddCorner(vertices, template, x0, y0, m_UVRect.x, m_UVRect.y);
            AddCorner(vertices, template, x0, y1, m_UVRect.x, vMax);
            AddCorner(vertices, template, x1, y1, uMax, vMax);
            AddCorner(vertices, template, x1, y0, uMax, m_UVRect.y);
        }
    }
}
