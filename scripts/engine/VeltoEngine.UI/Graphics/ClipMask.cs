using System.Collections.Generic;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // Clips the stencil-aware graphics below it to its own graphic's pixels and refuses pointer hits
    // outside its rectangle.
    public class ClipMask : CanvasBehaviour, IGraphicToggleListener, IStencilMaskSource, IRaycastLocationFilter,
        IMaterialEditor
    {
        [System.NonSerialized] private Material m_MaskDrawMaterial;
        [System.NonSerialized] private Graphic m_Graphic;
        [System.NonSerialized] private RectTransform m_RectTransform;
        [SerializeField] private bool m_DrawMaskGraphic = true;

        protected ClipMask() {}

        public Graphic maskGraphic
        {
            get
            {
                if (m_Graphic == null)
                    m_Graphic = GetComponent<Graphic>();
                return m_Graphic;
            }
        }

        public RectTransform maskRect
        {
            get
            {
                if (m_RectTransform == null)
                    m_RectTransform = GetComponent<RectTransform>();
                return m_RectTransform;
            }
        }

        public Material maskDrawMaterial { get { return m_MaskDrawMaterial; } }

        public bool drawMaskGraphic
        {
            get { return m_DrawMaskGraphic; }
            set
            {
                if (m_DrawMaskGraphic == value)
                    return;
                m_DrawMaskGraphic = value;
                if (maskGraphic != null)
                    maskGraphic.MarkMaterialStale();
            }
        }

        public virtual bool IsMaskActive()
        {
            return IsOperational() && maskGraphic != null;
        }

        public virtual void OnSiblingGraphicToggled()
        {
            BroadcastMaskChange();
        }

        public virtual bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera)
        {
            RectTransform rect = maskRect;
            if (rect == null)
                return true;
            return RectTransformUtility.RectangleContainsScreenPoint(rect, screenPoint, eventCamera);
        }

        public virtual Material EditMaterial(Material sourceMaterial)
        {
            DropDrawMaterial();
            if (!IsOperational() || sourceMaterial == null)
                return sourceMaterial;
            m_MaskDrawMaterial = new Material(sourceMaterial);
            m_MaskDrawMaterial.name = "Mask Material " + sourceMaterial.name + " (masked)";
            m_MaskDrawMaterial.hideFlags = HideFlags.HideAndDontSave;
            if (m_MaskDrawMaterial.HasProperty(StencilMaterialCache.kColorMaskProperty))
                m_MaskDrawMaterial.SetInt(StencilMaterialCache.kColorMaskProperty, m_DrawMaskGraphic ? 15 : 0);
            else
                Debug.LogWarning("Material " + sourceMaterial.name + " has no " +
                                 StencilMaterialCache.kColorMaskProperty + " property: the mask graphic is drawn",
                                 sourceMaterial);
            return m_MaskDrawMaterial;
        }

        private void DropDrawMaterial()
        {
            if (m_MaskDrawMaterial != null)
                UIObjectDisposal.DisposeAsset(m_MaskDrawMaterial);
            m_MaskDrawMaterial = null;
        }

        private void BroadcastMaskChange()
        {
            Graphic graphic = maskGraphic;
            if (graphic != null)
            {
                CanvasRenderer renderer = graphic.ownCanvasRenderer;
                if (renderer != null)
                    renderer.isMask = IsOperational();
                graphic.MarkMaterialStale();
            }
            List<Component> components = ComponentListPool.Take();
            GetComponentsInChildren<Component>(components);
            for (int i = 0; i < components.Count; i++)
            {
                Component component = components[i];
                if (component == null || component.gameObject == gameObject)
                    continue;
                IMaskDependent dependent = component as IMaskDependent;
                if (dependent != null)
                    dependent.MaskAboveChanged();
            }
            ComponentListPool.GiveBack(components);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            BroadcastMaskChange();
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            DropDrawMaterial();
            BroadcastMaskChange();
        }
    }
}
