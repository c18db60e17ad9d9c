using System.Collections.Generic;
using VeltoEngine;

namespace UIKitDemo
{
    // Two grids of draggable squares and an option picker whose choice a label shows and the
    // preferences keep. A square is dragged across and the picker opened and chosen from by the messages
    // the camera sends. Grid contents, the popup and the choice are printed with their frame.
    public class ChoiceDemo : MonoBehaviour
    {
        private UIGridLayout left;
        private UIGridLayout right;
        private UIOptionPicker picker;
        private UITextLabel shown;
        private UIChoicePersister keep;

        public void Start()
        {
            Material look = new Material(Shader.Find(UIKitConstants.DefaultShaderName));
            look.name = "choice look";

            GameObject camObject = new GameObject("UI Camera");
            camObject.transform.position = new Vector3(0F, 0F, -10F);
            Camera cam = camObject.AddComponentOfType<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = (float)Screen.height * 0.5F;
            cam.nearClipPlane = 0.3F;
            cam.farClipPlane = 100F;
            cam.cullingMask = 1;
            UICamera ui = camObject.AddComponentOfType<UICamera>();
            ui.raycastMode = UIRaycastMode.WidgetsByDepth3D;

            GameObject panelObject = new GameObject("Choices");
            UIPanel panel = panelObject.AddComponentOfType<UIPanel>();
            left = Grid(panel, "Left", new Vector3(-140F, 200F, 0F), look, 3);
            right = Grid(panel, "Right", new Vector3(60F, 200F, 0F), look, 2);

            UIKitFont font = new GameObject("Choice Font").AddComponentOfType<UIKitFont>();
            UIGlyphTable glyphs = new UIGlyphTable();
            glyphs.TextureWidth = 256;
            glyphs.TextureHeight = 256;
            glyphs.LineHeight = 16;
            for (int code = 32; code < 127; code++)
            {
                UIGlyph g = new UIGlyph();
                g.code = code;
                g.cellWidth = 8;
                g.cellHeight = 16;
                g.advanceX = 10;
                glyphs.GlyphList.Add(g);
            }
            font.bitmapData = glyphs;

            UISpriteAtlas atlas = new GameObject("Choice Atlas").AddComponentOfType<UISpriteAtlas>();
            atlas.material = look;
            atlas.sprites = new List<UISpriteData> { Sprite("panel"), Sprite("marker") };

            GameObject pickerObject = Quad(panel, "Quality", new Vector3(-100F, -100F, 0F), look, 120, 30, 5);
            picker = pickerObject.AddComponentOfType<UIOptionPicker>();
            picker.skinAtlas = atlas;
            picker.panelSpriteName = "panel";
            picker.markerSpriteName = "marker";
            picker.glyphFont = font;
            picker.placement = UIOptionPicker.PopupPlacement.BelowControl;
            picker.AddOption("Low");
            picker.AddOption("Medium");
            picker.AddOption("High");
            shown = new GameObject("Shown").AddComponentOfType<UITextLabel>();
            shown.transform.parent = panel.transform;
            shown.kitFont = font;
            picker.legacyTargetLabel = shown;
            // Enabled as it is added, so it keeps the choice under the key made from the object's name.
            keep = pickerObject.AddComponentOfType<UIChoicePersister>();
        }

        public void Update()
        {
            int frame = Time.frameCount;
            if (frame == 10)
            {
                // The camera's drag messages for one pointer, ending over the right grid.
                GameObject carried = left.transform.GetChild(1).gameObject;
                UICamera.Dispatch(carried, UIKitConstants.DragStartNotification, null);
                UICamera.Dispatch(carried, UIKitConstants.DragNotification, new Vector2(150F, 0F));
                UICamera.hoverTarget = right.gameObject;
                UICamera.Dispatch(carried, UIKitConstants.DragEndNotification, null);
                UICamera.hoverTarget = null;
            }
            if (frame == 2 || frame == 30)
                Note("grids left " + Names(left) + "; right " + Names(right));
            if (frame == 2)
                Note("label " + shown.text + ", picker " + picker.value + ", stored " + PlayerPrefs.GetString(keep.storageKey));
            if (frame == 32)
            {
                UICamera.Dispatch(picker.gameObject, UIKitConstants.ClickNotification, null);
                List<string> labels = new List<string>();
                for (int i = 0; i < picker.optionLabels.Count; i++)
                    labels.Add(picker.optionLabels[i].name + "=" + picker.optionLabels[i].text);
                Note("popup " + picker.popupShown + ": " + string.Join(" ", labels.ToArray()));
                GameObject high = picker.optionLabels.Count > 2 ? picker.optionLabels[2].gameObject : null;
                if (high)
                {
                    UICamera.Dispatch(high, UIKitConstants.PressNotification, true);
                    UICamera.Dispatch(high, UIKitConstants.ClickNotification, null);
                }
                Note("chosen " + picker.value + ", label " + shown.text + ", popup " + picker.popupShown);
            }
        }

        private static UISpriteData Sprite(string name)
        {
            UISpriteData r = new UISpriteData();
            r.name = name;
            r.SetRect(0, 0, 8, 8);
            r.insetLeft = r.insetRight = r.insetTop = r.insetBottom = 2;
            return r;
        }

        private static UIGridLayout Grid(UIPanel panel, string name, Vector3 at, Material look, int items)
        {
            GameObject area = Quad(panel, name, at, look, 100, 200, 0);
            area.GetComponent<QuadWidget>().pivot = UIWidgetPivot.TopLeft;
            area.transform.localPosition = at;
            UIKitTools.FitWidgetCollider(area);
            area.AddComponentOfType<UIDropContainer>();
            for (int i = 0; i < items; i++)
            {
                GameObject item = Quad(panel, name + " " + i, Vector3.zero, look, 40, 40, 1 + i);
                item.transform.parent = area.transform;
                item.AddComponentOfType<UIDraggableItem>();
            }
            UIGridLayout grid = area.AddComponentOfType<UIGridLayout>();
            grid.columnLimit = 1;
            return grid;
        }

        private static GameObject Quad(UIPanel panel, string name, Vector3 at, Material look, int w, int h, int depth)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = panel.transform;
            go.transform.localPosition = at;
            go.transform.localScale = Vector3.one;
            QuadWidget quad = go.AddComponentOfType<QuadWidget>();
            quad.look = look;
            quad.width = w;
            quad.height = h;
            quad.depth = depth;
            BoxCollider box = go.AddComponentOfType<BoxCollider>();
            box.isTrigger = true;
            UIKitTools.FitWidgetCollider(go);
            return go;
        }

        private static string Names(UIGridLayout grid)
        {
            List<string> names = new List<string>();
            Transform t = grid.transform;
            for (int i = 0; i < t.childCount; i++)
                names.Add(t.GetChild(i).name + "@" + t.GetChild(i).localPosition.y);
            return string.Join(" ", names.ToArray());
        }

        private static void Note(string what)
        {
            Debug.Log("choice " + Time.frameCount + " " + what);
        }
    }
}
