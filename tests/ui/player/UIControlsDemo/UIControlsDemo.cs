using System.Globalization;
using VeltoEngine;
using VeltoEngine.EventSystems;
using VeltoEngine.UI;

namespace UIControlsDemo
{
    // An overlay canvas on a 200 x 200 screen: a button, a set of two toggles, a slider and a scroll
    // pane with a vertical bar, driven by the mouse-and-axes source. Events print as they come; every
    // frame prints one status line.
    public class ControlsBuilder : MonoBehaviour
    {
        private ClickButton m_Go;
        private Toggle m_First;
        private Toggle m_Second;
        private ValueSlider m_Level;
        private ScrollPane m_View;
        private ScrollHandleBar m_Bar;

        private static string N(float value)
        {
            return value.ToString("0.00", CultureInfo.InvariantCulture);
        }

        private static void Say(string text)
        {
            Debug.Log("ui-ctl: " + Time.frameCount + " " + text);
        }

        private static RectTransform Place(string name, Transform parent, float x, float y, float w, float h, bool drawn)
        {
            GameObject go = new GameObject(name, typeof(RectTransform), typeof(CanvasRenderer));
            RectTransform rt = go.GetComponent<RectTransform>();
            rt.SetParent(parent, false);
            rt.anchorMin = Vector2.zero;
            rt.anchorMax = Vector2.zero;
            rt.pivot = Vector2.zero;
            rt.sizeDelta = new Vector2(w, h);
            rt.anchoredPosition = new Vector2(x, y);
            if (drawn)
                go.AddComponentOfType<TextureGraphic>();
            return rt;
        }

        private Toggle MakeToggle(string name, Transform parent, float x, ToggleSet set)
        {
            RectTransform box = Place(name, parent, x, 150F, 30F, 30F, true);
            RectTransform check = Place(name + " check", box, 5F, 5F, 20F, 20F, true);
            check.GetComponent<Graphic>().baseColor = Color.black;
            Toggle toggle = box.gameObject.AddComponentOfType<Toggle>();
            toggle.checkGraphic = check.GetComponent<Graphic>();
            toggle.toggleSet = set;
            toggle.valueChanged.Subscribe(on => Say(name + " " + (on ? "on" : "off")));
            return toggle;
        }

        private void Start()
        {
            GameObject centerObject = new GameObject("EventCenter");
            centerObject.AddComponentOfType<UIEventCenter>();
            centerObject.AddComponentOfType<MouseAndAxesSource>().allowOnMobile = true;

            GameObject canvasObject = new GameObject("Canvas", typeof(RectTransform));
            canvasObject.AddComponentOfType<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;
            canvasObject.AddComponentOfType<CanvasRaycaster>();
            Transform root = canvasObject.transform;

            m_Go = Place("Go", root, 10F, 150F, 60F, 30F, true).gameObject.AddComponentOfType<ClickButton>();
            m_Go.clicked.Subscribe(() => Say("Go clicked"));

            GameObject setObject = new GameObject("Set");
            ToggleSet set = setObject.AddComponentOfType<ToggleSet>();
            m_First = MakeToggle("T1", root, 90F, set);
            m_Second = MakeToggle("T2", root, 130F, set);

            // The slider's own graphic takes the presses; its handle slides on a track of the same size.
            RectTransform sliderBox = Place("Level", root, 10F, 100F, 180F, 20F, true);
            RectTransform track = Place("Level track", sliderBox, 0F, 0F, 180F, 20F, false);
            RectTransform knob = Place("Level knob", track, 0F, 0F, 10F, 0F, true);
            knob.pivot = new Vector2(0.5F, 0F);
            knob.GetComponent<Graphic>().baseColor = Color.blue;
            m_Level = sliderBox.gameObject.AddComponentOfType<ValueSlider>();
            m_Level.knobArea = knob;
            m_Level.level = 0F;
            m_Level.valueChanged.Subscribe(v => Say("Level " + N(v)));

            // A 100 x 80 view holding content 240 high, its top at the view's top; the bar beside it.
            RectTransform view = Place("View", root, 10F, 10F, 100F, 80F, true);
            RectTransform content = Place("Content", view, 0F, 0F, 100F, 240F, true);
            content.anchorMin = new Vector2(0F, 1F);
            content.anchorMax = new Vector2(0F, 1F);
            content.pivot = new Vector2(0F, 1F);
            content.anchoredPosition = Vector2.zero;
            content.GetComponent<Graphic>().baseColor = new Color(0.2F, 0.6F, 0.2F, 1F);
            RectTransform barBox = Place("Bar", root, 120F, 10F, 20F, 80F, true);
            RectTransform barTrack = Place("Bar track", barBox, 0F, 0F, 20F, 80F, false);
            RectTransform thumb = Place("Bar thumb", barTrack, 0F, 0F, 0F, 0F, true);
            thumb.GetComponent<Graphic>().baseColor = Color.red;
            m_Bar = barBox.gameObject.AddComponentOfType<ScrollHandleBar>();
            m_Bar.orientation = ScrollHandleBarDirection.StartBottom;
            m_Bar.thumb = thumb;
            m_View = view.gameObject.AddComponentOfType<ScrollPane>();
            m_View.movedContent = content;
            m_View.scrollsHorizontally = false;
            m_View.verticalBar = m_Bar;
            m_View.onPositionChanged.Subscribe(p => Say("View " + N(p.y)));
        }

        private void LateUpdate()
        {
            if (m_Go == null)
                return;
            UIEventCenter center = UIEventCenter.ActiveInstance;
            string selected = center != null && center.selection != null ? center.selection.name : "none";
            Color go = m_Go.GetComponent<CanvasRenderer>().GetColor();
            Say("status go=" + m_Go.CurrentState + "/" + N(go.r) + " toggles=" + (m_First.switchedOn ? 1 : 0) +
                (m_Second.switchedOn ? 1 : 0) + " level=" + N(m_Level.level) + " content=" +
                N(m_View.movedContent.anchoredPosition.y) + " bar=" + N(m_Bar.position) + "/" + N(m_Bar.thumbFraction) +
                " selected=" + selected);
        }
    }
}
