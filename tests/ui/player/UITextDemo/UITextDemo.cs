using System.Collections.Generic;
using System.Globalization;
using System.Text;
using VeltoEngine;
using VeltoEngine.EventSystems;
using VeltoEngine.UI;

namespace UITextDemo
{
    // An overlay canvas on a 200 x 200 screen: a title text graphic and one text-entry field, which is
    // selected at frame 3. Mode 0 is a one-line field fed by key events (run without the on-screen
    // keyboard); mode 1 a multi-line field that commits on a line feed, fed by the on-screen keyboard's
    // text at frames 6 and 10. Every frame prints the field's text, caret index and caret quad.
    // Mode 4 disables the field at frame 5, while it edits with the on-screen keyboard open.
    // Mode 3 is a whole-number field of at most four characters fed by the on-screen keyboard.
    // Mode 5 is mode 0's field with the on-screen keyboard open, fed by key events only.
    // Mode 2 (no on-screen keyboard) checks a two-line selection, the blink, a field that leaves the
    // caret to the device and a text graphic on a canvas of scale 2.
    public class TextBuilder : MonoBehaviour
    {
        public Font font;
        public int mode;
        public Font bitmapFont;

        private TextEntryField m_Field;
        private TextEntryField m_Plain;
        private TextGraphic m_Scaled;
        private VertexCapture m_ScaledVertices;
        private TextGraphic m_Bitmap;
        private VertexCapture m_BitmapVertices;
        private int m_Frame;
        private readonly List<UIVertex> m_Quad = new List<UIVertex>();

        private static void Say(string text)
        {
            Debug.Log("ui-txt: " + Time.frameCount + " " + text);
        }

        private static string N(float value)
        {
            return value.ToString("0.#", CultureInfo.InvariantCulture);
        }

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
            return rt;
        }

        private void Start()
        {
            GameObject centerObject = new GameObject("EventCenter");
            centerObject.AddComponentOfType<UIEventCenter>();
            centerObject.AddComponentOfType<MouseAndAxesSource>().allowOnMobile = true;

            // The built-in font unless the scene gives one.
            if (font == null)
                font = Resources.GetBuiltinResource(typeof(Font), "Arial.ttf") as Font;
            GameObject canvasObject = new GameObject("Canvas", typeof(RectTransform));
            canvasObject.AddComponentOfType<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;
            canvasObject.AddComponentOfType<CanvasRaycaster>();

            TextGraphic title = Place("Title", canvasObject.transform, 10F, 70F, 180F, 24F).gameObject.AddComponentOfType<TextGraphic>();
            title.fontAsset = font;
            title.pointSize = 16;
            title.content = "Name:";

            RectTransform box = Place("Field", canvasObject.transform, 10F, 20F, 180F, 40F);
            box.gameObject.AddComponentOfType<TextureGraphic>().baseColor = new Color(0.2F, 0.2F, 0.4F, 1F);
            TextGraphic label = Place("Field text", box, 4F, 4F, 172F, 32F).gameObject.AddComponentOfType<TextGraphic>();
            label.fontAsset = font;
            label.pointSize = 20;
            label.anchor = TextAnchor.UpperLeft;
            m_Field = box.gameObject.AddComponentOfType<TextEntryField>();
            m_Field.textLabel = label;
            m_Field.hideDeviceInputBox = true;
            m_Field.blinkRate = 0F;
            m_Field.lineMode = mode == 1 ? TextEntryField.LineMode.MultiLineEnterCommits : TextEntryField.LineMode.OneLine;
            if (mode == 3)
            {
                m_Field.contentKind = TextEntryField.TextContentKind.WholeNumber;
                m_Field.maxLength = 4;
            }
            m_Field.onTextChanged.Subscribe(t => Say("changed '" + t + "'"));
            m_Field.onEditEnded.Subscribe(t => Say("submitted '" + t + "'"));
            if (mode != 2)
                return;
            m_Field.lineMode = TextEntryField.LineMode.MultiLineEnterBreaks;
            m_Field.blinkRate = 2F;
            label.ownRectTransform.sizeDelta = new Vector2(172F, 60F);
            RectTransform plainBox = Place("Plain", canvasObject.transform, 10F, 100F, 180F, 30F);
            TextGraphic plainLabel = Place("Plain text", plainBox, 0F, 0F, 180F, 30F).gameObject.AddComponentOfType<TextGraphic>();
            plainLabel.fontAsset = font;
            m_Plain = plainBox.gameObject.AddComponentOfType<TextEntryField>();
            m_Plain.textLabel = plainLabel;
            m_Plain.hideDeviceInputBox = false;

            GameObject scaledCanvas = new GameObject("Scaled canvas", typeof(RectTransform));
            Canvas canvas = scaledCanvas.AddComponentOfType<Canvas>();
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;
            canvas.scaleFactor = 2F;
            m_Scaled = Place("Scaled", scaledCanvas.transform, 0F, 0F, 100F, 20F).gameObject.AddComponentOfType<TextGraphic>();
            m_Scaled.fontAsset = font;
            m_Scaled.pointSize = 14;
            m_Scaled.content = "Hi";
            m_ScaledVertices = m_Scaled.gameObject.AddComponentOfType<VertexCapture>();
            m_Bitmap = Place("Bitmap", scaledCanvas.transform, 0F, 40F, 100F, 40F).gameObject.AddComponentOfType<TextGraphic>();
            m_Bitmap.fontAsset = bitmapFont;
            m_Bitmap.pointSize = 16;
            m_Bitmap.content = "Hi";
            m_BitmapVertices = m_Bitmap.gameObject.AddComponentOfType<VertexCapture>();
        }

