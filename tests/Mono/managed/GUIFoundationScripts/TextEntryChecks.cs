using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using VeltoEngine;
using Table = ScriptChecks.CheckTable;

namespace GUIFoundationScripts
{
    // The text entries of GUI and GUILayout as script code sees them, over a recording stand-in
    // for the system keyboard. Each simulated event starts with BeginEvent so that the entries get
    // the same control ids in every event, as in one GUI call.
    public static class TextEntryChecks
    {
        const BindingFlags kAll = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        // Installed by the test: ids repeat from here on; the keyboard's text and done state;
        // the settings of the keyboard shown last ("text|multiline|secure", "" when none since
        // the last read).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void BeginEvent();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void KeyboardTyped(string text, bool done);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string TakeShownKeyboard();

        public static string[] Run(string group)
        {
            Table t = new Table(group);
            try
            {
                switch (group)
                {
                case "Entries": Entries(t); break;
                case "Keyboard": Keyboard(t); break;
                case "Passwords": Passwords(t); break;
                case "Layout": Layout(t); break;
                case "OutsideCall": OutsideCall(t); break;
                default: t.Equal("group", group, "a known group"); break;
                }
            }
            finally
            {
                Event.current = new Event();
                // A skin made here lives until destroyed, like any script-made object.
                if (s_Skin != null)
                {
                    GUI.guiSkin = null;
                    VeltoEngine.Object.DestroyImmediate(s_Skin);
                    s_Skin = null;
                }
            }
            return t.Rows;
        }

        static readonly Rect s_First = new Rect(10F, 10F, 100F, 20F);
        static readonly Rect s_Second = new Rect(10F, 40F, 100F, 20F);

        static Event At(EventType type, float x, float y)
        {
            BeginEvent();
            Event e = new Event();
            e.type = type;
            e.mousePosition = new Vector2(x, y);
            Event.current = e;
            return e;
        }

        static Event TouchFirst()
        {
            return At(EventType.MouseDown, 20F, 15F);
        }

        // The id the first entry of an event receives.
        static int FirstId()
        {
            At(EventType.Layout, 0F, 0F);
            return GUIUtility.GetControlID(FocusType.Keyboard, s_First);
        }

        static TextEditor EditorOf(int id)
        {
            return (TextEditor)GUIUtility.GetControlState(typeof(TextEditor), id);
        }

        static GUISkin s_Skin;

        static GUISkin FreshSkin()
        {
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            GUI.guiSkin = skin;
            s_Skin = skin;
            return skin;
        }

        static void Reset()
        {
            GUIUtility.hotControlId = 0;
            GUIUtility.keyboardControl = 0;
            typeof(GUI).GetProperty("keyboardOwnerId", kAll).SetValue(null, -1, null);
            KeyboardTyped("", false);
            TakeShownKeyboard();
        }

        static object KeyboardOwner()
        {
            return typeof(GUI).GetProperty("keyboardOwnerId", kAll).GetValue(null, null);
        }

        static string Masked(EventType type, string password)
        {
            At(type, 0F, 0F);
            return (string)typeof(GUI).GetMethod("MaskedText", kAll).Invoke(null, new object[] { password, '*' });
        }

        // Code units in hex, so that half a character shows.
        static string Units(string s)
        {
            return string.Join(" ", Array.ConvertAll(s.ToCharArray(), c => ((int)c).ToString("X4")));
        }

