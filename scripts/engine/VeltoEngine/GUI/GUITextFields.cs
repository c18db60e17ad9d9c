using System;

namespace VeltoEngine
{
    // The text entries. On this device the entry never edits text itself: a touch opens the system
    // keyboard, whose text the entry shows and returns while the keyboard is up.
    public partial class GUI
    {
        // The entry that owns the on-screen keyboard; -1 = none.
        internal static int keyboardOwnerId
        {
            get { return s_HotTextField; }
            set { s_HotTextField = value; }
        }

        public static string TextEntry(Rect position, string text)
        {
            return TextEntry(position, text, -1, false, guiSkin.textFieldStyle);
        }

        public static string TextEntry(Rect position, string text, int maxLength)
        {
            return TextEntry(position, text, maxLength, false, guiSkin.textFieldStyle);
        }

        public static string TextEntry(Rect position, string text, GUIStyle style)
        {
            return TextEntry(position, text, -1, false, style);
        }

        // This form opens the keyboard multi-line.
        public static string TextEntry(Rect position, string text, int maxLength, GUIStyle style)
        {
            return TextEntry(position, text, maxLength, true, style);
        }

        public static string TextEntry(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent shown = GUIContent.Scratch(content.text, content.image);
            int id = GUIUtility.GetControlID(FocusType.Keyboard, position);
            DoTextEntry(position, id, shown, false, maxLength, style, null, '\0');
            return shown.text;
        }

        public static string TextBlockEntry(Rect position, string text)
        {
            return TextEntry(position, text, -1, true, guiSkin.textAreaStyle);
        }

        public static string TextBlockEntry(Rect position, string text, int maxLength)
        {
            return TextEntry(position, text, maxLength, true, guiSkin.textAreaStyle);
        }

        public static string TextBlockEntry(Rect position, string text, GUIStyle style)
        {
            return TextEntry(position, text, -1, true, style);
        }

        // This form opens the keyboard single-line.
        public static string TextBlockEntry(Rect position, string text, int maxLength, GUIStyle style)
        {
            return TextEntry(position, text, maxLength, false, style);
        }

        private static string TextEntry(Rect position, string text, int maxLength, bool multiline, GUIStyle style)
        {
            GUIContent content = GUIContent.Scratch(text);
            int id = GUIUtility.GetControlID(FocusType.Keyboard, position);
            DoTextEntry(position, id, content, multiline, maxLength, style, null, '\0');
            return content.text;
        }

        public static string PasswordEntry(Rect position, string password, char maskChar)
        {
            return PasswordEntry(position, password, maskChar, -1, guiSkin.textFieldStyle);
        }

        public static string PasswordEntry(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordEntry(position, password, maskChar, maxLength, guiSkin.textFieldStyle);
        }

        public static string PasswordEntry(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordEntry(position, password, maskChar, -1, style);
        }

        // The typed password is returned only once the keyboard is done; until then the old one.
        public static string PasswordEntry(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.Scratch(MaskedText(password, maskChar));
            bool wasChanged = changed;
            changed = false;
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            DoTextEntry(position, id, content, false, maxLength, style, password, maskChar);
            string result = changed ? content.text : password;
            changed = changed || wasChanged;
            return result;
        }

        // Mask characters where the text is drawn or touched; the password itself where it is
        // measured or compared.
        internal static string MaskedText(string password, char maskChar)
        {
            EventType type = Event.current.type;
            if (type != EventType.Repaint && type != EventType.MouseDown)
                return password;
            return new string(maskChar, password != null ? password.Length : 0);
        }

        // The text's first characters that fit in maxLength code units; a character never goes in part.
        internal static string CutToLength(string text, int maxLength)
        {
            return text.Substring(0, TextElements.Cut(text, maxLength));
        }

        internal static void DoTextEntry(Rect position, int id, GUIContent content, bool multiline, int maxLength, GUIStyle style, string secureText, char maskChar)
        {
            if (maxLength >= 0 && content.text != null && content.text.Length > maxLength)
                content.text = CutToLength(content.text, maxLength);
            GUIUtility.RequireGUIContext();
            TextEditor editor = (TextEditor)GUIUtility.GetControlState(typeof(TextEditor), id);
            editor.content.text = content.text;
            editor.RememberState();
            editor.area = position;
            editor.drawStyle = style;
            editor.isMultiline = multiline;
            editor.controlId = id;
            editor.ClampCursor();
            if (GUIUtility.keyboardControl == id && Event.current.type != EventType.Layout)
                editor.RefreshScrollIfNeeded();
            HandleTouchTextEntry(position, id, content, multiline, maxLength, style, secureText, maskChar, editor);
        }

        private static void HandleTouchTextEntry(Rect position, int id, GUIContent content, bool multiline, int maxLength, GUIStyle style, string secureText, char maskChar, TextEditor editor)
        {
            Event e = Event.current;
            switch (e.type)
            {
            case EventType.MouseDown:
                if (!position.Contains(e.mousePosition))
                    return;
                GUIUtility.hotControlId = id;
                // The entry touched last takes the keyboard from the one that had it.
                if (keyboardOwnerId != -1 && keyboardOwnerId != id)
                    ((TextEditor)GUIUtility.GetControlState(typeof(TextEditor), keyboardOwnerId)).keyboard = null;
                keyboardOwnerId = id;
                if (GUIUtility.keyboardControl != id)
                    GUIUtility.keyboardControl = id;
                editor.keyboard = TouchScreenKeyboard.Show(secureText != null ? secureText : content.text, TouchScreenKeyboardType.Default, true, multiline, secureText != null);
                e.Use();
                break;
            case EventType.Repaint:
                if (editor.keyboard != null)
                {
                    string held = content.text ?? string.Empty;
                    string text = editor.keyboard.text ?? string.Empty;
                    // Typed on from the entry: what goes on a character the limit left out is left
                    // out too.
                    if (text != held && text.StartsWith(held, System.StringComparison.Ordinal))
                    {
                        int taken = editor.leftOut.TakeContinuation(held, held.Length, text.Substring(held.Length));
                        if (taken > 0)
                        {
                            text = text.Remove(held.Length, taken);
                            editor.keyboard.text = text;
                        }
                    }
                    else if (text != held)
                    {
                        editor.leftOut.Forget();
                    }
                    content.text = text;
                    // The keyboard keeps what the entry keeps, so that its next erase takes a
                    // character the entry shows, not one the limit left out.
                    if (maxLength >= 0 && content.text.Length > maxLength)
                    {
                        content.text = content.text.Substring(0, TextElements.Cut(content.text, maxLength, held));
                        editor.leftOut.Note(content.text, content.text.Length, text.Substring(content.text.Length));
                        editor.keyboard.text = content.text;
                    }
                    if (editor.keyboard.done)
                    {
                        editor.keyboard = null;
                        changed = true;
                    }
                }
                string typed = content.text;
                if (secureText != null)
                    content.text = MaskedText(typed, maskChar);
                style.Draw(position, content, id, false);
                content.text = typed;
                break;
            }
        }
    }
}