        private void CheckMode2()
        {
            if (m_Frame == 3)
                m_Field.enteredText = "abc\ndef";
            if (m_Frame == 5)
            {
                m_Field.anchorPos = 1;
                m_Field.caretPos = 5;
                m_Field.RefreshLabel();
            }
            if (m_Frame == 4)
            {
                TextGenerationSettings settings = m_Scaled.MakeTextSettings(m_Scaled.ownRectTransform.rect.size);
                List<UIVertex> raw = new List<UIVertex>();
                m_Scaled.drawGenerator.GetVertices(raw);
                Say("scaled font size " + settings.fontSize + " density " + N(m_Scaled.pixelDensity) + " raw " +
                    N(raw[2].position.x) + " drawn " + N(m_ScaledVertices.seen[2].position.x));
                if (bitmapFont != null && m_BitmapVertices.seen.Count > 2)
                {
                    settings = m_Bitmap.MakeTextSettings(m_Bitmap.ownRectTransform.rect.size);
                    m_Bitmap.drawGenerator.GetVertices(raw);
                    Say("bitmap dynamic " + bitmapFont.dynamic + " font size " + settings.fontSize + " density " +
                        N(m_Bitmap.pixelDensity) + " raw " + N(raw[2].position.x) + " drawn " + N(m_BitmapVertices.seen[2].position.x));
                }
                else
                {
                    Say("bitmap missing " + (bitmapFont == null));
                }
            }
            if (m_Frame == 30)
                UIEventCenter.ActiveInstance.SetSelection(m_Plain.gameObject);
            if (m_Frame == 32)
                Say("carets: field " + (GameObject.Find("Field" + " Caret") != null) + " plain " +
                    (GameObject.Find("Plain Caret") != null) + " plain editing " + m_Plain.editing);
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 3)
                UIEventCenter.ActiveInstance.SetSelection(m_Field.gameObject);
            if (mode == 2)
            {
                CheckMode2();
                return;
            }
            TouchScreenKeyboard keyboard = TextEntryField.deviceKeyboard;
            if (mode == 4 && m_Frame == 5)
                m_Field.enabled = false;
            if (mode == 5)
                return;
            if (keyboard != null && m_Frame == 6)
                keyboard.text = mode == 3 ? "12a3456" : "hello 42";
            if (keyboard != null && m_Frame == 10)
                keyboard.text = "hello 42\nmore";
        }

        private void LateUpdate()
        {
            if (m_Field == null)
                return;
            m_Quad.Clear();
            m_Field.FillCaretGeometry(m_Quad);
            StringBuilder quad = new StringBuilder();
            for (int i = 0; i < m_Quad.Count; i++)
                quad.Append(i == 0 ? "" : " ").Append(N(m_Quad[i].position.x)).Append(',').Append(N(m_Quad[i].position.y));
            if (mode == 2)
            {
                Say("shown " + m_Field.caretShown + " quads " + m_Quad.Count / 4);
                return;
            }
            Say("field '" + m_Field.enteredText + "' caret " + m_Field.caretPos + " editing " + m_Field.editing +
                " keyboard " + (TextEntryField.deviceKeyboard != null ? "'" + TextEntryField.deviceKeyboard.text + "'" : "none") + " quad " + (m_Quad.Count == 0 ? "none" : quad.ToString()));
        }
    }

    // Keeps the vertices its graphic drew last.
    public class VertexCapture : MonoBehaviour, IVertexEditor
    {
        public readonly List<UIVertex> seen = new List<UIVertex>();

        public void EditVertices(List<UIVertex> vertices)
        {
            seen.Clear();
            seen.AddRange(vertices);
        }
    }
}