        // Cutting to the maximum length, masking, and the keyboard settings each form opens with.
        static void Entries(Table t)
        {
            GUISkin skin = FreshSkin();
            Reset();
            At(EventType.Layout, 0F, 0F);
            t.Equal("max length 3 cuts before any input", GUI.TextEntry(s_First, "abcdef", 3), "abc");
            At(EventType.Layout, 0F, 0F);
            t.Equal("max length above the text", GUI.TextEntry(s_First, "ab", 5), "ab");
            // The cut never leaves part of a character: an emoji family, a letter without its accent.
            At(EventType.Layout, 0F, 0F);
            t.Equal("max length inside an emoji family", Units(GUI.TextEntry(s_First, "ab\U0001F468\u200D\U0001F469\u200D\U0001F467", 6)), Units("ab"));
            At(EventType.Layout, 0F, 0F);
            t.Equal("max length between a letter and its accent", Units(GUI.TextEntry(s_First, "xe\u0301y", 2)), Units("x"));
            GUIContent given = new GUIContent("content text");
            At(EventType.Layout, 0F, 0F);
            t.Equal("content form", GUI.TextEntry(s_First, given, 7, skin.textFieldStyle) + "|" + given.text, "content|content text");

            t.Equal("masked on repaint", Masked(EventType.Repaint, "abcd"), "****");
            t.Equal("masked on mouse down", Masked(EventType.MouseDown, "abcd"), "****");
            t.Equal("plain on layout", Masked(EventType.Layout, "abcd"), "abcd");
            t.Equal("plain on key down", Masked(EventType.KeyDown, "abcd"), "abcd");
            t.Equal("null password masks to nothing", Masked(EventType.Repaint, null), "");

            GUIStyle style = skin.textFieldStyle;
            var forms = new KeyValuePair<string, Func<string>>[] {
                new KeyValuePair<string, Func<string>>("text|False|False", () => GUI.TextEntry(s_First, "text")),
                new KeyValuePair<string, Func<string>>("text|False|False", () => GUI.TextEntry(s_First, "text", 9)),
                new KeyValuePair<string, Func<string>>("text|False|False", () => GUI.TextEntry(s_First, "text", style)),
                new KeyValuePair<string, Func<string>>("text|True|False", () => GUI.TextEntry(s_First, "text", 9, style)),
                new KeyValuePair<string, Func<string>>("te|False|False", () => GUI.TextEntry(s_First, new GUIContent("text"), 2, style)),
                new KeyValuePair<string, Func<string>>("text|True|False", () => GUI.TextBlockEntry(s_First, "text")),
                new KeyValuePair<string, Func<string>>("text|True|False", () => GUI.TextBlockEntry(s_First, "text", 9)),
                new KeyValuePair<string, Func<string>>("text|True|False", () => GUI.TextBlockEntry(s_First, "text", style)),
                new KeyValuePair<string, Func<string>>("text|False|False", () => GUI.TextBlockEntry(s_First, "text", 9, style)),
                new KeyValuePair<string, Func<string>>("pw|False|True", () => GUI.PasswordEntry(s_First, "pw", '*')),
                new KeyValuePair<string, Func<string>>("pw|False|True", () => GUI.PasswordEntry(s_First, "pw", '*', 9, style)),
            };
            // The entry's editor carries what was drawn, for the text editing that works on it.
            int id = FirstId();
            At(EventType.Repaint, 0F, 0F);
            GUI.TextEntry(s_First, "abcdef", 4, style);
            TextEditor editor = EditorOf(id);
            t.Equal("the editor follows the entry", editor.content.text + "|" + editor.undoText + "|" + editor.area + "|" + editor.isMultiline + "|" +
                    (editor.controlId == id) + "|" + ReferenceEquals(editor.drawStyle, style), "abcd|abcd|" + s_First + "|True|True|True");

            for (int i = 0; i < forms.Length; ++i)
            {
                TouchFirst();
                forms[i].Value();
                t.Equal("form " + i + " opens", TakeShownKeyboard(), forms[i].Key);
            }
        }

        // Touching, typing, finishing, and a second entry taking the keyboard.
        static void Keyboard(Table t)
        {
            FreshSkin();
            Reset();
            int id = FirstId();
            Event miss = At(EventType.MouseDown, 200F, 15F);
            GUI.TextEntry(s_First, "abc");
            t.Equal("a touch outside opens nothing", TakeShownKeyboard() + "|" + miss.type + "|" + GUIUtility.hotControlId, "|MouseDown|0");

            Event touch = TouchFirst();
            GUI.TextEntry(s_First, "abc");
            t.Equal("a touch inside uses the event", touch.type, EventType.Used);
            t.Equal("and takes hot, keyboard and owner ids", GUIUtility.hotControlId + "," + GUIUtility.keyboardControl + "," + KeyboardOwner(),
                    id + "," + id + "," + id);
            t.Equal("the keyboard opens with the text", TakeShownKeyboard(), "abc|False|False");

            GUI.changed = false;
            KeyboardTyped("hello world", false);
            At(EventType.Repaint, 0F, 0F);
            t.Equal("typed text shows, cut to the maximum", GUI.TextEntry(s_First, "abc", 5) + "|" + GUI.changed, "hello|False");
            KeyboardTyped("hi e\u0301\u0323", false);
            At(EventType.Repaint, 0F, 0F);
            t.Equal("the cut keeps a letter with its accents", Units(GUI.TextEntry(s_First, "abc", 5)), Units("hi "));
            At(EventType.Layout, 0F, 0F);
            t.Equal("other events return the caller's text", GUI.TextEntry(s_First, "abc", 5), "abc");
            KeyboardTyped("hey", true);
            At(EventType.Repaint, 0F, 0F);
            t.Equal("done sets changed", GUI.TextEntry(s_First, "abc") + "|" + GUI.changed, "hey|True");
            t.Equal("done drops the keyboard", EditorOf(id).keyboard == null, true);
            At(EventType.Repaint, 0F, 0F);
            t.Equal("after done the caller's text", GUI.TextEntry(s_First, "hey"), "hey");

            // Two entries: the one touched last owns the keyboard.
            TouchFirst();
            GUI.TextEntry(s_First, "one");
            GUI.TextEntry(s_Second, "two");
            At(EventType.MouseDown, 20F, 45F);
            GUI.TextEntry(s_First, "one");
            GUI.TextEntry(s_Second, "two");
            At(EventType.Layout, 0F, 0F);
            int first = GUIUtility.GetControlID(FocusType.Keyboard, s_First);
            int second = GUIUtility.GetControlID(FocusType.Keyboard, s_Second);
            t.Equal("the second touch takes the keyboard", (EditorOf(first).keyboard == null) + "," + (EditorOf(second).keyboard != null) + "," +
                    (KeyboardOwner().Equals(second)) + "," + TakeShownKeyboard(), "True,True,True,two|False|False");
        }

