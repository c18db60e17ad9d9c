using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // A small menu over the game view: a tap on the Shop button slides the shop page in while the
    // game view's blur follows it; a question box then dims everything else to 0.2; last a popup
    // points at the cube in the world. The UI lives in layer 20 under its own camera, in screen units
    // from the centre.
    public class MenuProbe : MonoBehaviour
    {
        private const int UiLayer = 20;

        private int m_Frame;
        private Material m_Look;
        private UIPanel m_Panel;
        private Page m_Page;
        private BackgroundBlur m_Blur;
        private QuadWidget m_Button;
        private QuadWidget m_Sheet;
        private QuadWidget m_Box;
        private DialogManager m_Dialog;
        private PopupPool m_Pool;
        private PopupPanel m_Popup;

        private static string Text(float value)
        {
            return value.ToString("0.###", CultureInfo.InvariantCulture);
        }

        private QuadWidget Quad(string name, Transform parent, Vector3 at, int w, int h, Color colour, int depth)
        {
            GameObject o = new GameObject(name);
            o.layer = UiLayer;
            o.transform.parent = parent;
            o.transform.localPosition = at;
            o.transform.localScale = Vector3.one;
            QuadWidget quad = o.AddComponentOfType<QuadWidget>();
            quad.look = m_Look;
            quad.width = w;
            quad.height = h;
            quad.depth = depth;
            quad.color = colour;
            return quad;
        }

        private void Start()
        {
            GameObject world = new GameObject("game camera", typeof(Camera));
            world.tag = "MainCamera";
            world.transform.position = new Vector3(0F, 0F, -10F);
            Camera game = world.GetComponent<Camera>();
            game.fieldOfView = 60F;
            game.cullingMask = 1;
            game.clearFlags = CameraClearFlags.SolidColor;
            game.backgroundColor = new Color(0.1F, 0.1F, 0.3F, 1F);
            GameCamera view = world.AddComponentOfType<GameCamera>();
            m_Blur = world.AddComponentOfType<BackgroundBlur>();
            view.backgroundBlur = m_Blur;
            GameObject.CreatePrimitive(PrimitiveType.Cube).transform.position = new Vector3(0F, 2F, 0F);

            m_Look = new Material(Shader.Find(UIKitConstants.DefaultShaderName));
            GameObject ui = new GameObject("UI camera", typeof(Camera));
            ui.transform.position = new Vector3(0F, 0F, -10F);
            Camera uiCamera = ui.GetComponent<Camera>();
            uiCamera.orthographic = true;
            uiCamera.orthographicSize = (float)Screen.height * 0.5F;
            uiCamera.nearClipPlane = 0.3F;
            uiCamera.farClipPlane = 100F;
            uiCamera.cullingMask = 1 << UiLayer;
            uiCamera.clearFlags = CameraClearFlags.Depth;
            uiCamera.depth = 1F;
            ui.AddComponentOfType<UICamera>().raycastMode = UIRaycastMode.WidgetsByDepth3D;

            GameObject panelObject = new GameObject("Menu");
            panelObject.layer = UiLayer;
            m_Panel = panelObject.AddComponentOfType<UIPanel>();

            m_Button = Quad("Shop button", m_Panel.transform, new Vector3(0F, -250F, 0F), 120, 60, Color.white, 1);
            m_Button.gameObject.AddComponentOfType<BoxCollider>().isTrigger = true;
            UIKitTools.FitWidgetCollider(m_Button.gameObject);
            UIPushButton push = m_Button.gameObject.AddComponentOfType<UIPushButton>();
            UICallbackBinding.Append(push.onTap, OnShop);

            m_Sheet = Quad("Shop page", m_Panel.transform, new Vector3(400F, 0F, 0F), 300, 200, Color.green, 2);
            m_Sheet.gameObject.SetActive(false);
            EffectTrack slide = new EffectTrack();
            slide.flags = EffectTrack.FlagPosition;
            slide.positionTargets = new[] {m_Sheet.transform};
            slide.positionElements = new UIElementBase[0];
            slide.positionRange = new MinMaxVector2(new Vector2(400F, 0F), Vector2.zero);
            m_Page = new Page();
            m_Page.name = "shop";
            m_Page.target = m_Sheet.gameObject;
            m_Page.tracks = new[] {slide};
            m_Page.useDefaultDuration = false;
            m_Page.duration = 0.5F;
            m_Page.useBackgroundWeight = true;
            GameObject holder = new GameObject("Shop holder");
            holder.AddComponentOfType<PageHolder>().page = m_Page;

            m_Box = Quad("Question", m_Panel.transform, new Vector3(0F, -140F, 0F), 200, 60, Color.red, 3);
            m_Box.gameObject.SetActive(false);
            m_Dialog = new GameObject("Dialog").AddComponentOfType<DialogManager>();
            m_Dialog.ownElement = m_Box;
            m_Dialog.rootObject = m_Box.gameObject;

            GameObject prefab = new GameObject("popup prefab");
            prefab.layer = UiLayer;
            PopupPanel panel = prefab.AddComponentOfType<PopupPanel>();
            panel.root = prefab;
            panel.background = Quad("box", prefab.transform, Vector3.zero, 200, 70, Color.yellow, 4);
            GameObject title = new GameObject("title");
            title.layer = UiLayer;
            title.transform.parent = prefab.transform;
            panel.titleLabel = title.AddComponentOfType<UITextLabel>();
            panel.titleLabel.SetSize(100, 30);
            panel.arrow = Quad("arrow", prefab.transform, Vector3.zero, 10, 10, Color.yellow, 4);
            prefab.SetActive(false);
            m_Pool = new GameObject("pool").AddComponentOfType<PopupPool>();
            m_Pool.panelPrefab = prefab;
            m_Pool.panelParent = m_Panel.gameObject;
        }

        public void OnShop()
        {
            m_Page.Show(-1F);
            Note("shop tapped, page shown " + m_Sheet.gameObject.activeSelf);
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 14 || m_Frame == 17 || m_Frame == 24)
            {
                Note("page at x " + Text(m_Sheet.transform.localPosition.x) + ", progress " + Text(m_Page.progress) +
                     ", blur " + Text(m_Blur.Strength));
            }
            else if (m_Frame == 26)
            {
                m_Box.gameObject.SetActive(true);
                m_Dialog.Configure(2, "Buy?", "Sure?", "Yes", "No");
            }
            else if (m_Frame == 28)
            {
                Note("dialog up: page alpha " + Text(m_Sheet.opacity) + ", button " + Text(m_Button.opacity) +
                     ", question " + Text(m_Box.opacity));
                PopupContent content = new PopupContent();
                content.titleKey = "the cube";
                content.anchorMode = 1;
                content.arrowSide = 3;
                content.distance = 40F;
                content.target = GameObject.Find("Cube").transform;
                m_Popup = m_Pool.ShowPooled(content, false);
            }
            else if (m_Frame == 40)
            {
                Vector3 at = m_Popup.transform.localPosition;
                Note("popup at " + Text(at.x) + " " + Text(at.y) + ", box " + m_Popup.background.width + "x" +
                     m_Popup.background.height + ", arrow " + Text(m_Popup.arrowTransform.localEulerAngles.z));
            }
        }

        private void Note(string what)
        {
            Console.WriteLine("menu: " + m_Frame + " " + what);
        }
    }
}
