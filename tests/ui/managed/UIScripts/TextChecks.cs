using System;
using System.Collections.Generic;
using System.Reflection;
using ScriptChecks;
using VeltoEngine;
using VeltoEngine.EventSystems;
using VeltoEngine.UI;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    // Text graphics, their font watch and the text-entry field on the keyboard path (this host has
    // no on-screen keyboard): each group on objects of its own.
    public static class TextChecks
    {
        private static object Call(object target, string method, params object[] arguments)
        {
            MethodInfo info = target.GetType().GetMethod(method, BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public);
            return info.Invoke(target, arguments);
        }

        // A font of stored glyph records: 10 pixels wide, for the printable ASCII characters.
        public static Font GlyphFont(string name)
        {
            Font font = new Font(name);
            List<CharacterInfo> glyphs = new List<CharacterInfo>();
            for (int c = 32; c < 127; c++)
            {
                CharacterInfo info = new CharacterInfo();
                info.index = c;
                info.vert = new Rect(0F, 0F, 10F, -12F);
                info.uv = new Rect(0F, 0F, 0.1F, 0.1F);
                info.width = 10F;
                glyphs.Add(info);
            }
            font.characterInfo = glyphs.ToArray();
            return font;
        }

        private static TextGraphic AddLabel(List<GameObject> made, string name, Font font)
        {
            GameObject go = new GameObject(name, typeof(RectTransform), typeof(CanvasRenderer));
            made.Add(go);
            ((RectTransform)go.transform).sizeDelta = new Vector2(200F, 40F);
            TextGraphic label = go.AddComponentOfType<TextGraphic>();
            label.fontAsset = font;
            return label;
        }

        private static int WatchedCount(Font font)
        {
            FieldInfo field = typeof(FontTextureWatch).GetField("s_Watched", BindingFlags.Static | BindingFlags.NonPublic);
            Dictionary<Font, List<TextGraphic>> watched = (Dictionary<Font, List<TextGraphic>>)field.GetValue(null);
            List<TextGraphic> list;
            return watched.TryGetValue(font, out list) ? list.Count : -1;
        }

        public static void Graphics(CheckTable table, List<GameObject> made)
        {
            TextFontSettings loaded = TextFontSettings.Defaults;
            loaded.pointSize = 500;
            loaded.autoFitMin = -3;
            table.Equal("set by code: not clamped", loaded.pointSize + " " + loaded.autoFitMin, "500 -3");
            loaded.OnAfterDeserialize();
            table.Equal("deserialised: 500 and -3 become 300 and 0, 40 stays",
                        loaded.pointSize + " " + loaded.autoFitMin + " " + loaded.autoFitMax, "300 0 40");

            Font font = GlyphFont("watched");
            TextGraphic label = AddLabel(made, "label", font);
            FontTextureWatch.Watch(label);
            table.Int("watched on enable, and a second watch keeps one entry", WatchedCount(font), 1);
            AddLabel(made, "second", font);
            table.Int("one notifier for the font, however many graphics", font.textureRebuildHandler.GetInvocationList().Length, 1);
            Canvas.UpdateCanvasesNow();
            font.textureRebuildHandler();
            table.Bool("a rebuild marks a watched graphic", label.geometryStale, true);
            Canvas.UpdateCanvasesNow();
            Font other = GlyphFont("other");
            label.fontAsset = other;
            Canvas.UpdateCanvasesNow();
            font.textureRebuildHandler();
            table.Bool("moved to another font, the old font's rebuild calls nothing", label.geometryStale, false);
            table.Equal("the registration moved", WatchedCount(font) + " " + WatchedCount(other), "1 1");

            label.content = "abc";
            Canvas.UpdateCanvasesNow();
            label.content = null;
            table.Equal("null over a text stores the empty string and marks geometry",
                        "'" + label.content + "' " + label.geometryStale, "'' True");
            Canvas.UpdateCanvasesNow();
            label.content = "";
            table.Bool("empty again marks nothing", label.geometryStale, false);

            // Without a canvas the density is 1; a font without a native size keeps 1 too.
            table.Same("no canvas: density 1", label.pixelDensity, 1F);
            object[][] pivots = {
                new object[] {TextAnchor.UpperLeft, new Vector2(0F, 1F)}, new object[] {TextAnchor.MiddleCenter, new Vector2(0.5F, 0.5F)},
                new object[] {TextAnchor.LowerRight, new Vector2(1F, 0F)}, new object[] {(TextAnchor)9, Vector2.zero},
            };
            foreach (object[] row in pivots)
                table.Equal("anchor pivot of " + row[0], TextGraphic.AnchorPivot((TextAnchor)row[0]).ToString(), row[1].ToString());
        }

        // A generation that fails (the generator was disposed) is logged by the rebuild queue; later
        // font texture rebuilds still reach the graphic.
        public static void RebuildFailure(CheckTable table, List<GameObject> made)
        {
            Font font = GlyphFont("failing");
            TextGraphic label = AddLabel(made, "failing label", font);
            label.content = "abc";
            label.drawGenerator.Dispose();
            Canvas.UpdateCanvasesNow();
            FieldInfo suppress = typeof(TextGraphic).GetField("m_SuppressFontCallback", BindingFlags.Instance | BindingFlags.NonPublic);
            table.Equal("the font callback is not left suppressed", suppress.GetValue(label), false);
        }

        // An editing field on the keyboard path with a 200 x 40 label; its events are logged.
        private static TextEntryField AddField(List<GameObject> made, string name, TextEntryField.LineMode lines)
        {
            GameObject go = new GameObject(name, typeof(RectTransform), typeof(CanvasRenderer));
            made.Add(go);
            TextGraphic label = AddLabel(made, name + " label", GlyphFont(name + " font"));
            label.transform.SetParent(go.transform, false);
            TextEntryField field = go.AddComponentOfType<TextEntryField>();
            field.textLabel = label;
            field.lineMode = lines;
            field.onTextChanged.Subscribe(t => ProbeLog.Lines.Add("changed '" + t + "'"));
            field.onEditEnded.Subscribe(t => ProbeLog.Lines.Add("ended '" + t + "'"));
            return field;
        }

        private static Event Key(int code, char character, int modifiers)
        {
            Event e = new Event();
            e.type = EventType.KeyDown;
            e.keyCode = (KeyCode)code;
            e.character = character;
            e.modifiers = (EventModifiers)modifiers;
            return e;
        }

        private static void Begin(TextEntryField field, string text)
        {
            field.enteredText = text;
            Call(field, "BeginEditing");
            ProbeLog.Lines.Clear();
        }

        private static string State(TextEntryField field)
        {
            return "'" + field.enteredText.Replace("\n", "\\n") + "' " + field.anchorPos + "," + field.caretPos;
        }

        // Typed characters through each rule: text before, index, typed, text after.
        public static void Rules(CheckTable table, List<GameObject> made)
        {
            TextEntryField field = AddField(made, "rules", TextEntryField.LineMode.OneLine);
            object[][] cases = {
                new object[] {TextEntryField.TextContentKind.WholeNumber, "", 0, "-", "-"},
                new object[] {TextEntryField.TextContentKind.WholeNumber, "-", 1, "-", "-"},
                new object[] {TextEntryField.TextContentKind.WholeNumber, "-5", 0, "1", "-5"},
                new object[] {TextEntryField.TextContentKind.WholeNumber, "12", 2, "a3", "123"},
                new object[] {TextEntryField.TextContentKind.FractionalNumber, "1.5", 3, ".", "1.5"},
                new object[] {TextEntryField.TextContentKind.FractionalNumber, "1", 1, ".5", "1.5"},
                new object[] {TextEntryField.TextContentKind.PersonName, "", 0, "j", "J"},
                new object[] {TextEntryField.TextContentKind.PersonName, "J", 1, "O", "Jo"},
                new object[] {TextEntryField.TextContentKind.PersonName, "Jo ", 3, " ", "Jo "},
                new object[] {TextEntryField.TextContentKind.PersonName, "Jo", 2, "9", "Jo"},
                new object[] {TextEntryField.TextContentKind.LettersAndDigits, "a", 1, "b_2", "ab2"},
                new object[] {TextEntryField.TextContentKind.MailAddress, "a@b", 3, "@.c", "a@b.c"},
            };
            foreach (object[] row in cases)
            {
                field.contentKind = (TextEntryField.TextContentKind)row[0];
                Begin(field, (string)row[1]);
                field.anchorPos = (int)row[2];
                field.caretPos = (int)row[2];
                field.TypeText((string)row[3]);
                table.Equal(row[0] + " '" + row[1] + "' at " + row[2] + " typing '" + row[3] + "'", field.enteredText, row[4]);
                Call(field, "EndEditing");
            }
            field.contentKind = TextEntryField.TextContentKind.MaskedDigits;
            table.Equal("MaskedDigits preset", field.inputKind + " " + field.keyboardLayout + " " + field.characterRule,
                        "Hidden 4 SignedInteger");
            field.keyboardLayout = 1;
            table.Equal("a preset setting changed by hand: Tailored", field.contentKind.ToString(), "Tailored");
        }

        public static void Editing(CheckTable table, List<GameObject> made)
        {
            TextEntryField field = AddField(made, "edit", TextEntryField.LineMode.OneLine);
            Begin(field, "ab cd.ef");
            table.Equal("editing begins with everything selected", State(field), "'ab cd.ef' 8,0");
            // Each row: caret and anchor set to a position, a key, then the text and both positions.
            object[][] keys = {
                new object[] {3, 275, '\0', 2, "'ab cd.ef' 6,6", "word step right from 3"},
                new object[] {6, 276, '\0', 2, "'ab cd.ef' 3,3", "word step left from 6"},
                new object[] {2, 275, '\0', 1, "'ab cd.ef' 2,3", "shift right extends"},
                new object[] {8, 278, '\0', 0, "'ab cd.ef' 0,0", "home"},
                new object[] {0, 8, '\0', 0, "'ab cd.ef' 0,0", "backspace at 0 changes nothing"},
                new object[] {8, 8, '\0', 0, "'ab cd.e' 7,7", "backspace at the end"},
                new object[] {0, 127, '\0', 0, "'b cd.e' 0,0", "delete at the start"},
                new object[] {1, 120, 'x', 0, "'bx cd.e' 2,2", "x without the command modifier types"},
            };
            foreach (object[] row in keys)
            {
                field.anchorPos = (int)row[0];
                field.caretPos = (int)row[0];
                ProbeLog.Lines.Clear();
                field.FeedKeyEvent(Key((int)row[1], (char)row[2], (int)row[3]));
                table.Equal((string)row[5], State(field), row[4]);
            }
            field.anchorPos = 0;
            field.caretPos = 0;
            ProbeLog.Lines.Clear();
            field.FeedKeyEvent(Key(8, '\0', 0));
            table.Equal("backspace at 0 raises nothing", ProbeLog.Take(), "");

            // Ctrl+A, Ctrl+C, then paste of a clipboard holding a line break: the break is skipped.
            field.FeedKeyEvent(Key(97, 'a', 2));
            field.FeedKeyEvent(Key(99, 'c', 2));
            table.Equal("copied", TextEntryField.clipboard, "bx cd.e");
            TextEntryField.clipboard = "p\nq";
            field.FeedKeyEvent(Key(118, 'v', 2));
            table.Equal("Ctrl+V over the selection skips the line break", State(field), "'pq' 2,2");

            // A shorter text with the caret beyond its end: reads and typing stay inside the text.
            field.anchorPos = 0;
            field.caretPos = 2;
            field.enteredText = "p";
            table.Equal("the selection is clamped to the new text", field.SelectedText + " " + State(field), "p 'p' 0,1");
            ProbeLog.Lines.Clear();
            field.TypeCharacter('z');
            table.Equal("typing over it", State(field), "'z' 1,1");
            table.Equal("is one edit: one change event", ProbeLog.Take(), "changed 'z'");

            field.maxLength = 3;
            field.enteredText = "abc";
            field.anchorPos = 1;
            field.caretPos = 1;
            field.TypeText("d");
            table.Equal("maxLength 3: typed characters are dropped", State(field), "'abc' 1,1");
            field.caretPos = 3;
            ProbeLog.Lines.Clear();
            field.TypeText("d");
            table.Equal("but a selection is erased first, which makes room", State(field), "'ad' 2,2");
            table.Equal("with one change event", ProbeLog.Take(), "changed 'ad'");
            field.maxLength = 0;
        }

        // Code units in hex, so that a lone surrogate shows.
        private static string Units(string s)
        {
            List<string> units = new List<string>();
            foreach (char c in s)
                units.Add(((int)c).ToString("X4"));
            return string.Join(" ", units.ToArray());
        }

        // Edits a field as a table row says: text, maxLength, anchor, caret and what is done ("type
        // TEXT", "key CHARACTERS" typed one at a time, "backspace", "delete", "left" or "right", the
        // last two also as "word left" and "word right"). The
        // row's name.
        private static string Edit(TextEntryField field, object[] row)
        {
            field.maxLength = (int)row[1];
            Begin(field, (string)row[0]);
            field.anchorPos = (int)row[2];
            field.caretPos = (int)row[3];
            string action = (string)row[4];
            if (action.StartsWith("type "))
                field.TypeText(action.Substring(5));
            else if (action.StartsWith("key "))
            {
                foreach (char c in action.Substring(4))
                    field.TypeCharacter(c);
            }
            else
            {
                bool word = action.StartsWith("word ");
                string key = word ? action.Substring(5) : action;
                int code = key == "backspace" ? 8 : key == "delete" ? 127 : key == "left" ? 276 : 275;
                field.FeedKeyEvent(Key(code, '\0', word ? 2 : 0));
            }
            return Units((string)row[0]) + " limit " + row[1] + " at " + row[2] + "," + row[3] + " " + Units(action);
        }

        // A surrogate pair is one character to erasing, the length limit and pasting. Each row: text,
        // maxLength, anchor, caret, what is done, text after.
        public static void Surrogates(CheckTable table, List<GameObject> made)
        {
            TextEntryField field = AddField(made, "pairs", TextEntryField.LineMode.OneLine);
            const string smile = "\uD83D\uDE00";
            object[][] cases = {
                new object[] {"", 8, 0, 0, "type \u00C4\u00D6\u00DC" + smile + smile + smile, "\u00C4\u00D6\u00DC" + smile + smile},
                new object[] {"abc", 4, 3, 3, "type " + smile, "abc"},
                new object[] {"abc", 5, 3, 3, "type " + smile + "d", "abc" + smile},
                new object[] {"ab", 3, 2, 2, "type \u65E5\u672C", "ab\u65E5"},
                new object[] {"", 0, 0, 0, "type \u00E9\u65E5\u672C" + smile, "\u00E9\u65E5\u672C" + smile},
                new object[] {"x\uD83Dy\uDE00", 0, 4, 4, "type \uDE00z\uD83D", "x\uD83Dy\uDE00z"},
                new object[] {"a" + smile, 0, 3, 3, "backspace", "a"},
                new object[] {"a" + smile + "b", 0, 2, 2, "backspace", "ab"},
                new object[] {smile + "b", 0, 0, 0, "delete", "b"},
                new object[] {"a" + smile + "b", 0, 2, 2, "delete", "ab"},
                new object[] {"x" + smile + "y", 0, 0, 2, "type z", "zy"},
                new object[] {"x" + smile + "y", 0, 2, 4, "backspace", "x"},
                new object[] {"ab", 4, 2, 2, "key \uD83D", "ab"},
                new object[] {"ab\uD83D", 4, 3, 3, "key \uDE00", "ab" + smile},
                new object[] {"abc", 4, 3, 3, "key \uD83D", "abc"},
                new object[] {"ab", 0, 2, 2, "key \uDE00", "ab"},
            };
            foreach (object[] row in cases)
            {
                string name = Edit(field, row);
                table.Equal(name, Units(field.enteredText), Units((string)row[5]));
                Call(field, "EndEditing");
            }
            field.maxLength = 0;
        }

        // What a reader sees as one character is erased, stepped over, cut and limited whole, and no
        // change event holds part of one. Each row: text, maxLength, anchor, caret, what is done, text
        // and caret after.
        public static void Clusters(CheckTable table, List<GameObject> made)
        {
            TextEntryField field = AddField(made, "clusters", TextEntryField.LineMode.OneLine);
            const string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
            const string thumb = "\U0001F44D\U0001F3FD";
            const string france = "\U0001F1EB\U0001F1F7";
            const string accents = "e\u0301\u0323";
            object[][] cases = {
                new object[] {"a" + family, 0, 12, 12, "backspace", "a", 1},
                new object[] {"a" + family, 0, 4, 4, "backspace", "a", 1},
                new object[] {family + "b", 0, 5, 5, "delete", "b", 0},
                new object[] {"x" + thumb, 0, 5, 5, "backspace", "x", 1},
                new object[] {france + "\U0001F1E9\U0001F1EA", 0, 8, 8, "backspace", france, 4},
                new object[] {"a" + accents, 0, 4, 4, "backspace", "a", 1},
                new object[] {"a" + accents, 0, 1, 1, "right", "a" + accents, 4},
                new object[] {"a" + family + "b", 0, 1, 1, "right", "a" + family + "b", 12},
                // A mark after a separator joins it into one character: a word step stops beside it.
                new object[] {"ab ́cd", 0, 0, 0, "word right", "ab ́cd", 4},
                new object[] {"ab ́cd", 0, 6, 6, "word left", "ab ́cd", 2},
                new object[] {"a" + family + "b", 0, 12, 12, "left", "a" + family + "b", 1},
                new object[] {"a" + family + "b", 0, 1, 3, "backspace", "ab", 1},
                new object[] {"a" + thumb + "b", 0, 1, 3, "type z", "azb", 2},
                new object[] {"ab", 10, 2, 2, "type " + family, "ab", 2},
                new object[] {"ab", 13, 2, 2, "type " + family + "c", "ab" + family, 13},
                new object[] {"ab", 4, 2, 2, "type x" + accents, "abx", 3},
                new object[] {"ab", 5, 2, 2, "type " + accents + "f", "ab" + accents, 5},
                new object[] {"", 6, 0, 0, "type " + thumb + thumb, thumb, 4},
                new object[] {"", 3, 0, 0, "type " + france, "", 0},
                new object[] {"ab", 0, 2, 2, "key \uD83D\uDE00", "ab\uD83D\uDE00", 4},
            };
            List<string> events = new List<string>();
            foreach (object[] row in cases)
            {
                string name = Edit(field, row);
                table.Equal(name, Units(field.enteredText) + " | " + field.caretPos, Units((string)row[5]) + " | " + row[6]);
                events.AddRange(ProbeLog.Lines);
                Call(field, "EndEditing");
            }
            field.maxLength = 0;
            int split = 0;
            foreach (string line in events)
            {
                for (int i = 0; i < line.Length; i++)
                {
                    bool pair = i + 1 < line.Length && char.IsHighSurrogate(line[i]) && char.IsLowSurrogate(line[i + 1]);
                    if (pair)
                        i++;
                    else if (char.IsSurrogate(line[i]))
                        split++;
                }
            }
            table.Int("events holding half a character", split, 0);
        }

        public static void Keys(CheckTable table, List<GameObject> made)
        {
            TextEntryField single = AddField(made, "single", TextEntryField.LineMode.OneLine);
            Begin(single, "hi");
            table.Equal("Enter in a one-line field ends editing", single.FeedKeyEvent(Key(13, '\n', 0)).ToString(), "EndEditing");
            Call(single, "EndEditing");
            table.Equal("which raises onEditEnded with the text", ProbeLog.Take() + " " + single.editing, "ended 'hi' False");

            TextEntryField breaks = AddField(made, "breaks", TextEntryField.LineMode.MultiLineEnterBreaks);
            Begin(breaks, "ab");
            breaks.anchorPos = 1;
            breaks.caretPos = 1;
            table.Equal("Enter where it breaks lines", breaks.FeedKeyEvent(Key(13, '\r', 0)).ToString(), "KeepEditing");
            table.Equal("inserts a line feed", State(breaks), "'a\\nb' 2,2");
            TextEntryField commits = AddField(made, "commits", TextEntryField.LineMode.MultiLineEnterCommits);
            Begin(commits, "ab");
            table.Equal("Enter in a multi-line field that commits", commits.FeedKeyEvent(Key(271, '\n', 0)).ToString(), "EndEditing");

            // Escape after typing restores the text of the edit's start: the change, then the end.
            Begin(single, "old");
            single.anchorPos = 3;
            single.caretPos = 3;
            single.TypeText("er");
            ProbeLog.Lines.Clear();
            table.Equal("Escape ends editing", single.FeedKeyEvent(Key(27, (char)27, 0)).ToString(), "EndEditing");
            Call(single, "EndEditing");
            table.Equal("restoring the text, then the end", ProbeLog.Take(), "changed 'old' ended 'old'");
            table.Bool("abandoned", single.abandoned, true);

            // Hidden input: shown masked, never copied or cut out.
            TextEntryField secret = AddField(made, "secret", TextEntryField.LineMode.OneLine);
            secret.contentKind = TextEntryField.TextContentKind.Masked;
            Begin(secret, "abc");
            table.Equal("hidden abc shows ***", secret.textLabel.content, "***");
            TextEntryField.clipboard = "before";
            secret.FeedKeyEvent(Key(99, 'c', 2));
            secret.FeedKeyEvent(Key(120, 'x', 2));
            table.Equal("copy and cut leave clipboard and text", TextEntryField.clipboard + " " + State(secret), "before 'abc' 3,0");
            Call(secret, "EndEditing");
            FieldInfo before = typeof(TextEntryField).GetField("m_TextBeforeEdit", BindingFlags.Instance | BindingFlags.NonPublic);
            table.Equal("the text of the edit's start is not kept after it", before.GetValue(secret), "");
            table.Bool("no text form shows the text", secret.ToString().Contains("abc"), false);

            // The placeholder is shown exactly while the text is empty.
            GameObject placeholderObject = new GameObject("placeholder", typeof(RectTransform), typeof(CanvasRenderer));
            made.Add(placeholderObject);
            PlainGraphic placeholder = placeholderObject.AddComponentOfType<PlainGraphic>();
            single.placeholderGraphic = placeholder;
            single.enteredText = "";
            bool whenEmpty = placeholder.enabled;
            single.enteredText = "x";
            table.Equal("placeholder enabled while empty only", whenEmpty + " " + placeholder.enabled, "True False");

            // No enabled center: a press on the field does nothing to the selection and does not throw.
            UIEventCenter.ActiveInstance = null;
            PointerEventData press = new PointerEventData(null);
            single.HandlePointerEnter(press);
            single.HandlePointerDown(press);
            table.Bool("a press without an event center", single.CurrentState == FocusableControl.VisualState.Held, true);
        }
    }
}
