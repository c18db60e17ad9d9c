using System;
using System.Collections.Generic;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // Tells the event center which graphics of this canvas lie under a pointer, topmost first;
    // physics objects in front of the canvas can hide them.
    public class CanvasRaycaster : PointerRaycaster
    {
        public enum BlockingPhysics
        {
            Off = 0,
            Only2D = 1,
            Only3D = 2,
            Both = 3,
        }

        private static readonly List<Graphic> s_DepthSorted = new List<Graphic>();
        private static Comparison<Graphic> s_ByDepth;

        private Canvas m_CanvasCache;
        private readonly List<Graphic> m_HitGraphics = new List<Graphic>();
        [SerializeField]
        private bool m_SkipBackFacing = true;
        [SerializeField]
        private BlockingPhysics m_BlockingPhysics = BlockingPhysics.Off;
        [SerializeField]
        private LayerMask m_BlockingLayers = -1;

        public bool skipBackFacing
        {
            get { return m_SkipBackFacing; }
            set { m_SkipBackFacing = value; }
        }

        public BlockingPhysics blockingPhysics
        {
            get { return m_BlockingPhysics; }
            set { m_BlockingPhysics = value; }
        }

        public LayerMask blockingLayers
        {
            get { return m_BlockingLayers; }
            set { m_BlockingLayers = value; }
        }

        public Canvas hostCanvas
        {
            get
            {
                if (m_CanvasCache == null)
                    m_CanvasCache = GetComponent<Canvas>();
                return m_CanvasCache;
            }
        }

        public override int drawPriority
        {
            get
            {
                Canvas canvas = hostCanvas;
                return canvas.renderMode == RenderMode.ScreenSpaceOverlay ? canvas.renderOrder : base.drawPriority;
            }
        }

        public override int orderPriority
        {
            get
            {
                Canvas canvas = hostCanvas;
                return canvas.renderMode == RenderMode.ScreenSpaceOverlay ? canvas.sortingOrder : base.orderPriority;
            }
        }

        public override Camera viewCamera
        {
            get
            {
                Canvas canvas = hostCanvas;
                if (canvas.renderMode == RenderMode.ScreenSpaceOverlay)
                    return null;
                if (canvas.renderMode == RenderMode.ScreenSpaceCamera && canvas.worldCamera == null)
                    return null;
                return canvas.worldCamera != null ? canvas.worldCamera : Camera.main;
            }
        }

        // The physics queries do not sort their hits: the nearest of all of them blocks.
        private float NearestBlocker(Camera camera, Vector2 position)
        {
            float nearest = float.MaxValue;
            Ray ray = camera.ScreenPointToRay(new Vector3(position.x, position.y, 0F));
            float maxDistance = camera.farClipPlane - camera.nearClipPlane;
            if (m_BlockingPhysics == BlockingPhysics.Only3D || m_BlockingPhysics == BlockingPhysics.Both)
            {
                RaycastHit[] hits = Physics.RaycastAll(ray, maxDistance, m_BlockingLayers);
                for (int i = 0; i < hits.Length; i++)
                {
                    if (hits[i].distance < nearest)
                        nearest = hits[i].distance;
                }
            }
            if (m_BlockingPhysics == BlockingPhysics.Only2D || m_BlockingPhysics == BlockingPhysics.Both)
            {
                RaycastHit2D[] hits = Physics2D.GetRayIntersectionAll(ray, maxDistance, m_BlockingLayers);
                for (int i = 0; i < hits.Length; i++)
                {
                    float distance = hits[i].fraction * maxDistance;
                    if (distance < nearest)
                        nearest = distance;
                }
            }
            return nearest;
        }

        public override void CollectHits(PointerEventData data, List<RaycastResult> results)
        {
            Canvas canvas = hostCanvas;
            if (canvas == null)
                return;
            Camera camera = viewCamera;
            Vector2 position = data.screenPosition;
            Vector2 viewport;
            if (camera == null)
                viewport = new Vector2(position.x / Screen.width, position.y / Screen.height);
            else
            {
                Vector3 v = camera.ScreenToViewportPoint(new Vector3(position.x, position.y, 0F));
                viewport = new Vector2(v.x, v.y);
            }
            if (viewport.x < 0F || viewport.x > 1F || viewport.y < 0F || viewport.y > 1F)
                return;

            bool overlay = canvas.renderMode == RenderMode.ScreenSpaceOverlay;
            float hitDistance = float.MaxValue;
            if (!overlay && m_BlockingPhysics != BlockingPhysics.Off && camera != null)
                hitDistance = NearestBlocker(camera, position);

            m_HitGraphics.Clear();
            CollectHitGraphics(canvas, camera, position, m_HitGraphics);
            Vector3 facingAxis = camera != null ? camera.transform.rotation * Vector3.forward : Vector3.forward;
            float distance = 0F;
            if (camera != null && !overlay)
                distance = Vector3.Distance(camera.transform.position, canvas.transform.position);
            for (int i = 0; i < m_HitGraphics.Count; i++)
            {
                Graphic g = m_HitGraphics[i];
                // Edge-on graphics are dropped too.
                if (m_SkipBackFacing && Vector3.Dot(facingAxis, g.transform.rotation * Vector3.forward) <= 0F)
                    continue;
                if (distance >= hitDistance)
                    continue;
                RaycastResult result = new RaycastResult();
                result.hitObject = g.gameObject;
                result.raycaster = this;
                result.hitDistance = distance;
                result.orderIndex = results.Count;
                result.sortDepth = g.drawDepth;
                results.Add(result);
            }
        }

        private static int CompareByDepth(Graphic a, Graphic b)
        {
            return b.drawDepth.CompareTo(a.drawDepth);
        }

        public static void CollectHitGraphics(Canvas canvas, Camera eventCamera, Vector2 screenPoint, List<Graphic> hits)
        {
            IList<Graphic> graphics = GraphicsByCanvas.GraphicsOf(canvas);
            s_DepthSorted.Clear();
            for (int i = 0; i < graphics.Count; i++)
            {
                Graphic g = graphics[i];
                if (g.drawDepth == -1)
                    continue;
                if (!RectTransformUtility.RectangleContainsScreenPoint(g.ownRectTransform, screenPoint, eventCamera))
                    continue;
                if (g.PassesRaycastFilters(screenPoint, eventCamera))
                    s_DepthSorted.Add(g);
            }
            if (s_ByDepth == null)
                s_ByDepth = CompareByDepth;
            s_DepthSorted.Sort(s_ByDepth);
            for (int i = 0; i < s_DepthSorted.Count; i++)
                hits.Add(s_DepthSorted[i]);
        }
    }
}