        // The password is returned unchanged until the keyboard is done; changed is restored.
        static void Passwords(Table t)
        {
            FreshSkin();
            Reset();
            TouchFirst();
            GUI.PasswordEntry(s_First, "old", '*');
            t.Equal("the keyboard gets the real password, secure", TakeShownKeyboard(), "old|False|True");

            KeyboardTyped("secret", false);
            GUI.changed = false;
            At(EventType.Repaint, 0F, 0F);
            t.Equal("while typing the old password", GUI.PasswordEntry(s_First, "old", '*') + "|" + GUI.changed, "old|False");
            GUI.changed = true;
            At(EventType.Repaint, 0F, 0F);
            t.Equal("an earlier change is kept", GUI.PasswordEntry(s_First, "old", '*') + "|" + GUI.changed, "old|True");

            KeyboardTyped("secret", true);
            GUI.changed = false;
            At(EventType.Repaint, 0F, 0F);
            t.Equal("done returns the typed password, unmasked", GUI.PasswordEntry(s_First, "old", '*', 4) + "|" + GUI.changed, "secr|True");
        }

        static object Top()
        {
            return typeof(GUILayoutUtility).GetProperty("currentGroup", kAll).GetValue(null, null);
        }

        static object LastItem()
        {
            System.Collections.IList items = (System.Collections.IList)Top().GetType().GetField("items", kAll).GetValue(Top());
            return items[items.Count - 1];
        }

        static void LayoutCall(string name, params object[] arguments)
        {
            typeof(GUILayoutUtility).GetMethod(name, kAll).Invoke(null, arguments);
        }

        // The laid-out forms: one layout pass, then a touch on the arranged rect.
        static void Layout(Table t)
        {
            const int owner = 515151;
            GUISkin skin = FreshSkin();
            foreach (GUIStyle s in new GUIStyle[] { skin.textFieldStyle, skin.textAreaStyle })
            {
                s.fixedWidth = 100F;
                s.fixedHeight = 20F;
            }
            GUIStyle own = new GUIStyle(skin.textFieldStyle);
            own.fixedWidth = 300F;
            Reset();

            At(EventType.Layout, 0F, 0F);
            LayoutCall("BeginForOwner", owner);
            t.Equal("max length 3 cuts before any input", GUILayout.TextEntry("abcdef", 3), "abc");
            GUILayout.PasswordEntry("pw", '*', own);
            object item = LastItem();
            t.Equal("a password is measured with the skin's text field", ReferenceEquals(item.GetType().GetProperty("style", kAll).GetValue(item, null), skin.textFieldStyle) + " " +
                    item.GetType().GetField("minWidth", kAll).GetValue(item), "True 100");

            var forms = new KeyValuePair<string, Func<string>>[] {
                new KeyValuePair<string, Func<string>>("text|False|False", () => GUILayout.TextEntry("text")),
                new KeyValuePair<string, Func<string>>("text|False|False", () => GUILayout.TextEntry("text", 9)),
                new KeyValuePair<string, Func<string>>("text|False|False", () => GUILayout.TextEntry("text", own)),
                new KeyValuePair<string, Func<string>>("te|True|False", () => GUILayout.TextEntry("text", 2, own)),
                new KeyValuePair<string, Func<string>>("text|True|False", () => GUILayout.TextBlockEntry("text")),
                new KeyValuePair<string, Func<string>>("text|True|False", () => GUILayout.TextBlockEntry("text", 9)),
                new KeyValuePair<string, Func<string>>("text|True|False", () => GUILayout.TextBlockEntry("text", own)),
                new KeyValuePair<string, Func<string>>("text|True|False", () => GUILayout.TextBlockEntry("text", 9, own)),
                new KeyValuePair<string, Func<string>>("pw|False|True", () => GUILayout.PasswordEntry("pw", '*')),
                new KeyValuePair<string, Func<string>>("pw|False|True", () => GUILayout.PasswordEntry("pw", '*', 9, own)),
            };
            for (int i = 0; i < forms.Length; ++i)
            {
                At(EventType.Layout, 0F, 0F);
                LayoutCall("BeginForOwner", owner);
                forms[i].Value();
                LayoutCall("PerformLayout");
                At(EventType.MouseDown, 5F, 5F);
                LayoutCall("BeginForOwner", owner);
                forms[i].Value();
                t.Equal("form " + i + " opens", TakeShownKeyboard(), forms[i].Key);
            }
        }

        static void OutsideCall(Table t)
        {
            string message;
            try
            {
                GUI.TextEntry(s_First, "x");
                message = "nothing";
            }
            catch (ArgumentException e)
            {
                message = e.Message;
            }
            t.Equal("outside a GUI call", message, "You can only call GUI functions from inside OnGUI.");
        }
    }
}
