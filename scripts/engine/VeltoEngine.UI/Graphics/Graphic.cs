using System.Collections.Generic;
using VeltoEngine.EventSystems;
using VeltoEngine.Events;

namespace VeltoEngine.UI
{
    public interface IGraphicToggleListener
    {
        void OnSiblingGraphicToggled();
    }

    public interface IStencilMaskSource
    {
        bool IsMaskActive();
    }

    public interface IMaskDependent
    {
        void MaskAboveChanged();
    }

    public interface IMaterialEditor
    {
        Material EditMaterial(Material sourceMaterial);
    }

    public interface IVertexEditor
    {
        void EditVertices(List<UIVertex> vertices);
    }

    // The base of everything drawn on a canvas. Changes only mark the graphic stale; the rebuild
    // queue's graphic pass regenerates the vertices and pushes the material, at most once a frame.
    public abstract class Graphic : CanvasBehaviour, ICanvasElement
    {
        public const int kVertexListCapacity = 300;

        private static Material s_SharedDefaultMaterial;
        protected static Texture2D s_SharedBlankTexture;
        private static readonly RecyclePool<List<UIVertex>> s_VertexListPool =
            new RecyclePool<List<UIVertex>>(GrowVertexList, list => list.Clear());

        [SerializeField] private Material m_Material;
        [SerializeField] private Color m_Color = Color.white;

        private RectTransform m_RectTransform;
        private CanvasRenderer m_CanvasRenderer;
        private Canvas m_Canvas;
        private EventAction m_LayoutStaleListeners;
        private EventAction m_GeometryStaleListeners;
        private EventAction m_MaterialStaleListeners;
        [System.NonSerialized] private TransitionRunner<ColorTransition> m_ColorFader;
        [System.NonSerialized] private bool m_GeometryStale;
        [System.NonSerialized] private bool m_MaterialStale;

        protected Graphic()
        {
            if (m_ColorFader == null)
                m_ColorFader = new TransitionRunner<ColorTransition>();
            m_ColorFader.Attach(this);
        }

        private static void GrowVertexList(List<UIVertex> list)
        {
            if (list.Capacity < kVertexListCapacity)
                list.Capacity = kVertexListCapacity;
        }

        public static RecyclePool<List<UIVertex>> vertexListPool { get { return s_VertexListPool; } }

        public static Material SharedDefaultMaterial
        {
            get
            {
                if (s_SharedDefaultMaterial == null)
                    s_SharedDefaultMaterial = Canvas.GetDefaultCanvasMaterial();
                return s_SharedDefaultMaterial;
            }
        }

        public static Texture2D sharedBlankTexture { get { return s_SharedBlankTexture; } }

        public bool geometryStale { get { return m_GeometryStale; } }
        public bool materialStale { get { return m_MaterialStale; } }

        public Color baseColor
        {
            get { return m_Color; }
            set
            {
                if (PropertyAssign.AssignColor(ref m_Color, value))
                    MarkGeometryStale();
            }
        }

        public int drawDepth
        {
            get
            {
                CanvasRenderer renderer = ownCanvasRenderer;
                return renderer != null ? renderer.absoluteDepth : -1;
            }
        }

        public RectTransform ownRectTransform
        {
            get
            {
                if ((object)m_RectTransform == null)
                    m_RectTransform = GetComponent<RectTransform>();
                return m_RectTransform;
            }
        }

        public Canvas hostCanvas
        {
            get
            {
                if (m_Canvas == null)
                    FindHostCanvas();
                return m_Canvas;
            }
        }

        public CanvasRenderer ownCanvasRenderer
        {
            get
            {
                if (m_CanvasRenderer == null)
                    m_CanvasRenderer = GetComponent<CanvasRenderer>();
                return m_CanvasRenderer;
            }
        }

        public virtual Material fallbackMaterial { get { return SharedDefaultMaterial; } }

        public virtual Material drawMaterial
        {
            get { return m_Material != null ? m_Material : fallbackMaterial; }
            set
            {
                if (m_Material == value)
                    return;
                m_Material = value;
                MarkMaterialStale();
            }
        }

        public virtual Material effectiveMaterial
        {
            get
            {
                List<Component> editors = ComponentListPool.Take();
                GetComponents(typeof(IMaterialEditor), editors);
                Material current = drawMaterial;
                for (int i = 0; i < editors.Count; i++)
                    current = ((IMaterialEditor)editors[i]).EditMaterial(current);
                ComponentListPool.GiveBack(editors);
                return current;
            }
        }

        public virtual Texture drawTexture { get { return s_SharedBlankTexture; } }

        public Transform ElementTransform { get { return transform; } }

