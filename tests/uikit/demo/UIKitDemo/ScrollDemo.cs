using VeltoEngine;

namespace UIKitDemo
{
    // A clipped list of 30 items with a vertical scroll bar, a volume slider and a recycled row of
    // five items, all driven by touches through the UI camera. Each frame in which the list moved
    // prints its offset and the bar's value and size; the row prints each item it refills.
    public class ScrollDemo : MonoBehaviour
    {
        private UIDragScroller list;
        private UIScrollTrack bar;
        private string lastLine;
        private float lastVolume = -1F;

        public void Start()
        {
            Material look = new Material(Shader.Find(UIKitConstants.DefaultShaderName));
            look.name = "scroll look";
            GameObject camObject = new GameObject("UI Camera");
            camObject.transform.position = new Vector3(0F, 0F, -10F);
            Camera cam = camObject.AddComponentOfType<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = (float)Screen.height * 0.5F;
            cam.nearClipPlane = 0.3F;
            cam.farClipPlane = 100F;
            cam.cullingMask = 1;
            cam.clearFlags = CameraClearFlags.SolidColor;
            camObject.AddComponentOfType<UICamera>().raycastMode = UIRaycastMode.WidgetsByDepth3D;

            // Controls outside the list: the bar and the volume slider.
            UIPanel controls = new GameObject("Controls").AddComponentOfType<UIPanel>();
            GameObject barObject = Quad(controls.gameObject, "Bar", new Vector3(80F, 60F, 0F), 20, 200, look, 1);
            bar = barObject.AddComponentOfType<UIScrollTrack>();
            bar.fillWidget = barObject.GetComponent<UIWidget>();
            bar.fillAxis = UIProgressIndicator.FillAxis.Downward;
            // Above the list's items, which reach below its window.
            GameObject volumeObject = Quad(controls.gameObject, "Volume", new Vector3(-40F, -80F, 0F), 200, 20, look, 5);
            UIThumbSlider volume = volumeObject.AddComponentOfType<UIThumbSlider>();
            volume.fillWidget = volumeObject.GetComponent<UIWidget>();
            volumeObject.AddComponentOfType<UIVolumeSlider>();
            UICallbackBinding.Append(volume.valueChangedCallbacks, OnVolume);

            list = Scroller("List", new Vector3(-40F, 60F, 0F), new Vector4(0F, 0F, 200F, 200F),
                            UIDragScroller.ScrollAxes.AlongY);
            list.verticalBar = bar;
            list.enabled = false;
            list.enabled = true;
            for (int i = 0; i < 30; i++)
            {
                GameObject item = Quad(list.gameObject, "Item " + i, new Vector3(0F, 80F - 50F * (float)i, 0F), 180, 40,
                                       look, 2);
                Relay(item, list);
            }

            UIDragScroller row = Scroller("Row", new Vector3(0F, -180F, 0F), new Vector4(0F, 0F, 300F, 60F),
                                          UIDragScroller.ScrollAxes.AlongX);
            GameObject content = new GameObject("Row Items");
            content.transform.parent = row.transform;
            content.transform.localPosition = Vector3.zero;
            for (int i = 0; i < 5; i++)
                Relay(Quad(content, "Slot " + i, Vector3.zero, 90, 40, look, 3), row);
            UIRecycledList recycled = content.AddComponentOfType<UIRecycledList>();
            recycled.itemRefresh = (go, slot, index) => Note("refill slot " + slot + " index " + index);
        }

        private static UIDragScroller Scroller(string name, Vector3 at, Vector4 clip, UIDragScroller.ScrollAxes axes)
        {
            GameObject go = new GameObject(name);
            go.transform.position = at;
            UIPanel panel = go.AddComponentOfType<UIPanel>();
            panel.clipRect = clip;
            UIDragScroller s = go.AddComponentOfType<UIDragScroller>();
            s.axes = axes;
            return s;
        }

        // The list's items pass presses and drags to its scroller.
        private static void Relay(GameObject item, UIDragScroller scroller)
        {
            UIDelegateListener l = UIDelegateListener.Attach(item);
            l.onPress = (g, down) => scroller.PressContent(down);
            l.onDrag = (g, d) => scroller.DragContent();
        }

        private static GameObject Quad(GameObject parent, string name, Vector3 at, int width, int height, Material look,
                                       int depth)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            go.transform.localPosition = at;
            go.transform.localScale = Vector3.one;
            QuadWidget quad = go.AddComponentOfType<QuadWidget>();
            quad.look = look;
            quad.width = width;
            quad.height = height;
            quad.depth = depth;
            BoxCollider box = go.AddComponentOfType<BoxCollider>();
            box.isTrigger = true;
            UIKitTools.FitWidgetCollider(go);
            return go;
        }

        public void OnVolume()
        {
            Note("volume " + UIProgressIndicator.activeSender.value.ToString("0.00"));
        }

        public void Update()
        {
            if (!list)
                return;
            string line = "list offset " + list.transform.localPosition.y.ToString("0.0") + " bar " +
                          bar.value.ToString("0.000") + " size " + bar.thumbFraction.ToString("0.000");
            if (line != lastLine)
                Note(line);
            lastLine = line;
            if (UIKitTools.effectsVolume != lastVolume)
                Note("stored volume " + UIKitTools.effectsVolume.ToString("0.00"));
            lastVolume = UIKitTools.effectsVolume;
        }

        private static void Note(string what)
        {
            Debug.Log("scroll " + Time.frameCount + " " + what);
        }
    }
}
