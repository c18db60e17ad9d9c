using VeltoEngine;

namespace UIKitDemo
{
    // Two buttons under a UI camera that casts 3D rays against their fitted trigger colliders; each
    // button's delegate listener prints every notification with the frame it arrived in.
    public class InputDemo : MonoBehaviour
    {
        protected static bool withPointerId;
        private UICamera ui;
        private GameObject panelObject;

        // Once every part has started.
        public void Update()
        {
            if (Time.frameCount != 3)
                return;
            Debug.Log("uikit input demo: event handler " + ui.isEventHandler + ", panel body " +
                      (panelObject.GetComponent<Rigidbody>() != null) + ", touch " + ui.touchInput + ", mouse " +
                      ui.mouseInput);
        }

        public void Start()
        {
            Material look = new Material(Shader.Find(UIKitConstants.DefaultShaderName));
            look.name = "button look";

            GameObject camObject = new GameObject("UI Camera");
            camObject.transform.position = new Vector3(0F, 0F, -10F);
            Camera cam = camObject.AddComponentOfType<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = (float)Screen.height * 0.5F;
            cam.nearClipPlane = 0.3F;
            cam.farClipPlane = 100F;
            cam.cullingMask = 1;
            cam.clearFlags = CameraClearFlags.SolidColor;
            ui = camObject.AddComponentOfType<UICamera>();
            ui.raycastMode = UIRaycastMode.WidgetsByDepth3D;
            Configure(ui);

            panelObject = new GameObject("Button Panel");
            UIPanel panel = panelObject.AddComponentOfType<UIPanel>();
            Button(panel, "A", new Vector3(-80F, 0F, 0F), new Color(1F, 0F, 0F, 1F), look, 1, 140, 60);
            Button(panel, "B", new Vector3(80F, 0F, 0F), new Color(0F, 0F, 1F, 1F), look, 2, 140, 60);
            // Two overlapping buttons: the ray hits both, the higher depth wins.
            Button(panel, "Back", new Vector3(0F, 150F, 0F), new Color(0F, 1F, 0F, 1F), look, 3, 100, 40);
            Button(panel, "Front", new Vector3(0F, 150F, 0F), new Color(1F, 1F, 0F, 1F), look, 7, 60, 30);
        }

        protected virtual void Configure(UICamera camera)
        {
        }

        private static void Button(UIPanel panel, string name, Vector3 at, Color color, Material look, int depth,
                                   int width, int height)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = panel.transform;
            go.transform.localPosition = at;
            go.transform.localScale = Vector3.one;
            QuadWidget quad = go.AddComponentOfType<QuadWidget>();
            quad.look = look;
            quad.color = color;
            quad.width = width;
            quad.height = height;
            quad.depth = depth;
            BoxCollider box = go.AddComponentOfType<BoxCollider>();
            box.isTrigger = true;
            UIKitTools.FitWidgetCollider(go);

            UIDelegateListener l = UIDelegateListener.Attach(go);
            l.onPress = (g, on) => Note(g, "press " + on);
            l.onSelect = (g, on) => Note(g, "select " + on);
            l.onTap = g => Note(g, "tap");
            l.onDoubleTap = g => Note(g, "double tap");
            l.onDragBegin = g => Note(g, "drag begin");
            l.onDrag = (g, d) => Note(g, "drag " + d.x + "," + d.y);
            l.onDragEnter = g => Note(g, "drag enter");
            l.onDragLeave = g => Note(g, "drag leave");
            l.onDragFinish = g => Note(g, "drag finish");
            l.onDrop = (g, dropped) => Note(g, "drop " + dropped.name);
            l.onHover = (g, on) => Note(g, "hover " + on);
        }

        private static void Note(GameObject go, string what)
        {
            Debug.Log("note " + Time.frameCount + " " + go.name + " " + what +
                      (withPointerId ? " (pointer " + UICamera.pointerId + ")" : ""));
        }
    }
}

namespace UIKitDemo
{
    // The same buttons with one touch processed at a time.
    public class SingleTouchInputDemo : InputDemo
    {
        protected override void Configure(UICamera camera)
        {
            camera.multiTouch = false;
            withPointerId = true;
        }
    }
}