        public virtual void MarkLayoutStale()
        {
            if (!IsOperational())
                return;
            LayoutRebuildEntry.MarkForRebuild(ownRectTransform);
            if (m_LayoutStaleListeners != null)
                m_LayoutStaleListeners();
        }

        public virtual void MarkGeometryStale()
        {
            if (!IsOperational())
                return;
            m_GeometryStale = true;
            CanvasRebuildQueue.QueueGraphicRebuild(this);
            if (m_GeometryStaleListeners != null)
                m_GeometryStaleListeners();
        }

        public virtual void MarkMaterialStale()
        {
            if (!IsOperational())
                return;
            m_MaterialStale = true;
            CanvasRebuildQueue.QueueGraphicRebuild(this);
            if (m_MaterialStaleListeners != null)
                m_MaterialStaleListeners();
        }

        public virtual void MarkAllStale()
        {
            MarkLayoutStale();
            MarkGeometryStale();
            MarkMaterialStale();
        }

        public virtual void RunRebuild(RebuildStage stage)
        {
            if (stage != RebuildStage.BeforeRender)
                return;
            if (m_GeometryStale)
            {
                RebuildGeometry();
                m_GeometryStale = false;
            }
            if (m_MaterialStale)
            {
                ApplyMaterial();
                m_MaterialStale = false;
            }
        }

        protected virtual void RebuildGeometry()
        {
            List<UIVertex> vertices = s_VertexListPool.Take();
            RectTransform rt = ownRectTransform;
            if (rt != null)
            {
                Rect r = rt.rect;
                if (r.width >= 0F && r.height >= 0F)
                    FillVertices(vertices);
            }
            List<Component> editors = ComponentListPool.Take();
            GetComponents(typeof(IVertexEditor), editors);
            for (int i = 0; i < editors.Count; i++)
                ((IVertexEditor)editors[i]).EditVertices(vertices);
            ComponentListPool.GiveBack(editors);
            CanvasRenderer renderer = ownCanvasRenderer;
            if (renderer != null)
                renderer.SubmitVertices(vertices);
            s_VertexListPool.GiveBack(vertices);
        }

        protected virtual void ApplyMaterial()
        {
            if (!IsOperational())
                return;
            CanvasRenderer renderer = ownCanvasRenderer;
            if (renderer == null)
                return;
            Material material = effectiveMaterial;
            renderer.SetMaterial(material, drawTexture);
        }

        protected virtual void FillVertices(List<UIVertex> vertices)
        {
            Rect r = GetSnappedRect();
            UIVertex vertex = UIVertex.baseVertex;
            vertex.color = m_Color;
            float xMax = r.x + r.width;
            float yMax = r.y + r.height;
            AddCorner(vertices, vertex, r.x, r.y, 0F, 0F);
            AddCorner(vertices, vertex, r.x, yMax, 0F, 1F);
            AddCorner(vertices, vertex, xMax, yMax, 1F, 1F);
            AddCorner(vertices, vertex, xMax, r.y, 1F, 0F);
        }

        protected static void AddCorner(List<UIVertex> vertices, UIVertex template, float x, float y, float u, float v)
        {
            template.position = new Vector3(x, y, 0F);
            template.texCoord0 = new Vector2(u, v);
            vertices.Add(template);
        }

        // Only every filter on the graphic and on all its ancestors together lets a point hit it.
        public virtual bool PassesRaycastFilters(Vector2 screenPoint, Camera eventCamera)
        {
            List<Component> components = ComponentListPool.Take();
            for (Transform t = transform; t != null; t = t.parent)
            {
                t.GetComponents(typeof(Component), components);
                for (int i = 0; i < components.Count; i++)
                {
                    IRaycastLocationFilter filter = components[i] as IRaycastLocationFilter;
                    if (filter != null && !filter.AcceptsRaycastAt(screenPoint, eventCamera))
                    {
                        ComponentListPool.GiveBack(components);
                        return false;
                    }
                }
            }
            ComponentListPool.GiveBack(components);
            return true;
        }

        public virtual void SnapToNativeSize() {}

        public Vector2 SnapPointToPixels(Vector2 point)
        {
            Canvas canvas = hostCanvas;
            if (canvas == null || !canvas.pixelPerfect)
                return point;
            return RectTransformUtility.PixelAdjustPoint(point, transform, canvas);
        }

        public Rect GetSnappedRect()
        {
            Canvas canvas = hostCanvas;
            if (canvas == null || !canvas.pixelPerfect)
                return ownRectTransform.rect;
            return RectTransformUtility.PixelAdjustRect(ownRectTransform, canvas);
        }

