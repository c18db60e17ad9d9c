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
    public class TextBuilder : MonoBehaviour
    {
        public Font font;
        public int mode;

        private TextEntryField m_Field;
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
            m_Field.onTextChanged.Subscribe(t => Say("changed '" + t + "'"));
            m_Field.onEditEnded.Subscribe(t => Say("submitted '" + t + "'"));
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 3)
                UIEventCenter.ActiveInstance.SetSelection(m_Field.gameObject);
            TouchScreenKeyboard keyboard = TextEntryField.deviceKeyboard;
            if (keyboard != null && m_Frame == 6)
                keyboard.text = "hello 42";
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
            Say("field '" + m_Field.enteredText + "' caret " + m_Field.caretPos + " editing " + m_Field.editing +
                " keyboard " + (TextEntryField.deviceKeyboard != null) + " quad " + (m_Quad.Count == 0 ? "none" : quad.ToString()));
        }
    }
}
