using System.Collections.Generic;
using System.Globalization;
using System.Text;
using VeltoEngine;
using VeltoEngine.EventSystems;
using VeltoEngine.UI;

namespace UIPointerDemo
{
    // Prints every pointer event it receives with the frame it came in.
    public class PointerLogger : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler,
                                 IPointerUpHandler, IPointerClickHandler, IBeginDragHandler, IDragHandler,
                                 IEndDragHandler, IDropHandler, IScrollHandler
    {
        public bool drags;

        private void Log(string what, PointerEventData data)
        {
            Debug.Log("ui-ptr: " + Time.frameCount + " " + name + " " + what);
        }

        public void HandlePointerEnter(PointerEventData data) { Log("enter", data); }
        public void HandlePointerExit(PointerEventData data) { Log("exit", data); }
        public void HandlePointerDown(PointerEventData data) { Log("down", data); }
        public void HandlePointerUp(PointerEventData data) { Log("up", data); }
        public void HandlePointerClick(PointerEventData data) { Log("click " + data.clickCounter, data); }
        public void HandleBeginDrag(PointerEventData data) { Log("begin-drag", data); }
        public void HandleDrag(PointerEventData data) { Log("drag", data); }
        public void HandleEndDrag(PointerEventData data) { Log("end-drag", data); }
        public void HandleDrop(PointerEventData data) { Log("drop", data); }
        public void HandleScroll(PointerEventData data) { Log("scroll " + data.wheelDelta.y, data); }
    }

    // Enter and exit only, for the panel that holds the buttons.
    public class HoverLogger : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler
    {
        public void HandlePointerEnter(PointerEventData data)
        {
            Debug.Log("ui-ptr: " + Time.frameCount + " " + name + " enter");
        }

        public void HandlePointerExit(PointerEventData data)
        {
            Debug.Log("ui-ptr: " + Time.frameCount + " " + name + " exit");
        }
    }

    // An overlay canvas on a 100 x 100 screen: a panel over the lower half holding button A
    // (x 10..40) and button B (x 60..90), both at y 10..40; with mode 1 a touch source, with 0 the
    // mouse-and-axes source allowed on this device. Mode 2 runs the canvas raycaster checks instead.
    public class PointerBuilder : MonoBehaviour
    {
        public int mode;

        private static RectTransform Place(string name, Transform parent, float x, float y, float w, float h)
        {
            GameObject go = new GameObject(name, typeof(RectTransform), typeof(CanvasRenderer));
            RectTransform rt = go.GetComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.anchorMin = Vector2.zero;
            rt.anchorMax = Vector2.zero;
            rt.pivot = Vector2.zero;
            rt.sizeDelta = new Vector2(w, h);
            rt.anchoredPosition = new Vector2(x, y);
            rt.gameObject.AddComponentOfType<TextureGraphic>();
            return rt;
        }

        private void Start()
        {
            if (mode == 2)
            {
                gameObject.AddComponentOfType<RaycastChecks>();
                return;
            }
            GameObject centerObject = new GameObject("EventCenter");
            centerObject.AddComponentOfType<UIEventCenter>();
            if (mode == 1)
                centerObject.AddComponentOfType<TouchSource>();
            else
                centerObject.AddComponentOfType<MouseAndAxesSource>().allowOnMobile = true;

            GameObject canvasObject = new GameObject("Canvas", typeof(RectTransform));
            Canvas canvas = canvasObject.AddComponentOfType<Canvas>();
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;
            canvasObject.AddComponentOfType<CanvasRaycaster>();

            RectTransform panel = Place("Panel", canvasObject.transform, 0F, 0F, 100F, 50F);
            panel.gameObject.AddComponentOfType<HoverLogger>();
            Place("A", panel, 10F, 10F, 30F, 30F).gameObject.AddComponentOfType<PointerLogger>();
            Place("B", panel, 60F, 10F, 30F, 30F).gameObject.AddComponentOfType<PointerLogger>();
        }
    }

    // Canvas raycaster cases, one printed line each: an overlay canvas over the whole 100 x 100 screen
    // and a world-space canvas 10 units in front of the camera, with colliders moved in front of it.
    public class RaycastChecks : MonoBehaviour
    {
        private CanvasRaycaster m_Overlay;
        private CanvasRaycaster m_World;
        private Camera m_Camera;
        private GameObject m_Near;
        private GameObject m_Far;
        private ColliderRaycaster m_Colliders;
        private int m_Frame;

        private static RectTransform Centered(string name, Transform parent, float x, float y, float w, float h)
        {
            GameObject go = new GameObject(name, typeof(RectTransform), typeof(CanvasRenderer));
            RectTransform rt = go.GetComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.anchorMin = Vector2.zero;
            rt.anchorMax = Vector2.zero;
            rt.pivot = new Vector2(0.5F, 0.5F);
            rt.sizeDelta = new Vector2(w, h);
            rt.anchoredPosition = new Vector2(x, y);
            go.AddComponentOfType<TextureGraphic>();
            return rt;
        }