        private void FindHostCanvas()
        {
            List<Canvas> canvases = CanvasListPool.Take();
            for (Transform t = transform; t != null && canvases.Count == 0; t = t.parent)
            {
                if (!t.gameObject.activeInHierarchy)
                    continue;
                t.GetComponents(canvases);
            }
            if (canvases.Count > 0)
                m_Canvas = canvases[0];
            CanvasListPool.GiveBack(canvases);
        }

        public static Color BlackWithAlpha(float alpha)
        {
            return new Color(0F, 0F, 0F, alpha);
        }

        public void AddLayoutStaleListener(EventAction action)
        {
            m_LayoutStaleListeners = (EventAction)System.Delegate.Combine(m_LayoutStaleListeners, action);
        }

        public void RemoveLayoutStaleListener(EventAction action)
        {
            m_LayoutStaleListeners = (EventAction)System.Delegate.Remove(m_LayoutStaleListeners, action);
        }

        public void AddGeometryStaleListener(EventAction action)
        {
            m_GeometryStaleListeners = (EventAction)System.Delegate.Combine(m_GeometryStaleListeners, action);
        }

        public void RemoveGeometryStaleListener(EventAction action)
        {
            m_GeometryStaleListeners = (EventAction)System.Delegate.Remove(m_GeometryStaleListeners, action);
        }

        public void AddMaterialStaleListener(EventAction action)
        {
            m_MaterialStaleListeners = (EventAction)System.Delegate.Combine(m_MaterialStaleListeners, action);
        }

        public void RemoveMaterialStaleListener(EventAction action)
        {
            m_MaterialStaleListeners = (EventAction)System.Delegate.Remove(m_MaterialStaleListeners, action);
        }

        public void FadeColorTo(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
        {
            FadeColorTo(targetColor, duration, ignoreTimeScale, useAlpha, true);
        }

        public void FadeColorTo(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
        {
            CanvasRenderer renderer = ownCanvasRenderer;
            if (renderer == null)
                return;
            if (!useRGB && !useAlpha)
                return;
            Color current = renderer.GetColor();
            if (current == targetColor)
                return;
            ColorTransitionChannels channels = useRGB && useAlpha ? ColorTransitionChannels.AllChannels
                : useRGB ? ColorTransitionChannels.RgbOnly : ColorTransitionChannels.AlphaOnly;
            ColorTransition transition = new ColorTransition();
            transition.fromColor = current;
            transition.toColor = targetColor;
            transition.seconds = duration;
            transition.AddColorListener(renderer.SetColor);
            transition.unscaledTime = ignoreTimeScale;
            transition.channels = channels;
            m_ColorFader.Begin(transition);
        }

        public void FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale)
        {
            FadeColorTo(BlackWithAlpha(alpha), duration, ignoreTimeScale, true, false);
        }

        private void NotifyToggleListeners()
        {
            List<Component> listeners = ComponentListPool.Take();
            GetComponents(typeof(IGraphicToggleListener), listeners);
            for (int i = 0; i < listeners.Count; i++)
                ((IGraphicToggleListener)listeners[i]).OnSiblingGraphicToggled();
            ComponentListPool.GiveBack(listeners);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            // A graphic draws through the renderer on its object: without one it would stay invisible.
            if (ownCanvasRenderer == null)
            {
                Debug.LogWarning("Added the missing CanvasRenderer to '" + gameObject.name + "' for its " +
                                 GetType().Name, this);
                m_CanvasRenderer = gameObject.AddComponentOfType<CanvasRenderer>();
            }
            FindHostCanvas();
            GraphicsByCanvas.AddGraphic(m_Canvas, this);
            if (s_SharedBlankTexture == null)
                s_SharedBlankTexture = Texture2D.whiteTexture;
            MarkAllStale();
            NotifyToggleListeners();
        }

        protected override void OnDisable()
        {
            GraphicsByCanvas.RemoveGraphic(m_Canvas, this);
            CanvasRebuildQueue.Dequeue(this);
            CanvasRenderer renderer = ownCanvasRenderer;
            if (renderer != null)
                renderer.Clear();
            LayoutRebuildEntry.MarkForRebuild(ownRectTransform);
            NotifyToggleListeners();
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            if (!gameObject.activeInHierarchy)
                return;
            if (CanvasRebuildQueue.IsInLayoutPass())
            {
                MarkGeometryStale();
                return;
            }
            MarkGeometryStale();
            MarkLayoutStale();
        }

        protected override void OnBeforeTransformParentChanged()
        {
            GraphicsByCanvas.RemoveGraphic(m_Canvas, this);
            LayoutRebuildEntry.MarkForRebuild(ownRectTransform);
        }

        protected override void OnTransformParentChanged()
        {
            if (!IsOperational())
                return;
            FindHostCanvas();
            GraphicsByCanvas.AddGraphic(m_Canvas, this);
            MarkAllStale();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            MarkAllStale();
        }
    }
}
