using System.Collections.Generic;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // Edits its graphic's vertices between generation and upload; adding or removing it redraws.
    public abstract class GeometryEffectBase : CanvasBehaviour, IVertexEditor
    {
        [System.NonSerialized] private Graphic m_Graphic;

        protected GeometryEffectBase() {}

        public Graphic effectGraphic
        {
            get
            {
                if (m_Graphic == null)
                    m_Graphic = GetComponent<Graphic>();
                return m_Graphic;
            }
        }

        protected void RedrawGraphic()
        {
            if (effectGraphic != null)
                effectGraphic.MarkGeometryStale();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RedrawGraphic();
        }

        protected override void OnDisable()
        {
            RedrawGraphic();
            base.OnDisable();
        }

        public abstract void EditVertices(List<UIVertex> vertices);
    }

    // A copy of the geometry moved by shadowDistance in shadowColor, drawn under the original.
    public class DropShadow : GeometryEffectBase
    {
        public const float kMaxDistance = 600F;

        [SerializeField] private Color m_EffectColor = new Color(0F, 0F, 0F, 0.5F);
        [SerializeField] private Vector2 m_EffectDistance = new Vector2(1F, -1F);
        [SerializeField] private bool m_UseGraphicAlpha = true;

        protected DropShadow() {}

        public Color shadowColor
        {
            get { return m_EffectColor; }
            set
            {
                m_EffectColor = value;
                RedrawGraphic();
            }
        }

        public Vector2 shadowDistance
        {
            get { return m_EffectDistance; }
            set
            {
                Vector2 limited = new Vector2(Mathf.Clamp(value.x, -kMaxDistance, kMaxDistance),
                                              Mathf.Clamp(value.y, -kMaxDistance, kMaxDistance));
                if (m_EffectDistance == limited)
                    return;
                m_EffectDistance = limited;
                RedrawGraphic();
            }
        }

        public bool scaleByGraphicAlpha
        {
            get { return m_UseGraphicAlpha; }
            set
            {
                m_UseGraphicAlpha = value;
                RedrawGraphic();
            }
        }

        // The originals of [start, end) move to the end of the list; their places take the shadows.
        public void CastShadow(List<UIVertex> vertices, Color32 color, int start, int end, float x, float y)
        {
            int needed = vertices.Count * 2;
            if (vertices.Capacity < needed)
                vertices.Capacity = needed;
            for (int i = start; i < end; i++)
            {
                UIVertex v = vertices[i];
                vertices.Add(v);
                Vector3 position = v.position;
                position.x += x;
                position.y += y;
                v.position = position;
                Color32 c = color;
                if (m_UseGraphicAlpha)
                    c.a = (byte)(c.a * vertices[i].color.a / 255);
                v.color = c;
                vertices[i] = v;
            }
        }

        public override void EditVertices(List<UIVertex> vertices)
        {
            if (!IsOperational())
                return;
            CastShadow(vertices, shadowColor, 0, vertices.Count, m_EffectDistance.x, m_EffectDistance.y);
        }
    }

    // Four drop shadows, one towards each diagonal: an outline.
    public class FourWayShadow : DropShadow
    {
        protected FourWayShadow() {}

        public override void EditVertices(List<UIVertex> vertices)
        {
            if (!IsOperational())
                return;
            int n = vertices.Count;
            Vector2 d = shadowDistance;
            CastShadow(vertices, shadowColor, 0, n, d.x, d.y);
            CastShadow(vertices, shadowColor, n, n * 2, d.x, -d.y);
            CastShadow(vertices, shadowColor, n * 2, n * 3, -d.x, d.y);
            CastShadow(vertices, shadowColor, n * 3, n * 4, -d.x, -d.y);
        }
    }

    // Each vertex's position as its second texture coordinate.
    public class PositionToUvEffect : GeometryEffectBase
    {
        protected PositionToUvEffect() {}

        public override void EditVertices(List<UIVertex> vertices)
        {
            if (!IsOperational())
                return;
            for (int i = 0; i < vertices.Count; i++)
            {
                UIVertex v = vertices[i];
                v.texCoord1 = new Vector2(v.position.x, v.position.y);
                vertices[i] = v;
            }
        }
    }
}
