using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // A graphic that masks above it can clip: below a mask it draws with a shared stencil variant of
    // its material whose reference has one bit per enabled mask above it.
    public abstract class StencilAwareGraphic : Graphic, IMaskDependent
    {
        public const int kMaxStencilDepth = 8;

        [System.NonSerialized] private Material m_StencilMaterial;
        [SerializeField] private bool m_ClippedByMasks = true;
        [System.NonSerialized] private bool m_HasMaskAncestor;
        [System.NonSerialized] private int m_StencilDepth;
        [System.NonSerialized] private bool m_StencilStale = true;

        protected StencilAwareGraphic() {}

        public bool clippedByMasks
        {
            get { return m_ClippedByMasks; }
            set
            {
                if (m_ClippedByMasks == value)
                    return;
                m_ClippedByMasks = value;
                // The ancestor scan depends on the flag: without a fresh scan it would keep clipping.
                m_StencilStale = true;
                MarkMaterialStale();
            }
        }

        public bool hasMaskAncestor { get { RefreshStencilState(); return m_HasMaskAncestor; } }
        public int stencilDepth { get { RefreshStencilState(); return m_StencilDepth; } }
        public Material stencilMaterial { get { return m_StencilMaterial; } }

        public static int StencilIdOf(int depth)
        {
            return (1 << depth) - 1;
        }

        public override Material drawMaterial
        {
            get
            {
                RefreshStencilState();
                Material ordinary = base.drawMaterial;
                if (!m_HasMaskAncestor)
                    return ordinary;
                if (m_StencilMaterial == null)
                    m_StencilMaterial = StencilMaterialCache.Acquire(ordinary, StencilIdOf(m_StencilDepth));
                return m_StencilMaterial != null ? m_StencilMaterial : ordinary;
            }
            set { base.drawMaterial = value; }
        }

        public override void MarkMaterialStale()
        {
            base.MarkMaterialStale();
            DropStencilMaterial();
        }

        public virtual void MaskAboveChanged()
        {
            m_StencilStale = true;
            MarkMaterialStale();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_StencilStale = true;
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            DropStencilMaterial();
        }

        protected override void OnTransformParentChanged()
        {
            base.OnTransformParentChanged();
            m_StencilStale = true;
        }

        private void RefreshStencilState()
        {
            if (!m_StencilStale)
                return;
            m_StencilDepth = CountMaskLevels(transform);
            m_HasMaskAncestor = false;
            List<Component> masks = ComponentListPool.Take();
            for (Transform t = transform.parent; m_ClippedByMasks && t != null; t = t.parent)
            {
                t.GetComponents(typeof(IStencilMaskSource), masks);
                if (masks.Count > 0)
                {
                    m_HasMaskAncestor = true;
                    break;
                }
            }
            m_StencilStale = false;
            ComponentListPool.GiveBack(masks);
        }

        private void DropStencilMaterial()
        {
            StencilMaterialCache.Release(m_StencilMaterial);
            m_StencilMaterial = null;
        }

        // Enabled masks above the transform, one per level at most, up to eight.
        public static int CountMaskLevels(Transform transform)
        {
            int depth = 0;
            if (transform == null)
                return depth;
            List<Component> masks = ComponentListPool.Take();
            for (Transform t = transform.parent; t != null; t = t.parent)
            {
                t.GetComponents(typeof(IStencilMaskSource), masks);
                for (int i = 0; i < masks.Count; i++)
                {
                    IStencilMaskSource mask = masks[i] as IStencilMaskSource;
                    if (mask != null && mask.IsMaskActive())
                    {
                        depth = Mathf.Clamp(depth + 1, 0, kMaxStencilDepth);
                        break;
                    }
                }
            }
            ComponentListPool.GiveBack(masks);
            return depth;
        }
    }
}
