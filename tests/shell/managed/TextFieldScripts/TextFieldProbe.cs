using System.Collections.Generic;
using System.Text;
using VeltoEngine;
using VeltoEngine.UI;

namespace TextFieldScripts
{
    // One text field on a 200 x 200 screen, selected at frame 3: `field` 0 is the canvas field, 1 the
    // kit's field with the on-screen keyboard's input line, 2 the kit's field with that line hidden, 3
    // an immediate-mode entry (opened by a tap at 60 55). Whether an on-screen keyboard takes input is
    // the Player's option. Every frame's update first prints the field's text as UTF-16 units in hex
    // and its caret ("tf FRAME v=0061.D83D c=2"; the canvas field also prints each change event it
    // raises, "tchange FRAME 0061.D83D"), then carries out the plan's steps for the frame:
    // "FRAME LIMIT CLIPBOARD;..." empties the field, gives it the length limit (0: none) and, unless
    // the clipboard is "-", fills the clipboard with those hex units.
    public class TextFieldProbe : MonoBehaviour
    {
        public int field;
        public string plan = "";

        private readonly Dictionary<int, string[]> m_Steps = new Dictionary<int, string[]>();
        private TextEntryField m_Canvas;
        private UITextInput m_Kit;
        private string m_Entry = "";
        private int m_EntryLimit = -1;
        private bool m_EntryReset;

        private static string Hex(string s)
        {
            StringBuilder b = new StringBuilder();
            foreach (char c in s ?? "")
                b.Append(b.Length == 0 ? "" : ".").Append(((int)c).ToString("X4"));
            return b.ToString();
        }

        private static string FromHex(string hex)
        {
            StringBuilder b = new StringBuilder();
            foreach (string unit in hex.Split('.'))
                b.Append((char)int.Parse(unit, System.Globalization.NumberStyles.HexNumber));
            return b.ToString();
        }

        private void Start()
        {
            foreach (string step in plan.Split(';'))
            {
                string[] parts = step.Trim().Split(' ');
                if (parts.Length == 3)
                    m_Steps[int.Parse(parts[0])] = parts;
            }
            Font font = Resources.GetBuiltinResource(typeof(Font), "Arial.ttf") as Font;
            if (field == 0)
            {
                GameObject centerObject = new GameObject("EventCenter");
                centerObject.AddComponentOfType<VeltoEngine.EventSystems.UIEventCenter>();
                // The input source sends the selected field its updates, in which it reads its keys.
                centerObject.AddComponentOfType<VeltoEngine.EventSystems.MouseAndAxesSource>().allowOnMobile = true;
                GameObject canvasObject = new GameObject("Canvas", typeof(RectTransform));
                canvasObject.AddComponentOfType<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;
                GameObject box = new GameObject("Field", typeof(RectTransform), typeof(CanvasRenderer));
                box.transform.SetParent(canvasObject.transform, false);
                ((RectTransform)box.transform).sizeDelta = new Vector2(180F, 40F);
                GameObject text = new GameObject("Field text", typeof(RectTransform), typeof(CanvasRenderer));
                text.transform.SetParent(box.transform, false);
                ((RectTransform)text.transform).sizeDelta = new Vector2(172F, 32F);
                TextGraphic label = text.AddComponentOfType<TextGraphic>();
                label.fontAsset = font;
                label.pointSize = 20;
                m_Canvas = box.AddComponentOfType<TextEntryField>();
                m_Canvas.textLabel = label;
                m_Canvas.blinkRate = 0F;
                m_Canvas.onTextChanged.Subscribe(t => Debug.Log("tchange " + Time.frameCount + " " + Hex(t)));
            }
            else if (field == 1 || field == 2)
            {
                UIPanel panel = UIKitTools.CreateUIHierarchy(null, false, -1);
                UITextLabel label = UIKitTools.CreateWidget<UITextLabel>(panel.gameObject);
                label.SetSize(180, 30);
                label.engineFont = font;
                label.fontSize = 20;
                label.fitMode = UILabelFit.ClipToBox;
                label.lineLimit = 1;
                m_Kit = label.gameObject.AddComponentOfType<UITextInput>();
                m_Kit.label = label;
                m_Kit.hideKeyboardInput = field == 2;
            }
        }

        private void Update()
        {
            int frame = Time.frameCount;
            if (m_Canvas != null)
                Debug.Log("tf " + frame + " v=" + Hex(m_Canvas.enteredText) + " c=" + m_Canvas.caretPos);
            else if (m_Kit != null)
                Debug.Log("tf " + frame + " v=" + Hex(m_Kit.value) + " c=" + m_Kit.cursorPosition);
            else
                Debug.Log("tf " + frame + " v=" + Hex(m_Entry) + " c=-1");
            if (frame == 3 && m_Canvas != null)
                VeltoEngine.EventSystems.UIEventCenter.ActiveInstance.SetSelection(m_Canvas.gameObject);
            if (frame == 3 && m_Kit != null)
                UICamera.selection = m_Kit.gameObject;
            string[] step;
            if (!m_Steps.TryGetValue(frame, out step))
                return;
            int limit = int.Parse(step[1]);
            if (step[2] != "-")
                GUIUtility.systemCopyBuffer = FromHex(step[2]);
            if (m_Canvas != null)
            {
                m_Canvas.maxLength = limit;
                m_Canvas.enteredText = "";
            }
            else if (m_Kit != null)
            {
                m_Kit.characterLimit = limit;
                m_Kit.value = "";
            }
            else
            {
                m_EntryLimit = limit > 0 ? limit : -1;
                m_EntryReset = true;
            }
        }

        private void OnGUI()
        {
            if (field != 3)
                return;
            if (m_EntryReset && Event.current.type == EventType.Repaint)
            {
                m_EntryReset = false;
                int focused = GUIUtility.keyboardControl;
                TextEditor entry = focused != 0 ? GUIUtility.GetControlState(typeof(TextEditor), focused) as TextEditor : null;
                if (entry != null && entry.keyboard != null)
                    entry.keyboard.text = "";
                m_Entry = "";
            }
            m_Entry = GUI.TextEntry(new Rect(20F, 40F, 160F, 30F), m_Entry, m_EntryLimit);
        }
    }
}