        private static GameObject Blocker(string name, float z)
        {
            GameObject go = new GameObject(name);
            go.transform.position = new Vector3(0F, 0F, z);
            go.AddComponentOfType<BoxCollider>().size = new Vector3(4F, 4F, 0.1F);
            return go;
        }

        private void Start()
        {
            m_Camera = GameObject.Find("Camera").GetComponent<Camera>();
            m_Colliders = m_Camera.gameObject.AddComponentOfType<ColliderRaycaster>();

            GameObject overlayObject = new GameObject("Overlay", typeof(RectTransform));
            overlayObject.AddComponentOfType<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;
            m_Overlay = overlayObject.AddComponentOfType<CanvasRaycaster>();
            m_Overlay.blockingPhysics = CanvasRaycaster.BlockingPhysics.Both;
            Centered("Wide", overlayObject.transform, 50F, 50F, 120F, 120F);
            Centered("Top", overlayObject.transform, 30F, 30F, 20F, 20F);
            Centered("Turned", overlayObject.transform, 70F, 30F, 20F, 20F).localRotation =
                Quaternion.Euler(0F, 180F, 0F);

            GameObject worldObject = new GameObject("World", typeof(RectTransform));
            Canvas world = worldObject.AddComponentOfType<Canvas>();
            world.renderMode = RenderMode.WorldSpace;
            world.worldCamera = m_Camera;
            worldObject.transform.position = new Vector3(0F, 0F, 10F);
            ((RectTransform)worldObject.transform).sizeDelta = new Vector2(40F, 40F);
            m_World = worldObject.AddComponentOfType<CanvasRaycaster>();
            m_World.blockingPhysics = CanvasRaycaster.BlockingPhysics.Only3D;
            RectTransform sheet = Centered("Sheet", worldObject.transform, 0F, 0F, 40F, 40F);
            sheet.anchorMin = new Vector2(0.5F, 0.5F);
            sheet.anchorMax = new Vector2(0.5F, 0.5F);
            sheet.anchoredPosition = Vector2.zero;
            // The nearer blocker is made last, so a query that keeps creation order lists it second.
            m_Far = Blocker("FarBlocker", 15F);
            m_Near = Blocker("NearBlocker", 5F);
            m_Near.SetActive(false);
            m_Far.SetActive(false);
        }

        private static void Say(string label, PointerRaycaster raycaster, float x, float y, int prior)
        {
            PointerEventData data = new PointerEventData(null);
            data.screenPosition = new Vector2(x, y);
            List<RaycastResult> results = new List<RaycastResult>();
            for (int i = 0; i < prior; i++)
                results.Add(new RaycastResult());
            raycaster.CollectHits(data, results);
            StringBuilder text = new StringBuilder("ui-ray: " + label + ":");
            for (int i = prior; i < results.Count; i++)
                text.Append(' ').Append(results[i].hitObject.name).Append('@')
                    .Append(results[i].orderIndex.ToString(CultureInfo.InvariantCulture)).Append(" d=")
                    .Append(results[i].hitDistance.ToString("0.##", CultureInfo.InvariantCulture));
            Debug.Log(text.ToString());
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 3)
            {
                Centered("Fresh", m_Overlay.transform, 70F, 70F, 20F, 20F);
                Say("overlapping, after two entries", m_Overlay, 30F, 30F, 2);
                Say("overlay x 1.0", m_Overlay, 100F, 50F, 0);
                Say("overlay x 1.0001", m_Overlay, 100.01F, 50F, 0);
                Say("not drawn yet", m_Overlay, 70F, 70F, 0);
                Say("turned 180", m_Overlay, 70F, 30F, 0);
                m_Overlay.skipBackFacing = false;
                Say("turned 180, back faces kept", m_Overlay, 70F, 30F, 0);
                Say("world, nothing in front", m_World, 50F, 50F, 0);
                Say("world x 1.0", m_World, 100F, 50F, 0);
                Say("world x 1.0001", m_World, 100.01F, 50F, 0);
                m_Near.SetActive(true);
            }
            else if (m_Frame == 5)
            {
                Say("blocker at 5", m_World, 50F, 50F, 0);
                Say("overlay with the blocker", m_Overlay, 30F, 30F, 0);
                m_Near.SetActive(false);
                m_Far.SetActive(true);
            }
            else if (m_Frame == 7)
            {
                Say("blocker at 15", m_World, 50F, 50F, 0);
                m_Near.SetActive(true);
            }
            else if (m_Frame == 9)
            {
                Say("blockers at 15 and 5", m_World, 50F, 50F, 0);
                Say("colliders", m_Colliders, 50F, 50F, 0);
                // Culled by the camera: never hit, though the raycaster's own layers take it.
                m_Near.layer = 8;
                m_Camera.cullingMask = ~(1 << 8);
            }
            else if (m_Frame == 11)
            {
                Say("colliders, the near one culled", m_Colliders, 50F, 50F, 0);
            }
        }
    }
}
