using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // Text fields without the keyboard: validation, editing, the selection and saving.
    public static class TextInputChecks
    {
        static UITextInput Field(string name)
        {
            return UIScene.Object(name, null).AddComponentOfType<UITextInput>();
        }

        public static void Editing(CheckTable table)
        {
            // Validation, typed text; kept text.
            object[,] typed = {
                {UITextValidation.Integer, "-12", "-12"},
                {UITextValidation.Integer, "1-2-", "12"},
                {UITextValidation.Integer, "--1", "-1"},
                {UITextValidation.Integer, "1.5", "15"},
                {UITextValidation.Decimal, "3.1.4", "3.14"},
                {UITextValidation.Decimal, "-.5", "-.5"},
                {UITextValidation.Alphanumeric, "Ab_9 z", "Ab9z"},
                {UITextValidation.LowercaseAlphanumeric, "Abc_9", "abc9"},
                {UITextValidation.PersonName, "john o'neil", "John O'neil"},
                {UITextValidation.PersonName, "JOHN", "John"},
                {UITextValidation.PersonName, "ann  o''b 'c", "Ann O'b C"},
            };
            UITextInput field = Field("validated");
            for (int i = 0; i < typed.GetLength(0); i++)
            {
                field.validation = (UITextValidation)typed[i, 0];
                table.Equal(typed[i, 0] + " " + typed[i, 1], field.ValidateText((string)typed[i, 1]), typed[i, 2]);
            }
            field.validation = UITextValidation.NoValidation;
            field.validator = (text, position, ch) => ch == 'x' ? (char)0 : ch;
            table.Equal("a validator replaces the built-in one", field.ValidateText("axbx"), "ab");
            field.validator = null;

            UITextInput limited = Field("limited");
            limited.characterLimit = 5;
            limited.value = "abcd";
            limited.OnSelectChange(true);
            limited.selectionStart = 2;
            limited.selectionEnd = 2;
            limited.Insert("xyz");
            table.Equal("limit 5, caret after ab, Insert(xyz)", limited.value, "abxcd");
            table.Int("the caret follows the inserted text", limited.cursorPosition, 3);
            limited.OnSelectChange(false);

            UITextInput edited = Field("edited");
            edited.value = "abc";
            edited.OnSelectChange(true);
            edited.selectionStart = 10;
            edited.selectionEnd = 10;
            table.Int("the selection is kept inside the value", edited.selectionStart + edited.selectionEnd, 6);
            edited.Insert("d");
            table.Equal("so Insert after an out-of-range caret appends", edited.value, "abcd");
            edited.selectionStart = 1;
            edited.selectionEnd = 3;
            table.Equal("selected text", edited.TextBeforeSelection + "|" + edited.SelectedText + "|" + edited.TextAfterSelection,
                        "a|bc|d");
            edited.Backspace();
            table.Equal("Backspace deletes the selection", edited.value, "ad");
            edited.Backspace();
            table.Equal("then the character before the caret", edited.value, "d");
            edited.Backspace();
            table.Equal("at 0 nothing", edited.value, "d");
            edited.selectionEnd = 1;
            edited.selectionStart = 1;
            edited.Insert("ab\bc");
            table.Equal("a backspace inside inserted text takes back the last character", edited.value, "dac");
            edited.OnSelectChange(false);
            table.Int("not selected, the caret reads as the end", edited.cursorPosition, 3);
            UIScene.Clear();
        }

        // Code units in hex, so that a lone surrogate shows.
        static string Units(string s)
        {
            System.Text.StringBuilder b = new System.Text.StringBuilder();
            foreach (char c in s)
                b.Append(b.Length > 0 ? " " : "").Append(((int)c).ToString("X4"));
            return b.ToString();
        }

        // A surrogate pair is one character to validation, the limit, Insert and Backspace. Each row:
        // value, limit, selection start and end, what is done, value after.
        public static void Surrogates(CheckTable table)
        {
            const string smile = "\uD83D\uDE00";
            object[,] cases = {
                {"", 4, 0, 0, "validate ab" + smile + "c", "ab" + smile},
                {"", 3, 0, 0, "validate ab" + smile + "c", "ab"},
                {"", 0, 0, 0, "validate x\uD83Dy\uDE00z", "xyz"},
                {"", 0, 0, 0, "validate \u00E9\u00C4\u65E5\u672C" + smile, "\u00E9\u00C4\u65E5\u672C" + smile},
                {"", 8, 0, 0, "insert \u00C4\u00D6\u00DC" + smile + smile + smile, "\u00C4\u00D6\u00DC" + smile + smile},
                {"ab", 3, 2, 2, "insert " + smile + "c", "ab"},
                {"ab", 3, 2, 2, "insert \u65E5\u672C", "ab\u65E5"},
                {"ab", 0, 2, 2, "insert \uDE00c\uD83D", "abc"},
                {"a" + smile, 0, 3, 3, "backspace", "a"},
                {"a" + smile + "b", 0, 2, 2, "backspace", "ab"},
                {"x" + smile + "y", 0, 2, 4, "backspace", "x"},
                {"x" + smile + "y", 0, 0, 2, "insert z", "zy"},
                {"a", 0, 1, 1, "insert " + smile + "\b", "a"},
                // A caret inside a character types after it and keeps it.
                {"a" + smile + "b", 0, 2, 2, "insert z", "a" + smile + "zb"},
                {"ae\u0301b", 0, 2, 2, "insert z", "ae\u0301zb"},
            };
            UITextInput field = Field("pairs");
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                string action = (string)cases[i, 4];
                field.characterLimit = 0;
                field.value = (string)cases[i, 0];
                field.characterLimit = (int)cases[i, 1];
                field.OnSelectChange(true);
                field.selectionStart = (int)cases[i, 2];
                field.selectionEnd = (int)cases[i, 3];
                string after;
                if (action.StartsWith("validate "))
                {
                    after = field.ValidateText(action.Substring(9));
                }
                else
                {
                    if (action == "backspace")
                        field.Backspace();
                    else
                        field.Insert(action.Substring(7));
                    after = field.value;
                }
                field.OnSelectChange(false);
                table.Equal(Units((string)cases[i, 0]) + " limit " + cases[i, 1] + " at " + cases[i, 2] + "," + cases[i, 3] +
                            " " + Units(action), Units(after), Units((string)cases[i, 5]));
            }
            field.validation = UITextValidation.Alphanumeric;
            table.Equal("validation drops a pair whole", Units(field.ValidateText("a" + smile + "b")), Units("ab"));
            field.validation = UITextValidation.NoValidation;
            field.validator = (text, position, ch) => char.IsLowSurrogate(ch) ? (char)0 : ch;
            table.Equal("as does a validator that refuses one half", Units(field.ValidateText("a" + smile + "b")), Units("ab"));
            field.validator = null;
            UIScene.Clear();
        }

        public static void Saving(CheckTable table)
        {
            const string key = "uikit.checks.name";
            const string secretKey = "uikit.checks.secret";
            PlayerPrefs.DeleteKey(key);
            PlayerPrefs.DeleteKey(secretKey);
            UITextInput field = Field("saved");
            field.saveKey = key;
            field.value = "Ann";
            table.Equal("a value set while not selected is saved", PlayerPrefs.GetString(key), "Ann");
            field.value = "";
            table.Bool("empty deletes the key", PlayerPrefs.HasKey(key), false);
            field.OnSelectChange(true);
            field.Insert("Bob");
            table.Bool("Insert edits are not saved", PlayerPrefs.HasKey(key), false);
            field.OnSelectChange(false);
            table.Bool("nor by deselection", PlayerPrefs.HasKey(key), false);
            field.Submit();
            table.Equal("Submit saves them", PlayerPrefs.GetString(key), "Bob");

            UITextInput restored = Field("restored");
            restored.saveKey = key;
            restored.Start();
            table.Equal("a saved value is loaded at start", restored.value, "Bob");

            UITextInput secret = Field("secret");
            secret.inputType = UITextInputType.Password;
            secret.saveKey = secretKey;
            secret.value = "hunter2";
            secret.Submit();
            table.Bool("a password is never saved", PlayerPrefs.HasKey(secretKey), false);
            PlayerPrefs.SetString(secretKey, "stored");
            UITextInput secretLoaded = Field("secret loaded");
            secretLoaded.inputType = UITextInputType.Password;
            secretLoaded.saveKey = secretKey;
            secretLoaded.Start();
            table.Equal("nor loaded", secretLoaded.value, "");
            PlayerPrefs.DeleteKey(key);
            PlayerPrefs.DeleteKey(secretKey);
            UIScene.Clear();
        }

        public static void Display(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("display panel", 0);
            UIKitFont font = TextLayoutChecks.BitmapFont("display font");
            UITextLabel shown = UIScene.Widget<UITextLabel>(panel, "password label", 0);
            shown.kitFont = font;
            shown.SetSize(200, 20);
            shown.text = "Password";
            UITextInput secret = shown.gameObject.AddComponentOfType<UITextInput>();
            secret.inputType = UITextInputType.Password;
            secret.label = shown;
            secret.value = "abc";
            table.Equal("the label's text became the default text", secret.defaultText, "Password");
            table.Equal("a password shows one mask per character", shown.text, "***");
            table.Bool("the label's markup is off", shown.parseMarkup, false);

            UITextLabel line = UIScene.Widget<UITextLabel>(panel, "line label", 0);
            line.kitFont = font;
            line.SetSize(50, 20);
            line.fitMode = UILabelFit.ClipToBox;
            line.lineLimit = 1;
            UITextInput scrolled = line.gameObject.AddComponentOfType<UITextInput>();
            scrolled.label = line;
            scrolled.value = "abcdefghij";
            scrolled.OnSelectChange(true);
            scrolled.selectionStart = 10;
            scrolled.selectionEnd = 10;
            table.Equal("a selected single line keeps the caret's end in view", line.text, "fghij");
            scrolled.selectionStart = 1;
            scrolled.selectionEnd = 1;
            table.Equal("a caret left of the view scrolls back at once", line.text, "bcdefghij");
            scrolled.OnSelectChange(false);
            table.Equal("deselected, the whole value", line.text, "abcdefghij");
            UIScene.Clear();
        }

        public static void Localised(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("localised panel", 0);
            UIKitFont font = TextLayoutChecks.BitmapFont("localised font");
            UITextLabel empty = UIScene.Widget<UITextLabel>(panel, "empty", 0);
            empty.kitFont = font;
            UILocalizedText none = empty.gameObject.AddComponentOfType<UILocalizedText>();
            none.Start();
            table.Bool("an empty key on an empty label does nothing", none.key == "" || none.key == null, true);
            table.Equal("and the text stays", empty.text, "");

            UITextLabel keyed = UIScene.Widget<UITextLabel>(panel, "keyed", 0);
            keyed.kitFont = font;
            UILocalizedText missing = keyed.gameObject.AddComponentOfType<UILocalizedText>();
            missing.key = "uikit.no.such.key";
            missing.Start();
            table.Equal("a key without entry writes the key", keyed.text, "uikit.no.such.key");

            UITextLabel shown = UIScene.Widget<UITextLabel>(panel, "shown", 0);
            shown.kitFont = font;
            UITextInput input = shown.gameObject.AddComponentOfType<UITextInput>();
            input.label = shown;
            UITextLabel other = UIScene.Widget<UITextLabel>(panel, "other", 0);
            other.kitFont = font;
            other.transform.parent = shown.transform;
            UILocalizedText inner = other.gameObject.AddComponentOfType<UILocalizedText>();
            inner.key = "uikit.inner";
            inner.Start();
            table.Equal("a label inside a field that shows another label gets its own text",
                        other.text + " / " + input.defaultText, "uikit.inner / ");
            UILocalizedText own = shown.gameObject.AddComponentOfType<UILocalizedText>();
            own.key = "uikit.default";
            own.Start();
            table.Equal("the field's own label sets its default text", input.defaultText, "uikit.default");
            UIScene.Clear();
        }
    }
}
