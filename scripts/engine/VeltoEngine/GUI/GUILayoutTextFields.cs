using System;

namespace VeltoEngine
{
    // The text entries laid out by the layout engine.
    public partial class GUILayout
    {
        public static string TextEntry(string text, params GUILayoutOption[] options)
        {
            return TextEntry(text, -1, false, GUI.guiSkin.textFieldStyle, options);
        }

        public static string TextEntry(string text, int maxLength, params GUILayoutOption[] options)
        {
            return TextEntry(text, maxLength, false, GUI.guiSkin.textFieldStyle, options);
        }

        public static string TextEntry(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return TextEntry(text, -1, false, style, options);
        }

        // This form opens the keyboard multi-line.
        public static string TextEntry(string text, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            return TextEntry(text, maxLength, true, style, options);
        }

        public static string TextBlockEntry(string text, params GUILayoutOption[] options)
        {
            return TextEntry(text, -1, true, GUI.guiSkin.textAreaStyle, options);
        }

        public static string TextBlockEntry(string text, int maxLength, params GUILayoutOption[] options)
        {
            return TextEntry(text, maxLength, true, GUI.guiSkin.textAreaStyle, options);
        }

        public static string TextBlockEntry(string text, GUIStyle style, params GUILayoutOption[] options)
        {
            return TextEntry(text, -1, true, style, options);
        }

        public static string TextBlockEntry(string text, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            return TextEntry(text, maxLength, true, style, options);
        }

        // The focused entry is measured with the text still being composed, so that it fits; the
        // composition is not part of the returned text.
        private static string TextEntry(string text, int maxLength, bool multiline, GUIStyle style, GUILayoutOption[] options)
        {
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            bool focused = GUIUtility.keyboardControl == id;
            GUIContent content = GUIContent.Scratch(focused ? text + Input.compositionString : text);
            Rect position = GUILayoutUtility.ReserveRect(content, style, options);
            if (focused)
                content.text = text;
            GUI.DoTextEntry(position, id, content, multiline, maxLength, style, null, '\0');
            return content.text;
        }

        public static string PasswordEntry(string password, char maskChar, params GUILayoutOption[] options)
        {
            return PasswordEntry(password, maskChar, -1, GUI.guiSkin.textFieldStyle, options);
        }

        public static string PasswordEntry(string password, char maskChar, int maxLength, params GUILayoutOption[] options)
        {
            return PasswordEntry(password, maskChar, maxLength, GUI.guiSkin.textFieldStyle, options);
        }

        public static string PasswordEntry(string password, char maskChar, GUIStyle style, params GUILayoutOption[] options)
        {
            return PasswordEntry(password, maskChar, -1, style, options);
        }

        // Measured with the skin's text-field style whatever style draws it.
        public static string PasswordEntry(string password, char maskChar, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            GUIContent shown = GUIContent.Scratch(GUI.MaskedText(password, maskChar));
            Rect position = GUILayoutUtility.ReserveRect(shown, GUI.guiSkin.textFieldStyle, options);
            return GUI.PasswordEntry(position, password, maskChar, maxLength, style);
        }
    }
}
