using VeltoEngine;

namespace GUIDemo
{
    // A text entry and, below it, a field drawn with a selection. A tap on the entry opens the
    // shell's keyboard; the probe then types into that keyboard and prints what the entry returns.
    // The first repaint prints where the selection's third character is drawn.
    public class GUITextEntryDemo : MonoBehaviour
    {
        private string m_Text = "name";
        private TextEditor m_Selected;
        private int m_Step;

        private void OnGUI()
        {
            Event e = Event.current;
            m_Text = GUI.TextEntry(new Rect(20f, 40f, 200f, 30f), m_Text);
            if (e.type != EventType.Repaint)
                return;
            if (m_Selected == null)
            {
                m_Selected = new TextEditor();
                m_Selected.content.text = "        ";
                m_Selected.cursorIndex = 1;
                m_Selected.anchorIndex = 7;
                m_Selected.area = new Rect(20f, 100f, 200f, 30f);
                m_Selected.drawStyle = GUI.skin.textFieldStyle;
                GUI.skin.textSettings.textSelectionColor = new Color(1f, 0f, 1f, 1f);
                Vector2 at = m_Selected.drawStyle.GetCursorPixelPosition(m_Selected.area, m_Selected.content, 3);
                Vector2 next = m_Selected.drawStyle.GetCursorPixelPosition(m_Selected.area, m_Selected.content, 4);
                Debug.Log("selection at " + (int)((at.x + next.x) / 2f) + " " + (int)(at.y + m_Selected.drawStyle.lineHeight / 2f));
            }
            m_Selected.DrawWithCursor(m_Selected.content.text);

            int focused = GUIUtility.keyboardControl;
            TextEditor entry = focused != 0 ? GUIUtility.GetControlState(typeof(TextEditor), focused) as TextEditor : null;
            if (m_Step == 0 && entry != null && entry.keyboard != null)
            {
                Debug.Log("keyboard up with '" + entry.keyboard.text + "' visible " + TouchScreenKeyboard.visible);
                entry.keyboard.text = "typed";
                m_Step = 1;
            }
            else if (m_Step == 1)
            {
                Debug.Log("entry returns '" + m_Text + "'");
                m_Step = 2;
            }
        }
    }
}
